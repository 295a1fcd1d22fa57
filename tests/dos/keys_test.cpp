/*
 * Tests GetKey, KeyAvailable and FlushKeys on a Machine whose headless host plays a script of
 * timed keystrokes. A keystroke with character 0 comes out in two reads, zero and then the scan
 * code, and waiting moves the simulated clock on to the next key.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "dos/services.h"

namespace tipsnake {
namespace {

TEST(GetKey, AnExtendedKeyGivesZeroThenItsScanCode) {
  HeadlessHost host(HeadlessScript{}.Key(0, {0, scan::kUp}).Key(0, {'x', 0x2D}));
  Machine machine(host, ".");
  EXPECT_TRUE(KeyAvailable(machine));
  EXPECT_EQ(GetKey(machine), 0);
  EXPECT_TRUE(KeyAvailable(machine)) << "the scan code is still waiting";
  EXPECT_EQ(GetKey(machine), 72);
  EXPECT_EQ(GetKey(machine), 'x');
  EXPECT_FALSE(KeyAvailable(machine));
}

TEST(GetKey, WaitsForTheNextScriptedKeyAndEndsTheRunWhenNoneIsLeft) {
  HeadlessHost host(HeadlessScript{}.Key(250, {13, scan::kEnter}));
  Machine machine(host, ".");
  EXPECT_FALSE(KeyAvailable(machine));
  EXPECT_EQ(GetKey(machine), 13);
  EXPECT_EQ(machine.Now(), 250 * kTicksPerMillisecond);
  try {
    GetKey(machine);
    FAIL();
  } catch (const ScriptEnded& e) {
    EXPECT_EQ(e.waitingFor, "a key");
  }
}

TEST(FlushKeys, DropsEverythingWaitingIncludingAPendingScanCode) {
  HeadlessHost host(HeadlessScript{}.Key(0, {0, scan::kLeft}).Key(0, {'a', 0}).Key(100, {'b', 0}));
  Machine machine(host, ".");
  EXPECT_EQ(GetKey(machine), 0);
  // The first GetKey took only the zero of the left arrow, so its scan code is still pending here
  // and must go along with the 'a'.
  FlushKeys(machine);
  EXPECT_FALSE(KeyAvailable(machine));
  EXPECT_EQ(GetKey(machine), 'b') << "a key that comes later is not flushed";
}

}  // namespace
}  // namespace tipsnake
