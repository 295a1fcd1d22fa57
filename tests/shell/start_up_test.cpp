/*
 * Drives the program's start-up on a simulated host whose answers and keys are scripted
 * beforehand, then checks the text, colours, video modes, exit code and heap use that result. A
 * run goes through the banner, the port question and the loading lines. Its screen is read from
 * the console copy taken before graphics mode, or from the machine's own console when the run
 * stopped in text mode. Data files have to be written before the run, since a missing one ends
 * start-up early.
 */
#include <gtest/gtest.h>

#include "dos/run_time_error.h"
#include "shell/start_up.h"
#include "support/data_files.h"
#include "support/headless_run.h"
#include "support/start_up_dialogue.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::HeadlessRun;
using testing::TempFolder;

struct StartUp : ::testing::Test {
  TempFolder folder;
  void WriteDataFiles() { testing::WriteStartUpDataFiles(folder); }
  // The answer to the port question, then a key for the intro's title, long after it is shown.
  static HeadlessScript AnswerThenKey(std::string answer) {
    // A key is given as its character and scan code: {13, 0x1C} is Enter, {27, 1} is Escape.
    return HeadlessScript{}.Type(0, std::move(answer)).Key(60000, {13, 0x1C}).Key(65000, {27, 1}).Key(75000, {13, 0x1C});
  }
};

TEST_F(StartUp, PrintsTheBannerThePortMenuAndLoadingInTheirColours) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(2000, "0").Key(60000, {13, 0x1C}).Key(65000, {27, 1}).Key(75000, {13, 0x1C}));
  EXPECT_EQ(run.Run(), 0);
  ASSERT_TRUE(run.host.ConsoleBeforeGraphics());
  const TextConsole& c = *run.host.ConsoleBeforeGraphics();
  std::vector<std::string> rows = testing::DialogueRows("0");
  rows.emplace_back("Sprites........OK");
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(c.RowText(static_cast<int>(i + 1)), rows[i]) << "row " << i + 1;
  EXPECT_EQ(c.Cell(1, 1).attribute, 0x07) << "the console's own colour";
  EXPECT_EQ(c.Cell(1, 2).attribute, 0x07);
  // Cell takes the column first, then the row. 0x0F is bright white on black and 0x07 light grey
  // on black. The typed answer stands at column 13 of row 14, so it has to be as white as its
  // prompt.
  EXPECT_EQ(c.Cell(1, 3).attribute, 0x0F);
  EXPECT_EQ(c.Cell(1, 14).attribute, 0x0F);
  EXPECT_EQ(c.Cell(13, 14).attribute, 0x0F);
  EXPECT_EQ(c.Cell(1, 16).attribute, 0x07);
  EXPECT_EQ(run.host.ModesSet(), (std::vector<std::uint8_t>{0x13, 3}));
}

TEST_F(StartUp, TheBannerDelayTheLoadingDelayAndTheTextFadeComeBeforeTheFirstFrame) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), AnswerThenKey("0"));
  Ticks waitedAtFirstRetrace = 0;
  run.host.onRetrace = [&](Ticks) {
    // Later retraces are ignored, which keeps the figure of the first. The expected sum is 800 +
    // 50 + 315 = 1165 ms, moved on to the next retrace, so a new delay ahead of the first frame
    // shows up here.
    if (run.host.Retraces() == 1) waitedAtFirstRetrace = run.host.TicksWaited();
  };
  EXPECT_EQ(run.Run(), 0);
  // 800 and 50 ms of delays, the 63 passes of the text screen's fade at 5 ms each, and the wait
  // for the retrace at which the intro blanks the palette.
  EXPECT_EQ(waitedAtFirstRetrace, NextRetraceStart((800 + 50 + 63 * 5) * kTicksPerMillisecond));
}

TEST_F(StartUp, TheDefaultPaletteOfTheGraphicsModeIsKeptInSavedPaletteB) {
  WriteDataFiles();
  HeadlessHost host(AnswerThenKey("0"));
  Machine machine(host, folder.path());
  Program program(machine);
  // Start-up leaves by throwing ProgramEnd. Calling it directly instead of through HeadlessRun
  // keeps program at hand, so that its palettes and sprites can be read afterwards.
  EXPECT_THROW(StartTipsnake(program, {}), ProgramEnd);
  for (int i = 0; i < 256; ++i) {
    const Rgb saved = program.graphics.palettes.SavedPaletteB[i];
    EXPECT_EQ((DacEntry{saved.red, saved.green, saved.blue}), DefaultPaletteOfMode13()[i]) << i;
  }
  EXPECT_EQ(program.graphics.sprites.Block(8).size(), 114u) << "the sprites are loaded";
}

