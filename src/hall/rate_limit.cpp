/*
 * Buckets are refilled only when looked at, from the time since their last fill, so no timer is
 * needed; one mutex guards the table.
 */
#include "hall/rate_limit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tipsnake::hall {

int RateLimit::Take(const std::string& address, Clock::time_point now) {
  const double perSecond = perMinute_ / 60;
  const auto fill = [&](Bucket& b) {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(perMinute_, b.tokens + seconds * perSecond);
    b.at = now;
  };
  std::lock_guard lock(mutex_);
  if (now - lastSweep_ > std::chrono::minutes(1)) {
    lastSweep_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      fill(it->second);
      // A full bucket equals the one try_emplace would make, so erasing it changes no answer.
      it = it->second.tokens >= perMinute_ ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, added] = buckets_.try_emplace(address, Bucket{perMinute_, now});
  Bucket& bucket = it->second;
  if (!added) fill(bucket);
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return 0;
  }
  // At 30 a minute, an empty bucket gives 1 / 0.5 = 2 seconds.
  return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / perSecond)));
}

}  // namespace tipsnake::hall
