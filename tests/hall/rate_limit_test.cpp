#include "hall/rate_limit.h"

#include <gtest/gtest.h>

namespace tipsnake::hall {
namespace {

using std::chrono::seconds;

TEST(RateLimit, ABurstThenTheRateForEachAddress) {
  RateLimit limit(6);  // one every ten seconds, six at once
  const auto t = RateLimit::Clock::time_point() + std::chrono::hours(1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(limit.Take("10.0.0.1", t), 0) << i;
  EXPECT_EQ(limit.Take("10.0.0.1", t), 10);
  EXPECT_EQ(limit.Take("10.0.0.2", t), 0);  // another address has its own
  EXPECT_EQ(limit.Take("10.0.0.1", t + seconds(5)), 5);
  EXPECT_EQ(limit.Take("10.0.0.1", t + seconds(10)), 0);
  EXPECT_GT(limit.Take("10.0.0.1", t + seconds(10)), 0);
  // After a quiet minute the bucket is full again.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(limit.Take("10.0.0.1", t + seconds(100)), 0) << i;
}

}  // namespace
}  // namespace tipsnake::hall
