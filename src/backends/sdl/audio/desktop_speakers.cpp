#include "backends/sdl/audio/desktop_speakers.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "backends/sdl/audio/pulse_speakers.h"
#include "backends/sdl/audio/sdl_audio.h"

namespace tipsnake {

std::unique_ptr<DesktopSpeakers> OpenDesktopSpeakers(std::string* whyNot) {
  // SDL_AUDIODRIVER naming another driver (alsa, disk, ...) is the player's choice of SDL's way.
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver || std::strcmp(driver, "pulseaudio") == 0 || std::strcmp(driver, "pulse") == 0) {
    if (auto pulse = PulseSpeakers::Open()) return pulse;
  }
  return SdlAudio::Open(whyNot);
}

void MakeThisThreadRealTimeIfAllowed() {
  if ((sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) != SCHED_OTHER) return;  // it has it already
  sched_param priority{};
  priority.sched_priority = 3;
  pthread_setschedparam(pthread_self(), SCHED_RR, &priority);
}

bool FeedCardBytes(SDL_AudioStream* resampler, const std::vector<std::uint8_t>& samples, std::size_t* fed) {
  constexpr std::size_t kChunk = 256;
  if (*fed >= samples.size()) return false;
  const std::size_t n = std::min(kChunk, samples.size() - *fed);
  float levels[kChunk];
  // The DAC's level for each byte: 128 is silence, 0 and 255 the two ends of its range.
  for (std::size_t i = 0; i < n; ++i) levels[i] = (static_cast<float>(samples[*fed + i]) - 128.0f) / 128.0f;
  if (SDL_AudioStreamPut(resampler, levels, static_cast<int>(n * sizeof(float))) != 0) return false;
  *fed += n;
  // The resampler's tail too: it is filled with silence (0.0), which is what follows the sound.
  if (*fed == samples.size()) SDL_AudioStreamFlush(resampler);
  return true;
}

}  // namespace tipsnake
