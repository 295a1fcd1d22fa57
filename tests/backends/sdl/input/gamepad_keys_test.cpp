/*
 * Plays scripted button and axis events into GamepadKeys and checks the key presses and releases
 * it answers with. Most steps go through Play, which hands each one to Button or Axis and folds
 * the returned changes into the keystrokes typed and the number of keys still held. The pad
 * remembers what is held from call to call, so the order of steps matters. One call can answer
 * with several changes, as when the stick swings from one direction to another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backends/sdl/input/gamepad_keys.h"
#include "support/keys.h"

namespace tipsnake {
namespace {

using testing::kDownArrow;
using testing::kEnterKey;
using testing::kEscapeKey;
using testing::kLeftArrow;
using testing::kRightArrow;
using testing::kUpArrow;

// What a run of pad events typed: the keystroke of each press, in order, and how many keys are
// still held at the end (presses less releases).
struct Typed {
  std::vector<Keystroke> keys;
  int held = 0;
};

// One scripted event. The kind decides which fields count: a button step uses only button, an axis
// step only axis and value, and the rest keep their defaults.
struct Step {
  enum Kind { kButtonDown, kButtonUp, kAxis } kind;
  PadButton button = PadButton::kOther;
  PadAxis axis = PadAxis::kOther;
  int value = 0;
};
Step Down(PadButton b) { return {Step::kButtonDown, b}; }
Step Up(PadButton b) { return {Step::kButtonUp, b}; }
Step X(int v) { return {Step::kAxis, PadButton::kOther, PadAxis::kLeftX, v}; }
Step Y(int v) { return {Step::kAxis, PadButton::kOther, PadAxis::kLeftY, v}; }
Step OtherAxis(int v) { return {Step::kAxis, PadButton::kOther, PadAxis::kOther, v}; }

// The pad comes by reference and keeps its held keys afterwards, so a test can play steps, release
// everything and play again on the same pad.
Typed Play(GamepadKeys& pad, const std::vector<Step>& steps) {
  Typed typed;
  for (const Step& s : steps) {
    const std::vector<PadKeyChange> changes = s.kind == Step::kAxis ? pad.Axis(s.axis, s.value)
                                                                    : pad.Button(s.button, s.kind == Step::kButtonDown);
    for (const PadKeyChange& c : changes) {
      EXPECT_GE(c.physicalKey, kFirstPadKey);
      if (c.pressed) typed.keys.push_back(c.keystroke);
      // A release without a press would take the count below zero, so a final 0 also shows that a
      // doubled button-up gave just one release.
      typed.held += c.pressed ? 1 : -1;
    }
  }
  return typed;
}

TEST(GamepadKeys, ButtonsAndStickTypeTheKeyboardsKeys) {
  using B = PadButton;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<Keystroke> typed;
    int held;
  };
  // With an axis running from -32768 to 32767, half its travel is about 16384 and a third about
  // 10900. So 16000 presses nothing, 20000 presses, 12000 keeps the key down, and 10000 lets it
  // go, which makes the next 20000 a new press. On a diagonal the other axis takes over only with
  // a clear lead: against X at 20000, Y at -25000 wins but -22000 does not. A takeover ends with
  // one key held, since the old direction is released as the new one is pressed.
  const Case cases[] = {
      {"the d-pad is the arrows", {Down(B::kDpadUp), Up(B::kDpadUp), Down(B::kDpadDown), Up(B::kDpadDown),
                                   Down(B::kDpadLeft), Up(B::kDpadLeft), Down(B::kDpadRight), Up(B::kDpadRight)},
       {kUpArrow, kDownArrow, kLeftArrow, kRightArrow}, 0},
      {"A and Start are Enter, B and Back Escape", {Down(B::kA), Up(B::kA), Down(B::kStart), Up(B::kStart),
                                                    Down(B::kB), Up(B::kB), Down(B::kBack), Up(B::kBack)},
       {kEnterKey, kEnterKey, kEscapeKey, kEscapeKey}, 0},
      {"other buttons type nothing", {Down(B::kOther), Up(B::kOther)}, {}, 0},
      {"a repeated report of a held button is no new press", {Down(B::kA), Down(B::kA), Up(B::kA), Up(B::kA)},
       {kEnterKey}, 0},
      {"a second direction pressed while one is held is typed after it", {Down(B::kDpadUp), Down(B::kDpadLeft)},
       {kUpArrow, kLeftArrow}, 2},
      {"the stick pushed past half its travel each way", {X(-20000), X(0), X(20000), X(0), Y(-20000), Y(0), Y(20000)},
       {kLeftArrow, kRightArrow, kUpArrow, kDownArrow}, 1},
      {"the stick inside its dead zone types nothing", {X(16000), Y(-16000), X(-9000), Y(3000)}, {}, 0},
      {"the stick is let go below a third, not at once below half", {X(20000), X(12000), X(20000), X(10000), X(20000)},
       {kRightArrow, kRightArrow}, 1},
      {"a diagonal is the axis pushed furthest", {X(20000), Y(-25000)}, {kRightArrow, kUpArrow}, 1},
      {"pushed straight into a diagonal: the larger axis", {Y(-26000), X(21000)}, {kUpArrow}, 1},
      {"the held direction stays while the other axis leads only a little", {X(20000), Y(-22000)}, {kRightArrow}, 1},
      {"from one end to the other: the new direction", {X(-32768), X(32767)}, {kLeftArrow, kRightArrow}, 1},
      {"nonsense beyond the axis's ends counts as its end", {X(-1000000), X(0), Y(99999)}, {kLeftArrow, kDownArrow}, 1},
      {"other axes (the right stick, the triggers) type nothing", {OtherAxis(32767), OtherAxis(-32768)}, {}, 0},
      {"the stick and the d-pad together: the newest is typed last", {X(-20000), Down(B::kDpadUp)}, {kLeftArrow, kUpArrow}, 2},
  };
  for (const Case& c : cases) {
    // A fresh pad for each row: several rows end with a key still held, which would leak into the
    // next.
    GamepadKeys pad;
    const Typed typed = Play(pad, c.steps);
    EXPECT_EQ(typed.keys, c.typed) << c.what;
    EXPECT_EQ(typed.held, c.held) << c.what;
  }
}

TEST(GamepadKeys, AControllerTakenAwayReleasesWhatItHeld) {
  GamepadKeys pad;
  // Three controls are now held, one of them the stick, so the release must cover axes as well as
  // buttons.
  Play(pad, {Down(PadButton::kDpadDown), Down(PadButton::kA), X(30000)});
  const std::vector<PadKeyChange> released = pad.ReleaseAll();
  EXPECT_EQ(released.size(), 3u);
  for (const PadKeyChange& c : released) EXPECT_FALSE(c.pressed);
  // The first call also forgot the held keys, so a second has nothing to release.
  EXPECT_TRUE(pad.ReleaseAll().empty());
  // Nothing is left held: the same controls press again.
  EXPECT_EQ(Play(pad, {Down(PadButton::kA), X(30000)}).keys, (std::vector<Keystroke>{kEnterKey, kRightArrow}));
}

TEST(GamepadKeys, EachControlIsAKeyOfItsOwn) {
  // A release names the key its press did, so the typematic stops the right one.
  GamepadKeys pad;
  // Both controls type the up arrow, so only physicalKey can tell the two presses apart.
  const auto up = pad.Button(PadButton::kDpadUp, true), stick = pad.Axis(PadAxis::kLeftY, -30000);
  ASSERT_EQ(up.size(), 1u);
  ASSERT_EQ(stick.size(), 1u);
  EXPECT_NE(up[0].physicalKey, stick[0].physicalKey);
  // A release repeats the press's physicalKey but carries an empty keystroke. Letting go of the
  // d-pad leaves the stick's key held until its own axis returns to 0.
  EXPECT_EQ(pad.Button(PadButton::kDpadUp, false), (std::vector<PadKeyChange>{{up[0].physicalKey, false, {}}}));
  EXPECT_EQ(pad.Axis(PadAxis::kLeftY, 0), (std::vector<PadKeyChange>{{stick[0].physicalKey, false, {}}}));
}

}  // namespace
}  // namespace tipsnake
