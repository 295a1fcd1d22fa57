#include "backends/sdl/audio/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tipsnake {

namespace {

constexpr int kPreferredRate = 48000;
// One buffer of 512 frames is 10.7 ms at 48 kHz: a new effect is in the buffer after the one
// playing at the latest, inside 25 ms, and a busy machine has a buffer's time to run the callback.
constexpr Uint16 kBufferFrames = 512;
constexpr std::uint32_t kDefaultCardRate = 12500;
// How long the device stays open, paused, after the sound has played out or the last key.
constexpr std::chrono::milliseconds kCloseAfterQuiet{5000};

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
  audio->quietSince_ = std::chrono::steady_clock::now();
  audio->smoother_ = std::make_unique<SpliceSmoother>(audio->spec_.freq);
  audio->stream_ = audio->NewStream(kDefaultCardRate);
  audio->streamRate_ = kDefaultCardRate;
  if (!audio->stream_) {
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
  if (stream_) SDL_FreeAudioStream(stream_);
  if (handed_.stream) SDL_FreeAudioStream(handed_.stream);
  if (retiredStream_) SDL_FreeAudioStream(retiredStream_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioStream* SdlAudio::NewStream(std::uint32_t rate) const {
  return SDL_NewAudioStream(AUDIO_F32SYS, 1, static_cast<int>(rate), AUDIO_F32SYS, 1, spec_.freq);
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
    const std::uint32_t rateAhead = handed_.stream || handed_.start ? handed_.rate : streamRate_;
    if (rate != rateAhead) {
      SDL_AudioStream* stream = NewStream(rate);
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
        wake_.wait_until(lock, quietSince_ + kCloseAfterQuiet, somethingToDo);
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
                 std::chrono::steady_clock::now() >= quietSince_ + kCloseAfterQuiet) {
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
    if (!paused_ && !playing_ && !smoother_->Settling() && !handed_.start && !handed_.stop) {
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
    if (!paused_ || unpauseWanted_ || std::chrono::steady_clock::now() < quietSince_ + kCloseAfterQuiet) return;
    closed_ = true;
    closedFlag_.store(true);
  }
  if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) lost_ = true;
  SDL_CloseAudioDevice(device_);  // waits for SDL's audio thread to end
  device_ = 0;
}

void SdlAudio::OpenAgain(bool play) {
  // The same rate as before, so the resampling stream and the smoother still fit (SDL converts
  // if the hardware now wants another).
  SDL_AudioSpec wanted = spec_;
  wanted.callback = &SdlAudio::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  realTimeAsked_ = false;  // no callback runs while the device is closed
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
    samples_.swap(letGo_);  // freed by the game's thread at its next StartTransfer
    samples_.clear();
    fed_ = 0;
    playing_ = false;
    SDL_AudioStreamClear(stream_);
  }
  if (handed_.start) {
    handed_.start = false;
    samples_.swap(letGo_);
    samples_.swap(handed_.samples);
    if (handed_.stream) {
      if (retiredStream_) SDL_FreeAudioStream(retiredStream_);  // not seen yet by the game's thread
      retiredStream_ = stream_;
      stream_ = handed_.stream;
      handed_.stream = nullptr;
      streamRate_ = handed_.rate;
    } else {
      SDL_AudioStreamClear(stream_);  // the sample playing is cut off here
    }
    fed_ = 0;
    playing_ = true;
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

bool SdlAudio::FeedStream() { return FeedCardBytes(stream_, samples_, &fed_); }

void SdlAudio::Fill(float* out, int frames) {
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  if (!realTimeAsked_) {  // the first callback of each device: each has its own audio thread
    realTimeAsked_ = true;
    MakeThisThreadRealTimeIfAllowed();
  }
  bool changed = false;
  {
    const std::lock_guard lock(handoff_);
    changed = TakeOverHanded();
  }
  int filled = 0;
  bool endedHere = false;
  while (playing_ && filled < frames) {
    const int got = SDL_AudioStreamGet(stream_, out + filled, (frames - filled) * static_cast<int>(sizeof(float)));
    if (got < 0) break;
    if (got > 0) {
      filled += got / static_cast<int>(sizeof(float));
      continue;
    }
    if (FeedStream()) continue;
    playing_ = false;  // played out
    endedHere = true;
  }
  std::fill(out + filled, out + frames, 0.0f);
  // With the speaker off the transfer runs on unheard.
  const bool speakerOn = speakerOn_.load(std::memory_order_relaxed);
  if (!speakerOn) std::fill(out, out + frames, 0.0f);
  if (speakerOn != speakerWasOn_ || changed) smoother_->Splice();
  speakerWasOn_ = speakerOn;
  smoother_->Smooth(out, filled);
  if (endedHere) smoother_->Splice();
  smoother_->Smooth(out + filled, frames - filled);
  if (!playing_ && !smoother_->Settling()) {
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
