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

#include "backends/sdl/audio/splice_smoother.h"
#include "backends/sdl/audio/desktop_speakers.h"

namespace tipsnake {

// The sound card's output on the desktop's speakers, through SDL2 audio.
//
// Each transfer is unsigned 8-bit mono at the card's rate. The bytes become the DAC's levels
// (128 is silence, full scale 1) and an SDL_AudioStream resamples them to the device's rate; the
// device takes mono float samples (SDL converts them to whatever the hardware takes). Where one
// piece of sound meets the next (an effect's end, the next effect cutting in, the speaker
// switched) a SpliceSmoother joins them without a step, as the DAC's output settles.
//
// StartTransfer hands a new transfer to the audio callback under a lock of our own, so the game's
// thread does not wait for the callback to finish a buffer; the callback takes it over at the
// start of its next buffer (512 frames, about 11 ms at 48 kHz), and the old one stops there.
// While nothing plays the device is paused, by a watcher thread that sleeps until the callback
// reports that the sound has played out and settled. (SDL 2.26 still runs its audio thread for a
// paused device, feeding it silence; pausing spares the callback and the resampling, not that
// thread. A callback that sleeps instead lets a PulseAudio stream run dry, and the stream then
// took up to a second to play the next effect.) After five seconds with neither a sound nor a key
// the watcher closes the device altogether, so a game standing in its menu costs no more with
// sound than without. The player's next key opens it again (KeepReady), paused, so that the sound
// server has woken its sink before the effects that follow; an effect that comes first opens it
// itself. The game's thread never waits for the sound server: the watcher opens the device.
// Drivers that are not a sound server (SDL's disk and dummy drivers) stay open: a disk file
// opened again would start again empty.
//
// Use in the desktop Host (link tipsnake_backend_sdl_audio): hold it in a member and open it
// the first time the card asks for it, so a run without sound never opens the device:
//   AudioOutput* Audio() override {
//     if (!audioOpened_) { audioOpened_ = true; audio_ = SdlAudio::Open(); }
//     return audio_.get();  // null without a device: then no card answers
//   }
// and destroy it (audio_.reset()) before SDL_Quit. Open and the destructor init and quit only
// SDL's audio subsystem.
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

  // The player has pressed a key: the device stays open for the next five seconds (and is opened
  // again, paused, when it was closed), so an effect that follows starts at once.
  void KeepReady() override;

  // True once the device has gone away after it was opened (unplugged, its sound server ended,
  // a write to it failed). SDL keeps calling back for a lost device, so transfers still play
  // out, unheard, and the game goes on as before.
  bool Lost() const override;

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
  // Puts the next card samples into the stream as levels; false when none are left.
  bool FeedStream();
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
  SDL_AudioStream* NewStream(std::uint32_t rate) const;

  // device_ is opened and closed by the watcher (and Open) with deviceLock_ held; the game's
  // thread only tries that lock, so it never waits for a sound server.
  mutable std::mutex deviceLock_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  bool closeWhenSilent_ = false;
  bool lost_ = false;  // the device went away, or could not be opened again
  std::atomic<bool> speakerOn_{false};

  // Handed from the game's thread to the callback, under handoff_. What the callback hands back
  // (the transfer it let go, a stream for another rate) is freed by the game's thread, so the
  // audio thread never frees memory.
  struct Handed {
    bool start = false, stop = false;
    std::vector<std::uint8_t> samples;
    std::uint32_t rate = 0;
    SDL_AudioStream* stream = nullptr;  // a stream for that rate, when it is another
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

  // The callback's own.
  bool realTimeAsked_ = false;
  SDL_AudioStream* stream_ = nullptr;
  std::uint32_t streamRate_ = 0;
  std::vector<std::uint8_t> samples_;
  std::size_t fed_ = 0;  // samples put into the stream so far
  bool playing_ = false;
  bool speakerWasOn_ = false;
  std::unique_ptr<SpliceSmoother> smoother_;

  std::atomic<bool> pausedFlag_{true};  // paused_, for Measure
  std::atomic<bool> closedFlag_{false};
  std::atomic<std::uint64_t> reopenings_{0};
  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<std::uint64_t> transfersStarted_{0};
  std::atomic<std::uint64_t> lastStartDelay_{0};
  std::atomic<std::uint64_t> longestStartDelay_{0};
};

}  // namespace tipsnake
