#include "backends/sdl/audio/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tipsnake {

namespace {

constexpr int kPreferredRate = 48000;
// A short buffer (10.7 ms at 48 kHz): a new effect goes into the buffer after the one playing,
// and a busy machine still has a buffer's time to run the callback.
constexpr Uint16 kBufferFrames = 512;

// While the audio drivers are probed, the sound libraries below SDL (ALSA above all) print their
// own complaints about missing cards on standard error; the player gets the game's own message
// instead, so standard error is pointed at /dev/null for that time.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* whyNot) {
  QuietStandardError quiet;
  // SDL's audio thread asks for real-time scheduling (through RTKit on a desktop that has it),
  // so a busy machine is less likely to starve it into gaps; where that is refused it runs as
  // before.
  SDL_SetHintWithPriority(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1", SDL_HINT_DEFAULT);
  // A desktop's mixer shows the game as itself, as the output straight to the server names it.
  SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tipsnake 2.2", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Tipsnake 2.2", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game", SDL_HINT_DEFAULT);
  // SDL names no icon; its PulseAudio driver's libpulse takes one from the environment.
  setenv("PULSE_PROP", "application.icon_name=tipsnake", 0);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (whyNot) *whyNot = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio());
  SDL_AudioSpec wanted{};
  wanted.freq = kPreferredRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferFrames;
  wanted.callback = &SdlAudio::Callback;
  wanted.userdata = audio.get();
  // The device may pick its own rate (the stream resamples to it); SDL converts the mono float
  // samples to the hardware's format and channels, and the buffer stays short.
  if (!audio->OpenDevice(wanted, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE, &audio->spec_)) {
    if (whyNot) *whyNot = SDL_GetError();
    return nullptr;  // the destructor quits the audio subsystem again
  }
  const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  audio->closeWhenSilent_ = driver != "disk" && driver != "dummy";
  audio->driver_ = driver;
  audio->quietSince_ = std::chrono::steady_clock::now();
  audio->feed_ = std::make_unique<SpeakerFeed>(audio->spec_.freq);
  if (!audio->feed_->Ready()) {
    if (whyNot) *whyNot = SDL_GetError();
    return nullptr;
  }
  // The device opens paused and stays so until the first transfer.
  audio->watcher_ = std::thread([raw = audio.get()] { raw->WatchDevice(); });
  return audio;
}

bool SdlAudio::OpenDevice(const SDL_AudioSpec& wanted, int allowedChanges, SDL_AudioSpec* obtained) {
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, obtained, allowedChanges);
  return device_ != 0;
}

