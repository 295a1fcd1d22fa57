#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "backends/headless/headless_host.h"
#include "dos/run_time_error.h"
#include "graphics/palettes.h"
#include "graphics/vga_primitives.h"
#include "scores/high_scores.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "support/data_files.h"
#include "support/keys.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::TempFolder;
using testing::kUpArrow;
using testing::kDownArrow;
using testing::kEnterKey;
using testing::kEscapeKey;

// The selected entry as the DAC shows it: the one of colours 60..63 that is white while the
// other three are grey; 0 when the DAC does not show the menu's entries.
int EntryShown(const DacPalette& dac) {
  int white = 0, grey = 0;
  for (int i = 0; i < 4; ++i) {
    if (dac[60 + i] == DacEntry{63, 63, 63}) white = white ? -1 : i + 1;
    if (dac[60 + i] == DacEntry{43, 43, 43}) ++grey;
  }
  return white > 0 && grey == 3 ? white : 0;
}

// A host that plays the player: whenever the program waits for a key it gets Escape at once
// (the script's keys are for the menu), and while the menu shows, `inMenu` may push keys at the
// menu's own polls.
class PlayerHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  void WaitForKeystroke() override {
    HeadlessHost::PollInput();
    if (machine_->keyboard().Empty()) machine_->keyboard().Push(kEscapeKey);
  }
  // At most once a moment: a flush of the keyboard polls again and again without time passing.
  void PollInput() override {
    HeadlessHost::PollInput();
    if (inMenu && Now() != lastMenuPoll_ && machine_->keyboard().Empty() && EntryShown(machine_->vga().Dac()) != 0) {
      lastMenuPoll_ = Now();
      inMenu(*machine_);
    }
  }
  void Attach(Machine& machine) override {
    HeadlessHost::Attach(machine);
    machine_ = &machine;
  }
  std::function<void(Machine&)> inMenu;

 private:
  Machine* machine_ = nullptr;
  Ticks lastMenuPoll_ = ~Ticks{0};
};

// The program as start-up leaves it for the menu: graphics mode, the trail, the sprites and the
// sound bank loaded, a high-score file, on the small pattern data set.
struct MainMenu : ::testing::Test {
  MainMenu() {
    testing::WriteStartUpDataFiles(folder);
    HighScoreTable table;
    FillDefaultHighScores(table);
    folder.Write(kHighScoreFile, HighScoreFileText(table));
  }
  // Runs the menu until the program ends; returns its exit code.
  static int Run(Program& program) {
    Machine& machine = program.machine;
    AllocTrail(program);
    LoadSprites(machine, program.graphics.sprites);
    LoadSoundBank(machine, program.soundBank);
    SetVideoMode(machine, 0x13);
    try {
      RunMainMenu(program);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
  }
  // The entry shown at each retrace while the menu was up, in order, repeats dropped.
  static void RecordEntries(HeadlessHost& host, Machine& machine, std::vector<int>& shown) {
    host.onRetrace = [&machine, &shown](Ticks) {
      const int entry = EntryShown(machine.vga().Dac());
      if (entry != 0 && (shown.empty() || shown.back() != entry)) shown.push_back(entry);
    };
  }
  TempFolder folder;
};

TEST_F(MainMenu, TheSelectionMovesOneStepATickWithoutWrappingAround) {
  struct Case {
    const char* what;
    std::vector<std::vector<Keystroke>> ticks;  // keys that arrive together, one group a second
    std::vector<int> shown;
  };
  const Case cases[] = {
      {"down five times", {{kDownArrow}, {kDownArrow}, {kDownArrow}, {kDownArrow}, {kDownArrow}}, {1, 2, 3, 4}},
      {"up on the first entry", {{kUpArrow}, {kDownArrow}, {kUpArrow}}, {1, 2, 1}},
      {"typed capitals P and H", {{{'P', 0x19}}, {{'P', 0x19}}, {{'H', 0x23}}}, {1, 2, 3, 2}},
      {"lower case p and h", {{{'p', 0x19}}, {{'h', 0x23}}}, {1}},
      {"two arrows in one tick", {{kDownArrow, kDownArrow}}, {1, 2}},
  };
  for (const Case& c : cases) {
    HeadlessScript script;
    double at = 3000;
    for (const auto& group : c.ticks) {
      for (const Keystroke& k : group) script.Key(at, k);
      at += 1000;
    }
    script.Key(at, kEscapeKey);
    PlayerHost host(script);
    Machine machine(host, folder.path());
    Program program(machine);
    std::vector<int> shown;
    RecordEntries(host, machine, shown);
    EXPECT_EQ(Run(program), 0) << c.what;
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

TEST_F(MainMenu, EscapeEndsTheMenuOnlyAsTheLastCodeOfItsTick) {
  HeadlessScript script;
  script.Key(3000, kEscapeKey).Key(3000, kDownArrow).Key(5000, kDownArrow).Key(6000, kEscapeKey);
  PlayerHost host(script);
  Machine machine(host, folder.path());
  Program program(machine);
  std::vector<int> shown;
  RecordEntries(host, machine, shown);
  EXPECT_EQ(Run(program), 0);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3})) << "the Escape followed by an arrow did not end the menu";
}

