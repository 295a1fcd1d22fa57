#include "backends/sdl/audio/speaker_feed.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

namespace tipsnake {

namespace {

// Round-robin real-time scheduling where the process may set it itself (root, or a real-time limit
// from PAM), below a sound server's own (PulseAudio's default is 5); elsewhere, or when the thread
// has it already, the thread stays as it is.
void MakeThisThreadRealTimeIfAllowed() {
  if ((sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) != SCHED_OTHER) return;  // it has it already
  sched_param priority{};
  priority.sched_priority = 3;
  pthread_setschedparam(pthread_self(), SCHED_RR, &priority);
}

}  // namespace

SpeakerFeed::SpeakerFeed(int outputRate)
    : outputRate_(outputRate), smoother_(outputRate), resampler_(NewResampler(kDefaultCardRate)) {}

SpeakerFeed::~SpeakerFeed() {
  if (resampler_) SDL_FreeAudioStream(resampler_);
}

SDL_AudioStream* SpeakerFeed::NewResampler(std::uint32_t cardRate) const {
  return SDL_NewAudioStream(AUDIO_F32SYS, 1, static_cast<int>(cardRate), AUDIO_F32SYS, 1, outputRate_);
}

SDL_AudioStream* SpeakerFeed::Start(std::vector<std::uint8_t>* samples, SDL_AudioStream* resampler,
                                    std::uint32_t cardRate) {
  SDL_AudioStream* old = nullptr;
  if (resampler) {
    old = resampler_;
    resampler_ = resampler;
    cardRate_ = cardRate;
  } else {
    SDL_AudioStreamClear(resampler_);  // the sample playing is cut off here
  }
  samples_.swap(*samples);
  fed_ = 0;
  playing_ = true;
  return old;
}

void SpeakerFeed::Stop(std::vector<std::uint8_t>* letGo) {
  if (letGo) samples_.swap(*letGo);
  samples_.clear();
  fed_ = 0;
  playing_ = false;
  SDL_AudioStreamClear(resampler_);
}

bool SpeakerFeed::FeedResampler() {
  constexpr std::size_t kChunk = 256;
  if (fed_ >= samples_.size()) return false;
  const std::size_t n = std::min(kChunk, samples_.size() - fed_);
  float levels[kChunk];
  // The DAC's level for each byte: 128 is silence, 0 and 255 the two ends of its range.
  for (std::size_t i = 0; i < n; ++i) levels[i] = (static_cast<float>(samples_[fed_ + i]) - 128.0f) / 128.0f;
  if (SDL_AudioStreamPut(resampler_, levels, static_cast<int>(n * sizeof(float))) != 0) return false;
  fed_ += n;
  // The resampler's tail too: it is filled with silence (0.0), which is what follows the sound.
  if (fed_ == samples_.size()) SDL_AudioStreamFlush(resampler_);
  return true;
}

void SpeakerFeed::Render(float* out, int frames, bool speakerOn, bool splice) {
  int filled = 0;
  bool endedHere = false;
  while (playing_ && filled < frames) {
    const int got = SDL_AudioStreamGet(resampler_, out + filled, (frames - filled) * static_cast<int>(sizeof(float)));
    if (got < 0) break;
    if (got > 0) {
      filled += got / static_cast<int>(sizeof(float));
      continue;
    }
    if (FeedResampler()) continue;
    playing_ = false;  // played out
    endedHere = true;
  }
  std::fill(out + filled, out + frames, 0.0f);
  if (!speakerOn) std::fill(out, out + frames, 0.0f);
  if (splice) smoother_.Splice();
  smoother_.Smooth(out, filled);
  if (endedHere) smoother_.Splice();
  smoother_.Smooth(out + filled, frames - filled);
}

void SpeakerFeed::AskRealTimeOnce() {
  if (realTimeAsked_) return;
  realTimeAsked_ = true;
  MakeThisThreadRealTimeIfAllowed();
}

}  // namespace tipsnake
