// Data files copied from a DOS disk keep their names' case, whatever it is: the whole game on
// our data set in folders spelled in capitals, in lower case and mixed, and in a folder holding
// two spellings of one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "a_game_for_the_table.h"
#include "dos/dos_files.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

namespace fs = std::filesystem;
using testing::AGameThatTakesRowOne;
using testing::HeadlessRun;
using testing::LowTable;
using testing::LowTableWithRowOne;
using testing::TempFolder;

// The six files of the game's folder, as the program spells them.
const std::vector<std::string> kGameFiles = {"zuvuri.gfx", "zt22spr.dat", "zlgr2_a1.dat",
                                             "ZUVURI.SFX", "zlgr22.doc", "zlgr22.hip"};

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
// "Zuvuri.Gfx": each part a capital and then small letters.
std::string Mixed(std::string s) {
  s = Lower(s);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == 0 || s[i - 1] == '.') s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  }
  return s;
}

// Our data set and a table that the game beats, each file under the name `spell` gives it.
void FillFolder(const TempFolder& folder, std::string (*spell)(std::string)) {
  for (const std::string& name : kGameFiles) {
    if (name == "zlgr22.hip") {
      folder.Write(spell(name), HighScoreFileText(LowTable()));
    } else {
      fs::copy_file(fs::path(TIPSNAKE_OUR_DATA_FOLDER) / name, folder / spell(name));
    }
  }
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CaseFreeNames, TheGameFindsItsFilesInAnyCaseAndWritesTheTableBackUnderTheNameFound) {
  struct Case {
    const char* what;
    std::string (*spell)(std::string);
  };
  const Case cases[] = {
      {"as our data set spells them", [](std::string s) { return s; }},
      {"all capitals, as a DOS disk lists them", Upper},
      {"all lower case", Lower},
      {"mixed", Mixed},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    FillFolder(folder, c.spell);
    const std::vector<std::string> before = NamesIn(folder.path());
    HeadlessRun run(folder.path(), AGameThatTakesRowOne());
    EXPECT_EQ(run.Run(), 0) << c.what << ": " << run.machine.console().ScreenText();
    EXPECT_FALSE(run.ended) << c.what << ": the run waited for more input";
    EXPECT_EQ(folder.Read(c.spell("zlgr22.hip")), LowTableWithRowOne()) << c.what;
    EXPECT_EQ(NamesIn(folder.path()), before) << c.what << ": no second spelling of a file, no temporary file";
    EXPECT_TRUE(run.machine.files().NameChoices().empty()) << c.what;
  }
}

TEST(CaseFreeNames, OfTwoSpellingsOfOneFileTheProgramsOwnIsUsedAndTheOtherNamed) {
  TempFolder folder;
  FillFolder(folder, [](std::string s) { return s; });
  // Beside each of two data files a damaged file of the same name in the other case: were it
  // read, the game would stop with a run-time error.
  folder.Write("ZUVURI.GFX", "damaged");
  folder.Write("zuvuri.sfx", "damaged");
  HeadlessRun run(folder.path(), AGameThatTakesRowOne());
  EXPECT_EQ(run.Run(), 0) << run.machine.console().ScreenText();
  EXPECT_EQ(folder.Read("zlgr22.hip"), LowTableWithRowOne());
  const std::string in = " in " + folder.path().string() + " are one name for DOS: ";
  EXPECT_EQ(run.machine.files().NameChoices(),
            (std::vector<std::string>{"ZUVURI.GFX and zuvuri.gfx" + in + "used zuvuri.gfx, ignored ZUVURI.GFX",
                                      "ZUVURI.SFX and zuvuri.sfx" + in + "used ZUVURI.SFX, ignored zuvuri.sfx"}));
}

TEST(CaseFreeNames, AMissingTableIsMadeUnderTheProgramsSpelling) {
  TempFolder folder;
  FillFolder(folder, Upper);
  fs::remove(folder / "ZLGR22.HIP");
  // No sound card, a key for the title, Escape in the menu and a key for the exit picture.
  const HeadlessScript script = HeadlessScript{}
                                    .Type(900, "0")
                                    .Key(5000, testing::kEnterKey)
                                    .Key(8000, testing::kEscapeKey)
                                    .Key(13000, testing::kEnterKey);
  HeadlessRun run(folder.path(), script);
  EXPECT_EQ(run.Run(), 0) << run.machine.console().ScreenText();
  EXPECT_TRUE(folder.Exists("zlgr22.hip"));
  EXPECT_FALSE(fs::exists(folder / "ZLGR22.HIP")) << "made once, as the program names it";
}

}  // namespace
}  // namespace tipsnake
