/*
 * Runs the high score screen on a headless machine and compares the picture it shows, byte for
 * byte, with one built here from the same background and small font. The table travels through the
 * file: a test changes it, writes it, and the screen reads it back before drawing. A recording
 * host copies the screen and the DAC when the program starts waiting for a key, because the screen
 * is black and cleared again by the time the call returns. Further tests cover the palette, the
 * highlighted rank, a key that is already waiting and the heap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "graphics/palettes.h"
#include "graphics/small_font.h"
#include "graphics/vga_primitives.h"
#include "scores/high_scores.h"
#include "screens/high_score_screen.h"
#include "support/data_files.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::TempFolder;
using Frame = std::vector<std::uint8_t>;

// The background holds neither of these, so a pixel in one of them can only come from the text.
constexpr std::uint8_t kHighlight = 10, kRow = 254;

// Picture 3: colour 253 at the top, 255 at the bottom, 77 between, none of the text colours; its
// palette block a pattern of its own.
testing::TestPicture TablePicture() {
  testing::TestPicture p = testing::PatternPicture(3);
  for (std::size_t k = 0; k < p.pixels.size(); ++k) {
    const std::size_t y = k / 320;
    // The text rows lie in the middle band: the first starts at y = 50 and the tenth at 50 + 10 *
    // 9 = 140, both between 30 and 179. Checks around the text can therefore expect 77.
    p.pixels[k] = y < 30 ? 253 : y >= 180 ? 255 : 77;
  }
  return p;
}

// The screen and the DAC whenever the program waits for a key.
class RecordingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  // Copies first and then waits, since the base class may end the run by an exception when the
  // script has no key left. Entry i of screens and entry i of dacs belong to the same wait.
  void WaitForKeystroke() override {
    if (machine) {
      auto window = machine->DisplayWindow();
      screens.emplace_back(window.begin(), window.begin() + 64000);
      dacs.push_back(machine->vga().Dac());
    }
    HeadlessHost::WaitForKeystroke();
  }
  // Set after construction because the machine itself needs the host to be built. While it is null
  // the waits go unrecorded.
  Machine* machine = nullptr;
  std::vector<Frame> screens;
  std::vector<DacPalette> dacs;
};

struct HighScoreScreen : ::testing::Test {
  HighScoreScreen() {
    std::vector<testing::TestPicture> pictures;
    // Eight pictures are written so that number 3 keeps its place in the archive; the others are
    // plain patterns that would show up if the wrong one were loaded.
    for (int n = 0; n < 8; ++n) pictures.push_back(n == 3 ? TablePicture() : testing::PatternPicture(n));
    folder.Write("zuvuri.gfx", testing::ArchiveOf(pictures));
    FillDefaultHighScores(table);
  }

  // One host, machine and program for a single run. They are declared in the order they depend on
  // each other, and a test that shows the screen under two ranks builds two of them.
  struct Rig {
    explicit Rig(const TempFolder& folder, HeadlessScript script = KeyLater())
        : host(std::move(script)), machine(host, folder.path()) {
      host.machine = &machine;
      // Starts with all colours black, so the colours recorded at the wait were set by the screen
      // itself.
      machine.vga().DacForInspection().fill({});
    }
    static HeadlessScript KeyLater() {
      HeadlessScript script;
      // The key has to come later than the start: one already waiting would end the screen without
      // a wait, and nothing would be recorded.
      script.Key(3000, {' ', 0x39});
      return script;
    }
    RecordingHost host;
    Machine machine;
    Program program{machine};
    // at(0) throws if no wait took place, instead of reading past an empty list.
    const Frame& Shown() const { return host.screens.at(0); }
  };

  // Call this after the last change to table and before the screen is shown; later changes do not
  // reach the screen.
  void WriteTable() { folder.Write(kHighScoreFile, HighScoreFileText(table)); }

  // Picture 3 with the rows drawn by the small font on a machine of its own: name and promille
  // text as given, in the colour given.
  struct Row {
    std::string name, promille;
    std::uint8_t colour;
  };
  // Uses a separate machine so that drawing the expected picture cannot touch the one under test.
  // The vector index starts at 0 while table rows start at 1, so rows[2] is table row 3 at y = 70.
  static Frame Expected(const std::vector<Row>& rows) {
    HeadlessHost host;
    Machine machine(host, ".");
    std::ranges::copy(TablePicture().pixels, machine.DisplayWindow().begin());
    SmallTextPen pen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto y = static_cast<std::int16_t>(50 + 10 * i);
      SetSmallTextColor(pen, rows[i].colour);
      SetSmallTextPos(pen, 130, y);
      DrawSmallText(machine, pen, rows[i].name);
      SetSmallTextPos(pen, 170, y);
      DrawSmallText(machine, pen, rows[i].promille);
    }
    auto window = machine.DisplayWindow();
    return {window.begin(), window.begin() + 64000};
  }
  static std::vector<Row> DefaultRows(std::uint8_t colour = kRow) {
    return {{"Nimbo", "  5.00", colour}, {"Nimbo", "  4.50", colour}, {"Nimbo", "  4.00", colour},
            {"Nimbo", "  3.50", colour}, {"Nimbo", "  3.00", colour}, {"Nimbo", "  2.50", colour},
            {"Nimbo", "  2.00", colour}, {"Nimbo", "  1.50", colour}, {"Nimbo", "  1.00", colour},
            {"Nimbo", "  0.50", colour}};
  }
  static int Count(const Frame& f, std::uint8_t colour) {
    return static_cast<int>(std::count(f.begin(), f.end(), colour));
  }

  TempFolder folder;
  HighScoreTable table;
};

TEST_F(HighScoreScreen, ShowsPictureThreeInItsPaletteWithTheScreensFourColours) {
  WriteTable();
  Rig m(folder);
  ShowHighScoreScreen(m.program);

  const testing::TestPicture three = TablePicture();
  const Palette& a = m.program.graphics.palettes.SavedPaletteA;
  for (int i = 0; i < 256; ++i) {
    // The screen sets these four colours itself; they are checked one by one below.
    if (i == 10 || i >= 253) continue;
    EXPECT_EQ(a[i], (Rgb{three.palette[3 * i], three.palette[3 * i + 1], three.palette[3 * i + 2]})) << i;
  }
  EXPECT_EQ(a[255], (Rgb{63, 63, 63}));
  EXPECT_EQ(a[10], (Rgb{63, 0, 63}));
  EXPECT_EQ(a[254], (Rgb{10, 15, 63}));
  EXPECT_EQ(a[253], (Rgb{20, 23, 26}));

  ASSERT_EQ(m.host.dacs.size(), 1u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(m.host.dacs[0][i], (DacEntry{a[i].red, a[i].green, a[i].blue})) << "faded in before the wait: " << i;
  }
  // The program was never handed the fixture's table, so an equal row must have come through the
  // file.
  EXPECT_EQ(m.program.highScores[1], table[1]) << "the table is read from the file";
  // After the key the DAC is back to black.
  for (const DacEntry& e : m.machine.vga().Dac()) EXPECT_EQ(e, DacEntry{});
  auto window = m.machine.DisplayWindow();
  EXPECT_EQ(std::count(window.begin(), window.begin() + 64000, 0), 64000) << "left black and cleared";
}

TEST_F(HighScoreScreen, WithoutARankEveryRowIsInColour254) {
  WriteTable();
  Rig m(folder);
  m.program.LastRank = 0;
  ShowHighScoreScreen(m.program);
  EXPECT_EQ(m.Shown(), Expected(DefaultRows()));
  EXPECT_EQ(Count(m.Shown(), kHighlight), 0);
  // The expected picture comes from the same font code, so two pictures without any text would
  // also be equal; this rules that out.
  EXPECT_GT(Count(m.Shown(), kRow), 0);
}

TEST_F(HighScoreScreen, TheRowOfTheLastRankIsHighlighted) {
  InsertHighScore(table, 1, 7.25, "WINNER");
  WriteTable();
  Rig m(folder);
  m.program.LastRank = 1;
  ShowHighScoreScreen(m.program);

  std::vector<Row> rows = DefaultRows();
  // Mirrors the insertion: the new row goes in front and the tenth default row drops out, which
  // leaves ten.
  rows.insert(rows.begin(), Row{"WINNER", "  7.25", kHighlight});
  rows.pop_back();
  EXPECT_EQ(m.Shown(), Expected(rows)) << "the old first row stands in row 2";
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (m.Shown()[y * 320 + x] == kHighlight) {
        // Letters are five pixels high, so the highlight of row 1 may cover y = 50 to 54 and
        // nothing else.
        EXPECT_TRUE(y >= 50 && y < 55) << x << "," << y;
      }
    }
  }

  Rig other(folder);
  other.program.LastRank = 10;
  ShowHighScoreScreen(other.program);
  // The file is unchanged, so just the two colours swap: row 1 returns to the normal colour and
  // row 10, which now holds 1.00, gets the highlight.
  rows[0].colour = kRow;
  rows[9].colour = kHighlight;
  EXPECT_EQ(other.Shown(), Expected(rows));
}

TEST_F(HighScoreScreen, PromillesHaveTwoDecimalsInSixCharactersOrMore) {
  table[2] = {12.5, "Tw"};
  table[3] = {1000.0, "Big"};
  table[4] = {123.456, "Odd"};
  WriteTable();
  Rig m(folder);
  ShowHighScoreScreen(m.program);

  std::vector<Row> rows = DefaultRows();
  rows[1] = {"Tw", " 12.50", kRow};
  rows[2] = {"Big", "1000.00", kRow};
  rows[3] = {"Odd", "123.46", kRow};
  EXPECT_EQ(m.Shown(), Expected(rows));
  int pastSixCharacters = 0;
  // Table row 3 stands at y = 70. The first six characters from x = 170 end at 193, so text pixels
  // from 194 on belong to a seventh.
  for (int y = 70; y < 75; ++y) {
    for (int x = 194; x < 200; ++x) pastSixCharacters += m.Shown()[y * 320 + x] == kRow;
  }
  EXPECT_GT(pastSixCharacters, 0) << "1000.00 reaches past x = 193";
  // Table row 2 at y = 60 is the counterpart: its six characters leave the background showing.
  for (int y = 60; y < 65; ++y) {
    for (int x = 194; x < 200; ++x) EXPECT_EQ(m.Shown()[y * 320 + x], 77) << "12.50 ends by x = 193";
  }
}

TEST_F(HighScoreScreen, ANameOfEightSpacesShowsAsAnEmptyRow) {
  table[5].name = "        ";
  WriteTable();
  Rig m(folder);
  ShowHighScoreScreen(m.program);

  std::vector<Row> rows = DefaultRows();
  // Drawing no name at all must give the same pixels as the eight spaces.
  rows[4].name = "";
  EXPECT_EQ(m.Shown(), Expected(rows));
  for (int y = 90; y < 95; ++y) {
    // Covers the name column up to the promilles at x = 170, and four pixels to its left as well.
    for (int x = 126; x < 170; ++x) EXPECT_EQ(m.Shown()[y * 320 + x], 77) << x << "," << y;
  }
}

TEST_F(HighScoreScreen, AKeyAlreadyWaitingEndsTheScreenAtOnce) {
  WriteTable();
  Rig m(folder, HeadlessScript{});  // no key in the script: a wait for one would end the run
  m.machine.keyboard().Push({13, 0x1C});
  // A second key shows how many are taken: flushing the keyboard on leaving would bring the count
  // to 0.
  m.machine.keyboard().Push({' ', 0x39});
  ShowHighScoreScreen(m.program);
  EXPECT_TRUE(m.host.screens.empty()) << "no wait";
  EXPECT_EQ(m.machine.keyboard().Count(), 1) << "one key taken, none flushed";
}

TEST_F(HighScoreScreen, TheHeapHoldsTheSameOverManyCalls) {
  WriteTable();
  HeadlessScript script;
  // One key for each of the twenty calls, a second apart.
  for (int i = 0; i < 20; ++i) script.Key(1000.0 * (i + 1), {' ', 0x39});
  Rig m(folder, script);
  // Stands for memory held by the caller, so the counts compared below do not start from an empty
  // heap.
  HeapBlock menu = m.machine.heap().Allocate(64001, "menu");
  const std::uint32_t bytes = m.machine.heap().BytesInUse(), blocks = m.machine.heap().BlocksInUse();
  for (int i = 0; i < 20; ++i) {
    // Goes through 0 to 10, so the calls without a rank and those with a highlight in each row are
    // all covered.
    m.program.LastRank = i % 11;
    ShowHighScoreScreen(m.program);
    EXPECT_EQ(m.machine.heap().BytesInUse(), bytes) << i;
    EXPECT_EQ(m.machine.heap().BlocksInUse(), blocks) << i;
    EXPECT_FALSE(m.program.graphics.pictures.WorkPicture.Allocated()) << i;
  }
  m.machine.heap().Release(menu);
}

}  // namespace
}  // namespace tipsnake
