#pragma once
#include <memory>
#include <string>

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
  // Which way the sound goes, in a few words for a player's bug report.
  virtual std::string Description() const = 0;
};

// The speakers for the game: the session's PulseAudio server when one answers, PulseAudio's own
// or PipeWire's for PulseAudio clients (and SDL_AUDIODRIVER names no other driver), else SDL's
// default device; null when neither can be opened (`whyNot` then says why).
std::unique_ptr<DesktopSpeakers> OpenDesktopSpeakers(std::string* whyNot = nullptr);

}  // namespace tipsnake
