/*
 * Plays the result screen on a headless machine in virtual time, with picture, sprite and high
 * score files written to a temporary folder, and checks the picture, palette, timing, table and
 * file it leaves. Rig sets up the program as it stands after a game; keys reach it from a script
 * at set times or from the retrace hook at set frames of the name entry. RecordingHost keeps the
 * waits and the screens at key waits, as these are gone when ShowResultScreen returns. Expected
 * and FileWith build the references on data of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "graphics/large_font.h"
#include "graphics/palettes.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "scores/high_scores.h"
#include "screens/result_screen.h"
#include "support/data_files.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::TempFolder;
using Frame = std::vector<std::uint8_t>;

constexpr Ticks kFlashStep = 70 * kTicksPerMillisecond;
constexpr std::uint8_t kSpriteColour = 150;  // kind n is drawn in colour 150 + n

// Picture 0: vertical stripes in the banner colours 50..68, so neither the text colours (255, 1)
// nor black (0) nor the sprite colours appear in it. Its palette block is bright, to show it is
// never loaded.
testing::TestPicture ResultPicture() {
  testing::TestPicture p;
  p.palette.fill(40);
  // Stripes are 16 pixels wide: x 0 gives 50, x 288 gives 68, and the twentieth stripe at x 304
  // wraps to 50 again.
  for (std::size_t k = 0; k < p.pixels.size(); ++k) p.pixels[k] = std::uint8_t(50 + (k % 320 / 16) % 19);
  return p;
}

// Blocks 1 to 4 (item kinds 1 to 4) in one colour each, the rest spaces.
std::vector<std::uint8_t> SpriteFile() {
  std::vector<std::uint8_t> file(2420, 32);
  // The blocks lie back to back, so the start of each is the sum of the sizes before it; the order
  // of kSpriteBlocks is that of the file.
  std::size_t start = 0;
  for (int n = 1; n <= 4; ++n) {
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(start), kSpriteBlocks[n - 1].bytes,
                std::uint8_t(kSpriteColour + n));
    start += kSpriteBlocks[n - 1].bytes;
  }
  return file;
}

// Every wait of the program with the DAC at its start, and the screen whenever it waits for a key.
class RecordingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  struct Wait {
    Ticks at, deadline;
    DacPalette dac;
  };
  void WaitUntil(Ticks deadline) override {
    // Recorded before the base class lets time pass, so at is the start of the wait and dac is
    // what shows during it. A copy is needed, as the DAC goes on changing.
    if (machine) waits.push_back({Now(), deadline, machine->vga().Dac()});
    HeadlessHost::WaitUntil(deadline);
  }
  void WaitForKeystroke() override {
    if (machine) {
      auto window = machine->DisplayWindow();
      keyWaits.emplace_back(window.begin(), window.begin() + 64000);
    }
    HeadlessHost::WaitForKeystroke();
  }
  // Null while the machine is being built, since the machine itself needs the host first; waits
  // made until Rig sets it are passed on but not recorded.
  Machine* machine = nullptr;
  std::vector<Wait> waits;
  std::vector<Frame> keyWaits;
};

struct Result : ::testing::Test {
  Result() {
    std::vector<testing::TestPicture> pictures{ResultPicture()};
    for (int n = 1; n < 8; ++n) pictures.push_back(testing::PatternPicture(n));
    folder.Write("zuvuri.gfx", testing::ArchiveOf(pictures));
    folder.Write("zt22spr.dat", SpriteFile());
    // The same table serves as the file on disk and, in defaults, as the base for FileWith, so the
    // expected files differ from it only by the insertion.
    FillDefaultHighScores(defaults);
    folder.Write(kHighScoreFile, HighScoreFileText(defaults));
  }

  // A program as the menu leaves it after a game: sprites loaded, the palette faded to black.
  struct Rig {
    // A run that keeps going past 1000 s of virtual time ends with ScriptEnded, so an entry that
    // never ends fails instead of hanging.
    Rig(const TempFolder& folder, HeadlessScript script = {})
        : host(std::move(script.End(1'000'000))), machine(host, folder.path()) {
      host.machine = &machine;
      LoadSprites(machine, program.graphics.sprites);
      machine.vga().DacForInspection().fill({});
      program.LastKey = 72;  // the game's last key: an arrow
    }
    RecordingHost host;
    Machine machine;
    Program program{machine};
    // Keys pushed at the retraces of the name entry's frames, frame 1 first (retrace 1 is the
    // blanking before the picture is shown).
    void KeysAtFrames(std::vector<std::vector<Keystroke>> keys) {
      // The hook captures this, so the Rig must stay where it was built. An empty inner list is a
      // frame without keys, and frames beyond the list get none. onRetrace holds one function: a
      // test that needs its own must save this one and call it.
      host.onRetrace = [this, keys = std::move(keys)](Ticks) {
        const std::uint64_t frame = host.Retraces() - 1;
        if (frame >= 1 && frame <= keys.size()) {
          for (const Keystroke& k : keys[frame - 1]) machine.keyboard().Push(k);
        }
      };
    }
    Frame Screen() {
      auto window = machine.DisplayWindow();
      return {window.begin(), window.begin() + 64000};
    }
    // Unsigned, so it holds only once the blanking retrace has passed; without a name entry it is
    // then 0.
    std::uint64_t Frames() const { return host.Retraces() - 1; }
  };

  // What the screen should show: picture 0, the promille line, and the given drawings of the
  // large font, done on a machine of their own.
  struct Drawing {
    std::int16_t x, y;
    std::uint8_t colour;
    std::string text;
  };
  static Frame Expected(const std::string& promilleLine, const std::vector<Drawing>& more = {}) {
    HeadlessHost host;
    Machine machine(host, ".");
    const testing::TestPicture picture = ResultPicture();
    std::ranges::copy(picture.pixels, machine.DisplayWindow().begin());
    LargeTextPen pen;
    SetLargeTextPos(pen, 70, 80);
    SetLargeTextColor(pen, 255);
    DrawLargeText(machine, pen, promilleLine);
    // Order counts, as later drawings cover earlier ones: a typed B, its erasure and a C in the
    // same cell must be listed in that sequence.
    for (const Drawing& d : more) {
      SetLargeTextPos(pen, d.x, d.y);
      SetLargeTextColor(pen, d.colour);
      DrawLargeText(machine, pen, d.text);
    }
    auto window = machine.DisplayWindow();
    return {window.begin(), window.begin() + 64000};
  }
  // Character j (1..8) of the name as drawn in its cell.
  static Drawing Typed(int j, std::string text) { return {std::int16_t(120 + 8 * j), 165, 1, std::move(text)}; }
  // Erasing draws "_" in colour 0, which blackens the cell instead of bringing the picture back.
  // For j = 2 the pen stands at x 136 and the black square covers x 137 to 144 and y 166 to 173.
  static Drawing Erased(int j) { return {std::int16_t(120 + 8 * j), 165, 0, "_"}; }

  std::string File() const { return folder.Read(kHighScoreFile); }
  std::string FileWith(int rank, double promille, const std::string& name) const {
    HighScoreTable t = defaults;
    InsertHighScore(t, rank, promille, name);
    return HighScoreFileText(t);
  }

  // The 18 steps of the flash: entries 50..67 turn white one by one, 70 ms apart, 68 stays dark.
  static void ExpectFlash(const RecordingHost& host) {
    std::size_t first = 0;
    while (first < host.waits.size() && host.waits[first].deadline - host.waits[first].at != kFlashStep) ++first;
    // A failed ASSERT leaves only this function, so the caller's later checks still run; it also
    // keeps the loop below within waits.
    ASSERT_LE(first + 18, host.waits.size()) << "no flash";
    const DacEntry white{63, 63, 63}, black{};
    for (int i = 0; i < 18; ++i) {
      const RecordingHost::Wait& w = host.waits[first + i];
      EXPECT_EQ(w.deadline - w.at, kFlashStep) << i;
      if (i > 0) {
        EXPECT_EQ(w.at, host.waits[first + i - 1].deadline) << "nothing else takes time between steps " << i;
      }
      // At step 0 only entry 50 is white, at step 17 entries 50 to 67; the recorded DAC is the one
      // set just before the wait.
      for (int e = 50; e <= 68; ++e) EXPECT_EQ(w.dac[e], e <= 50 + i ? white : black) << "step " << i << " entry " << e;
      EXPECT_EQ(w.dac[255], (DacEntry{60, 30, 63})) << "faded in before the flash";
    }
    if (first + 18 < host.waits.size()) {
      EXPECT_NE(host.waits[first + 18].deadline - host.waits[first + 18].at, kFlashStep) << "18 steps only";
    }
  }
  // Looks at the DAC at the start of each recorded wait, which is enough to tell a flash, as each
  // of its steps includes a wait.
  static bool AnyBannerColourLit(const RecordingHost& host) {
    for (const RecordingHost::Wait& w : host.waits) {
      for (int e = 50; e <= 68; ++e) {
        if (w.dac[e] != DacEntry{}) return true;
      }
    }
    return false;
  }

  TempFolder folder;
  HighScoreTable defaults;
};

TEST_F(Result, APromilleEqualToRowTenEarnsNothingAndWaitsForOneKey) {
  HeadlessScript script;
  script.Key(3000, {'x', 0x2D}).Key(3000, {'y', 0x15});
  Rig m(folder, script);
  // Row ten of the default table is 0.5 too: a place needs more than the row it takes, so a tie
  // earns none.
  m.program.game.Promille = 0.5;
  m.program.LastRank = 4;
  m.machine.keyboard().Push({13, 0x1C});  // pressed before the screen: flushed
  ShowResultScreen(m.program);

  EXPECT_EQ(m.program.LastRank, 0);
  EXPECT_EQ(m.Frames(), 0u) << "no name entry";
  EXPECT_FALSE(AnyBannerColourLit(m.host)) << "no flash";
  ASSERT_EQ(m.host.keyWaits.size(), 1u);
  EXPECT_EQ(m.host.keyWaits[0], Expected("Your promilles:    0.5"));
  EXPECT_GE(m.machine.Now(), MillisecondsToTicks(3000));
  EXPECT_EQ(m.machine.keyboard().Count(), 1) << "one key only is taken";
  EXPECT_EQ(m.program.LastKey, 72) << "the wait drops its key";
  EXPECT_EQ(File(), HighScoreFileText(defaults));
  EXPECT_EQ(m.Screen(), Expected("Your promilles:    0.5")) << "returns with the picture still shown";
}

TEST_F(Result, ThePictureComesWithoutItsPaletteAndTheScreenSetsItsOwnColours) {
  HeadlessScript script;
  script.Key(3000, {'x', 0x2D});
  Rig m(folder, script);
  m.program.game.Promille = 0.2;
  // Not black on entry this time, to show which entries the screen sets.
  m.machine.vga().DacForInspection().fill({5, 6, 7});
  ShowResultScreen(m.program);

  HeadlessHost host;
  Machine scratch(host, ".");
  // The reference starts from the same odd colour as the tested machine, so entries that neither
  // SetGamePalette nor the blackening touches must still be {5, 6, 7}, apart from the text colour
  // 255.
  scratch.vga().DacForInspection().fill({5, 6, 7});
  SetGamePalette(scratch);
  for (int i = 50; i <= 68; ++i) SetPaletteEntry(scratch, std::uint8_t(i), 0, 0, 0);
  Palette expected{};
  for (int i = 0; i < 256; ++i) expected[i] = GetPaletteEntry(scratch, std::uint8_t(i));
  expected[255] = {60, 30, 63};
  EXPECT_EQ(m.program.graphics.palettes.SavedPaletteA, expected);
  EXPECT_EQ(m.program.graphics.palettes.SavedPaletteA[40], (Rgb{5, 6, 7})) << "the picture's own palette is not loaded";
  EXPECT_EQ(m.program.graphics.palettes.SavedPaletteA[68], Rgb{});
  // The live DAC must match too: the fade has to end exactly on the saved palette.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(m.machine.vga().Dac()[i], (DacEntry{expected[i].red, expected[i].green, expected[i].blue})) << i;
  }
}

TEST_F(Result, EasyWithAPlaceFlashesThenWaitsAndWritesNothing) {
  HeadlessScript script;
  script.Key(5000, {'x', 0x2D});
  Rig m(folder, script);
  m.program.settings.Difficulty = GameSettings::kEasy;
  m.program.game.Promille = 12.34;
  // A file that writing would change: text after a number is read past but not kept.
  std::string before = File();
  before.replace(before.find("\r\n"), 2, " a comment\r\n");
  folder.Write(kHighScoreFile, before);
  ShowResultScreen(m.program);

  // 12.34 would lead the table, yet Easy gets only the flash: no rank is kept, and so no name is
  // asked for.
  EXPECT_EQ(m.program.LastRank, 0);
  ExpectFlash(m.host);
  EXPECT_EQ(m.Frames(), 0u) << "no name entry";
  EXPECT_EQ(m.host.keyWaits.size(), 1u);
  EXPECT_EQ(m.machine.vga().Dac()[68], DacEntry{}) << "colour 68 is lit in Hard mode only";
  EXPECT_EQ(File(), before);
  EXPECT_EQ(m.host.keyWaits[0], Expected("Your promilles:   12.3")) << "12.34 as two spaces and 12.3";
}

TEST_F(Result, HardFlashesLightsSixtyEightAndStoresTheTypedName) {
  Rig m(folder);
  m.program.game.Promille = 4.2;  // between rows 2 (4.5) and 3 (4.0)
  std::vector<DacEntry> at68;
  m.KeysAtFrames({{{'A', 0x1E}}, {{'B', 0x30}}, {{8, 0x0E}}, {{13, 0x1C}}});
  auto keys = m.host.onRetrace;
  m.host.onRetrace = [&](Ticks t) {
    at68.push_back(m.machine.vga().Dac()[68]);
    keys(t);
  };
  ShowResultScreen(m.program);

  ExpectFlash(m.host);
  // Index 0 is the blanking retrace, index 1 the first frame of the name entry.
  ASSERT_GE(at68.size(), 2u);
  EXPECT_EQ(at68[1], (DacEntry{63, 63, 63})) << "entry 68 is white from the first frame";
  EXPECT_EQ(m.program.LastRank, 3);
  EXPECT_EQ(m.program.LastKey, 13);
  EXPECT_EQ(m.Frames(), 4u) << "one key per frame, and Enter ends the entry";
  EXPECT_TRUE(m.host.keyWaits.empty()) << "no wait for a key after a name entry";
  EXPECT_EQ(m.program.highScores[3].name, "A       ");
  EXPECT_EQ(m.program.highScores[3].promille, 4.2);
  EXPECT_EQ(m.program.highScores[4].promille, 4.0) << "the old row 3 moved down";
  EXPECT_EQ(File(), FileWith(3, 4.2, "A       "));

  const Frame screen = m.Screen();
  EXPECT_EQ(screen, Expected("Your promilles:    4.2", {Typed(1, "A"), Typed(2, "B"), Erased(2)}));
  for (int y = 166; y <= 173; ++y) {
    for (int x = 137; x <= 144; ++x) EXPECT_EQ(screen[y * 320 + x], 0) << "B's cell is black: " << x << "," << y;
  }
}

TEST_F(Result, AfterABackspaceTheNextCharacterTakesTheFreedCellInColourOne) {
  Rig m(folder);
  m.program.game.Promille = 1.2;  // rank 9
  // C only shows if the pen goes back to colour 1 after the erasure in colour 0; otherwise it
  // would be black on black.
  m.KeysAtFrames({{{'A', 0x1E}}, {{'B', 0x30}}, {{8, 0x0E}}, {{'C', 0x2E}}, {{13, 0x1C}}});
  ShowResultScreen(m.program);

  EXPECT_EQ(m.program.LastRank, 9);
  EXPECT_EQ(File(), FileWith(9, 1.2, "AC      "));
  EXPECT_EQ(m.Screen(), Expected("Your promilles:    1.2", {Typed(1, "A"), Typed(2, "B"), Erased(2), Typed(2, "C")}));
}

TEST_F(Result, BackspaceBeforeAnyCharacterChangesNothing) {
  Rig m(folder);
  m.program.game.Promille = 6.0;
  Frame afterBackspace;
  // One list per frame: Backspace, nothing, X, Enter. The empty frame 2 gives the hook a screen
  // that already holds whatever the Backspace drew.
  m.KeysAtFrames({{{8, 0x0E}}, {}, {{'X', 0x2D}}, {{13, 0x1C}}});
  auto keys = m.host.onRetrace;
  m.host.onRetrace = [&](Ticks t) {
    if (m.Frames() == 2) {
      // Frame 2's sprites stand on the screen: take them out through the background.
      afterBackspace = m.Screen();
      const Frame expected = Expected("Your promilles:    6.0");
      for (std::size_t i = 0; i < afterBackspace.size(); ++i) {
        // The sprites use 151 to 154, colours found neither in the stripes nor in the text, so
        // each pixel in that range is a sprite and can be put back from the reference.
        const bool sprite = afterBackspace[i] > kSpriteColour && afterBackspace[i] <= kSpriteColour + 4;
        if (sprite) afterBackspace[i] = expected[i];
      }
    }
    keys(t);
  };
  ShowResultScreen(m.program);

  EXPECT_EQ(afterBackspace, Expected("Your promilles:    6.0")) << "nothing drawn by the Backspace";
  EXPECT_EQ(m.program.LastRank, 1);
  EXPECT_EQ(m.program.highScores[1].name, "X       ") << "the X went into the first cell";
  EXPECT_EQ(m.Screen(), Expected("Your promilles:    6.0", {Typed(1, "X")}));
}

TEST_F(Result, TheEighthCharacterEndsTheEntryAndANinthKeyStaysWaiting) {
  Rig m(folder);
  m.program.game.Promille = 3.2;  // rank 5
  std::vector<Keystroke> all;
  for (char c : std::string("ABCDEFGHI")) all.push_back({std::uint8_t(c), 0});
  // All nine keys arrive at once in frame 1, yet the entry takes one per frame: H goes in at frame
  // 8 and ends it without Enter.
  m.KeysAtFrames({all});
  ShowResultScreen(m.program);

  EXPECT_EQ(m.Frames(), 8u);
  EXPECT_EQ(m.program.LastRank, 5);
  EXPECT_EQ(m.program.LastKey, 'H');
  EXPECT_EQ(m.program.highScores[5].name, "ABCDEFGH") << "eight letters, no space";
  EXPECT_EQ(File(), FileWith(5, 3.2, "ABCDEFGH"));
  ASSERT_EQ(m.machine.keyboard().Count(), 1);
  EXPECT_EQ(m.machine.keyboard().Pop().character, 'I');
  std::vector<Drawing> cells;
  for (int j = 1; j <= 8; ++j) cells.push_back(Typed(j, std::string(1, char('A' + j - 1))));
  EXPECT_EQ(m.Screen(), Expected("Your promilles:    3.2", cells));
}

TEST_F(Result, AGameEndedWithEscapeStoresEightSpacesAfterOneFrame) {
  Rig m(folder);
  m.program.game.Promille = 5.5;
  // LastKey is read as well as written: the entry finds the 27 already there and ends after its
  // first frame, with no character typed.
  m.program.LastKey = 27;
  m.machine.keyboard().Push({'Q', 0x10});  // pressed before the flush
  ShowResultScreen(m.program);

  EXPECT_EQ(m.Frames(), 1u);
  EXPECT_EQ(m.program.LastRank, 1);
  EXPECT_EQ(m.program.LastKey, 27);
  EXPECT_EQ(m.program.highScores[1].name, "        ");
  EXPECT_EQ(File(), FileWith(1, 5.5, "        "));
  EXPECT_TRUE(m.machine.keyboard().Empty());
}

TEST_F(Result, EscapeEndsTheEntryAndStoresWhatWasTyped) {
  Rig m(folder);
  m.program.game.Promille = 0.7;  // rank 10
  // Escape does not cancel: it ends the entry as Enter does, and the Z is stored.
  m.KeysAtFrames({{{'Z', 0x2C}}, {{27, 0x01}}});
  ShowResultScreen(m.program);

  EXPECT_EQ(m.Frames(), 2u);
  EXPECT_EQ(m.program.LastRank, 10);
  EXPECT_EQ(File(), FileWith(10, 0.7, "Z       "));
}

TEST_F(Result, LowerCaseIsDrawnAsCapitalsAndStoredAsTyped) {
  Rig m(folder);
  m.program.game.Promille = 2.7;  // rank 6
  m.KeysAtFrames({{{'a', 0x1E}}, {{'b', 0x30}}, {{'c', 0x2E}}, {{13, 0x1C}}});
  ShowResultScreen(m.program);

  EXPECT_EQ(m.program.highScores[6].name, "abc     ");
  EXPECT_EQ(File(), FileWith(6, 2.7, "abc     "));
  EXPECT_EQ(m.Screen(), Expected("Your promilles:    2.7", {Typed(1, "A"), Typed(2, "B"), Typed(3, "C")}));
}

TEST_F(Result, AnExtendedKeyTakesTwoCellsItsZeroAndItsScanCode) {
  Rig m(folder);
  m.program.game.Promille = 4.75;
  // The arrow gives 0 in frame 1 and 72, the code of 'H', in frame 2; each takes a cell of its
  // own.
  m.KeysAtFrames({{{0, 72}}, {}, {{13, 0x1C}}});
  ShowResultScreen(m.program);

  EXPECT_EQ(m.Frames(), 3u) << "the scan code is taken one frame after the 0";
  // The length is given because the leading 0 would otherwise end the string at once.
  EXPECT_EQ(m.program.highScores[2].name, std::string("\0H      ", 8));
  EXPECT_EQ(m.program.highScores[2].promille, 4.75);
  EXPECT_EQ(m.Screen(), Expected("Your promilles:    4.8", {Typed(2, "H")})) << "the 0 has no glyph";
}

TEST_F(Result, TheSpritesCircleFromTheirStartAnglesAndThenOneAndAHalfRadiansApart) {
  constexpr std::uint64_t kFrames = 130;  // a little more than one circuit
  Rig m(folder);
  m.program.game.Promille = 9.0;
  struct Seen {
    // 1000 lies beyond the screen, so the first pixel found sets the minimum; a sprite that is not
    // seen stays at 1000 and fails.
    int x = 1000, y = 1000, count = 0;
  };
  std::vector<std::array<Seen, 4>> frames;
  const Frame background = Expected("Your promilles:    9.0");
  bool othersIntact = true;
  m.host.onRetrace = [&](Ticks) {
    if (m.Frames() == 0) return;
    std::array<Seen, 4> seen{};
    const Frame screen = m.Screen();
    for (int i = 0; i < 64000; ++i) {
      const int n = screen[i] - kSpriteColour;
      if (n >= 1 && n <= 4) {
        Seen& s = seen[n - 1];
        s.x = std::min(s.x, i % 320);
        s.y = std::min(s.y, i / 320);
        ++s.count;
      } else if (screen[i] != background[i]) {
        othersIntact = false;
      }
    }
    frames.push_back(seen);
    if (m.Frames() == kFrames) m.machine.keyboard().Push({13, 0x1C});
  };
  ShowResultScreen(m.program);

  ASSERT_EQ(frames.size(), kFrames);
  EXPECT_TRUE(othersIntact) << "each frame shows the four sprites on the picture and nothing else";
  std::array<double, 4> angle = {0.0, 2.0, 1.4, 1.6};
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (int n = 0; n < 4; ++n) {
      const Seen& s = frames[f][n];
      const std::string where = "frame " + std::to_string(f + 1) + " kind " + std::to_string(n + 1);
      EXPECT_EQ(s.x, 140 + static_cast<int>(std::round(110 * std::cos(angle[n])))) << where;
      EXPECT_EQ(s.y, 75 + static_cast<int>(std::round(30 * std::sin(angle[n])))) << where;
      // The full 12 by 19 pixels: a lower count would mean a sprite covered by another or partly
      // erased.
      EXPECT_EQ(s.count, 12 * 19) << where;
    }
    // The start angles hold for frame 1 only. From frame 2 on the others follow the first, which
    // must be moved before them: 0.05, then 1.55, 3.05 and 4.55.
    angle[0] += 0.05;
    for (int n = 1; n < 4; ++n) angle[n] = angle[0] + 1.5 * n;
  }
  // The first frame in numbers: a1 = 0 at (250, 75), a2 = 2.0 at (94, 102), a3 = 1.4 at (159, 105),
  // a4 = 1.6 at (137, 105).
  EXPECT_EQ(frames[0][0].x, 250);
  EXPECT_EQ(frames[0][0].y, 75);
  EXPECT_EQ(frames[0][1].x, 94);
  EXPECT_EQ(frames[0][1].y, 102);
  EXPECT_EQ(frames[0][2].x, 159);
  EXPECT_EQ(frames[0][2].y, 105);
  EXPECT_EQ(frames[0][3].x, 137);
  EXPECT_EQ(frames[0][3].y, 105);
  EXPECT_EQ(m.Screen(), Expected("Your promilles:    9.0")) << "every sprite is erased at the end";
}

TEST_F(Result, TheHeapHoldsTheSameAfterEveryKindOfResult) {
  struct Case {
    double promille;
    std::uint8_t difficulty, lastKey;
  };
  const std::vector<Case> cases = {{0.1, GameSettings::kHard, 72}, {9.0, GameSettings::kEasy, 72},
                                   {9.0, GameSettings::kHard, 27}, {0.1, GameSettings::kEasy, 27}};
  HeadlessScript script;
  // One key every 10 s up to 400 s of virtual time, so each round that waits for a key gets one.
  for (int i = 0; i < 40; ++i) script.Key(10000.0 * (i + 1), {' ', 0x39});
  Rig m(folder, script);
  HeapBlock trail = m.machine.heap().Allocate(60000, "trail");
  // Measured after the sprites and the trail are allocated, so the screen has to give back exactly
  // what it took on top of them.
  const std::uint32_t bytes = m.machine.heap().BytesInUse(), blocks = m.machine.heap().BlocksInUse();
  for (int round = 0; round < 12; ++round) {
    const Case& c = cases[round % cases.size()];
    m.program.game.Promille = c.promille;
    m.program.settings.Difficulty = c.difficulty;
    // Set anew each round: the 27 of the third case ends its name entry after one frame, with no
    // key needed.
    m.program.LastKey = c.lastKey;
    ShowResultScreen(m.program);
    EXPECT_EQ(m.machine.heap().BytesInUse(), bytes) << round;
    EXPECT_EQ(m.machine.heap().BlocksInUse(), blocks) << round;
    EXPECT_FALSE(m.program.graphics.pictures.BackgroundCopy.Allocated()) << round;
    EXPECT_FALSE(m.program.graphics.pictures.WorkPicture.Allocated()) << round;
  }
  m.machine.heap().Release(trail);
}

}  // namespace
}  // namespace tipsnake
