// The kit names the data files as DOS does, in any case: a folder copied from a DOS disk lists
// them in capitals, and the kit reads them there and writes over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "data_set.h"
#include "kit_commands.h"
#include "support/temp_folder.h"

namespace tipsnake::kit {
namespace {

using testing::TempFolder;

// The spelling the kit itself writes, which is mixed: the sound file is in capitals, the other
// four in lower case.
const char* const kDataFiles[] = {kArchiveFileName, kSpriteFileName, kLogoFileName, kSoundFileName, kDocumentFileName};

std::string Capitals(std::string name) {
  // Takes unsigned char because std::toupper is undefined for negative values, which a plain char
  // may hold.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name;
}

std::vector<std::string> NamesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order. Sorting goes by character code, capitals before lower
  // case, so ZUVURI.SFX comes before Zt22spr.Dat in the lists below.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(KitDosNames, UnpackOfACapitalsFolderGivesWhatUnpackOfOurSpellingGives) {
  TempFolder ours, capitals, fromOurs, fromCapitals;
  BuildCommand(ours.path());
  for (const char* name : kDataFiles) capitals.Write(Capitals(name), ours.Read(name));
  ASSERT_EQ(NamesIn(capitals), (std::vector<std::string>{"ZLGR22.DOC", "ZLGR2_A1.DAT", "ZT22SPR.DAT", "ZUVURI.GFX", "ZUVURI.SFX"}));

  std::vector<std::string> notes;
  UnpackCommand(ours.path(), fromOurs.path(), notes);
  UnpackCommand(capitals.path(), fromCapitals.path(), notes);
  EXPECT_TRUE(notes.empty());
  const std::vector<std::string> unpacked = NamesIn(fromOurs);
  // Guards against two empty results that would agree with each other.
  EXPECT_GT(unpacked.size(), 20u);
  ASSERT_EQ(NamesIn(fromCapitals), unpacked);
  for (const std::string& name : unpacked) EXPECT_TRUE(fromCapitals.Read(name) == fromOurs.Read(name)) << name;
}

TEST(KitDosNames, BuildAndPackWriteOverTheFileOfThatNameInAnyCase) {
  TempFolder ours, theirs, unpacked;
  BuildCommand(ours.path());
  theirs.Write("ZUVURI.GFX", "an older archive");
  theirs.Write("Zt22spr.Dat", "older sprites");
  BuildCommand(theirs.path());
  // The two files already there keep their spelling and get new contents; the three that were
  // absent appear in the kit's own spelling.
  EXPECT_EQ(NamesIn(theirs), (std::vector<std::string>{"ZUVURI.GFX", "ZUVURI.SFX", "Zt22spr.Dat", "zlgr22.doc", "zlgr2_a1.dat"}));
  EXPECT_TRUE(theirs.Read("ZUVURI.GFX") == ours.Read(kArchiveFileName));
  EXPECT_TRUE(theirs.Read("Zt22spr.Dat") == ours.Read(kSpriteFileName));

  std::vector<std::string> notes;
  UnpackCommand(ours.path(), unpacked.path(), notes);
  // Puts stale contents back, so that the last check proves PackCommand wrote the archive and not
  // the earlier build.
  theirs.Write("ZUVURI.GFX", "an older archive");
  PackCommand(unpacked.path(), theirs.path(), notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(NamesIn(theirs).size(), 5u);
  EXPECT_TRUE(theirs.Read("ZUVURI.GFX") == ours.Read(kArchiveFileName));
}

TEST(KitDosNames, OfTwoNamesThatDifferOnlyInCaseOursIsReadAndTheOtherNamed) {
  TempFolder built, unpacked;
  BuildCommand(built.path());
  // Adds a second spelling beside each built file, which needs a file system that tells case
  // apart. The sound file's twin is the lower-case one, so the choice cannot be a plain preference
  // for capitals or for small letters.
  built.Write("ZUVURI.GFX", "not an archive at all");
  built.Write("zuvuri.sfx", "not sounds either");
  std::vector<std::string> notes;
  UnpackCommand(built.path(), unpacked.path(), notes);
  // Stops here if a note is missing, since both are indexed next; the archive's note comes before
  // the sound file's.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "ZUVURI.GFX and zuvuri.gfx in " + built.path().string() +
                          " are one name for DOS: used zuvuri.gfx, ignored ZUVURI.GFX");
  EXPECT_NE(notes[1].find("used ZUVURI.SFX, ignored zuvuri.sfx"), std::string::npos);
}

}  // namespace
}  // namespace tipsnake::kit
