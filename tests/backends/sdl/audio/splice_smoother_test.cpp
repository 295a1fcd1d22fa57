#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "backends/sdl/audio/splice_smoother.h"

namespace tipsnake {
namespace {

float LargestStep(float from, const std::vector<float>& x) {
  float largest = std::fabs(x[0] - from);
  for (std::size_t i = 1; i < x.size(); ++i) largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
  return largest;
}

// A piece that starts far from where the last one ended: the output holds the last value, then
// glides to the new piece within a few milliseconds, without a step.
TEST(SpliceSmoother, AJoinHoldsTheLastValueAndGlidesToTheNextPiece) {
  struct Case {
    float before, after;
  };
  for (const Case c : {Case{0.8f, 0.0f}, Case{-0.96f, 0.5f}, Case{0.0f, -1.0f}}) {
    SpliceSmoother smoother(48000);
    std::vector<float> first(100, c.before);
    smoother.Smooth(first.data(), static_cast<int>(first.size()));
    EXPECT_FLOAT_EQ(first.back(), c.before) << "nothing changes without a splice";
    smoother.Splice();
    std::vector<float> second(48 * 10, c.after);  // 10 ms
    smoother.Smooth(second.data(), static_cast<int>(second.size()));
    EXPECT_FLOAT_EQ(second[0], c.before) << "the first sample holds the last value";
    // A step of at most a fortieth of the way at 48 kHz (the time constant is 48 samples).
    EXPECT_LT(LargestStep(c.before, second), std::fabs(c.after - c.before) / 40) << c.before << " to " << c.after;
    EXPECT_NEAR(second[48 * 5], c.after, 0.01f) << "five time constants later";
    EXPECT_FLOAT_EQ(second.back(), c.after) << "settled";
    EXPECT_FALSE(smoother.Settling());
  }
}

}  // namespace
}  // namespace tipsnake