SdlAudio::~SdlAudio() {
  {
    const std::lock_guard lock(handoff_);
    quit_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the audio thread to end
  feed_.reset();
  if (handed_.stream) SDL_FreeAudioStream(handed_.stream);
  if (retiredStream_) SDL_FreeAudioStream(retiredStream_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) {
  if (samples.empty() || rate == 0) {
    StopTransfer();
    return;
  }
  // What the callback let go, and a transfer handed over but not yet taken, are freed here
  // after the lock, outside the audio thread.
  std::vector<std::uint8_t> letGo, notTaken;
  SDL_AudioStream* retired = nullptr;
  {
    const std::lock_guard lock(handoff_);
    const std::uint32_t rateAhead = handed_.stream || handed_.start ? handed_.rate : feed_->CardRate();
    if (rate != rateAhead) {
      SDL_AudioStream* stream = feed_->NewResampler(rate);
      if (!stream) {
        handed_.start = false;
        handed_.stop = true;
        return;
      }
      if (handed_.stream) SDL_FreeAudioStream(handed_.stream);
      handed_.stream = stream;
    }
    letGo.swap(letGo_);
    notTaken.swap(handed_.samples);
    handed_.samples.swap(samples);
    std::swap(retired, retiredStream_);
    handed_.rate = rate;
    handed_.start = true;
    handed_.stop = false;
    handed_.counter = SDL_GetPerformanceCounter();
  }
  Unpause();
  transfersStarted_.fetch_add(1);
  if (retired) SDL_FreeAudioStream(retired);
}

void SdlAudio::Unpause() {
  {
    const std::lock_guard lock(handoff_);
    if (!paused_) return;
  }
  // The watcher holds the device's lock while it opens or closes the device, which can take a
  // sound server a while: then it unpauses once it is done.
  std::unique_lock device(deviceLock_, std::try_to_lock);
  if (device.owns_lock() && device_ != 0) {
    UnpauseOpenDevice();
    return;
  }
  {
    const std::lock_guard lock(handoff_);
    unpauseWanted_ = true;
  }
  wake_.notify_all();
}

void SdlAudio::UnpauseOpenDevice() {
  // SDL's device lock first, then ours: the order the audio thread and the watcher take them in.
  SDL_LockAudioDevice(device_);
  {
    const std::lock_guard lock(handoff_);
    if (paused_) {
      SDL_PauseAudioDevice(device_, 0);
      paused_ = false;
      unpauseWanted_ = false;
      pausedFlag_.store(false);
    }
  }
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::WatchDevice() {
  for (;;) {
    enum class Next { kPause, kUnpause, kOpen, kOpenAndPlay, kClose } next;
    {
      std::unique_lock lock(handoff_);
      const auto somethingToDo = [this] {
        return quit_ || (playedOut_ && !paused_) || (paused_ && unpauseWanted_) || (closed_ && openWanted_);
      };
      if (paused_ && !closed_ && closeWhenSilent_) {
        // quietSince_ may move on while the watcher sleeps (a key): it looks again then.
        wake_.wait_until(lock, quietSince_ + kLetGoAfterQuiet, somethingToDo);
      } else {
        wake_.wait(lock, somethingToDo);
      }
      if (quit_) return;
      if (playedOut_ && !paused_) {
        playedOut_ = false;
        next = Next::kPause;
      } else if (paused_ && unpauseWanted_) {
        next = closed_ ? Next::kOpenAndPlay : Next::kUnpause;
      } else if (closed_ && openWanted_) {
        next = Next::kOpen;
      } else if (paused_ && !closed_ && closeWhenSilent_ &&
                 std::chrono::steady_clock::now() >= quietSince_ + kLetGoAfterQuiet) {
        next = Next::kClose;
      } else {
        continue;
      }
    }
    const std::lock_guard device(deviceLock_);
    switch (next) {
      case Next::kPause: PauseIfPlayedOut(); break;
      case Next::kUnpause: UnpauseOpenDevice(); break;
      case Next::kOpen: OpenAgain(false); break;
      case Next::kOpenAndPlay: OpenAgain(true); break;
      case Next::kClose: CloseIfStillSilent(); break;
    }
  }
}

void SdlAudio::PauseIfPlayedOut() {
  // With SDL's device lock the callback is not running, so its own state can be read here.
  SDL_LockAudioDevice(device_);
  {
    const std::lock_guard lock(handoff_);
    if (!paused_ && !feed_->Playing() && !feed_->Settling() && !handed_.start && !handed_.stop) {
      SDL_PauseAudioDevice(device_, 1);
      paused_ = true;
      quietSince_ = std::chrono::steady_clock::now();
      pausedFlag_.store(true);
    }
  }
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::CloseIfStillSilent() {
  {
    const std::lock_guard lock(handoff_);
    // An effect handed over since: the game's thread could not unpause while the watcher held
    // the device's lock, so it is played at once instead.
    if (!paused_ || unpauseWanted_ || std::chrono::steady_clock::now() < quietSince_ + kLetGoAfterQuiet) return;
    closed_ = true;
    closedFlag_.store(true);
  }
  if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) lost_ = true;
  SDL_CloseAudioDevice(device_);  // waits for SDL's audio thread to end
  device_ = 0;
}

void SdlAudio::OpenAgain(bool play) {
  // The same rate as before, so the feed still fits (SDL converts if the hardware now wants
  // another).
  SDL_AudioSpec wanted = spec_;
  wanted.callback = &SdlAudio::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  feed_->NewFeedingThread();  // no callback runs while the device is closed
  if (!OpenDevice(wanted, 0, &obtained)) {
    // The sound server has gone: this effect and those after it play on unheard; each new one
    // tries again.
    lost_ = true;
    const std::lock_guard lock(handoff_);
    unpauseWanted_ = openWanted_ = false;
    return;
  }
  {
    const std::lock_guard lock(handoff_);
    closed_ = false;
    openWanted_ = false;
    quietSince_ = std::chrono::steady_clock::now();
    closedFlag_.store(false);
    play = play || unpauseWanted_;  // an effect handed over while the device opened
  }
  reopenings_.fetch_add(1, std::memory_order_relaxed);
  if (play) UnpauseOpenDevice();
}

void SdlAudio::KeepReady() {
  bool wake = false;
  {
    const std::lock_guard lock(handoff_);
    quietSince_ = std::chrono::steady_clock::now();
    if (closed_ && !openWanted_) openWanted_ = wake = true;
  }
  if (wake) wake_.notify_all();
}

void SdlAudio::StopTransfer() {
  std::vector<std::uint8_t> old;
  {
    const std::lock_guard lock(handoff_);
    old.swap(handed_.samples);
    handed_.start = false;
    handed_.stop = true;
  }
  Unpause();  // the callback takes the stop over and lets the sound settle, then it pauses again
}

void SdlAudio::SetSpeaker(bool on) { speakerOn_.store(on); }

std::string SdlAudio::Description() const { return "through SDL audio, its driver \"" + driver_ + "\""; }

bool SdlAudio::Lost() const {
  const std::lock_guard device(deviceLock_);
  return lost_ || (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED);
}

void SDLCALL SdlAudio::Callback(void* self, Uint8* buffer, int length) {
  static_cast<SdlAudio*>(self)->Fill(reinterpret_cast<float*>(buffer), length / static_cast<int>(sizeof(float)));
}

bool SdlAudio::TakeOverHanded() {
  bool changed = false;
  if (handed_.stop) {
    changed = true;
    handed_.stop = false;
    feed_->Stop(&letGo_);  // freed by the game's thread at its next StartTransfer
  }
  if (handed_.start) {
    handed_.start = false;
    if (SDL_AudioStream* old = feed_->Start(&handed_.samples, handed_.stream, handed_.rate)) {
      if (retiredStream_) SDL_FreeAudioStream(retiredStream_);  // not seen yet by the game's thread
      retiredStream_ = old;
    }
    handed_.stream = nullptr;
    letGo_.swap(handed_.samples);  // the transfer cut off, freed by the game's thread too
    changed = true;
    const Uint64 ticks = SDL_GetPerformanceCounter() - handed_.counter;
    const std::uint64_t micros = ticks * 1000000 / SDL_GetPerformanceFrequency();
    lastStartDelay_.store(micros, std::memory_order_relaxed);
    if (micros > longestStartDelay_.load(std::memory_order_relaxed)) {
      longestStartDelay_.store(micros, std::memory_order_relaxed);
    }
  }
  return changed;
}

void SdlAudio::Fill(float* out, int frames) {
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  feed_->AskRealTimeOnce();  // in the first callback of each device: each has its own audio thread
  bool changed = false;
  {
    const std::lock_guard lock(handoff_);
    changed = TakeOverHanded();
  }
  const bool speakerOn = speakerOn_.load(std::memory_order_relaxed);
  feed_->Render(out, frames, speakerOn, speakerOn != speakerWasOn_ || changed);
  speakerWasOn_ = speakerOn;
  if (!feed_->Playing() && !feed_->Settling()) {
    // Played out and settled: the watcher pauses the device.
    {
      const std::lock_guard lock(handoff_);
      playedOut_ = true;
    }
    wake_.notify_one();
  }
}

SdlAudio::Figures SdlAudio::Measure() const {
  Figures f;
  f.deviceRate = spec_.freq;
  f.deviceChannels = spec_.channels;
  f.deviceFrames = spec_.samples;
  f.callbacks = callbacks_.load();
  f.transfersStarted = transfersStarted_.load();
  f.lastStartDelayMicroseconds = lastStartDelay_.load();
  f.longestStartDelayMicroseconds = longestStartDelay_.load();
  f.idle = pausedFlag_.load();
  f.closed = closedFlag_.load();
  f.reopenings = reopenings_.load();
  return f;
}

}  // namespace tipsnake
