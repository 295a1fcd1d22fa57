#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>

#include "backends/headless/headless_host.h"
#include "backends/png/indexed_png.h"
#include "scores/high_scores.h"
#include "shell/run_tipsnake.h"
#include "support/golden_picture.h"
#include "support/headless_run.h"
#include "support/keys.h"
#include "support/screen_probes.h"
#include "support/temp_folder.h"
#include "tools/our_data_set.h"

namespace tipsnake {
namespace {

using testing::ExpectGolden;
using testing::TempFolder;
using testing::kUpArrow;
using testing::kDownArrow;
using testing::kLeftArrow;
using testing::kRightArrow;
using testing::kEnterKey;
using testing::kEscapeKey;

using testing::MenuEntriesShown;
using testing::NameEntryShown;

// A player at the keys of the whole program. Waits for a key get the next of `waitKeys`; the
// menu and the name entry, which poll, get the next of their own lists, one key a tick; in a
// game, the pilot steers the snake to the first item and then lets it run into the wall.
class Player : public HeadlessHost {
 public:
  Player(std::deque<Keystroke> waits, std::deque<Keystroke> menu, std::deque<Keystroke> name)
      : HeadlessHost(HeadlessScript{}.Type(900, "2")), waitKeys(std::move(waits)), menuKeys(std::move(menu)),
        nameKeys(std::move(name)) {
    idleLimit = MillisecondsToTicks(600000);  // a menu left alone ends the run
    onRetrace = [this](Ticks) {
      Pilot();
      FeedPollingScreens();
    };
  }
  void Attach(Machine& machine) override {
    HeadlessHost::Attach(machine);
    machine_ = &machine;
  }
  void WaitForKeystroke() override {
    HeadlessHost::PollInput();
    if (!machine_->keyboard().Empty()) return;
    if (waitKeys.empty()) return HeadlessHost::WaitForKeystroke();  // nothing left: the run ends
    screensAtWaits.push_back(ScreenAsShown());
    machine_->keyboard().Push(waitKeys.front());
    waitKeys.pop_front();
  }

  std::deque<Keystroke> waitKeys, menuKeys, nameKeys;
  // The screen each time the program waited for a key, and once the whole name was typed.
  std::vector<IndexedImage> screensAtWaits;
  IndexedImage nameEntered;
  int itemsEaten = 0;
  int ticksPiloted = 0;

 private:
  // The menu and the name entry wait for a retrace in every tick or frame and read the keys
  // after it; a key pressed at the retrace is taken by the next tick (not lost in a flush).
  void FeedPollingScreens() {
    if (!machine_->keyboard().Empty()) return;
    const DacPalette& dac = machine_->vga().Dac();
    std::deque<Keystroke>* keys = MenuEntriesShown(dac) ? &menuKeys : NameEntryShown(dac) ? &nameKeys : nullptr;
    if (keys && !keys->empty()) {
      machine_->keyboard().Push(keys->front());
      keys->pop_front();
      if (keys == &nameKeys && keys->empty()) nameEntered = ScreenAsShown();
    }
  }

