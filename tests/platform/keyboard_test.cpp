/*
 * Checks the key buffer and the functions that read it, with keys from a script that the headless
 * host delivers at given virtual milliseconds. GetKey hands out an extended key in two calls, so a
 * scan code can be pending between them.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/services.h"

namespace tipsnake {
namespace {

TEST(KeyboardBuffer, HoldsFifteenKeystrokesAndDropsTheSixteenth) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.Push({static_cast<std::uint8_t>('a' + i), 0}));
  EXPECT_FALSE(buffer.Push({'z', 0}));
  EXPECT_EQ(buffer.Pop().character, 'a');
  EXPECT_TRUE(buffer.Push({'z', 0}));
  EXPECT_EQ(buffer.Count(), 15);
}

TEST(GetKey, AnExtendedKeyGivesZeroThenItsScanCode) {
  HeadlessHost host(HeadlessScript{}.Key(0, {0, scan::kUp}).Key(0, {'x', 0x2D}));
  Pc pc(host, ".");
  EXPECT_TRUE(KeyAvailable(pc));
  EXPECT_EQ(GetKey(pc), 0);
  EXPECT_TRUE(KeyAvailable(pc)) << "the scan code is still waiting";
  EXPECT_EQ(GetKey(pc), 72);
  EXPECT_EQ(GetKey(pc), 'x');
  EXPECT_FALSE(KeyAvailable(pc));
}

TEST(GetKey, WaitsForTheNextScriptedKeyAndEndsTheRunWhenNoneIsLeft) {
  HeadlessHost host(HeadlessScript{}.Key(250, {13, scan::kEnter}));
  Pc pc(host, ".");
  EXPECT_FALSE(KeyAvailable(pc));
  EXPECT_EQ(GetKey(pc), 13);
  // Waiting moved the virtual clock to the moment of the key.
  EXPECT_EQ(pc.Now(), 250 * kTicksPerMillisecond);
  try {
    // With no key left the wait could not end, so the host throws.
    GetKey(pc);
    FAIL();
  } catch (const ScriptEnded& e) {
    EXPECT_EQ(e.waitingFor, "a key");
  }
}

TEST(FlushKeys, DropsEverythingWaitingIncludingAPendingScanCode) {
  HeadlessHost host(HeadlessScript{}.Key(0, {0, scan::kLeft}).Key(0, {'a', 0}).Key(100, {'b', 0}));
  Pc pc(host, ".");
  // Takes only the zero, which leaves the scan code of the left arrow for FlushKeys to drop along
  // with 'a'.
  EXPECT_EQ(GetKey(pc), 0);
  FlushKeys(pc);
  EXPECT_FALSE(KeyAvailable(pc));
  EXPECT_EQ(GetKey(pc), 'b') << "a key that comes later is not flushed";
}

}  // namespace
}  // namespace tipsnake
