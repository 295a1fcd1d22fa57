#pragma once
#include <cstdint>

namespace tipsnake {

// All time in the emulated PC is counted in ticks of the VGA dot clock (25.175 MHz), so one
// display frame of mode 0x13 (800 dots x 449 lines) and one millisecond are both whole numbers.
using Ticks = std::uint64_t;

inline constexpr Ticks kTicksPerSecond = 25'175'000;
inline constexpr Ticks kTicksPerMillisecond = 25'175;
inline constexpr Ticks kTicksPerFrame = 800 * 449;  // 359200 ticks: a refresh rate of 70.086 Hz
// The vertical retrace pulse lasts two scan lines at the start of every frame.
inline constexpr Ticks kTicksOfRetracePulse = 2 * 800;

// The start of the first retrace that begins strictly after `now`.
constexpr Ticks NextRetraceStart(Ticks now) { return (now / kTicksPerFrame + 1) * kTicksPerFrame; }

constexpr bool InRetrace(Ticks now) { return now % kTicksPerFrame < kTicksOfRetracePulse; }

// The time of day as the PC's real-time clock gives it (DOS reads it in hundredths).
struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

constexpr double TicksToMilliseconds(Ticks t) {
  return static_cast<double>(t) / static_cast<double>(kTicksPerMillisecond);
}

}  // namespace tipsnake
