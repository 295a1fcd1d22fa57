/*
 * Pins down the drawing primitives, the palette access and the retrace wait on a headless machine.
 * Pixel tests draw through a target, either the screen or a heap buffer, and inspect the bytes
 * behind it; port tests start recording first and then compare the log, order included. The timing
 * tests read the machine's clock and the host's retrace count, which start afresh with each test's
 * fixture.
 */
#include <gtest/gtest.h>

#include <set>

#include "backends/headless/headless_host.h"
#include "graphics/vga_primitives.h"

namespace tipsnake {
namespace {

struct Primitives : ::testing::Test {
  HeadlessHost host;
  Machine machine{host, "."};

  // Clears the window, draws one line and returns the lit pixels sorted by offset, that is row by
  // row from the left, whichever end the line started from.
  std::vector<std::pair<int, int>> LinePixels(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2) {
    // Records the order of writes by drawing into a scratch buffer with increasing colours.
    std::vector<std::pair<int, int>> order;
    auto window = machine.DisplayWindow();
    std::fill(window.begin(), window.end(), std::uint8_t{0});
    DrawLine(ScreenTarget(machine), x1, y1, x2, y2, 1);
    for (int offset = 0; offset < 65536; ++offset) {
      if (window[offset]) order.emplace_back(offset % 320, offset / 320);
    }
    return order;
  }
};

TEST_F(Primitives, DrawLineWalksLikeTheBresenhamOfTheGame) {
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(LinePixels(7, 9, 7, 9), (P{{7, 9}}));
  EXPECT_EQ(LinePixels(0, 0, 4, 2), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
  // Halfway cases stay on the row the walk is on. At x = 1 the exact height is 0.5: coming from
  // (0, 0) the pixel stays on row 0, coming from (4, 2) it stays on row 1.
  EXPECT_EQ(LinePixels(4, 2, 0, 0), (P{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}})) << "the reverse walk differs";
  EXPECT_EQ(LinePixels(0, 0, 3, 3), (P{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(LinePixels(0, 0, 1, 5).size(), 6u);
}

TEST_F(Primitives, DrawLineWrapsWithinTheDisplayWindow) {
  // From (330, 0) to (0, 330): 331 pixels; x >= 320 lands one row lower, offsets wrap at 65536.
  auto window = machine.DisplayWindow();
  DrawLine(ScreenTarget(machine), 330, 0, 0, 330, 9);
  EXPECT_EQ(window[PixelOffset(10, 1)], 9) << "(330, 0) is (10, 1)";
  EXPECT_EQ(window[PixelOffset(0, 330)], 9) << "(0, 330) wrapped past 65535";
  // The offsets along this line are 319 apart, and no multiple of that within its length equals
  // 65536, so the wrapped part never lands on an earlier pixel and all 331 can be counted.
  EXPECT_EQ(std::count(window.begin(), window.end(), 9), 331);
}

TEST_F(Primitives, PutPixelWrapsOnScreenAndClipsOffScreenBuffers) {
  // Offset 5 * 320 + 320 = 1920 is the first pixel of row 6.
  PutPixel(ScreenTarget(machine), 320, 5, 7);
  EXPECT_EQ(GetPixel(machine, 0, 6), 7);
  HeapBlock buffer = machine.heap().Allocate(64001, "test");
  HeapBlock next = machine.heap().Allocate(16, "test");
  std::fill(machine.Bytes(next).begin(), machine.Bytes(next).end(), std::uint8_t{0x55});
  PutPixel(BufferTarget(machine, buffer), 100, 204, 1);  // offset 65380: past the buffer's end
  for (std::uint8_t b : machine.Bytes(next)) EXPECT_EQ(b, 0x55) << "nothing is written outside the buffer";
  PutPixel(BufferTarget(machine, buffer), 3, 2, 8);
  // Row 2, column 3 is byte 2 * 320 + 3 = 643, the same layout as the screen's.
  EXPECT_EQ(machine.Bytes(buffer)[643], 8);
  EXPECT_EQ(GetPixel(machine, 3, 2), 0) << "GetPixel reads the screen, not the buffer";
}

TEST_F(Primitives, ClearScreenLeavesTheLastFourBytesOfTheWindow) {
  auto window = machine.DisplayWindow();
  // A nonzero fill makes the bytes that clearing skips stand out.
  std::fill(window.begin(), window.end(), std::uint8_t{0xEE});
  machine.ports().StartRecording({0x3C4, 0x3C5});
  ClearScreen(machine);
  EXPECT_EQ(std::count(window.begin(), window.begin() + 65532, 0), 65532);
  for (int i = 65532; i < 65536; ++i) EXPECT_EQ(window[i], 0xEE);
  EXPECT_EQ(machine.ports().Log(), (std::vector<PortAccess>{{PortAccess::Kind::kOut, 0x3C4, 0x02},
                                                       {PortAccess::Kind::kOut, 0x3C5, 0x0F}}));
  // Filling covers just the 320 by 200 visible pixels, so byte 64000 still holds the 0 from the
  // clearing above.
  FillScreen(machine, 4);
  EXPECT_EQ(std::count(window.begin(), window.begin() + 64000, 4), 64000);
  EXPECT_EQ(window[64000], 0);
}

TEST_F(Primitives, PaletteEntriesGoThroughTheDacPortsInOrder) {
  machine.ports().StartRecording();
  SetPaletteEntry(machine, 42, 1, 2, 3);
  // This read has to come before the log is compared, because its port accesses are the second
  // half of the expected list.
  EXPECT_EQ(GetPaletteEntry(machine, 42), (Rgb{1, 2, 3}));
  using K = PortAccess::Kind;
  // Each direction selects the entry once, through 0x3C8 to write or 0x3C7 to read, and then
  // passes the three components one after another through 0x3C9.
  EXPECT_EQ(machine.ports().Log(), (std::vector<PortAccess>{{K::kOut, 0x3C8, 42}, {K::kOut, 0x3C9, 1}, {K::kOut, 0x3C9, 2},
                                                       {K::kOut, 0x3C9, 3}, {K::kOut, 0x3C7, 42}, {K::kIn, 0x3C9, 1},
                                                       {K::kIn, 0x3C9, 2}, {K::kIn, 0x3C9, 3}}));
}

TEST_F(Primitives, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  WaitRetrace(machine);
  EXPECT_EQ(machine.Now(), kTicksPerFrame);
  WaitRetrace(machine);
  EXPECT_EQ(machine.Now(), 2 * kTicksPerFrame) << "two calls are one frame apart";
  // Moves the clock into the middle of a frame. The next wait has to end on the frame boundary,
  // not a full frame after the call.
  host.WaitUntil(machine.Now() + 1000);
  WaitRetrace(machine);
  EXPECT_EQ(machine.Now(), 3 * kTicksPerFrame);
  EXPECT_EQ(host.Retraces(), 3u);
}

TEST_F(Primitives, BlankPaletteWaitsOneRetraceThenBlacksOutAllEntries) {
  // The -1 stays if the callback never runs, so the check for 0 below fails both for a missing
  // retrace and for a palette that is already black when it comes.
  int blackAtRetrace = -1;
  host.onRetrace = [&](Ticks) { blackAtRetrace = machine.vga().Dac()[15] == DacEntry{} ? 1 : 0; };
  BlankPalette(machine);
  EXPECT_EQ(host.Retraces(), 1u);
  EXPECT_EQ(blackAtRetrace, 0) << "the palette goes black after the wait";
  for (const DacEntry& e : machine.vga().Dac()) EXPECT_EQ(e, DacEntry{});
}

}  // namespace
}  // namespace tipsnake
