#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tipsnake::hall {

// So many requests a minute from one address, in bursts of up to that many: a bucket of tokens
// per address that fills at the rate. Buckets that are full again are forgotten, so the table
// holds only the addresses that sent lately.
class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimit(double perMinute) : perMinute_(perMinute) {}
  // Takes a token for `address`: 0 when it may go on, else the seconds until it may.
  int Take(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  double perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_;
};

}  // namespace tipsnake::hall
