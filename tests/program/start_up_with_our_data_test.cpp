#include <gtest/gtest.h>

#include "backends/png/indexed_png.h"
#include "kit_commands.h"
#include "monitor/dac_colours.h"
#include "tools/our_data_set.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::HeadlessRun;
using testing::TempFolder;

// The game started on the data set we ship, as a player would: no sound card, a look at the
// title picture, a key, Escape in the menu and a key for the exit screen.
TEST(StartUpWithOurData, ShowsTheLogoAndTheTitleAndEndsCleanly) {
  TempFolder folder;
  kit::BuildCommand(folder.path());
  HeadlessScript script;
  script.Type(900, "0");
  // The logo is fully lit once both ramps are over (start-up 1.2 s, two ramps of 64 frames and a pause: 3.4 s).
  script.events.push_back(ScriptEvent{ScriptEvent::Kind::kSnapshot, MillisecondsToTicks(3650), {}, "logo.png"});
  script.events.push_back(ScriptEvent{ScriptEvent::Kind::kSnapshot, MillisecondsToTicks(9000), {}, "title.png"});
  script.Key(9500, {13, 0x1C}).Key(14000, {27, 1}).Key(24000, {13, 0x1C});
  HeadlessRun run(folder.path(), script);
  run.host.outputFolder = folder.path();

  EXPECT_EQ(run.Run(), 0);
  ASSERT_TRUE(run.host.ConsoleBeforeGraphics());
  EXPECT_EQ(run.host.ConsoleBeforeGraphics()->RowText(17), "Sprites........OK");
  EXPECT_EQ(run.host.ConsoleBeforeGraphics()->RowText(18), "Sound FX........OK");
  EXPECT_EQ(run.machine.heap().BytesInUse(), 0u) << "everything taken is given back";
  EXPECT_TRUE(folder.Exists("zlgr22.hip")) << "the default high-score file was made";

  const kit::Picture& title = testing::OurDataSet().pictures[1];
  auto shot = ReadIndexedPng(folder / "title.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->pixels, title.pixels) << "the title picture is on the screen";
  for (int i = 0; i < 255; ++i) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(shot->palette[i][c], DacToEightBit(title.palette[3 * i + c])) << "entry " << i;
    }
  }
  EXPECT_EQ(shot->palette[255], (std::array<std::uint8_t, 3>{0, 0, 0}));

  auto logo = ReadIndexedPng(folder / "logo.png");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->pixels, testing::OurDataSet().logo);
  EXPECT_EQ(logo->palette[254], (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(logo->palette[255], (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(logo->palette[253], (std::array<std::uint8_t, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace tipsnake
