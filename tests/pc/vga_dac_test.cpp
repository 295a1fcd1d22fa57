/*
 * Drives the Vga through its ports as a program would and checks the palette, the retrace bit and
 * the mode changes that result. An index port chooses an entry, and three accesses to the data
 * port then carry its red, green and blue before the index moves on. Time comes from a counter the
 * tests set by hand. The default palettes are also checked directly, since SetMode is expected to
 * load them.
 */
#include <gtest/gtest.h>

#include "pc/vga.h"

namespace tipsnake {
namespace {

struct VgaTest : ::testing::Test {
  Ticks now = 0;
  // The lambda reads now at each call, so a test moves the clock by assigning to it.
  Vga vga{[this] { return now; }};
};

TEST_F(VgaTest, WritesAutoIncrementTheWriteIndexAfterEachTriple) {
  vga.Out(kPortDacWriteIndex, 10);
  for (std::uint8_t v : {1, 2, 3, 4, 5, 6}) vga.Out(kPortDacData, v);
  EXPECT_EQ(vga.Dac()[10], (DacEntry{1, 2, 3}));
  EXPECT_EQ(vga.Dac()[11], (DacEntry{4, 5, 6}));
}

TEST_F(VgaTest, ReadsAutoIncrementTheReadIndexAndKeepSixBits) {
  vga.Out(kPortDacWriteIndex, 255);
  // Only the low six bits survive: 0xFF reads back as 63 and 64 as 0.
  for (std::uint8_t v : {0xFF, 64, 63}) vga.Out(kPortDacData, v);
  vga.Out(kPortDacData, 7);  // entry 0 follows entry 255
  vga.Out(kPortDacData, 8);
  vga.Out(kPortDacData, 9);
  vga.Out(kPortDacReadIndex, 255);
  std::vector<int> read;
  for (int i = 0; i < 6; ++i) read.push_back(vga.In(kPortDacData));
  EXPECT_EQ(read, (std::vector<int>{63, 0, 63, 7, 8, 9}));
}

TEST_F(VgaTest, ANewWriteIndexStartsANewTriple) {
  vga.Out(kPortDacWriteIndex, 3);
  vga.Out(kPortDacData, 9);
  // Choosing an index in the middle of a triple drops the lone 9, so the next value counts as red
  // again and entry 3 keeps its default colour.
  vga.Out(kPortDacWriteIndex, 4);
  for (std::uint8_t v : {1, 2, 3}) vga.Out(kPortDacData, v);
  EXPECT_EQ(vga.Dac()[4], (DacEntry{1, 2, 3}));
  EXPECT_EQ(vga.Dac()[3], DefaultPaletteOfMode3()[3]);
}

TEST_F(VgaTest, StatusRegisterShowsTheRetracePulse) {
  now = 0;
  EXPECT_EQ(vga.In(kPortInputStatus1) & 8, 8);
  // The pulse opens each frame, and its length is the first tick at which bit 3 is clear again.
  now = kTicksOfRetracePulse;
  EXPECT_EQ(vga.In(kPortInputStatus1) & 8, 0);
  now = kTicksPerFrame + 5;
  EXPECT_EQ(vga.In(kPortInputStatus1) & 8, 8);
}

TEST(DefaultPalette, FollowsTheModeThirteenLayout) {
  const DacPalette& p = DefaultPaletteOfMode13();
  EXPECT_EQ(p[1], (DacEntry{0, 0, 42}));     // CGA blue
  EXPECT_EQ(p[14], (DacEntry{63, 63, 21}));  // CGA yellow
  EXPECT_EQ(p[16], (DacEntry{0, 0, 0}));     // grey ramp
  EXPECT_EQ(p[31], (DacEntry{63, 63, 63}));
  EXPECT_EQ(p[32], (DacEntry{0, 0, 63}));    // the wheel starts at blue
  EXPECT_EQ(p[36], (DacEntry{63, 0, 63}));   // magenta
  EXPECT_EQ(p[40], (DacEntry{63, 0, 0}));    // red
  EXPECT_EQ(p[44], (DacEntry{63, 63, 0}));   // yellow
  EXPECT_EQ(p[48], (DacEntry{0, 63, 0}));    // green
  EXPECT_EQ(p[52], (DacEntry{0, 63, 63}));   // cyan
  // The last of the wheel's 24 steps, one before it would be back at blue.
  EXPECT_EQ(p[55], (DacEntry{0, 16, 63}));
  EXPECT_EQ(p[56], (DacEntry{31, 31, 63}));  // the paler wheel
  // Three wheels of 24 entries make 72 for each intensity, so they start at 32, 104 and 176, and
  // the last one ends at 247.
  EXPECT_EQ(p[104], (DacEntry{0, 0, 28}));   // medium intensity
  EXPECT_EQ(p[176], (DacEntry{0, 0, 16}));   // low intensity
  EXPECT_EQ(p[247], (DacEntry{11, 12, 16}));
  for (int i = 248; i < 256; ++i) EXPECT_EQ(p[i], (DacEntry{0, 0, 0}));
}

TEST_F(VgaTest, SettingMode13LoadsTheDefaultPalette) {
  vga.Out(kPortDacWriteIndex, 1);
  for (std::uint8_t v : {5, 5, 5}) vga.Out(kPortDacData, v);
  vga.SetMode(0x13);
  EXPECT_EQ(vga.Mode(), 0x13);
  EXPECT_EQ(vga.Dac(), DefaultPaletteOfMode13());
}

// The text mode's sixteen colours, as the DAC shows them through the attribute controller.
TEST(TextModePalette, GivesTheSixteenTextColours) {
  const DacPalette& p = DefaultPaletteOfMode3();
  const struct {
    int colour;
    DacEntry shown;
  } cases[] = {{0, {0, 0, 0}},    {1, {0, 0, 42}},   {4, {42, 0, 0}},    {6, {42, 21, 0}},   {7, {42, 42, 42}},
               {8, {21, 21, 21}}, {9, {21, 21, 63}}, {12, {63, 21, 21}}, {14, {63, 63, 21}}, {15, {63, 63, 63}}};
  // The colour number is not the DAC index itself, so it is translated first.
  for (const auto& c : cases) EXPECT_EQ(p[DacIndexOfTextColour(c.colour)], c.shown) << "colour " << c.colour;
  for (int i = 64; i < 256; ++i) EXPECT_EQ(p[i], (DacEntry{0, 0, 0}));
}

TEST_F(VgaTest, TheMachineStartsInTextModeAndReturningToItReloadsItsPalette) {
  EXPECT_EQ(vga.Mode(), 3);
  EXPECT_EQ(vga.Dac(), DefaultPaletteOfMode3());
  vga.SetMode(0x13);
  vga.Out(kPortDacWriteIndex, 7);
  for (std::uint8_t v : {0, 0, 0}) vga.Out(kPortDacData, v);
  // Taken after the writes, so the increase checked below can only come from SetMode.
  const std::uint64_t generation = vga.DacGeneration();
  vga.SetMode(3);
  EXPECT_EQ(vga.Dac(), DefaultPaletteOfMode3());
  EXPECT_GT(vga.DacGeneration(), generation);
}

}  // namespace
}  // namespace tipsnake