  // At each retrace of a game: the head is the one new pixel of the snake's colours; the item
  // is where the screen shows item colours the playfield does not have.
  void Pilot() {
    const auto screen = machine_->DisplayWindow();
    const kit::Picture& field = testing::OurDataSet().pictures[2];
    int same = 0;
    for (std::size_t i = 0; i < 64000; i += 97) same += screen[i] == field.pixels[i];
    const bool inGame = same > 600;  // of 660 samples

    if (!inGame) {
      previous_.clear();
      return;
    }
    std::optional<std::pair<int, int>> head;
    std::vector<std::pair<int, int>> itemPixels;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * 320 + x);
        const std::uint8_t c = screen[i];
        if (!previous_.empty() && c >= 199 && c <= 219 && previous_[i] != c && (previous_[i] < 199 || previous_[i] > 219)) {
          head = {x, y};
        }
        // Items lie above the readout, whose digits are drawn in an item colour too.
        if (((c >= 1 && c <= 31) || c == 94) && c != field.pixels[i] && y < 180) itemPixels.emplace_back(x, y);
      }
    }
    previous_.assign(screen.begin(), screen.begin() + 64000);
    if (head) head_ = head;
    const bool itemOnField = !itemPixels.empty();
    if (itemWasOnField_ && !itemOnField) ++itemsEaten;
    itemWasOnField_ = itemOnField;
    if (itemsEaten > 0 || !head_ || !itemOnField) return;
    ++ticksPiloted;
    // Towards the item's nearest pixel: the head eats it on touching any of them.
    auto distance = [&](const std::pair<int, int>& p) {
      return std::abs(p.first - head_->first) + std::abs(p.second - head_->second);
    };
    const auto item = std::min_element(itemPixels.begin(), itemPixels.end(),
                                       [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    const int dx = item->first - head_->first, dy = item->second - head_->second;
    Keystroke want = direction_;
    if (dx != 0 && (direction_.scanCode == 72 || direction_.scanCode == 80 || dy == 0)) {
      want = dx > 0 ? kRightArrow : kLeftArrow;
    } else if (dy != 0 && (direction_.scanCode == 75 || direction_.scanCode == 77 || dx == 0)) {
      want = dy > 0 ? kDownArrow : kUpArrow;
    }
    // A turn to the opposite side is refused by the game: go across first.
    const bool reverse = (want.scanCode == 72 && direction_.scanCode == 80) ||
                         (want.scanCode == 80 && direction_.scanCode == 72) ||
                         (want.scanCode == 75 && direction_.scanCode == 77) ||
                         (want.scanCode == 77 && direction_.scanCode == 75);
    if (reverse) want = direction_.scanCode == 72 || direction_.scanCode == 80 ? kRightArrow : kDownArrow;
    if (want.scanCode != direction_.scanCode) {
      machine_->keyboard().Push(want);
      direction_ = want;
    }
  }

  Machine* machine_ = nullptr;
  std::vector<std::uint8_t> previous_;
  std::optional<std::pair<int, int>> head_;
  bool itemWasOnField_ = false;
  Keystroke direction_ = kUpArrow;
};

// From the banner to the farewell on the data set we ship, as a player goes through it: a game
// that eats an item and takes the first row with a name, the hall of fame showing it, the
// options toggled there and back, the info page, the exit screen.
TEST(WholeProgram, FromTheBannerToTheFarewellOnOurData) {
  TempFolder folder;
  kit::BuildCommand(folder.path());
  HighScoreTable lowTable;
  for (int row = 1; row <= kHighScoreRows; ++row) lowTable[row] = {0.0, "Nimbo"};
  folder.Write(kHighScoreFile, HighScoreFileText(lowTable));

  Player player(
      // title, start of the game (steering up), high scores, options (Hard to Easy and back,
      // Escape), info, exit picture
      {kEnterKey, kUpArrow, kEnterKey, kEnterKey, kEnterKey, kEscapeKey, kEnterKey, kEnterKey},
      // Play; then Options; then down to Info; then Escape
      {kEnterKey, kDownArrow, kEnterKey, kDownArrow, kEnterKey, kEscapeKey},
      {{'a', 0x1E}, {'N', 0x31}, {'n', 0x31}, {'A', 0x1E}, kEnterKey});
  Machine machine(player, folder.path());
  int exitCode = -1;
  try {
    exitCode = RunTipsnake(machine, {});
  } catch (const ScriptEnded& e) {
    FAIL() << player.waitKeys.size() << "/" << player.menuKeys.size() << "/" << player.nameKeys.size() << " eaten " << player.itemsEaten << " piloted " << player.ticksPiloted << " the run stopped waiting for " << e.waitingFor << " at " << TicksToMilliseconds(e.at) << " ms";
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(player.itemsEaten, 1);
  EXPECT_GT(player.ticksPiloted, 10) << "the snake was steered";
  EXPECT_TRUE(player.waitKeys.empty() && player.menuKeys.empty() && player.nameKeys.empty());

  HighScoreTable table;
  HeadlessHost reader;
  Machine readerPc(reader, folder.path());
  ReadHighScores(readerPc, table);
  EXPECT_EQ(table[1].name, "aNnA    ") << "stored as typed, trailing spaces included";
  EXPECT_GE(table[1].promille, 0.2);
  EXPECT_EQ(table[2], (HighScoreRow{0.0, "Nimbo"}));

  const auto& transfers = player.SoundRecording().Transfers();
  ASSERT_GE(transfers.size(), 2u) << "the item's sound and the game-over effect";
  EXPECT_EQ(transfers.back().samples.size(), 12238u) << "the game-over effect";
  EXPECT_EQ(machine.console().RowText(4), "");
  EXPECT_EQ(machine.console().Cell(1, 1).attribute, 0x0F);
  EXPECT_EQ(machine.heap().BlocksInUse(), 0u);

  // The waits: title, start of the game, hall of fame, options three times, info, exit picture.
  ASSERT_EQ(player.screensAtWaits.size(), 8u);
  ExpectGolden(player.screensAtWaits[1], "game_waiting_for_a_key");
  ExpectGolden(player.nameEntered, "result_name_typed");
  ExpectGolden(player.screensAtWaits[2], "hall_of_fame_new_row");
  ExpectGolden(player.screensAtWaits[4], "options_easy");
  ExpectGolden(player.screensAtWaits[7], "exit_picture");
}

TEST(WholeProgram, TheSameKeysGiveTheSameRun) {
  TempFolder folder;
  kit::BuildCommand(folder.path());
  std::vector<std::uint8_t> lastScreens[2];
  std::string files[2];
  for (int run = 0; run < 2; ++run) {
    HighScoreTable lowTable;
    for (int row = 1; row <= kHighScoreRows; ++row) lowTable[row] = {0.0, "Nimbo"};
    folder.Write(kHighScoreFile, HighScoreFileText(lowTable));
    Player player({kEnterKey, kUpArrow, kEnterKey, kEnterKey}, {kEnterKey, kEscapeKey}, {{'Z', 0x2C}, kEnterKey});
    Machine machine(player, folder.path());
    std::uint64_t hash = 1469598103934665603ull;
    player.onRetrace = [&, pilot = player.onRetrace](Ticks t) {
      pilot(t);
      for (std::uint8_t b : machine.DisplayWindow().first(64000)) hash = (hash ^ b) * 1099511628211ull;
    };
    EXPECT_EQ(RunTipsnake(machine, {}), 0);
    lastScreens[run].assign(reinterpret_cast<std::uint8_t*>(&hash), reinterpret_cast<std::uint8_t*>(&hash) + 8);
    files[run] = folder.Read(kHighScoreFile);
  }
  EXPECT_EQ(lastScreens[0], lastScreens[1]) << "every frame of both runs alike";
  EXPECT_EQ(files[0], files[1]);
}

// Keys mashed at random moments, weighted towards the ones the screens react to: every run ends
// in the exit screen (or waits for more keys), with the heap given back and a high-score file
// that still reads.
TEST(WholeProgram, MashedKeysNeverCrashOrHang) {
  TempFolder folder;
  kit::BuildCommand(folder.path());
  // Escape comes last in the list and only late in a run, so that runs get past the menu.
  const Keystroke keys[] = {kUpArrow, kDownArrow, kLeftArrow, kRightArrow, kUpArrow, kDownArrow, kLeftArrow, kRightArrow, kEnterKey, kEnterKey,
                            {8, 0x0E}, {'a', 0x1E}, {'P', 0x19}, {'h', 0x23}, {'m', 0x32}, {' ', 0x39}, {0, 59}, kEscapeKey};
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    HeadlessScript script;
    script.Type(900, seed % 2 ? "2" : "0");
    double at = 1000;
    for (int k = 0; k < 1500; ++k) {
      at += std::uniform_real_distribution<double>(1, 300)(random);
      script.Key(at, keys[random() % (std::size(keys) - (k < 1200 ? 1 : 0))]);
    }
    testing::HeadlessRun run(folder.path(), script);
    const std::optional<int> exitCode = run.Run();
    if (exitCode) {
      EXPECT_EQ(*exitCode, 0) << "seed " << seed;
      EXPECT_EQ(run.machine.heap().BlocksInUse(), 0u) << "seed " << seed;
    }
    HighScoreTable table;
    HeadlessHost reader;
    Machine readerPc(reader, folder.path());
    EXPECT_NO_THROW(ReadHighScores(readerPc, table)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace tipsnake
