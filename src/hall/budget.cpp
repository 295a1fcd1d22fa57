#include "hall/budget.h"

#include <algorithm>

namespace tipsnake::hall {

namespace {

// The slowest pace a replay is given CPU time for: a hundred times real time (the optimised
// build replays at about a thousand, the sanitizers' build at a few hundred).
constexpr double kSlowestPace = 100;
constexpr double kStartSeconds = 5;
constexpr double kRetracesPerSecond = 70;

}  // namespace

double ClaimedPlaySeconds(const session::Session& session) {
  double seconds = static_cast<double>(session.retraces) / kRetracesPerSecond;
  if (!session.events.empty()) {
    seconds = std::max(seconds, static_cast<double>(session.events.back().at) / static_cast<double>(kTicksPerSecond));
  }
  return seconds;
}

bool OverPlayLimit(const session::Session& session) { return ClaimedPlaySeconds(session) > kMaxPlaySeconds; }

Limits ReplayLimits(const session::Session& session) {
  Limits limits;
  limits.cpuSeconds = kStartSeconds + ClaimedPlaySeconds(session) / kSlowestPace;
  limits.wallSeconds = 2 * limits.cpuSeconds + 10;
  return limits;
}

}  // namespace tipsnake::hall
