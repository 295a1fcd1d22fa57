/*
 * Checks the key-repeat timing first as plain arithmetic on tick times, then through the object
 * that keeps the held key: Press starts the delay, Bind gives the keystroke to repeat, and
 * TakeDueRepeats hands out what has fallen due.
 */
#include <gtest/gtest.h>

#include "pc/typematic.h"

namespace tipsnake {
namespace {

// The cast drops any fraction of a tick.
constexpr Ticks Ms(double ms) { return static_cast<Ticks>(ms * kTicksPerMillisecond); }

TEST(Typematic, RepeatsStartAfterHalfASecondThenComeTenPointNineTimesASecond) {
  struct Case {
    double heldMs;
    std::uint64_t repeats;
  };
  const Ticks pressed = Ms(1000);
  // A repeat counts from the very moment it is due. At 1500 ms, 1000 ms past the first repeat, ten
  // more periods of about 91.74 ms fit, giving 11.
  for (const Case& c : {Case{0, 0}, Case{499.9, 0}, Case{500, 1}, Case{591.7, 1}, Case{591.8, 2}, Case{1500, 11},
                        Case{10500, 110}}) {
    EXPECT_EQ(TypematicRepeatsBy(pressed, pressed + Ms(c.heldMs)), c.repeats) << c.heldMs;
  }
  EXPECT_EQ(TypematicRepeatAt(pressed, 1), pressed + Ms(500));
  EXPECT_EQ(TypematicRepeatAt(pressed, 2), pressed + Ms(500) + kTypematicPeriod);
}

TEST(Typematic, TheHeldKeyTypesItsKeystrokesAgainUntilReleased) {
  Typematic typematic;
  typematic.Press(4, Ms(0));
  typematic.Bind(Keystroke{'a', 0x1E});
  EXPECT_TRUE(typematic.TakeDueRepeats(Ms(499)).empty());
  EXPECT_EQ(typematic.NextRepeatAt(), Ms(500));
  // These fell due at 500 and about 591.7 ms; the next, near 683.5 ms, is the one taken at 700.
  EXPECT_EQ(typematic.TakeDueRepeats(Ms(600)).size(), 2u);
  EXPECT_TRUE(typematic.TakeDueRepeats(Ms(600)).empty());  // taken once only
  typematic.Release(5);                                    // another key's release changes nothing
  EXPECT_EQ(typematic.TakeDueRepeats(Ms(700)).size(), 1u);
  typematic.Release(4);
  EXPECT_TRUE(typematic.TakeDueRepeats(Ms(5000)).empty());
  EXPECT_FALSE(typematic.NextRepeatAt().has_value());
}

TEST(Typematic, OnlyTheKeyPressedLastRepeats) {
  Typematic typematic;
  typematic.Press(4, Ms(0));
  typematic.Bind(Keystroke{'a', 0x1E});
  typematic.Press(82, Ms(300));
  typematic.Bind(Keystroke{0, 72});
  // The second press starts its own delay, so its first repeat is due exactly at 300 + 500 ms.
  const auto repeats = typematic.TakeDueRepeats(Ms(800));
  ASSERT_EQ(repeats.size(), 1u);
  EXPECT_EQ(repeats[0].scanCode, 72);
  typematic.Press(225, Ms(900));  // Shift, which types nothing, stops the arrow's repeat
  EXPECT_TRUE(typematic.TakeDueRepeats(Ms(3000)).empty());
}

}  // namespace
}  // namespace tipsnake
