/*
 * Steps a 32-bit seed that wraps on overflow, so equal seeds repeat the same draws.
 */
#include "dos/random_generator.h"

namespace tipsnake {

void RandomGenerator::SeedFromTime(const TimeOfDay& time) {
  seed_ = static_cast<std::uint32_t>(time.hours & 0xFF) << 24 | static_cast<std::uint32_t>(time.minutes & 0xFF) << 16 |
          static_cast<std::uint32_t>(time.seconds & 0xFF) << 8 | static_cast<std::uint32_t>(time.hundredths & 0xFF);
}

std::uint32_t RandomGenerator::Below(std::uint32_t n) {
  ++draws_;
  seed_ = seed_ * 134775813u + 1u;
  // The 64-bit product cannot overflow: seed 134775814 with n 100 gives 3.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed_) * n) >> 32);
}

}  // namespace tipsnake
