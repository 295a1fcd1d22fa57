/*
 * Runs the palette routines against the emulated VGA and checks what they leave in the DAC, in the
 * palette stores and in the port log, and how long they wait. The fades are watched through the
 * host's retrace hook, which runs inside their waits and so sees the DAC between passes. A fade
 * toward a store waits before each pass and a fade to black after it, so the first sample shows no
 * pass done in one case and one pass done in the other. Colour components run from 0 to 63.
 */
#include <gtest/gtest.h>

#include <set>

#include "backends/headless/headless_host.h"
#include "graphics/game_palette_table.h"
#include "graphics/palettes.h"

namespace tipsnake {
namespace {

struct Palettes : ::testing::Test {
  // The palettes are the graphics mode's: the machine starts there, with mode 0x13's palette.
  Palettes() { machine.SetVideoMode(0x13); }
  HeadlessHost host;
  Machine machine{host, "."};
  PaletteStores stores;

  // A reference to the live DAC: tests set entries through it, and have to copy it where they need
  // an earlier state for comparison.
  DacPalette& Dac() { return machine.vga().DacForInspection(); }
  void FillDac(const std::function<DacEntry(int)>& entry) {
    for (int i = 0; i < 256; ++i) Dac()[i] = entry(i);
  }
  static Palette PaletteOf(const std::function<Rgb(int)>& entry) {
    Palette p;
    for (int i = 0; i < 256; ++i) p[i] = entry(i);
    return p;
  }
};

// The stores and the DAC use different entry types with the same 0 to 63 range, so the components
// are carried over without scaling.
DacEntry ToDac(Rgb c) { return {c.red, c.green, c.blue}; }

TEST_F(Palettes, SaveReadsTheDacAndRestoreBWritesItBack) {
  // Red and green repeat every 64 entries and blue tells the repeats apart: entry 10 is (10, 53,
  // 2) and entry 74 is (10, 53, 18).
  FillDac([](int i) { return DacEntry{std::uint8_t(i % 64), std::uint8_t(63 - i % 64), std::uint8_t(i / 4)}; });
  SavePaletteA(machine, stores);
  SavePaletteB(machine, stores);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ToDac(stores.SavedPaletteA[i]), Dac()[i]);
  EXPECT_EQ(stores.SavedPaletteA, stores.SavedPaletteB);
  const DacPalette saved = Dac();
  // Blackened first, so that the saved colours can come back only through the restore.
  FillDac([](int) { return DacEntry{}; });
  RestorePaletteB(machine, stores);
  EXPECT_EQ(Dac(), saved);
  EXPECT_EQ(host.Retraces(), 0u) << "restoring does not wait";
}

TEST_F(Palettes, FadeInFromBlackReachesTheStoreAfterSixtyFourPasses) {
  stores.SavedPaletteA = PaletteOf([](int i) { return Rgb{std::uint8_t(i % 64), 63, std::uint8_t(i & 1 ? 63 : 0)}; });
  FillDac([](int) { return DacEntry{}; });
  std::vector<DacEntry> entry7AtRetrace;
  // The hook runs before the pass it paces, so sample k shows the DAC after k passes.
  host.onRetrace = [&](Ticks) { entry7AtRetrace.push_back(Dac()[7]); };
  FadeInToA(machine, stores, 0);
  ASSERT_EQ(entry7AtRetrace.size(), 64u) << "d = 0 paces each pass by one retrace";
  EXPECT_EQ(entry7AtRetrace[0], (DacEntry{0, 0, 0})) << "the wait comes before the first pass";
  EXPECT_EQ(entry7AtRetrace[1], (DacEntry{1, 1, 1}));
  EXPECT_EQ(entry7AtRetrace[7], (DacEntry{7, 7, 7}));
  EXPECT_EQ(entry7AtRetrace[8], (DacEntry{7, 8, 8})) << "a component stops at its target";
  EXPECT_EQ(entry7AtRetrace[63], (DacEntry{7, 63, 63})) << "63 passes bring 0 to 63";
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ToDac(stores.SavedPaletteA[i]), Dac()[i]) << i;
}

