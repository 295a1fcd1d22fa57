/*
 * Runs ShowInfoScreen on a headless machine with an archive of pattern pictures, and checks the
 * picture, the palettes, the keyboard buffer and the heap it leaves behind. Keys come either from
 * the host's script or straight from the keyboard buffer; with neither, a wait for a key ends the
 * run.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "backends/png/indexed_png.h"
#include "monitor/dac_colours.h"
#include "screens/info_screen.h"
#include "support/data_files.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::PatternPicture;
using testing::TempFolder;

struct Info : ::testing::Test {
  Info() { folder.Write("zuvuri.gfx", testing::PatternArchive()); }
  TempFolder folder;
  Graphics graphics;
};

TEST_F(Info, ShowsPictureSevenAndLeavesItsPaletteInSavedPaletteB) {
  HeadlessScript script;
  script.events.push_back({ScriptEvent::Kind::kSnapshot, MillisecondsToTicks(5000), {}, "info.png"});
  // One millisecond after the snapshot, so the picture is taken while the screen still waits.
  script.Key(5001, {13, 0x1C});
  HeadlessHost host(script);
  host.outputFolder = folder.path();
  Machine machine(host, folder.path());
  machine.SetVideoMode(0x13);  // the menu's mode
  // A filler, so that entries the screen failed to write would show. Entry 255 is checked apart
  // from the loop, as it must end up black whatever the picture holds.
  graphics.palettes.SavedPaletteB.fill({1, 2, 3});
  ShowInfoScreen(machine, graphics);

  const testing::TestPicture seven = PatternPicture(7);
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(graphics.palettes.SavedPaletteB[i],
              (Rgb{seven.palette[3 * i], seven.palette[3 * i + 1], seven.palette[3 * i + 2]}))
        << i;
  }
  EXPECT_EQ(graphics.palettes.SavedPaletteB[255], Rgb{});
  const std::optional<IndexedImage> shown = ReadIndexedPng(folder / "info.png");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->pixels, seven.pixels);
  // Entry 4 takes bytes 12 to 14 of the picture's palette, widened from DAC levels to the eight
  // bits a PNG stores.
  EXPECT_EQ(shown->palette[4], (std::array<std::uint8_t, 3>{DacToEightBit(seven.palette[12]),
                                                            DacToEightBit(seven.palette[13]),
                                                            DacToEightBit(seven.palette[14])}));
  for (const DacEntry& e : machine.vga().Dac()) EXPECT_EQ(e, DacEntry{});
  auto window = machine.DisplayWindow();
  EXPECT_EQ(std::count(window.begin(), window.begin() + 64000, 0), 64000) << "left black and cleared";

  RestorePaletteB(machine, graphics.palettes);
  EXPECT_EQ(machine.vga().Dac()[4], (DacEntry{seven.palette[12], seven.palette[13], seven.palette[14]}))
      << "restoring B afterwards gives the info picture's colours";
}

TEST_F(Info, AKeyAlreadyWaitingEndsItAndTheRestAreFlushedAfterwards) {
  HeadlessHost host;  // no key in the script: a wait for one would end the run
  Machine machine(host, folder.path());
  // One key ends the wait; the other two must be gone when the screen returns.
  for (char c : {'a', 'b', 'c'}) machine.keyboard().Push({std::uint8_t(c), 0});
  ShowInfoScreen(machine, graphics);
  EXPECT_TRUE(machine.keyboard().Empty());

  // The buffer starts empty, so the key that ends the wait comes from here too. As every retrace
  // adds another, the buffer is empty at the end only if the flush follows the last retrace.
  host.onRetrace = [&](Ticks) { machine.keyboard().Push({' ', 0x39}); };  // during the blanking
  ShowInfoScreen(machine, graphics);
  EXPECT_TRUE(machine.keyboard().Empty());
}

TEST_F(Info, NoMemoryIsLostOverManyCalls) {
  HeadlessHost host;
  Machine machine(host, folder.path());
  // Held across all the calls, so the count to return to is not zero.
  HeapBlock menuBackground = machine.heap().Allocate(64001, "menu");
  const std::uint32_t before = machine.heap().BytesInUse();
  for (int i = 0; i < 20; ++i) {
    machine.keyboard().Push({13, 0x1C});
    ShowInfoScreen(machine, graphics);
    EXPECT_EQ(machine.heap().BytesInUse(), before) << i;
  }
  machine.heap().Release(menuBackground);
}

}  // namespace
}  // namespace tipsnake
