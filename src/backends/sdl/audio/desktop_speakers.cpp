#include "backends/sdl/audio/desktop_speakers.h"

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

}  // namespace tipsnake
