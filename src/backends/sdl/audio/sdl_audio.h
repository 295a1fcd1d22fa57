#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/audio/desktop_speakers.h"
#include "backends/sdl/audio/speaker_feed.h"

namespace tipsnake {

// The sound card's output on the desktop's speakers through SDL2 audio, wherever the output
// straight to PulseAudio is not taken (OpenDesktopSpeakers). The audio callback plays the feed; the
// game's thread hands it transfers under a lock of our own, so it never waits for a buffer or for
// the sound server, and a watcher thread pauses the device once the sound has played out and
// closes it after a quiet spell (docs/sound-output-notes.md).
class SdlAudio : public DesktopSpeakers {
 public:
  // The default output device, or null when it cannot be opened (`whyNot` then says why).
  static std::unique_ptr<SdlAudio> Open(std::string* whyNot = nullptr);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) override;
  void StopTransfer() override;
  void SetSpeaker(bool on) override;

  // The player has pressed a key: the device stays open for the next kLetGoAfterQuiet (and is
  // opened again, paused, when it was closed), so an effect that follows starts at once.
  void KeepReady() override;

  // True once the device has gone away after it was opened (unplugged, its sound server ended,
  // a write to it failed). SDL keeps calling back for a lost device, so transfers still play
  // out, unheard, and the game goes on as before.
  bool Lost() const override;
  std::string Description() const override;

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
    bool idle = true;     // nothing plays and the device is paused or closed
    bool closed = false;  // closed after a silence, until the next effect
    std::uint64_t reopenings = 0;
    double BufferMilliseconds() const { return deviceRate ? 1000.0 * deviceFrames / deviceRate : 0.0; }
  };
  Figures Measure() const;

 private:
  SdlAudio() = default;
  static void SDLCALL Callback(void* self, Uint8* buffer, int length);
  void Fill(float* out, int frames);
  // Takes over what StartTransfer and StopTransfer handed over (under handoff_); true when the
  // sound changes here (a transfer starts or stops).
  bool TakeOverHanded();
  // Lets a paused device play again (the game's thread, after handing something over); a device
  // closed or being opened is left to the watcher.
  void Unpause();
  // Unpauses the open device; with deviceLock_ held.
  void UnpauseOpenDevice();
  // The watcher thread: pauses the device once the callback reports it has played out, closes
  // it after a silence and opens it again for the next effect.
  void WatchDevice();
  void PauseIfPlayedOut();
  void CloseIfStillSilent();
  void OpenAgain(bool play);
  bool OpenDevice(const SDL_AudioSpec& wanted, int allowedChanges, SDL_AudioSpec* obtained);

  // device_ is opened and closed by the watcher (and Open) with deviceLock_ held; the game's
  // thread only tries that lock, so it never waits for a sound server.
  mutable std::mutex deviceLock_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  bool closeWhenSilent_ = false;
  std::string driver_;  // SDL's audio driver in use
  bool lost_ = false;  // the device went away, or could not be opened again
  std::atomic<bool> speakerOn_{false};

  // Handed from the game's thread to the callback, under handoff_. What the callback hands back
  // (the transfer it let go, a stream for another rate) is freed by the game's thread, so the
  // audio thread never frees memory.
  struct Handed {
    bool start = false, stop = false;
    std::vector<std::uint8_t> samples;
    std::uint32_t rate = 0;
    SDL_AudioStream* stream = nullptr;  // a resampler for that rate, when it is another
    Uint64 counter = 0;                 // when StartTransfer was called
  };
  std::mutex handoff_;
  std::condition_variable wake_;
  Handed handed_;
  std::vector<std::uint8_t> letGo_;
  SDL_AudioStream* retiredStream_ = nullptr;
  bool quit_ = false;
  bool paused_ = true;       // the device is paused (it opens so) or closed
  bool closed_ = false;      // the device is closed (paused_ is then true too)
  bool playedOut_ = false;   // the callback has played out and settled since the watcher looked
  bool unpauseWanted_ = false;  // the game's thread could not unpause: the watcher does it
  bool openWanted_ = false;     // a key asked for the closed device, to stay paused
  std::chrono::steady_clock::time_point quietSince_{};  // the last sound's end or the last key
  std::thread watcher_;

  // The callback's own; the game's thread reads only the feed's card rate, under handoff_ (which
  // the callback holds to take over a transfer).
  std::unique_ptr<SpeakerFeed> feed_;
  bool speakerWasOn_ = false;

  std::atomic<bool> pausedFlag_{true};  // paused_, for Measure
  std::atomic<bool> closedFlag_{false};
  std::atomic<std::uint64_t> reopenings_{0};
  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<std::uint64_t> transfersStarted_{0};
  std::atomic<std::uint64_t> lastStartDelay_{0};
  std::atomic<std::uint64_t> longestStartDelay_{0};
};

}  // namespace tipsnake
