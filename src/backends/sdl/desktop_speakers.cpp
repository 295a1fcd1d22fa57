#include "backends/sdl/desktop_speakers.h"

#include <pthread.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>

#include "backends/sdl/pulse_speakers.h"
#include "backends/sdl/sdl_audio.h"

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

}  // namespace tipsnake
