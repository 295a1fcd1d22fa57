// The clock a watched replay runs by: the page's own until a pace is set, then scaled or stopped,
// always going on from where it was.
#include "backends/web/web_replay_pace.h"

#include <gtest/gtest.h>

#include <limits>

namespace tipsnake {
namespace {

TEST(ReplayPace, IsThePagesClockUntilAPaceIsSet) {
  const ReplayPace pace;
  EXPECT_EQ(pace.ProgramMs(0), 0);
  EXPECT_EQ(pace.ProgramMs(1234.5), 1234.5);
  EXPECT_EQ(pace.RealMsUntil(2000, 1500), 500);
  EXPECT_EQ(pace.RealMsUntil(1000, 1500), 0);
}

TEST(ReplayPace, AFasterPaceShortensTheWaitsAndGoesOnFromWhereTheClockWas) {
  ReplayPace pace;
  pace.Set(8, false, 1000);
  EXPECT_EQ(pace.ProgramMs(1000), 1000);
  EXPECT_EQ(pace.ProgramMs(1010), 1080);
  EXPECT_EQ(pace.RealMsUntil(1160, 1010), 10);
  pace.Set(0.5, false, 1010);
  EXPECT_EQ(pace.ProgramMs(1010), 1080);
  EXPECT_EQ(pace.ProgramMs(1030), 1090);
  EXPECT_EQ(pace.RealMsUntil(1100, 1030), 20);
}

TEST(ReplayPace, AtAPaceOfItsOwnAWaitCloseToTheScaledClockEndsAtOnceAndTheProgramRunsAhead) {
  ReplayPace pace;
  pace.Set(8, false, 0);
  // A retrace's 14.3 ms are 1.8 ms of the page's: no sleep, the program's clock goes on to it.
  EXPECT_EQ(pace.RealMsUntil(14.3, 0), 0);
  pace.Reach(14.3);
  EXPECT_EQ(pace.ProgramMs(0), 14.3);
  EXPECT_EQ(pace.ProgramMs(1), 14.3);
  EXPECT_EQ(pace.ProgramMs(2), 16);
  // Further ahead than the lead, it sleeps until the scaled clock is there.
  EXPECT_EQ(pace.RealMsUntil(8 * (ReplayPace::kLeadMs + 1), 0), ReplayPace::kLeadMs + 1);
  // A change of pace goes on from where the program's clock is.
  pace.Reach(40);
  pace.Set(2, false, 1);
  EXPECT_EQ(pace.ProgramMs(1), 40);
  EXPECT_EQ(pace.ProgramMs(2), 42);
}

TEST(ReplayPace, AtTheRecordedPaceEveryWaitSleeps) {
  const ReplayPace pace;
  EXPECT_EQ(pace.RealMsUntil(1000.5, 1000), 0.5);
}

TEST(ReplayPace, PausedTheClockStandsAndNoWaitEnds) {
  ReplayPace pace;
  pace.Set(2, false, 100);
  pace.Set(2, true, 200);
  EXPECT_EQ(pace.ProgramMs(200), 300);
  EXPECT_EQ(pace.ProgramMs(90000), 300);
  EXPECT_FALSE(pace.RealMsUntil(301, 90000).has_value());
  pace.Set(2, false, 90000);
  EXPECT_EQ(pace.ProgramMs(90000), 300);
  EXPECT_EQ(pace.ProgramMs(90050), 400);
}

TEST(ReplayPace, KeepsToItsPacesAndNeverRunsBack) {
  ReplayPace pace;
  pace.Set(1000, false, 0);
  EXPECT_EQ(pace.Rate(), ReplayPace::kFastest);
  pace.Set(0, false, 10);
  EXPECT_EQ(pace.Rate(), ReplayPace::kSlowest);
  pace.Set(std::numeric_limits<double>::quiet_NaN(), false, 20);
  EXPECT_EQ(pace.Rate(), ReplayPace::kSlowest);
  const double before = pace.ProgramMs(20);
  pace.Set(4, false, 5);  // a page clock that went back
  EXPECT_EQ(pace.ProgramMs(20), before);
}

}  // namespace
}  // namespace tipsnake
