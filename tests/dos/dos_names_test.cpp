/*
 * Checks how a DOS file name, which has no case, is matched to a file in a folder where case
 * counts. FindDosName picks one spelling and lists the others as ignored, DosPathOf turns the pick
 * into a path, and DosFiles looks names up the same way while noting each choice it had to make.
 * The folders are real temporary ones, and the cases with several spellings need a file system
 * that tells them apart.
 */
#include "dos/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::TempFolder;

TEST(DosNames, ANameFindsItsFileInAnyCaseAndTheProgramsSpellingWinsATie) {
  struct Case {
    const char* what;
    std::vector<std::string> folder;
    const char* asked;
    std::string found;
    std::vector<std::string> ignored;
  };
  // Byte order puts capitals before small letters: "ZUVURI.gfx" comes before "Zuvuri.gfx" because
  // 'U' is below 'u', and "zuvuri.GFX" is last. The ignored spellings are expected in that order
  // too.
  const Case cases[] = {
      {"spelled as asked", {"zuvuri.gfx", "zt22spr.dat"}, "zuvuri.gfx", "zuvuri.gfx", {}},
      {"all capitals", {"ZUVURI.GFX", "ZT22SPR.DAT"}, "zuvuri.gfx", "ZUVURI.GFX", {}},
      {"lower case for a name asked in capitals", {"zuvuri.sfx"}, "ZUVURI.SFX", "zuvuri.sfx", {}},
      {"mixed", {"Zuvuri.Gfx"}, "zuvuri.gfx", "Zuvuri.Gfx", {}},
      {"missing: the name as asked", {"zuvuri.gfx"}, "zlgr22.hip", "zlgr22.hip", {}},
      {"not the same name, only alike", {"zuvuri.gfx.bak", "zuvuri.gf"}, "zuvuri.gfx", "zuvuri.gfx", {}},
      {"both spellings: the asked one wins", {"ZUVURI.GFX", "zuvuri.gfx"}, "zuvuri.gfx", "zuvuri.gfx", {"ZUVURI.GFX"}},
      {"neither as asked: the first in byte order", {"zuvuri.GFX", "ZUVURI.gfx", "Zuvuri.gfx"}, "zuvuri.gfx",
       "ZUVURI.gfx", {"Zuvuri.gfx", "zuvuri.GFX"}},
      {"a folder of that name counts as the name's", {"ZLGR22.HIP/"}, "zlgr22.hip", "ZLGR22.HIP", {}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    for (const std::string& name : c.folder) {
      // A trailing slash in the table stands for a folder and is cut off before it is created.
      if (name.back() == '/') {
        std::filesystem::create_directory(folder / name.substr(0, name.size() - 1));
      } else {
        folder.Write(name, "x");
      }
    }
    const DosNameMatch match = FindDosName(folder.path(), c.asked);
    EXPECT_EQ(match.found, c.found) << c.what;
    EXPECT_EQ(match.ignored, c.ignored) << c.what;
    EXPECT_EQ(DosPathOf(folder.path(), c.asked), folder / c.found) << c.what;
  }
}

TEST(DosNames, OnlyTheLettersAToZHaveACase) {
  EXPECT_TRUE(SameDosName("ZLGR2_A1.DAT", "zlgr2_a1.dat"));
  EXPECT_FALSE(SameDosName("zlgr2_a1.dat", "zlgr2-a1.dat"));
  EXPECT_FALSE(SameDosName("zuvuri.gfx", "zuvuri.gfx "));
  // The names differ by 0x20 in their second byte, just as 'a' and 'A' do, so folding case by that
  // bit alone would wrongly match them.
  EXPECT_FALSE(SameDosName("\xc3\xa4.dat", "\xc3\x84.dat")) << "no case beyond ASCII";
}

TEST(DosNames, AFolderThatCannotBeReadFindsTheNameAsAsked) {
  const DosNameMatch match = FindDosName("/nonexistent/tipsnake/folder", "zuvuri.gfx");
  EXPECT_EQ(match.found, "zuvuri.gfx");
  EXPECT_TRUE(match.ignored.empty());
}

TEST(DosNames, TheGamesFilesNoteEachChoiceBetweenSpellingsOnce) {
  TempFolder folder;
  folder.Write("zuvuri.gfx", "ours");
  folder.Write("ZUVURI.GFX", "theirs");
  folder.Write("ZT22SPR.DAT", "sprites");
  const DosFiles files(folder.path());
  EXPECT_EQ(files.PathOf("zuvuri.gfx"), folder / "zuvuri.gfx");
  EXPECT_EQ(files.PathOf("zt22spr.dat"), folder / "ZT22SPR.DAT");
  EXPECT_TRUE(files.FileExists("zuvuri.gfx"));
  EXPECT_EQ(files.PathOf("zuvuri.gfx"), folder / "zuvuri.gfx");
  // Three lookups of zuvuri.gfx leave one note. The lookup of zt22spr.dat leaves none, since only
  // one spelling of it is there.
  ASSERT_EQ(files.NameChoices().size(), 1u) << "once, however often the name is looked up";
  EXPECT_EQ(files.NameChoices()[0], "ZUVURI.GFX and zuvuri.gfx in " + folder.path().string() +
                                        " are one name for DOS: used zuvuri.gfx, ignored ZUVURI.GFX");
}

}  // namespace
}  // namespace tipsnake
