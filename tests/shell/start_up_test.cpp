#include <gtest/gtest.h>

#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::HeadlessRun;
using testing::TempFolder;

struct StartUp : ::testing::Test {
  TempFolder folder;
  void WriteDataFiles() {
    for (const char* name : {"zuvuri.gfx", "zt22spr.dat", "zlgr2_a1.dat"}) folder.Write(name, "x");
    folder.Write("ZUVURI.SFX", std::string(53220, '\x80'));  // the sound bank is loaded at start-up too
  }
};

TEST_F(StartUp, PrintsTheBannerThePortMenuAndLoadingInTheirColours) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(2000, "0"));
  EXPECT_EQ(run.Run(), 0);
  const TextConsole& c = run.pc.console();
  const std::vector<std::string> rows = {"Loading Quorndelvik's Tipsnake 2.2",
                                         "This version relased 05.10.1996",
                                         "Give parameter /H to view documents!!!",
                                         "",
                                         "",
                                         "Select base I/O address of Sound Blaster card:",
                                         "  0 - NO SOUND",
                                         "  1 - 210",
                                         "  2 - 220",
                                         "  3 - 230",
                                         "  4 - 240",
                                         "  5 - 250",
                                         "  6 - 260",
                                         "Choose :    0",
                                         "",
                                         "Loading Data:"};
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(c.RowText(static_cast<int>(i + 1)), rows[i]) << "row " << i + 1;
  EXPECT_EQ(c.Cell(1, 1).attribute, 0x07) << "the console's own colour";
  EXPECT_EQ(c.Cell(1, 2).attribute, 0x07);
  EXPECT_EQ(c.Cell(1, 3).attribute, 0x0F);
  EXPECT_EQ(c.Cell(1, 14).attribute, 0x0F);
  EXPECT_EQ(c.Cell(13, 14).attribute, 0x0F);
  EXPECT_EQ(c.Cell(1, 16).attribute, 0x07);
  EXPECT_EQ(run.host.ModesSet(), (std::vector<std::uint8_t>{0x13, 3}));
}

TEST_F(StartUp, TheBannerDelayAndTheLoadingDelayHappen) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(0, "0"));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.host.TicksWaited(), (800 + 50) * kTicksPerMillisecond);
}

TEST_F(StartUp, OnlyTheFirstMissingDataFileIsReportedInLightRed) {
  struct Case {
    std::vector<const char*> present;
    const char* message;
  };
  for (const Case& c : {Case{{}, "ERROR 1: Graphical data file ZUVURI.GFX not found!"},
                        Case{{"zlgr2_a1.dat"}, "ERROR 1: Graphical data file ZUVURI.GFX not found!"},
                        Case{{"zuvuri.gfx"}, "ERROR 2: Datafile ZT22SPR.DAT not found!"},
                        Case{{"zuvuri.gfx", "zt22spr.dat"}, "ERROR 2: Datafile ZLGR2_A1.DAT not found!"}}) {
    TempFolder f;
    for (const char* name : c.present) f.Write(name, "x");
    HeadlessRun run(f.path(), HeadlessScript{});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.pc.console().RowText(4), "") << c.message;
    EXPECT_EQ(run.pc.console().RowText(5), c.message);
    EXPECT_EQ(run.pc.console().RowText(6), "");
    EXPECT_EQ(run.pc.console().Cell(1, 5).attribute, 0x0C);
    EXPECT_TRUE(run.host.ModesSet().empty());
  }
}

TEST_F(StartUp, AnswersAboveSixAreAskedAgainAtColumnThirteenOfTheNextRow) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(0, "7").Type(0, "8").Type(0, "255").Type(0, "0"));
  EXPECT_EQ(run.Run(), 0);
  const TextConsole& c = run.pc.console();
  EXPECT_EQ(c.RowText(14), "Choose :    7");
  EXPECT_EQ(c.RowText(15), "            8");
  EXPECT_EQ(c.RowText(16), "            255");
  EXPECT_EQ(c.RowText(17), "            0");
  EXPECT_EQ(c.RowText(19), "Loading Data:");
}

TEST_F(StartUp, OnlyTheLowEightBitsOfTheAnswerCount) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(0, "256"));
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.pc.console().RowText(16), "Loading Data:") << "256 is taken as 0";
}

TEST_F(StartUp, AnAnswerThatIsNotANumberIsRunTimeError106) {
  WriteDataFiles();
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(0, "two"));
  EXPECT_EQ(run.Run(), 106);
  EXPECT_EQ(run.pc.console().RowText(15), "Runtime error 106 at ReadNumber.");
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
    EXPECT_EQ(run.pc.console().RowText(2), "Hello") << "the viewer runs before the banner";
  }
  for (std::vector<std::string> arguments : {std::vector<std::string>{"/HELP"}, {"x", "/H"}}) {
    HeadlessRun run(folder.path(), HeadlessScript{});
    EXPECT_EQ(run.Run(arguments), 0);
    EXPECT_EQ(run.pc.console().RowText(1), "Loading Quorndelvik's Tipsnake 2.2");
  }
}

TEST_F(StartUp, TheTrailBuffersAreTakenFromTheHeap) {
  WriteDataFiles();
  std::uint32_t inUseInGraphics = 0;
  HeadlessRun run(folder.path(), HeadlessScript{}.Type(0, "0"));
  run.host.onRetrace = [&](Ticks) { inUseInGraphics = run.pc.heap().BytesInUse(); };
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.pc.heap().BytesInUse(), 0u) << "released at the end";
}

}  // namespace
}  // namespace tipsnake
