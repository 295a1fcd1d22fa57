#pragma once
#include <cstdint>

#include "pc/clock.h"

namespace tipsnake {

// The run time's random generator: a 32-bit linear congruential generator
// (seed = seed * 134775813 + 1); RandomBelow(n) takes the high part of seed * n.
class RandomGenerator {
 public:
  void Seed(std::uint32_t seed) { seed_ = seed; }
  // The seed from the time of day, as the DOS clock gives it.
  void SeedFromTime(const TimeOfDay& time);
  std::uint32_t SeedValue() const { return seed_; }
  // Uniform in 0 .. n-1; 0 when n is 0.
  std::uint32_t Below(std::uint32_t n);
  std::uint64_t Draws() const { return draws_; }

 private:
  std::uint32_t seed_ = 0;
  std::uint64_t draws_ = 0;
};

}  // namespace tipsnake