TEST_F(Palettes, FadeInStepsEachComponentTowardTheStoreBothWays) {
  // Entry 1: 63 down to 0; entry 2: a cross-fade between two colours; entry 3 already equal.
  stores.SavedPaletteB[1] = {0, 0, 0};
  stores.SavedPaletteB[2] = {10, 50, 30};
  stores.SavedPaletteB[3] = {5, 6, 7};
  Dac()[1] = {63, 63, 63};
  Dac()[2] = {40, 20, 30};
  Dac()[3] = {5, 6, 7};
  std::vector<DacPalette> atRetrace;
  host.onRetrace = [&](Ticks) { atRetrace.push_back(Dac()); };
  FadeInToB(machine, stores, 0);
  ASSERT_EQ(atRetrace.size(), 64u);
  // Red has gone from 40 down to 30 and green from 20 up to 30, while blue was at its target from
  // the start. The two go on to 10 and 50.
  EXPECT_EQ(atRetrace[10][2], (DacEntry{30, 30, 30})) << "ten passes done";
  EXPECT_EQ(atRetrace[62][1], (DacEntry{1, 1, 1})) << "after 62 passes";
  EXPECT_EQ(atRetrace[63][1], (DacEntry{0, 0, 0})) << "the 63rd pass reaches the target";
  EXPECT_EQ(Dac()[1], (DacEntry{0, 0, 0})) << "the 64th pass changes nothing";
  EXPECT_EQ(Dac()[2], (DacEntry{10, 50, 30}));
  for (const DacPalette& p : atRetrace) EXPECT_EQ(p[3], (DacEntry{5, 6, 7}));
}

TEST_F(Palettes, FadeInTakesAllItsPassesEvenWhenTheDacAlreadyHoldsTheStore) {
  SavePaletteA(machine, stores);
  // Only the index port is recorded, which gives one log entry for each DAC entry written and
  // leaves out the three data bytes.
  machine.ports().StartRecording({kPortDacWriteIndex});
  FadeInToA(machine, stores, 3);
  EXPECT_EQ(machine.ports().Log().size(), 64u * 256u) << "every entry is written back on every pass";
  // A delay other than 0 is a wait in milliseconds after which no retrace is awaited: 64 passes of
  // 3 ms make 192 ms.
  EXPECT_EQ(host.TicksWaited(), 64 * 3 * kTicksPerMillisecond);
  EXPECT_EQ(host.Retraces(), 0u);
  EXPECT_EQ(Dac(), DefaultPaletteOfMode13());
}

TEST_F(Palettes, FadeToBlackWaitsAfterEachPassAndNeverGoesBelowZero) {
  FillDac([](int i) { return DacEntry{std::uint8_t(i % 64), std::uint8_t(63 - i % 64), 0}; });
  const DacPalette start = Dac();
  int passesSeen = 0;
  bool allAsExpected = true;
  host.onRetrace = [&](Ticks) {
    ++passesSeen;  // the wait follows the pass
    for (int i = 0; i < 256; ++i) {
      const auto down = [&](std::uint8_t v) { return std::uint8_t(std::max(0, v - passesSeen)); };
      const DacEntry expected{down(start[i].red), down(start[i].green), down(start[i].blue)};
      // Gathered into one flag, as the hook compares 63 * 256 = 16128 entries in the course of the
      // fade.
      allAsExpected = allAsExpected && Dac()[i] == expected;
    }
  };
  FadeToBlack(machine, 0);
  // One pass fewer than a fade toward a store, and still enough to bring the highest value, 63,
  // down to 0.
  EXPECT_EQ(passesSeen, 63);
  EXPECT_TRUE(allAsExpected);
  for (const DacEntry& e : Dac()) EXPECT_EQ(e, DacEntry{});
}

TEST_F(Palettes, FadesReadTheDacBackOnEveryPass) {
  // A change made to the DAC in the middle of a fade is taken up by the next pass.
  host.onRetrace = [&](Ticks) {
    if (host.Retraces() == 10) Dac()[40] = {63, 63, 63};
  };
  FadeToBlack(machine, 0);
  EXPECT_EQ(Dac()[40], (DacEntry{10, 10, 10})) << "53 passes after the change at pass 10";

  // A second host is needed because the first has already counted 63 retraces, and the hook below
  // waits for number 50.
  HeadlessHost host2;
  Machine pc2{host2, "."};
  pc2.vga().DacForInspection().fill({});
  stores.SavedPaletteA.fill({20, 20, 20});
  host2.onRetrace = [&](Ticks) {
    if (host2.Retraces() == 50) pc2.vga().DacForInspection()[0] = {63, 63, 63};  // before pass 50
  };
  FadeInToA(pc2, stores, 0);
  // Passes 50 to 64 each take one off: 63 - 15 = 48, still short of the target of 20.
  EXPECT_EQ(pc2.vga().Dac()[0], (DacEntry{48, 48, 48})) << "15 passes left after the change";
  EXPECT_EQ(pc2.vga().Dac()[1], (DacEntry{20, 20, 20}));
}

TEST_F(Palettes, HowLongAFadeTakes) {
  struct Case {
    bool fadeIn;
    std::uint16_t delay;
    std::uint64_t retraces;
    Ticks waited;
  };
  for (const Case& c : {Case{true, 0, 64, 64 * kTicksPerFrame}, Case{false, 0, 63, 63 * kTicksPerFrame},
                        Case{true, 3, 0, 64 * 3 * kTicksPerMillisecond},
                        Case{false, 3, 0, 63 * 3 * kTicksPerMillisecond},
                        Case{false, 5, 0, 63 * 5 * kTicksPerMillisecond}}) {
    // The counters add up over a host's life, so each case gets its own. What the palettes hold
    // does not matter, since a fade makes all its passes in any case.
    HeadlessHost h;
    Machine p{h, "."};
    c.fadeIn ? FadeInToA(p, stores, c.delay) : FadeToBlack(p, c.delay);
    EXPECT_EQ(h.Retraces(), c.retraces) << c.fadeIn << " " << c.delay;
    EXPECT_EQ(h.TicksWaited(), c.waited) << c.fadeIn << " " << c.delay;
  }
}

