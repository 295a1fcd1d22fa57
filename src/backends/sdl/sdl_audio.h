#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pc/audio_output.h"

namespace tipsnake {

// The sound card's output on the desktop's speakers, through SDL2 audio.
//
// Each transfer is unsigned 8-bit mono at the card's rate; an SDL_AudioStream resamples it to
// whatever the device takes. The audio callback owns the transfer that plays: StartTransfer
// hands a new one over under the device lock, so the old one stops at once and the new one is
// in the next buffer the device asks for (the buffer is 256 frames, about 5 ms). While nothing
// plays the device is paused, by a watcher thread that sleeps until the callback reports that a
// transfer has played out. (SDL 2.26 still runs its audio thread for a paused device, feeding
// it silence; pausing spares the callback and the resampling, not that thread.)
//
// Use in the desktop Host (link tipsnake_backend_sdl_audio): hold it in a member and open it
// the first time the card asks for it, so a run without sound never opens the device:
//   AudioOutput* Audio() override {
//     if (!audioOpened_) { audioOpened_ = true; audio_ = SdlAudio::Open(); }
//     return audio_.get();  // null without a device: then no card answers
//   }
// and destroy it (audio_.reset()) before SDL_Quit. Open and the destructor init and quit only
// SDL's audio subsystem.
class SdlAudio : public AudioOutput {
 public:
  // The default output device, or null when it cannot be opened (`whyNot` then says why).
  static std::unique_ptr<SdlAudio> Open(std::string* whyNot = nullptr);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) override;
  void StopTransfer() override;
  void SetSpeaker(bool on) override;

  // True once the device has gone away after it was opened (unplugged, its sound server ended,
  // a write to it failed). SDL keeps calling back for a lost device, so transfers still play
  // out, unheard, and the game goes on as before.
  bool Lost() const;

  // Figures for measuring the output.
  struct Figures {
    int deviceRate = 0;
    int deviceChannels = 0;
    int deviceFrames = 0;  // frames in one buffer the callback fills
    std::uint64_t callbacks = 0;
    std::uint64_t transfersStarted = 0;
    // From StartTransfer to the start of the callback that put the transfer's first sample in
    // the device's buffer, in microseconds: the last one and the longest one so far.
    std::uint64_t lastStartDelayMicroseconds = 0;
    std::uint64_t longestStartDelayMicroseconds = 0;
    bool paused = true;
    double BufferMilliseconds() const { return deviceRate ? 1000.0 * deviceFrames / deviceRate : 0.0; }
  };
  Figures Measure() const;

 private:
  SdlAudio() = default;
  static void SDLCALL Callback(void* self, Uint8* buffer, int length);
  void Fill(Uint8* buffer, int length);
  void WatchForPlayedOut();
  SDL_AudioStream* NewStream(std::uint32_t rate) const;

  // kPaused: the device is paused, nothing plays. kPlaying: the callback plays a transfer.
  // kPlayedOut: the transfer has ended and the watcher is to pause the device. kQuit: closing.
  enum State : int { kPaused, kPlaying, kPlayedOut, kQuit };

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  std::atomic<int> state_{kPaused};
  std::atomic<bool> speakerOn_{false};
  std::thread watcher_;

  // Owned by the callback; the other threads touch them only under the device lock.
  SDL_AudioStream* stream_ = nullptr;
  std::uint32_t streamRate_ = 0;
  std::vector<std::uint8_t> samples_;
  std::size_t fed_ = 0;  // samples put into the stream so far
  bool startPending_ = false;
  Uint64 startCounter_ = 0;

  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<std::uint64_t> transfersStarted_{0};
  std::atomic<std::uint64_t> lastStartDelay_{0};
  std::atomic<std::uint64_t> longestStartDelay_{0};
};

}  // namespace tipsnake
