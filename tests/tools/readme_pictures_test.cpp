/*
 * Builds the data set into one temporary folder, unpacks it into a second, and compares five of
 * the resulting pictures, pixels and palette alike, with the copies kept in the source tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "backends/png/indexed_png.h"
#include "kit_commands.h"
#include "support/temp_folder.h"

namespace tipsnake::kit {
namespace {

// The README and docs/data-set.md show copies of what unpack writes; they must still be what the kit makes.
TEST(ReadmePictures, AreWhatTheKitMakesNow) {
  const char* source = std::getenv("TIPSNAKE_SOURCE_DIR");
  // The copies are found through this environment variable; the test stops here when it is unset,
  // before the null pointer could reach the path below.
  ASSERT_NE(source, nullptr);
  testing::TempFolder built, unpacked;
  BuildCommand(built.path());
  std::vector<std::string> notes;
  UnpackCommand(built.path(), unpacked.path(), notes);
  struct Copy { const char* readme; std::string unpacked; };
  const Copy copies[] = {{"title.png", PictureFileName(kTitlePicture)},
                         {"menu.png", PictureFileName(kMenuPicture)},
                         {"play_scene.png", kPlayScenePreviewName},
                         {"high_scores.png", PictureFileName(kHighScorePicture)},
                         {"exit_screen.png", kExitScreenPreviewName}};
  for (const Copy& copy : copies) {
    const auto shown = ReadIndexedPng(std::filesystem::path(source) / "docs" / "data" / copy.readme);
    const auto made = ReadIndexedPng(unpacked / copy.unpacked);
    // Both results are dereferenced next, so an unreadable picture ends the test, while a mere
    // difference is recorded and the loop goes on.
    ASSERT_TRUE(shown && made) << copy.readme;
    EXPECT_TRUE(shown->pixels == made->pixels && shown->palette == made->palette)
        << "docs/data/" << copy.readme << " is out of date: copy " << copy.unpacked << " from tipsnake-kit unpack";
  }
}

}  // namespace
}  // namespace tipsnake::kit
