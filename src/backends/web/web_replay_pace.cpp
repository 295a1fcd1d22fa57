#include "backends/web/web_replay_pace.h"

#include <algorithm>
#include <cmath>

namespace tipsnake {

double ReplayPace::ProgramMs(double realMs) const {
  if (paused_) return programAnchor_;
  return std::max(reached_, Scaled(realMs));
}

std::optional<double> ReplayPace::RealMsUntil(double programMs, double realMs) const {
  if (paused_) return std::nullopt;
  const double left = (programMs - Scaled(realMs)) / rate_;
  if (left <= 0 || (rate_ != 1 && left <= kLeadMs)) return 0.0;
  return left;
}

void ReplayPace::Reach(double programMs) { reached_ = std::max(reached_, programMs); }

void ReplayPace::Set(double rate, bool paused, double realMs) {
  // The program's time at the change stays where it is; a page clock that went back (it never
  // should) moves nothing.
  const double now = std::max(realMs, realAnchor_);
  programAnchor_ = ProgramMs(now);
  realAnchor_ = now;
  if (std::isfinite(rate)) rate_ = std::clamp(rate, kSlowest, kFastest);
  paused_ = paused;
}

}  // namespace tipsnake
