/*
 * Checks where screenshots go, what they are called and what is written. The folder is worked out
 * from the given sources, a free pair of names is chosen from the local time, and WriteScreenshot
 * puts an indexed picture and an enlarged RGB copy there. ScreenshotWriter does the same from a
 * queue, and its destructor waits for the work to finish. The tests run in temporary folders, with
 * fixed times so that the file names are known beforehand.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "backends/png/indexed_png.h"
#include "backends/sdl/screenshots/screenshot_files.h"
#include "backends/sdl/screenshots/screenshot_writer.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

namespace fs = std::filesystem;

// An answer from xdg-user-dir counts only if it is an absolute path to an existing folder other
// than home. A folder named in user-dirs.dirs need not exist yet: home / "Bilder" and home /
// "Fotos" are never made here.
TEST(ScreenshotFiles, ThePicturesFolderComesFromXdgUserDirThenUserDirsThenPictures) {
  testing::TempFolder scratch;
  const fs::path home = scratch / "home", config = scratch / "config";
  fs::create_directories(home / ".config");
  fs::create_directories(config);
  fs::create_directories(scratch / "Bilder");
  struct Case {
    const char* what;
    // Each row must give a string, since the loop dereferences this without asking; the empty one
    // leaves sources.home unset.
    std::optional<std::string> homeVariable;  // "" : unset
    std::optional<std::string> configHome;
    std::optional<std::string> answer;     // of xdg-user-dir
    std::optional<std::string> userDirs;   // the user-dirs.dirs file in the config folder in use
    std::optional<fs::path> folder;
  };
  const std::string bilder = (scratch / "Bilder").string();
  // The answer is accepted with or without its final newline. "$HOME/" with a trailing slash still
  // counts as the home folder itself, and so falls back to Pictures. The damaged file has one
  // value without its closing quote and one without any quotes, and neither is taken.
  const Case cases[] = {
      {"xdg-user-dir names an existing folder", home.string(), {}, bilder + "\n", {}, scratch / "Bilder"},
      {"xdg-user-dir names the home folder: none is set up", home.string(), {}, home.string() + "\n", {},
       home / "Pictures"},
      {"xdg-user-dir names a folder that does not exist", home.string(), {}, (scratch / "gone").string() + "\n", {},
       home / "Pictures"},
      {"xdg-user-dir answers a relative path", home.string(), {}, "Bilder\n", {}, home / "Pictures"},
      {"user-dirs.dirs names $HOME/Bilder", home.string(), {}, {}, "# written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
      {"user-dirs.dirs names an absolute path", home.string(), {}, {}, "XDG_PICTURES_DIR=\"" + bilder + "\"\n",
       scratch / "Bilder"},
      {"user-dirs.dirs names the home folder itself", home.string(), {}, {}, "XDG_PICTURES_DIR=\"$HOME/\"\n",
       home / "Pictures"},
      {"user-dirs.dirs in XDG_CONFIG_HOME", home.string(), config.string(), {}, "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n",
       home / "Fotos"},
      {"a damaged user-dirs.dirs", home.string(), {}, {}, "XDG_PICTURES_DIR=\"$HOME/Bil\nXDG_PICTURES_DIR=$HOME\n",
       home / "Pictures"},
      {"no user-dirs.dirs", home.string(), {}, {}, {}, home / "Pictures"},
      {"no home folder", "", {}, {}, {}, std::nullopt},
      {"no home folder, but xdg-user-dir names one", "", {}, bilder, {}, scratch / "Bilder"},
      {"no home folder: $HOME in user-dirs.dirs means nothing", "", config.string(), {},
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", std::nullopt},
  };
  for (const Case& c : cases) {
    // All rows share the two folders, so a file left by an earlier row would answer for a later
    // one that has none.
    fs::remove(home / ".config" / "user-dirs.dirs");
    fs::remove(config / "user-dirs.dirs");
    const fs::path configInUse = c.configHome ? fs::path(*c.configHome) : home / ".config";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before PicturesFolderOf looks for it.
    if (c.userDirs) std::ofstream(configInUse / "user-dirs.dirs") << *c.userDirs;
    PicturesFolderSources sources;
    if (!c.homeVariable->empty()) sources.home = *c.homeVariable;
    if (c.configHome) sources.configHome = *c.configHome;
    sources.xdgUserDirAnswer = c.answer;
    EXPECT_EQ(PicturesFolderOf(sources), c.folder) << c.what;
  }
}

TEST(ScreenshotFiles, NamesAreTheDateAndTimeWithANumberWhenTaken) {
  testing::TempFolder folder;
  std::tm time{};
  // std::tm counts years from 1900 and months from 0, so month 11 is the 12 in the expected name.
  time.tm_year = 2026 - 1900, time.tm_mon = 11, time.tm_mday = 20, time.tm_hour = 21, time.tm_min = 40, time.tm_sec = 5;
  const std::string base = "tipsnake-2026-12-20-21-40-05";
  struct Case {
    const char* what;
    std::vector<std::string> taken;
    std::string picture, scaled;
  };
  // The picture and its scaled copy share one number, so a name taken by either moves both on. In
  // the last row the plain name fails because of the picture and -2 because of the scaled copy,
  // which leaves -3 for the pair.
  const Case cases[] = {
      {"free", {}, base + ".png", base + "-scaled.png"},
      {"the picture's name is taken", {base + ".png"}, base + "-2.png", base + "-2-scaled.png"},
      {"the scaled copy's name is taken", {base + "-scaled.png"}, base + "-2.png", base + "-2-scaled.png"},
      {"two are taken", {base + ".png", base + "-2-scaled.png"}, base + "-3.png", base + "-3-scaled.png"},
  };
  for (const Case& c : cases) {
    // Empties the folder, since names taken in one row would push up the numbers in the next.
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove(entry.path());
    for (const std::string& name : c.taken) folder.Write(name, "x");
    const std::optional<ScreenshotPaths> paths = NewScreenshotPaths(folder.path(), time);
    ASSERT_TRUE(paths) << c.what;
    EXPECT_EQ(paths->picture, folder / c.picture) << c.what;
    EXPECT_EQ(paths->scaled, folder / c.scaled) << c.what;
  }
}

// A request with known contents: pixels that repeat 0 to 6, and a palette whose red is the index
// modulo 64 with green full and blue off. The shown size is the 4:3 rectangle for a 320 x 200
// picture, three times its width. The month is left at 0, which is January, and the time at
// midnight.
ScreenshotRequest APicture() {
  ScreenshotRequest request;
  request.picture.resize(320 * 200);
  for (std::size_t i = 0; i < request.picture.size(); ++i) request.picture[i] = static_cast<std::uint8_t>(i % 7);
  for (int i = 0; i < 256; ++i) request.dac[i] = DacEntry{static_cast<std::uint8_t>(i % 64), 63, 0};
  request.shownWidth = 960, request.shownHeight = 720;
  request.localTime.tm_year = 2026 - 1900, request.localTime.tm_mday = 1;
  return request;
}

// The width and height in a PNG file's header, and its colour type.
struct PngHeader {
  std::uint32_t width = 0, height = 0;
  // -1 is no PNG colour type, so a header that could not be read fails the comparison.
  int colourType = -1;
};
// Reads just enough for the fields needed: 8 bytes of signature, 8 of chunk length and type, then
// the width at 16, the height at 20, the bit depth at 24 and the colour type at 25. The numbers
// are big-endian. A file shorter than 26 bytes sets the stream's fail state and gives the default
// header.
PngHeader HeaderOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(26);
  in.read(reinterpret_cast<char*>(bytes.data()), 26);
  auto word = [&](int at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
  };
  if (!in || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') return {};
  return {word(16), word(20), bytes[25]};
}

TEST(ScreenshotFiles, TheWriterMakesTheFolderAndNeverReplacesAFile) {
  testing::TempFolder scratch;
  // Neither "a" nor "Pictures" exists yet, so the writer has to make both levels.
  const fs::path folder = scratch / "a" / "Pictures";
  const ScreenshotResult first = WriteScreenshot(APicture(), folder);
  ASSERT_TRUE(first.written) << first.text;
  EXPECT_EQ(first.text, "tipsnake-2026-01-01-00-00-00.png");
  const std::optional<IndexedImage> picture = ReadIndexedPng(folder / first.text);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 320);
  EXPECT_EQ(picture->height, 200);
  EXPECT_EQ(picture->pixels, APicture().picture);
  ASSERT_EQ(picture->palette.size(), 256u);
  EXPECT_EQ(picture->palette[63], (std::array<std::uint8_t, 3>{255, 255, 0}));  // 6 bits made 8
  // Six-bit 32 must become 130. A plain shift by two would give 128, and would turn the full 63
  // into 252 instead of 255.
  EXPECT_EQ(picture->palette[32], (std::array<std::uint8_t, 3>{130, 255, 0}));
  const PngHeader scaled = HeaderOf(folder / "tipsnake-2026-01-01-00-00-00-scaled.png");
  EXPECT_EQ(scaled.width, 960u);
  EXPECT_EQ(scaled.height, 720u);
  EXPECT_EQ(scaled.colourType, 2);  // RGB

  // The same request has the same time, so its base name is now taken and the second pair gets -2.
  const ScreenshotResult second = WriteScreenshot(APicture(), folder);
  EXPECT_EQ(second.text, "tipsnake-2026-01-01-00-00-00-2.png");
  EXPECT_TRUE(ReadIndexedPng(folder / first.text));  // the first one is still there
}

TEST(ScreenshotFiles, AFolderThatCannotBeMadeIsAResultThatSaysSo) {
  testing::TempFolder scratch;
  scratch.Write("file", "not a folder");
  // The parent is an ordinary file, so no folder can be made below it, and the failure comes back
  // as text in the result.
  const ScreenshotResult inAFile = WriteScreenshot(APicture(), scratch / "file" / "Pictures");
  EXPECT_FALSE(inAFile.written);
  EXPECT_NE(inAFile.text.find("cannot be made"), std::string::npos) << inAFile.text;
  // nullopt is what PicturesFolderOf gives when no source names a folder; the result must still
  // have something to tell the user.
  const ScreenshotResult none = WriteScreenshot(APicture(), std::nullopt);
  EXPECT_FALSE(none.written);
  EXPECT_FALSE(none.text.empty());
}

TEST(ScreenshotFiles, TheWriterThreadWritesWhatIsQueuedAndSaysHowItWent) {
  testing::TempFolder scratch;
  {
    // The writer asks this function for the folder. The lambda refers to scratch, which is
    // declared outside the block and so outlives the writer.
    ScreenshotWriter writer([&] { return std::optional<fs::path>(scratch / "Pictures"); });
    writer.Queue(APicture());
    writer.Queue(APicture());
  }  // the writer's end waits for both
  // These checks must follow the block, because only the writer's destruction guarantees that the
  // files are there. Both requests carry the same time, so the -2 name shows that the second was
  // written as well.
  EXPECT_TRUE(fs::exists(scratch / "Pictures" / "tipsnake-2026-01-01-00-00-00.png"));
  EXPECT_TRUE(fs::exists(scratch / "Pictures" / "tipsnake-2026-01-01-00-00-00-2-scaled.png"));
}

}  // namespace
}  // namespace tipsnake