TEST_F(StartUp, OnlyTheFirstMissingDataFileIsReportedInLightRed) {
  struct Case {
    std::vector<const char*> present;
    const char* message;
  };
  // The second case has a later file but lacks the first, which pins the order of the checks:
  // ZUVURI.GFX, ZT22SPR.DAT, ZLGR2_A1.DAT. One byte of content will do, as the run stops at the
  // missing name.
  for (const Case& c : {Case{{}, "ERROR 1: Graphical data file ZUVURI.GFX not found!"},
                        Case{{"zlgr2_a1.dat"}, "ERROR 1: Graphical data file ZUVURI.GFX not found!"},
                        Case{{"zuvuri.gfx"}, "ERROR 2: Datafile ZT22SPR.DAT not found!"},
                        Case{{"zuvuri.gfx", "zt22spr.dat"}, "ERROR 2: Datafile ZLGR2_A1.DAT not found!"}}) {
    TempFolder f;
    for (const char* name : c.present) f.Write(name, "x");
    HeadlessRun run(f.path(), HeadlessScript{});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.machine.console().RowText(4), "") << c.message;
    EXPECT_EQ(run.machine.console().RowText(5), c.message);
    EXPECT_EQ(run.machine.console().RowText(6), "");
    EXPECT_EQ(run.machine.console().Cell(1, 5).attribute, 0x0C);
    EXPECT_TRUE(run.host.ModesSet().empty());
  }
}

TEST_F(StartUp, AnswersAboveSixAreAskedAgainAtColumnThirteenOfTheNextRow) {
  WriteDataFiles();
  HeadlessRun run(folder.path(),
                  HeadlessScript{}.Type(0, "7").Type(0, "8").Type(0, "255").Type(0, "0").Key(60000, {13, 0x1C}).Key(65000, {27, 1}).Key(75000, {13, 0x1C}));
  EXPECT_EQ(run.Run(), 0);
  ASSERT_TRUE(run.host.ConsoleBeforeGraphics());
  const TextConsole& c = *run.host.ConsoleBeforeGraphics();
  // "Choose :" and four spaces fill 12 columns, so a repeated answer lines up behind 12 blanks.
  // Three refusals move the loading line from row 16 to row 19.
  EXPECT_EQ(c.RowText(14), "Choose :    7");
  EXPECT_EQ(c.RowText(15), "            8");
  EXPECT_EQ(c.RowText(16), "            255");
  EXPECT_EQ(c.RowText(17), "            0");
  EXPECT_EQ(c.RowText(19), "Loading Data:");
}

TEST_F(StartUp, OnlyTheLowEightBitsOfTheAnswerCount) {
  WriteDataFiles();
  // 256 is 0x100, whose low byte is 0, a valid choice. A refusal would have pushed the loading
  // line below row 16.
  HeadlessRun run(folder.path(), AnswerThenKey("256"));
  EXPECT_EQ(run.Run(), 0);
  ASSERT_TRUE(run.host.ConsoleBeforeGraphics());
  EXPECT_EQ(run.host.ConsoleBeforeGraphics()->RowText(16), "Loading Data:") << "256 is taken as 0";
}

TEST_F(StartUp, AnAnswerThatIsNotANumberIsRunTimeError106) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(0, "two"));
  EXPECT_EQ(run.Run(), 106);
  EXPECT_EQ(run.machine.console().RowText(15), "Runtime error 106 at ReadNumber.");
}

TEST_F(StartUp, InputEndingAtThePromptIsAReadErrorNotAHang) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), HeadlessScript{}.EndOfInput(0));
  EXPECT_EQ(run.Run(), 100);
}

TEST_F(StartUp, OnlyAFirstArgumentOfExactlySlashHShowsTheDocument) {
  folder.Write("zlgr22.doc", "Hello\r\n");
  for (const char* argument : {"/H", "/h"}) {
    HeadlessRun run(folder.path(), HeadlessScript{}.Key(0, {27, 1}));
    EXPECT_EQ(run.Run({argument}), 1) << argument;
    EXPECT_EQ(run.machine.console().RowText(2), "Hello") << "the viewer runs before the banner";
  }
  // These runs get past the viewer to the banner and then end with 0 at the missing data files,
  // where the viewer's runs end with 1.
  for (std::vector<std::string> arguments : {std::vector<std::string>{"/HELP"}, {"x", "/H"}}) {
    HeadlessRun run(folder.path(), HeadlessScript{});
    EXPECT_EQ(run.Run(arguments), 0);
    EXPECT_EQ(run.machine.console().RowText(1), "Loading Quorndelvik's Tipsnake 2.2");
  }
}

TEST_F(StartUp, TheTrailBuffersAreTakenFromTheHeap) {
  WriteDataFiles();
  // Starting from the largest value lets the first retrace set the minimum. The minimum is what
  // counts because the intro's pictures hold heap for a while, on top of the lasting blocks.
  std::uint32_t inUseInGraphics = UINT32_MAX;
  HeadlessRun run(folder.path(), AnswerThenKey("0"));
  run.host.onRetrace = [&](Ticks) { inUseInGraphics = std::min(inUseInGraphics, run.machine.heap().BytesInUse()); };
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(inUseInGraphics, 2 * kTrailBufferBytes + 47533 + 5687)
      << "the trail and the sound bank in graphics mode, between the intro's pictures";
  EXPECT_EQ(run.machine.heap().BytesInUse(), 0u) << "released at the end";
}

}  // namespace
}  // namespace tipsnake
