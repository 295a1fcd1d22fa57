#include "backends/sdl/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tipsnake {

namespace {

constexpr int kPreferredRate = 48000;
// One buffer of 256 frames is 5.3 ms at 48 kHz: a new effect is in the buffer after the next one
// at the latest, well inside 25 ms.
constexpr Uint16 kBufferFrames = 256;
// Card samples put into the resampling stream at a time by the callback.
constexpr std::size_t kFeedChunk = 256;
constexpr std::uint32_t kDefaultCardRate = 12500;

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
  // The device may pick its own rate, format and channels (the stream converts to them), but
  // not a longer buffer, which would delay every effect.
  audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &audio->spec_,
                                       SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                                           SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (audio->device_ == 0) {
    if (whyNot) *whyNot = SDL_GetError();
    return nullptr;  // the destructor quits the audio subsystem again
  }
  audio->stream_ = audio->NewStream(kDefaultCardRate);
  audio->streamRate_ = kDefaultCardRate;
  if (!audio->stream_) {
    if (whyNot) *whyNot = SDL_GetError();
    return nullptr;
  }
  // The device opens paused and stays so until the first transfer.
  audio->watcher_ = std::thread([raw = audio.get()] { raw->WatchForPlayedOut(); });
  return audio;
}

SdlAudio::~SdlAudio() {
  state_.store(kQuit);
  state_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the audio thread to end
  if (stream_) SDL_FreeAudioStream(stream_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioStream* SdlAudio::NewStream(std::uint32_t rate) const {
  return SDL_NewAudioStream(AUDIO_U8, 1, static_cast<int>(rate), spec_.format, spec_.channels, spec_.freq);
}

void SdlAudio::StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) {
  if (samples.empty() || rate == 0) {
    StopTransfer();
    return;
  }
  // A stream for another rate is made outside the lock; the old one is freed outside it too.
  SDL_AudioStream* stream = nullptr;
  if (rate != streamRate_) {
    stream = NewStream(rate);
    if (!stream) {
      StopTransfer();
      return;
    }
  }
  SDL_LockAudioDevice(device_);
  samples_.swap(samples);
  fed_ = 0;
  if (stream) {
    std::swap(stream, stream_);
    streamRate_ = rate;
  } else {
    SDL_AudioStreamClear(stream_);  // the sample playing is cut off here
  }
  startPending_ = true;
  startCounter_ = SDL_GetPerformanceCounter();
  state_.store(kPlaying);
  SDL_PauseAudioDevice(device_, 0);
  SDL_UnlockAudioDevice(device_);
  transfersStarted_.fetch_add(1);
  if (stream) SDL_FreeAudioStream(stream);
  // `samples` now holds the old transfer and is freed here, outside the audio thread.
}

void SdlAudio::StopTransfer() {
  std::vector<std::uint8_t> old;
  SDL_LockAudioDevice(device_);
  samples_.swap(old);
  fed_ = 0;
  startPending_ = false;
  SDL_AudioStreamClear(stream_);
  int playing = kPlaying;
  if (state_.compare_exchange_strong(playing, kPlayedOut)) state_.notify_all();
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetSpeaker(bool on) { speakerOn_.store(on); }

bool SdlAudio::Lost() const { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

void SDLCALL SdlAudio::Callback(void* self, Uint8* buffer, int length) {
  static_cast<SdlAudio*>(self)->Fill(buffer, length);
}

void SdlAudio::Fill(Uint8* buffer, int length) {
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  int filled = 0;
  if (state_.load() == kPlaying) {
    if (startPending_) {
      startPending_ = false;
      const Uint64 ticks = SDL_GetPerformanceCounter() - startCounter_;
      const std::uint64_t micros = ticks * 1000000 / SDL_GetPerformanceFrequency();
      lastStartDelay_.store(micros, std::memory_order_relaxed);
      if (micros > longestStartDelay_.load(std::memory_order_relaxed)) {
        longestStartDelay_.store(micros, std::memory_order_relaxed);
      }
    }
    while (filled < length) {
      const int got = SDL_AudioStreamGet(stream_, buffer + filled, length - filled);
      if (got < 0) break;
      if (got > 0) {
        filled += got;
        continue;
      }
      if (fed_ < samples_.size()) {
        const std::size_t n = std::min(kFeedChunk, samples_.size() - fed_);
        if (SDL_AudioStreamPut(stream_, samples_.data() + fed_, static_cast<int>(n)) != 0) break;
        fed_ += n;
        if (fed_ == samples_.size()) SDL_AudioStreamFlush(stream_);  // the resampler's tail too
        continue;
      }
      // Played out: the watcher pauses the device.
      int playing = kPlaying;
      if (state_.compare_exchange_strong(playing, kPlayedOut)) state_.notify_all();
      break;
    }
  }
  std::memset(buffer + filled, spec_.silence, static_cast<std::size_t>(length - filled));
  // With the speaker off the transfer runs on unheard.
  if (!speakerOn_.load(std::memory_order_relaxed)) std::memset(buffer, spec_.silence, static_cast<std::size_t>(length));
}

void SdlAudio::WatchForPlayedOut() {
  for (;;) {
    const int state = state_.load();
    if (state == kQuit) return;
    if (state == kPlayedOut) {
      SDL_LockAudioDevice(device_);
      int playedOut = kPlayedOut;
      if (state_.compare_exchange_strong(playedOut, kPaused)) SDL_PauseAudioDevice(device_, 1);
      SDL_UnlockAudioDevice(device_);
      continue;
    }
    state_.wait(state);  // sleeps until the state changes: no cost while paused or playing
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
  f.paused = state_.load() == kPaused;
  return f;
}

}  // namespace tipsnake
