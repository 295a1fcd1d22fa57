/*
 * Plays the exit screen on a headless host and checks its stages in order: 60 zoom frames of the
 * stein, the dissolve of picture 6 over the last of them, the wait for a key, the wipe, and the
 * farewell in text mode. ExitShow prepares the program's state and copies the display and
 * BackgroundCopy at each retrace, so the checks look screens up by retrace number. A show leaves
 * by an exception: ProgramEnd after the wipe, or ScriptEnded when the script has no key for the
 * wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "backends/headless/headless_host.h"
#include "backends/png/indexed_png.h"
#include "dos/run_time_error.h"
#include "graphics/palettes.h"
#include "shell/exit_screen.h"
#include "shell/start_up.h"
#include "support/data_files.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::TempFolder;
using testing::TestPicture;
using Pixels = std::vector<std::uint8_t>;

// A screen of 320 x 200 has 519 anti-diagonals, numbered 0 to 518, so the last 21 of the 540 wipe
// lines find nothing left to blacken.
constexpr int kZoomFrames = 60, kWipeLines = 540;
constexpr std::size_t kSteinBytes = 624;  // 24 x 26

// A stein with one opaque pixel (stored position 1..624), the rest spaces.
Pixels SteinWithOnePixel(std::size_t position, std::uint8_t colour = 9) {
  Pixels stein(kSteinBytes, 32);
  stein[position - 1] = colour;
  return stein;
}

// A stein without spaces, every byte telling where it is stored.
Pixels SolidStein() {
  Pixels stein(kSteinBytes);
  // The values run from 100 to 196, so none is the space (32) that the zoom skips or the 0 that
  // Lit takes for dark.
  for (std::size_t j = 0; j < kSteinBytes; ++j) stein[j] = static_cast<std::uint8_t>(100 + j % 97);
  return stein;
}

// A picture of two colours mixed over the whole frame.
TestPicture TwoColourPicture(std::uint8_t a, std::uint8_t b) {
  TestPicture p;
  // In whole numbers k * 13 / 7 is 0, 1, 3, 5, 7, 9, 11, 13, 14, 16 and so on. After the first
  // pixel the colours therefore come in runs of seven: a for k = 1 to 7, b for 8 to 14.
  for (std::size_t k = 0; k < p.pixels.size(); ++k) p.pixels[k] = (k * 13 / 7) % 2 ? a : b;
  return p;
}

void WriteArchiveWithExitPicture(const TempFolder& folder, const TestPicture& six) {
  std::vector<TestPicture> pictures;
  for (int n = 0; n < 8; ++n) pictures.push_back(testing::PatternPicture(n));
  // The index counts from 0. This is the picture the exit screen dissolves in.
  pictures[6] = six;
  folder.Write("zuvuri.gfx", testing::ArchiveOf(pictures));
}

// The program as the main menu hands it to the exit screen: the menu's BackgroundCopy, the
// trail and the six sound buffers held, and nothing else.
struct ExitShow {
  ExitShow(const TempFolder& folder, HeadlessScript script, Pixels stein)
      : host(std::move(script)), machine(host, folder.path()), program(machine) {
    machine.SetVideoMode(0x13);  // the menu's mode
    program.graphics.sprites.blocks[4] = std::move(stein);
    AllocBackgroundCopy(machine, program.graphics.pictures);
    std::ranges::fill(machine.Bytes(program.graphics.pictures.BackgroundCopy), std::uint8_t{66});  // the menu's picture
    AllocTrail(program);
    for (int slot = 1; slot <= kSoundSlots; ++slot) {
      // Slots count from 1 and the layout table from 0.
      program.soundBank.Slot(slot) =
          machine.heap().AllocateWithinOnePage(kSoundSlotLayouts[slot - 1].length, "sound");
    }
    // The callback keeps a pointer to this object, so an ExitShow must stay where it was built.
    host.onRetrace = [this](Ticks now) {
      auto window = machine.DisplayWindow();
      screens.emplace_back(window.begin(), window.begin() + 64000);
      auto frame = machine.Bytes(program.graphics.pictures.BackgroundCopy);
      // Once BackgroundCopy has been freed there is nothing to copy, so frames can end up shorter
      // than screens. FrameAt(n) belongs to retrace n only as long as the block was held up to
      // then.
      if (frame.size() != 0) frames.emplace_back(frame.begin(), frame.begin() + 64000);
      // The retrace being reported is already counted, so the first one is number 1.
      if (host.Retraces() == 1) dacAtFirstRetrace = machine.vga().Dac();
      retraceTimes.push_back(now);
    };
  }
  // The exit code.
  int Show() {
    try {
      // Only ProgramEnd is turned into a result. ScriptEnded and RunTimeError pass through to the
      // test, which expects them there.
      ShowExitScreen(program);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
  }
  // The screen as shown at retrace n (1-based), that is before anything drawn after that wait.
  const Pixels& ScreenAt(std::size_t n) const { return screens.at(n - 1); }
  // The off-screen frame at retrace n.
  const Pixels& FrameAt(std::size_t n) const { return frames.at(n - 1); }

  // The order of these three members matters: they are built from top to bottom, and machine needs
  // host while program needs machine.
  HeadlessHost host;
  Machine machine;
  Program program;
  std::vector<Pixels> screens, frames;
  std::vector<Ticks> retraceTimes;
  DacPalette dacAtFirstRetrace{};
};

// The pixels that differ from 0, as a list of (x, y), sorted.
std::vector<std::pair<int, int>> Lit(const Pixels& p) {
  std::vector<std::pair<int, int>> lit;
  for (int i = 0; i < 64000; ++i) {
    if (p[i] != 0) lit.emplace_back(i % 320, i / 320);
  }
  return lit;
}

// All four limits are included, and the points are listed row by row as Lit lists them, so the two
// results can be compared directly.
std::vector<std::pair<int, int>> Rectangle(int left, int top, int right, int bottom) {
  std::vector<std::pair<int, int>> r;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) r.emplace_back(x, y);
  }
  return r;
}

// The time has to lie after the dissolve: earlier keys are dropped, and the show would then run
// out of script at its wait.
HeadlessScript KeyAt(double milliseconds) { return HeadlessScript{}.Key(milliseconds, {13, 0x1C}); }

struct Exit : ::testing::Test {
  // Tests that need another picture 6 write the archive again before they run the show.
  Exit() { WriteArchiveWithExitPicture(folder, testing::PatternPicture(6)); }
  TempFolder folder;
};

TEST_F(Exit, ZoomSpriteMakesBlocksClippedToTheFrameAndLeavesSpacesAlone) {
  ExitShow show(folder, {}, SteinWithOnePixel(1, 7));
  const HeapBlock& frame = show.program.graphics.pictures.BackgroundCopy;
  // Clears the menu's 66s, which Lit would otherwise report as lit pixels.
  std::ranges::fill(show.machine.Bytes(frame), std::uint8_t{0});

  // w 123, h 124: steps 10.25 and 6.53, blocks of 11 x 8.
  ZoomSprite(show.program, 1, 1, 123, 124, frame);
  EXPECT_EQ(Lit(Pixels(show.machine.Bytes(frame).begin(), show.machine.Bytes(frame).end())), Rectangle(1, 1, 11, 8));

  // Near the corner the block is cut at column 319 and row 199, nothing wraps to the next row.
  std::ranges::fill(show.machine.Bytes(frame), std::uint8_t{0});
  ZoomSprite(show.program, 315, 195, 123, 124, frame);
  EXPECT_EQ(Lit(Pixels(show.machine.Bytes(frame).begin(), show.machine.Bytes(frame).end())), Rectangle(315, 195, 319, 199));
  EXPECT_EQ(show.machine.Bytes(frame)[64000], 0) << "the spare byte";
}

TEST_F(Exit, ClearZoomAreaClearsTheFirst54000BytesOnly) {
  ExitShow show(folder, {}, SolidStein());
  const HeapBlock& frame = show.program.graphics.pictures.BackgroundCopy;
  ClearZoomArea(show.program, 3, frame);
  const auto bytes = show.machine.Bytes(frame);
  // The count covers the whole block and the next check covers its start; together they rule out a
  // 3 written anywhere behind the first 54000 bytes.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 3), 54000);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 54000, [](std::uint8_t b) { return b == 3; }));
  EXPECT_EQ(bytes[54000], 66) << "row 168 from x = 240 on keeps what it had";
}

TEST_F(Exit, TheFirstZoomFrameSqueezesTheSteinIntoElevenByNinePixels) {
  ExitShow show(folder, {}, SolidStein());
  EXPECT_THROW(show.Show(), ScriptEnded);
  // Retrace 1 comes before the first frame is copied; retrace 2 shows it.
  EXPECT_EQ(Lit(show.ScreenAt(1)), (std::vector<std::pair<int, int>>{})) << "cleared first";
  const Pixels& first = show.ScreenAt(2);
  // The last stored pixel lands at column 1 + 23 * 5 / 12 = 10.58, rounded to 11, and at row 1 +
  // 25 * 6 / 19 = 8.89, rounded to 9.
  EXPECT_EQ(Lit(first), Rectangle(1, 1, 11, 9));
  // Steps of 5/12 and 6/19: later pixels win, so (1, 1) holds the pixel of row 2, column 2.
  EXPECT_EQ(first[1 + 320 * 1], 100 + 25);
  EXPECT_EQ(first[11 + 320 * 9], 100 + 623 % 97) << "the last pixel of the block";
}

TEST_F(Exit, TheLastZoomFrameUsesBlocksOfElevenByEight) {
  struct Case {
    std::size_t position;
    int left, top;
  };
  // Column 7 of row 1 starts at 1 + 6 * 10.25 = 62.5, which rounds away from zero; the last
  // pixel of the block at 1 + 23 * 10.25 and 1 + 25 * 124 / 19.
  for (const Case c : {Case{1, 1, 1}, Case{7, 63, 1}, Case{624, 237, 164}}) {
    ExitShow show(folder, {}, SteinWithOnePixel(c.position));
    EXPECT_THROW(show.Show(), ScriptEnded);
    // The dissolve waits by time and not by retrace, so a show that stops at the key wait has seen
    // the zoom's 60 retraces and no more.
    ASSERT_EQ(show.host.Retraces(), static_cast<std::uint64_t>(kZoomFrames));
    // The off-screen frame is checked because the display is one frame behind: at retrace 60 it
    // still shows frame 59. For position 624 the corner is 1 + 23 * 10.25 = 236.75, rounded to
    // 237, and 1 + 25 * 124 / 19 = 164.16, rounded to 164.
    EXPECT_EQ(Lit(show.FrameAt(kZoomFrames)), Rectangle(c.left, c.top, c.left + 10, c.top + 7)) << c.position;
  }
}

TEST_F(Exit, ThePaletteIsTheGameColoursWithFiveShowColours) {
  ExitShow show(folder, {}, SolidStein());
  EXPECT_THROW(show.Show(), ScriptEnded);

  HeadlessHost host;
  Machine reference(host, ".");
  // Blackening everything first means that an entry SetGamePalette might leave alone is compared
  // as black. The counter is an int because an 8-bit one would wrap at 255 and the loop would not
  // end.
  for (int i = 0; i < 256; ++i) SetPaletteEntry(reference, std::uint8_t(i), 0, 0, 0);
  SetGamePalette(reference);
  DacPalette expected = reference.vga().Dac();
  expected[1] = {30, 0, 63};
  expected[2] = {30, 0, 30};
  expected[3] = {63, 0, 30};
  expected[4] = {63, 0, 63};
  expected[5] = {63, 63, 63};
  EXPECT_EQ(show.dacAtFirstRetrace, expected);
  EXPECT_EQ(show.machine.vga().Dac(), expected) << "and so it stays";
}

TEST_F(Exit, TheExitPictureDissolvesOverTheSteinExceptColours0And254) {
  // The second picture consists only of the two colours that are skipped, so the whole last zoom
  // frame must remain.
  for (const TestPicture& six : {testing::PatternPicture(6), TwoColourPicture(0, 254)}) {
    WriteArchiveWithExitPicture(folder, six);
    ExitShow show(folder, KeyAt(60000), SolidStein());
    EXPECT_EQ(show.Show(), 0);
    const Pixels& lastZoom = show.FrameAt(kZoomFrames);
    Pixels expected(64000);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      expected[i] = six.pixels[i] == 0 || six.pixels[i] == 254 ? lastZoom[i] : six.pixels[i];
    }
    expected[0] = 0;  // the first line of the wipe
    // The dissolve has no retrace of its own, so the next screen after the zoom is the first of
    // the wipe. Each wipe line is drawn before its wait, which is why pixel 0 is already black
    // here.
    EXPECT_EQ(show.ScreenAt(kZoomFrames + 1), expected);
    EXPECT_EQ(show.ScreenAt(kZoomFrames), show.FrameAt(kZoomFrames - 1)) << "one frame per retrace";
  }
}

TEST_F(Exit, TheDissolvePausesTenMillisecondsAfterEvery319Pixels) {
  TestPicture white;
  std::ranges::fill(white.pixels, std::uint8_t{15});
  WriteArchiveWithExitPicture(folder, white);
  Ticks dissolveStart = 0;
  {
    // A first run without a key measures when the dissolve starts, namely at retrace 60; the
    // snapshots of the second run are timed from there. This relies on the zoom taking equally
    // long for either stein.
    ExitShow dry(folder, {}, SolidStein());
    EXPECT_THROW(dry.Show(), ScriptEnded);
    dissolveStart = dry.retraceTimes.at(kZoomFrames - 1);
    EXPECT_EQ(dry.host.TicksWaited() - dissolveStart, 200 * 10 * kTicksPerMillisecond)
        << "200 pauses, nothing else waits between the last frame and the key";
  }
  // Snapshots in the middle of pauses 1, 2 and 200 show how far the picture has come.
  struct Case {
    int pause;
    std::size_t copied;
  };
  // 200 pauses of 319 pixels account for 63800; the remaining 200 of the 64000 follow the last
  // pause.
  const Case cases[] = {{1, 319}, {2, 638}, {200, 63800}};
  HeadlessScript script;
  for (const Case& c : cases) {
    // The extra 5 ms puts each snapshot halfway through its pause: 5, 15 and 1995 ms after the
    // start.
    const Ticks at = dissolveStart + static_cast<Ticks>(c.pause - 1) * 10 * kTicksPerMillisecond + 5 * kTicksPerMillisecond;
    script.events.push_back({ScriptEvent::Kind::kSnapshot, at, {}, "pause" + std::to_string(c.pause) + ".png"});
  }
  // A stein of spaces draws nothing, so the screen stays 0 wherever the white picture has not
  // arrived yet.
  ExitShow show(folder, script, Pixels(kSteinBytes, 32));
  show.host.outputFolder = folder.path();
  EXPECT_THROW(show.Show(), ScriptEnded);
  for (const Case& c : cases) {
    const std::optional<IndexedImage> shown = ReadIndexedPng(folder / ("pause" + std::to_string(c.pause) + ".png"));
    ASSERT_TRUE(shown) << c.pause;
    EXPECT_EQ(std::count(shown->pixels.begin(), shown->pixels.end(), 15), static_cast<std::ptrdiff_t>(c.copied));
    // The picture arrives in storage order, left to right and top to bottom: in pause 1, pixel 318
    // is white and pixel 319 is still black.
    EXPECT_EQ(shown->pixels[c.copied - 1], 15) << c.pause;
    EXPECT_EQ(shown->pixels[c.copied], 0) << c.pause;
  }
}

TEST_F(Exit, KeysDuringTheShowAreDroppedAndANewOneStartsTheWipe) {
  // One key during the zoom, one during the dissolve; the wipe waits for the third.
  ExitShow show(folder, HeadlessScript{}.Key(300, {' ', 0x39}).Key(2000, {27, 1}).Key(20000, {13, 0x1C}), SolidStein());
  EXPECT_EQ(show.Show(), 0);
  ASSERT_EQ(show.retraceTimes.size(), static_cast<std::size_t>(kZoomFrames + kWipeLines));
  // Guards the timing of the test itself: the key at 2000 ms has to fall into the dissolve, which
  // lasts two seconds from the end of the zoom.
  EXPECT_LT(show.retraceTimes[kZoomFrames - 1], MillisecondsToTicks(2000)) << "the zoom is over by then";
  // Index 60 is retrace 61, the first of the wipe. Had one of the earlier keys been kept, it would
  // come right after the dissolve instead.
  EXPECT_EQ(show.retraceTimes[kZoomFrames], NextRetraceStart(MillisecondsToTicks(20000)))
      << "the first line of the wipe waits for the key pressed at 20 s";
}

TEST_F(Exit, KeysPressedDuringTheWipeStayInTheKeyboard) {
  // The key at 10 s starts the wipe and the one at 12 s arrives while it runs. Unlike keys pressed
  // before the wait, it is not flushed.
  ExitShow show(folder, HeadlessScript{}.Key(10000, {13, 0x1C}).Key(12000, {'x', 0x2D}), SolidStein());
  EXPECT_EQ(show.Show(), 0);
  EXPECT_FALSE(show.machine.keyboard().Empty());
}

TEST_F(Exit, TheWipeBlackensOneAntiDiagonalPerRetraceDownToTheLastCorner) {
  TestPicture white;
  std::ranges::fill(white.pixels, std::uint8_t{15});
  WriteArchiveWithExitPicture(folder, white);
  ExitShow show(folder, KeyAt(10000), SolidStein());
  EXPECT_EQ(show.Show(), 0);
  auto shown = [&](int line) -> const Pixels& { return show.ScreenAt(static_cast<std::size_t>(kZoomFrames + 1 + line)); };
  auto at = [](const Pixels& p, int x, int y) { return p[static_cast<std::size_t>(x + 320 * y)]; };
  // Where diagonal d meets the top row or, from 320 on, the right column.
  auto endOf = [&](const Pixels& p, int d) { return d < 320 ? at(p, d, 0) : at(p, 319, d - 319); };
  for (int line : {0, 1, 100, 318, 319, 320, 400, 517}) {
    const Pixels& p = shown(line);
    EXPECT_EQ(endOf(p, line), 0) << line;
    EXPECT_EQ(endOf(p, line + 1), 15) << "the next diagonal is still white after line " << line;
    // Wrapped pixels of the long lines land only on what is black already.
    std::ptrdiff_t blackened = 0;
    for (int y = 0; y < 200; ++y) blackened += std::clamp(line - y + 1, 0, 320);
    EXPECT_EQ(std::count(p.begin(), p.end(), 0), blackened) << line;
  }
  EXPECT_EQ(at(shown(517), 319, 199), 15);
  EXPECT_EQ(at(shown(518), 319, 199), 0) << "the last corner is reached at line 518";
  EXPECT_EQ(std::count(shown(518).begin(), shown(518).end(), 0), 64000);
  EXPECT_EQ(show.host.Retraces(), static_cast<std::uint64_t>(kZoomFrames + kWipeLines));
  // Mode 0x13 was set by the ExitShow constructor; the show itself adds only mode 3.
  EXPECT_EQ(show.host.ModesSet(), (std::vector<std::uint8_t>{0x13, 3})) << "the menu's mode, then text mode";
}

TEST_F(Exit, EndsInTextModeWithTheFarewellAndNoHeapBlockLeft) {
  ExitShow show(folder, KeyAt(5000), SolidStein());
  // Written before the show so that the check near the end can tell whether the text screen was
  // cleared.
  show.machine.console().Write("whatever start-up left");
  // One block for BackgroundCopy, two for the trail and six for the sound slots.
  EXPECT_EQ(show.machine.heap().BlocksInUse(), 9u) << "BackgroundCopy, the trail and the sound bank";
  EXPECT_EQ(show.Show(), 0);
  EXPECT_EQ(show.machine.heap().BlocksInUse(), 0u);
  EXPECT_FALSE(show.program.graphics.pictures.BackgroundCopy.Allocated());
  EXPECT_FALSE(show.program.TrailX.Allocated());
  EXPECT_FALSE(show.program.soundBank.Slot(6).Allocated());

  const TextConsole& console = show.machine.console();
  for (int row = 1; row <= 3; ++row) {
    const std::string text = console.RowText(row);
    EXPECT_FALSE(text.empty()) << row;
    // A row of 80 characters would move the cursor on and take up a second row.
    EXPECT_LT(text.size(), 80u) << row;
    for (std::size_t column = 1; column <= text.size(); ++column) {
      EXPECT_EQ(console.Cell(static_cast<int>(column), row).attribute, 0x0F) << row << ":" << column;
    }
  }
  EXPECT_NE(console.RowText(1).find("Tipsnake 2.2"), std::string::npos);
  EXPECT_NE(console.ScreenText().find("tipsnake /H"), std::string::npos);
  EXPECT_EQ(console.RowText(4), "");
  EXPECT_EQ(console.CursorRow(), 5);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.ScreenText().find("whatever"), std::string::npos) << "the text screen was cleared";
  EXPECT_EQ(console.Attribute(), 0x07) << "the prompt comes back in light grey";
}

TEST_F(Exit, AMissingArchiveStopsTheShowInGraphicsMode) {
  // The fixture has already written the archive, so it is removed before the show starts. The zoom
  // does not need it, which is why all 60 retraces still happen before the error.
  std::filesystem::remove(folder / "zuvuri.gfx");
  ExitShow show(folder, KeyAt(5000), SolidStein());
  try {
    show.Show();
    // Reached only if the show ends with ProgramEnd, which Show turns into a normal return.
    ADD_FAILURE() << "the show went on";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code, kErrorFileNotFound);
  }
  EXPECT_EQ(show.host.Retraces(), static_cast<std::uint64_t>(kZoomFrames));
  EXPECT_EQ(show.host.ModesSet(), (std::vector<std::uint8_t>{0x13})) << "still the menu's mode";
}

}  // namespace
}  // namespace tipsnake
