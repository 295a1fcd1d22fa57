/*
 * Adds a fading offset to samples in place; offset and pending splice outlast a call, so buffer
 * boundaries do not matter.
 */
#include "backends/sdl/audio/splice_smoother.h"

#include <cmath>

namespace tipsnake {

namespace {
constexpr double kTimeConstantSeconds = 0.001;
// Below this a carried difference is inaudible (-80 dB) and is dropped.
constexpr float kSettled = 1e-4f;
}  // namespace

SpliceSmoother::SpliceSmoother(int rate)
    : decay_(static_cast<float>(std::exp(-1.0 / (kTimeConstantSeconds * (rate > 0 ? rate : 48000))))) {}

void SpliceSmoother::Smooth(float* samples, int count) {
  for (int i = 0; i < count; ++i) {
    if (splicePending_) {
      // After 0.5, a piece starting at 0.1 carries 0.4, so its first output is 0.5 again.
      carry_ = last_ - samples[i];
      splicePending_ = false;
    }
    const float out = samples[i] + carry_;
    carry_ *= decay_;
    // Must become exactly zero, which is what Settling() tests for.
    if (std::fabs(carry_) < kSettled) carry_ = 0.0f;
    samples[i] = out;
    last_ = out;
  }
}

}  // namespace tipsnake
