#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/audio_output.h"

namespace tipsnake {

// The desktop's speakers, whichever way the sound reaches them: straight to a PulseAudio server
// (PulseSpeakers) where one answers, through SDL2 audio (SdlAudio) everywhere else.
class DesktopSpeakers : public AudioOutput {
 public:
  // The player has pressed a key: an effect may follow, so the output makes sure it can start
  // at once (a sound server's sink that went to sleep is woken).
  virtual void KeepReady() = 0;
  // True once the output has gone away after it was opened (unplugged, its sound server ended).
  // Transfers then play on unheard and the game goes on as before.
  virtual bool Lost() const = 0;
};

// The speakers for the game: the session's PulseAudio server when one answers and it is
// PulseAudio's own, not PipeWire's (and SDL_AUDIODRIVER names no other driver), else SDL's
// default device; null when neither can be opened (`whyNot` then says why).
std::unique_ptr<DesktopSpeakers> OpenDesktopSpeakers(std::string* whyNot = nullptr);

// Gives the calling thread (the one that feeds the speakers) round-robin real-time scheduling
// where the process may set it itself (root, or a real-time limit from PAM), below a sound
// server's own (PulseAudio's default is 5), so busy processes beside the game do not starve the
// speakers into gaps; elsewhere (or when it has it already) the thread stays as it is.
void MakeThisThreadRealTimeIfAllowed();

// Puts the next of a transfer's bytes (from `*fed` on, a chunk at a time) into `resampler` as the
// DAC's levels, and the resampler's tail after the last one; false when none are left (or the
// resampler refused them).
bool FeedCardBytes(SDL_AudioStream* resampler, const std::vector<std::uint8_t>& samples, std::size_t* fed);

}  // namespace tipsnake
