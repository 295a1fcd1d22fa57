/*
 * Checks the life of the settings file on disk: which path is chosen from two environment values,
 * how settings are written and read back, and what is reported when a file or folder is unusable.
 * Reading returns settings together with a list of problems, so a bad file yields messages while
 * good lines still count. Writing returns false and fills an error text instead. The tests that
 * touch the disk each work in a temporary folder of their own, so they can run in any order.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "settings/settings_text.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

// An absolute first path wins and gets no ".config"; otherwise an absolute home is used with
// ".config" added. With neither, the result is an empty path, which WriteSettingsFile refuses
// further down.
TEST(SettingsFile, ItLivesInTheXdgConfigFolderOrInHome) {
  const struct {
    const char *xdg, *home, *expected;
  } cases[] = {
      {"/x/config", "/home/p", "/x/config/tipsnake/settings"},
      {nullptr, "/home/p", "/home/p/.config/tipsnake/settings"},
      {"", "/home/p", "/home/p/.config/tipsnake/settings"},
      {"config", "/home/p", "/home/p/.config/tipsnake/settings"},  // relative: not used
      {nullptr, nullptr, ""},
      {nullptr, "home", ""},
      {"/x", nullptr, "/x/tipsnake/settings"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettingsFileOf(c.xdg, c.home).string(), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(SettingsFile, WrittenIntoAFolderItMakesAndReadBack) {
  const testing::TempFolder folder;
  const std::filesystem::path file = folder / "config/tipsnake/settings";
  EXPECT_TRUE(ReadSettingsFile(file).problems.empty()) << "a missing file is the first run";
  DesktopSettings settings;
  settings.window = DesktopSettings::Size{800, 600};
  settings.scale = ScaleMode::kSquare;
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(file, settings, &error)) << error;
  // The second write goes over an existing file, and the later value must be the one read back.
  settings.scale = ScaleMode::kInteger;
  ASSERT_TRUE(WriteSettingsFile(file, settings, &error)) << error;
  const SettingsRead read = ReadSettingsFile(file);
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.settings, settings);
  // Nothing is left beside it.
  int entries = 0;
  // Each existing entry adds 1, so a temporary file left by either write would make the count 2.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) entries += entry.exists();
  EXPECT_EQ(entries, 1);
}

TEST(SettingsFile, DamagedLinesAreNamedByFileAndLineAFewOfThemAtMost) {
  const testing::TempFolder folder;
  std::string text = "window = 640x480\nbogus\n";
  for (int i = 0; i < 9; ++i) text += "scale = wide\n";
  folder.Write("settings", text);
  const SettingsRead read = ReadSettingsFile(folder / "settings");
  EXPECT_EQ(read.settings.window, (DesktopSettings::Size{640, 480}));
  // Ten lines are bad, "bogus" and nine scales: the first five get a message each and the sixth
  // message counts the other five.
  ASSERT_EQ(read.problems.size(), 6u);
  const std::string name = (folder / "settings").string();
  EXPECT_EQ(read.problems[0], name + ":2: not a \"key = value\" line: \"bogus\"; the line is ignored");
  EXPECT_EQ(read.problems[1], name + ":3: scale takes aspect, integer or square, not \"wide\"; the line is ignored");
  EXPECT_EQ(read.problems[5], name + ": 5 more lines like these are ignored");
}

// What cannot be a settings file is ignored whole, in one line.
TEST(SettingsFile, AFileThatCannotBeOursIsIgnoredWhole) {
  const testing::TempFolder folder;
  std::filesystem::create_directories(folder / "a-folder");
  // The valid first line makes this 15 bytes larger than the limit, and shows below that nothing
  // is taken from a file that is too large.
  folder.Write("huge", "scale = square\n" + std::string(kLargestSettingsFile, '#'));
  // The text before the filler is 16 bytes, so the file has exactly kLargestSettingsFile bytes:
  // the limit itself is still accepted.
  folder.Write("just-small-enough", "scale = square\n#" + std::string(kLargestSettingsFile - 16, '#'));
  // A plain blocking open of a pipe for reading waits until a writer comes, and none does here; a
  // reader that did so would hang the test.
  ASSERT_EQ(::mkfifo((folder / "a-pipe").c_str(), 0600), 0);
  folder.Write("unreadable", "scale = square\n");
  std::filesystem::permissions(folder / "unreadable", std::filesystem::perms::none);
  const bool root = ::geteuid() == 0;
  const struct {
    const char *name, *why;
  } cases[] = {
      {"a-folder", "is a folder, not a settings file; it is ignored"},
      {"huge", "is larger than 64 KiB, too large for a settings file; it is ignored"},
      {"a-pipe", "is not a plain file; it is ignored"},
      {"unreadable", "cannot be read (Permission denied); it is ignored"},
  };
  for (const auto& c : cases) {
    if (root && std::string(c.name) == "unreadable") continue;  // root reads it all the same
    const SettingsRead read = ReadSettingsFile(folder / c.name);
    ASSERT_EQ(read.problems.size(), 1u) << c.name;
    EXPECT_EQ(read.problems[0], (folder / c.name).string() + ": " + c.why);
    EXPECT_FALSE(read.settings.scale) << c.name;
  }
  const SettingsRead small = ReadSettingsFile(folder / "just-small-enough");
  EXPECT_TRUE(small.problems.empty());
  EXPECT_EQ(small.settings.scale, ScaleMode::kSquare);
}

TEST(SettingsFile, AFolderThatCannotBeMadeOrWrittenIsSaid) {
  const testing::TempFolder folder;
  // A plain file holds the name "config", so no folder can be made beneath it, whoever runs the
  // test.
  folder.Write("config", "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(WriteSettingsFile(folder / "config/tipsnake/settings", DesktopSettings{}, &error));
  EXPECT_NE(error.find((folder / "config/tipsnake").string()), std::string::npos) << error;
  EXPECT_FALSE(WriteSettingsFile({}, DesktopSettings{}, &error));
  EXPECT_EQ(error, "there is no home folder to keep settings in");
  // Permission bits do not keep root from writing, so this part would fail for root.
  if (::geteuid() != 0) {
    std::filesystem::create_directories(folder / "locked");
    // Without the write bit the folder can be entered and listed, but no file can be created in
    // it.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(WriteSettingsFile(folder / "locked/settings", DesktopSettings{}, &error));
    EXPECT_EQ(error, (folder / "locked/settings").string() + " cannot be written (Permission denied)");
  }
}

}  // namespace
}  // namespace tipsnake