TEST_F(Palettes, SetGamePaletteWritesItsTableInOrderAndNothingElse) {
  FillDac([](int i) { return DacEntry{std::uint8_t(i % 64), 1, 2}; });
  const DacPalette before = Dac();
  machine.ports().StartRecording({kPortDacWriteIndex});
  SetGamePalette(machine);
  std::vector<int> written;
  // The value sent to the index port is the number of the entry about to be written, so the log
  // gives the order of the writes: 34 entries, then 21.
  for (const PortAccess& a : machine.ports().Log()) written.push_back(a.value);
  std::vector<int> expected;
  for (int i = 1; i <= 34; ++i) expected.push_back(i);
  for (int i = 199; i <= 219; ++i) expected.push_back(i);
  EXPECT_EQ(written, expected);
  for (int i = 0; i < 256; ++i) {
    if (i == 0 || (i >= 35 && i <= 198) || i >= 220) {
      EXPECT_EQ(Dac()[i], before[i]) << i;
    }
  }
  EXPECT_EQ(Dac()[1], (DacEntry{63, 55, 55}));
  EXPECT_EQ(Dac()[34], (DacEntry{18, 18, 18}));
  // The second band runs from blue at 199 to white at 209 and back to blue at 219, so its two ends
  // match when it is rotated.
  EXPECT_EQ(Dac()[199], (DacEntry{0, 0, 63}));
  EXPECT_EQ(Dac()[209], (DacEntry{63, 63, 63}));
  EXPECT_EQ(Dac()[219], (DacEntry{0, 0, 63}));
}

TEST_F(Palettes, RotationMovesTheBandUpAndWrapsTheTopColourToTheBottom) {
  // No two entries are alike: 199 is (7, 3, 0) and 219 is (27, 3, 0), so a shift by a single place
  // shows.
  stores.ShadowPalette = PaletteOf([](int i) { return Rgb{std::uint8_t(i % 64), std::uint8_t(i / 64), 0}; });
  const Palette start = stores.ShadowPalette;
  machine.ports().StartRecording({kPortDacWriteIndex});
  RotatePalette(machine, stores, 199, 219);
  EXPECT_EQ(stores.ShadowPalette[199], start[219]);
  for (int i = 200; i <= 219; ++i) EXPECT_EQ(stores.ShadowPalette[i], start[i - 1]) << i;
  EXPECT_EQ(stores.ShadowPalette[198], start[198]);
  EXPECT_EQ(stores.ShadowPalette[220], start[220]);
  ASSERT_EQ(machine.ports().Log().size(), 21u);
  EXPECT_EQ(machine.ports().Log().front().value, 199);
  EXPECT_EQ(machine.ports().Log().back().value, 219);
  for (int i = 199; i <= 219; ++i) EXPECT_EQ(Dac()[i], ToDac(stores.ShadowPalette[i]));
  // Starts at 1 because one rotation has been made above.
  for (int n = 1; n < 21; ++n) RotatePalette(machine, stores, 199, 219);
  EXPECT_EQ(stores.ShadowPalette, start) << "21 rotations of a 21-entry band are the identity";
  EXPECT_EQ(host.Retraces(), 0u);
}

TEST_F(Palettes, RotatingABandOfOneEntryWritesItUnchanged) {
  stores.ShadowPalette[5] = {9, 8, 7};
  // Recorded without a port filter, so reads of the DAC would appear as well. The rotation takes
  // its colours from the shadow palette alone.
  machine.ports().StartRecording();
  RotatePalette(machine, stores, 5, 5);
  using K = PortAccess::Kind;
  EXPECT_EQ(machine.ports().Log(), (std::vector<PortAccess>{{K::kOut, 0x3C8, 5}, {K::kOut, 0x3C9, 9},
                                                       {K::kOut, 0x3C9, 8}, {K::kOut, 0x3C9, 7}}));
  EXPECT_EQ(stores.ShadowPalette[5], (Rgb{9, 8, 7}));
}

TEST_F(Palettes, TheShadowPaletteIsFilledFromTheDac) {
  // A rotation works from the shadow palette, so this copy has to come first if the band is to
  // keep the colours now on the screen.
  CopyDacToShadowPalette(machine, stores);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ToDac(stores.ShadowPalette[i]), DefaultPaletteOfMode13()[i]);
}

}  // namespace
}  // namespace tipsnake
