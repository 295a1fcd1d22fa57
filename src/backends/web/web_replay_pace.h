#pragma once
#include <optional>

namespace tipsnake {

// The clock a watched replay runs by in the page: the page's own milliseconds, scaled by the pace
// the visitor chose (2 is twice as fast) and standing still while paused. A replay answers its
// input calls from the recording, so it stays exact at any pace: only its waits get longer or
// shorter. Until a pace is set the clock is the page's, unchanged.
//
// The browser's timers sleep whole milliseconds and give the program its turn some time later,
// which at 8 times would lose most of the pace; so a wait that ends within kLeadMs of the scaled
// clock ends at once, the program's clock let on to its end (Reach), and the program sleeps once
// it is that far ahead. It is never further ahead than that.
class ReplayPace {
 public:
  // The slowest and fastest paces taken; others are kept to these.
  static constexpr double kSlowest = 0.125, kFastest = 16;
  // How far (in the page's milliseconds) the program may run ahead of the scaled clock.
  static constexpr double kLeadMs = 8;

  // The program's milliseconds at the page's `realMs` (both counted from the program's start).
  double ProgramMs(double realMs) const;
  // The page's milliseconds from `realMs` until the program's clock reaches `programMs` (0 when
  // it has already, or at a pace of its own within kLeadMs of it); nullopt while paused.
  std::optional<double> RealMsUntil(double programMs, double realMs) const;
  // A wait that RealMsUntil let end at once: the program's clock is at `programMs` at least.
  void Reach(double programMs);
  // From `realMs` on, the clock runs `rate` times as fast as the page's, or stands while
  // `paused`. The program's time goes on from where it was: it never jumps or runs back.
  void Set(double rate, bool paused, double realMs);

  double Rate() const { return rate_; }
  bool Paused() const { return paused_; }

 private:
  double Scaled(double realMs) const { return programAnchor_ + (realMs - realAnchor_) * rate_; }
  double realAnchor_ = 0, programAnchor_ = 0, reached_ = 0, rate_ = 1;
  bool paused_ = false;
};

}  // namespace tipsnake