TEST_F(MainMenu, TheRotationShowsThePicturesColoursFirstAndThenTheMirroredRamp) {
  PlayerHost host(HeadlessScript{}.Key(3000, kEscapeKey));
  Machine machine(host, folder.path());
  Program program(machine);
  const testing::TestPicture menu = testing::PatternPicture(4);
  auto pictureColour = [&](int i) {
    return DacEntry{menu.palette[3 * i], menu.palette[3 * i + 1], menu.palette[3 * i + 2]};
  };
  std::optional<DacPalette> atFirstPoll, afterFirstTick;
  host.inMenu = [&](Machine& p) {
    if (!atFirstPoll) atFirstPoll = p.vga().Dac();
  };
  host.onRetrace = [&](Ticks) {
    if (atFirstPoll && !afterFirstTick) afterFirstTick = machine.vga().Dac();
  };
  EXPECT_EQ(Run(program), 0);
  ASSERT_TRUE(atFirstPoll && afterFirstTick);
  for (int i = 166; i <= 254; ++i) EXPECT_EQ((*atFirstPoll)[i], pictureColour(i)) << "faded in: entry " << i;
  // The mirror put 254's colour at 166 (and 253's at 167, ...); the first rotation moved the
  // range up by one, 254's own colour to 166.
  EXPECT_EQ((*afterFirstTick)[166], pictureColour(254));
  for (int j = 0; j <= 43; ++j) {
    EXPECT_EQ((*afterFirstTick)[167 + j], pictureColour(254 - j)) << "mirrored entry " << 167 + j;
  }
  EXPECT_EQ((*afterFirstTick)[211], pictureColour(210));
  EXPECT_EQ((*afterFirstTick)[254], pictureColour(253));
}

TEST_F(MainMenu, TheSelectionIsKeptAfterTheOptionsAndBackOnPlayAfterTheInfoScreen) {
  HeadlessScript script;
  script.Key(3000, kDownArrow).Key(4000, kEnterKey);  // options; Escape leaves them
  script.Key(9000, kDownArrow).Key(10000, kEnterKey);  // from entry 2 to 3: the info screen
  script.Key(20000, kEscapeKey);
  PlayerHost host(script);
  Machine machine(host, folder.path());
  Program program(machine);
  std::vector<int> shown;
  RecordEntries(host, machine, shown);
  EXPECT_EQ(Run(program), 0);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1}));
}

// Runs one menu entry 200 times in a row and checks the heap at every return to the menu.
void RunEntryAgainAndAgain(const TempFolder& folder, int wanted) {
  constexpr int kRounds = 200;
  PlayerHost host;
  Machine machine(host, folder.path());
  Program program(machine);
  int rounds = 0;
  std::vector<std::uint32_t> heapInMenu;
  host.inMenu = [&](Machine& p) {
    heapInMenu.push_back(p.heap().BytesInUse());
    if (rounds == kRounds) {
      p.keyboard().Push(kEscapeKey);
    } else if (EntryShown(p.vga().Dac()) < wanted) {
      p.keyboard().Push(kDownArrow);
    } else {
      p.keyboard().Push(kEnterKey);
      ++rounds;
    }
  };
  EXPECT_EQ(MainMenu::Run(program), 0);
  EXPECT_EQ(rounds, kRounds);
  ASSERT_FALSE(heapInMenu.empty());
  for (std::uint32_t inUse : heapInMenu) ASSERT_EQ(inUse, heapInMenu.front());
  EXPECT_EQ(machine.heap().BlocksInUse(), 0u) << "the exit screen gave everything back";
}

TEST_F(MainMenu, TwoHundredGamesLeaveTheHeapAsItWas) { RunEntryAgainAndAgain(folder, 1); }
TEST_F(MainMenu, TwoHundredOptionsScreensLeaveTheHeapAsItWas) { RunEntryAgainAndAgain(folder, 2); }
TEST_F(MainMenu, TwoHundredInfoScreensLeaveTheHeapAsItWas) { RunEntryAgainAndAgain(folder, 3); }

}  // namespace
}  // namespace tipsnake
