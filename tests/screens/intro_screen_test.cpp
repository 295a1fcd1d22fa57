/*
 * Runs ShowIntro on a headless machine with a made-up logo and an archive of pattern pictures. The
 * retrace hook is the main probe: it records the palette and the screen at each retrace, or
 * presses a key at a chosen one, so the tests depend on the exact number and order of retraces
 * given by the constants below. The remaining test checks that a bad logo file stops the program
 * before the first retrace.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "backends/png/indexed_png.h"
#include "dos/run_time_error.h"
#include "monitor/dac_colours.h"
#include "screens/intro_screen.h"
#include "support/data_files.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::PatternArchive;
using testing::PatternPicture;
using testing::TempFolder;

// The intro's retraces: 1 blanks the logo's palette, 2..65 are the first ramp, 66..129 the
// second, 130 blanks the title's palette.
constexpr std::uint64_t kFirstRampRetrace = 2, kSecondRampRetrace = 66, kTitleBlankRetrace = 130;

struct Intro : ::testing::Test {
  TempFolder folder;
  Graphics graphics;

  // A logo with one colour per third of the screen (253, 254, 255 from the top), a few pixels of
  // colour 100 in the top row, and bytes past the 64000 that must be ignored.
  static std::vector<std::uint8_t> ThirdsLogo() {
    std::vector<std::uint8_t> logo(64010, 9);
    // 64000 / 3 rounded up is 21334, so pixels 0 to 21333 get 253, 21334 to 42667 get 254 and the
    // rest 255.
    for (std::size_t k = 0; k < 64000; ++k) logo[k] = std::uint8_t(253 + k / 21334);
    for (std::size_t k = 0; k < 20; ++k) logo[k] = 100;
    return logo;
  }
  void WriteFiles(const std::vector<std::uint8_t>& logo) {
    folder.Write("zuvuri.gfx", PatternArchive());
    folder.Write("zlgr2_a1.dat", logo);
  }
  static HeadlessScript SnapshotThenKey(double milliseconds, const std::string& file) {
    HeadlessScript script;
    script.events.push_back({ScriptEvent::Kind::kSnapshot, MillisecondsToTicks(milliseconds), {}, file});
    // The key follows the snapshot by a millisecond, so the title is still waiting when its
    // picture is taken.
    script.Key(milliseconds + 1, {13, 0x1C});
    return script;
  }
};

TEST_F(Intro, TheLogoRisesThroughItsTwoGreyRampsThenTheTitleFadesIn) {
  WriteFiles(ThirdsLogo());
  HeadlessHost host(SnapshotThenKey(20000, "title.png"));
  host.outputFolder = folder.path();
  Machine machine(host, folder.path());
  machine.SetVideoMode(0x13);  // as the start-up sets it before the intro
  // What one retrace showed; the entry at index r - 1 belongs to retrace r.
  struct Seen {
    DacEntry e253, e254, e255;
    bool othersBlack, logoOnScreen;
  };
  std::vector<Seen> seen;
  // Ten bytes longer than the screen, so only its first 64000 are compared.
  const std::vector<std::uint8_t> logo = ThirdsLogo();
  host.onRetrace = [&](Ticks) {
    const DacPalette& dac = machine.vga().Dac();
    bool othersBlack = true;
    for (int i = 0; i < 253; ++i) othersBlack = othersBlack && dac[i] == DacEntry{};
    auto window = machine.DisplayWindow();
    seen.push_back({dac[253], dac[254], dac[255], othersBlack, std::equal(window.begin(), window.begin() + 64000, logo.begin())});
  };
  ShowIntro(machine, graphics);

  // Stops the test on a wrong count, because the loop below indexes `seen` by retrace number.
  ASSERT_EQ(seen.size(), kTitleBlankRetrace) << "no other retrace waits";
  const auto grey = [](int v) { return DacEntry{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)}; };
  for (std::uint64_t r = kFirstRampRetrace; r < kTitleBlankRetrace; ++r) {
    const Seen& s = seen[r - 1];
    const bool firstRamp = r < kSecondRampRetrace;
    // Runs from 0 to 63 in each ramp. In the first, 253 and 255 rise together while 254 stays
    // black; in the second, 253 falls as 254 rises and 255 stays full. Retrace 65 has k = 63 and
    // retrace 66 has k = 0, and both give 63, 0, 63 for 253, 254 and 255, so the ramps join
    // without a jump.
    const int k = static_cast<int>(r - (firstRamp ? kFirstRampRetrace : kSecondRampRetrace));
    EXPECT_EQ(s.e255, grey(firstRamp ? k : 63)) << r;
    EXPECT_EQ(s.e253, grey(firstRamp ? k : 63 - k)) << r;
    EXPECT_EQ(s.e254, grey(firstRamp ? 0 : k)) << r;
    EXPECT_TRUE(s.othersBlack) << "colour 100 and the rest stay black, retrace " << r;
    EXPECT_TRUE(s.logoOnScreen) << r;
  }
  EXPECT_EQ(seen[kTitleBlankRetrace - 1].e255, DacEntry{}) << "the logo has faded out";

  // While the title waits for its key it shows picture 1 in its own palette.
  const std::optional<IndexedImage> title = ReadIndexedPng(folder / "title.png");
  ASSERT_TRUE(title);
  const testing::TestPicture one = PatternPicture(1);
  EXPECT_EQ(title->pixels, one.pixels);
  // Stops before 255, which is black in the title's palette whatever the picture file says.
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(title->palette[i], (std::array<std::uint8_t, 3>{DacToEightBit(one.palette[3 * i]),
                                                              DacToEightBit(one.palette[3 * i + 1]),
                                                              DacToEightBit(one.palette[3 * i + 2])}));
  }
  EXPECT_EQ(title->palette[255], (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(graphics.palettes.SavedPaletteA[255], Rgb{});
  EXPECT_EQ(graphics.palettes.SavedPaletteA[1], (Rgb{one.palette[3], one.palette[4], one.palette[5]}));

  for (const DacEntry& e : machine.vga().Dac()) EXPECT_EQ(e, DacEntry{});
  auto window = machine.DisplayWindow();
  EXPECT_EQ(std::count(window.begin(), window.begin() + 64000, 0), 64000) << "left black and cleared";
  EXPECT_EQ(machine.heap().BytesInUse(), 0u);
}

TEST_F(Intro, OnlyAKeyPressedAfterTheTitleHasFadedInEndsIt) {
  WriteFiles(ThirdsLogo());
  // One retrace in each ramp (10 and 71) and the one that blanks the title's palette, the last
  // before the title fades in.
  for (std::uint64_t pressedAt : {std::uint64_t{10}, kSecondRampRetrace + 5, kTitleBlankRetrace}) {
    HeadlessHost host;
    Machine machine(host, folder.path());
    host.onRetrace = [&](Ticks) {
      if (host.Retraces() == pressedAt) machine.keyboard().Push({' ', 0x39});
    };
    try {
      // The script is empty, so if the early key has been thrown away the title's wait finds
      // nothing and ends the run with ScriptEnded. Returning normally would mean that the key was
      // still in the buffer.
      ShowIntro(machine, graphics);
      ADD_FAILURE() << "a key pressed at retrace " << pressedAt << " ended the intro";
    } catch (const ScriptEnded& e) {
      EXPECT_EQ(e.waitingFor, "a key") << pressedAt;
    }
    EXPECT_TRUE(machine.keyboard().Empty());
  }
}

TEST_F(Intro, ALogoShorterThan64000BytesOrMissingStopsTheProgram) {
  struct Case {
    bool present;
    std::size_t size;
    int error;
  };
  // One byte short of a screen is a read error; no file at all is a different one.
  for (const Case& c : {Case{true, 63999, kErrorDiskReadError}, Case{false, 0, kErrorFileNotFound}}) {
    // A folder for each case, so the logo of the first cannot be found by the second.
    TempFolder f;
    f.Write("zuvuri.gfx", PatternArchive());
    if (c.present) f.Write("zlgr2_a1.dat", std::vector<std::uint8_t>(c.size, 253));
    HeadlessHost host;
    Machine machine(host, f.path());
    try {
      ShowIntro(machine, graphics);
      ADD_FAILURE() << c.size;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.code, c.error);
    }
    EXPECT_EQ(host.Retraces(), 0u) << "nothing is shown";
  }
}

}  // namespace
}  // namespace tipsnake
