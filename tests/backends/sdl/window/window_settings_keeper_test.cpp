#include "backends/sdl/window/window_settings_keeper.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

constexpr Ticks kQuiet = WindowSettingsKeeper::kQuietTime;

DesktopSettings Stored() {
  DesktopSettings stored;
  stored.window = DesktopSettings::Size{800, 600};
  stored.scale = ScaleMode::kSquare;
  stored.gamepad = false;
  stored.hall = "http://hall.example.org:8023";  // not the window's: written back as it was
  return stored;
}

// What the window starts as, and what it is told again, are no change: nothing is written. A
// window manager's move of the new window (by its frame) leaves the frame where it was opened.
TEST(WindowSettingsKeeper, TheWindowsOwnStartIsNoChange) {
  const testing::TempFolder folder;
  WindowSettingsKeeper keeper(folder / "tipsnake/settings", Stored());
  keeper.Opened(1024, 768, DesktopSettings::Position{10, 20});  // as --window 1024x768 asked
  keeper.Resized(1024, 768, 0);
  keeper.Moved(0);
  EXPECT_TRUE(keeper.Pending());
  EXPECT_FALSE(keeper.Due(kQuiet - 1));
  EXPECT_TRUE(keeper.Due(kQuiet));
  keeper.Write(DesktopSettings::Position{10, 20});
  EXPECT_FALSE(keeper.Pending());
  EXPECT_FALSE(folder.Exists("tipsnake"));
  EXPECT_EQ(keeper.TakeFailure(), "");
}

// A drag's many steps are written once, when the window has been quiet for a moment; what the
// player did not change is written as the file held it.
TEST(WindowSettingsKeeper, ThePlayersChangesAreWrittenWhenTheWindowIsQuiet) {
  const testing::TempFolder folder;
  const auto file = folder / "tipsnake/settings";
  WindowSettingsKeeper keeper(file, Stored());
  keeper.Opened(1024, 768, std::nullopt);
  for (int step = 0; step < 10; ++step) {
    const Ticks now = static_cast<Ticks>(step) * kTicksPerMillisecond;
    keeper.Resized(1024 + step, 768, now);
    keeper.Moved(now);
    EXPECT_FALSE(keeper.Due(now));
  }
  EXPECT_TRUE(keeper.Due(9 * kTicksPerMillisecond + kQuiet));
  keeper.Write(DesktopSettings::Position{9, 5});
  DesktopSettings expected = Stored();
  expected.window = DesktopSettings::Size{1033, 768};
  expected.position = DesktopSettings::Position{9, 5};
  EXPECT_EQ(ReadSettingsFile(file).settings, expected);

  keeper.ScaleChosen(ScaleMode::kInteger, kQuiet * 3);
  keeper.FullScreenChosen(true, kQuiet * 3);
  keeper.Moved(kQuiet * 3);
  keeper.Write(std::nullopt);  // at the end, in full screen: the place stays as it was
  expected.scale = ScaleMode::kInteger;
  expected.fullscreen = true;
  EXPECT_EQ(ReadSettingsFile(file).settings, expected);
  EXPECT_EQ(keeper.TakeFailure(), "");
}

TEST(WindowSettingsKeeper, AFileThatCannotBeWrittenIsSaidOnce) {
  const testing::TempFolder folder;
  folder.Write("config", "a file where the folder should be");
  WindowSettingsKeeper keeper(folder / "config/tipsnake/settings", Stored());
  keeper.ScaleChosen(ScaleMode::kInteger, 0);
  keeper.Write(std::nullopt);
  EXPECT_NE(keeper.TakeFailure().find("the window's settings are not kept: the folder "), std::string::npos);
  keeper.ScaleChosen(ScaleMode::kAspect, 0);
  keeper.Write(std::nullopt);
  EXPECT_EQ(keeper.TakeFailure(), "");
  // Without a place for the file (no home), the first change says so.
  WindowSettingsKeeper nowhere({}, {});
  nowhere.FullScreenChosen(true, 0);
  nowhere.Write(std::nullopt);
  EXPECT_EQ(nowhere.TakeFailure(), "the window's settings are not kept: there is no home folder to keep settings in");
  // The measuring programs' windows keep nothing and say nothing.
  WindowSettingsKeeper none;
  none.FullScreenChosen(true, 0);
  none.Write(std::nullopt);
  EXPECT_EQ(none.TakeFailure(), "");
}

}  // namespace
}  // namespace tipsnake
