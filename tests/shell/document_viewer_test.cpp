/*
 * Runs the document viewer from start to end on a headless machine: a document is written as
 * zlgr22.doc into a temporary folder, keys are scripted, and the text console is read once the run
 * is over. What the tests see is therefore the last page drawn before Escape. The View helper does
 * this for plain scrolling; tests with other keys, or with no document, build the run themselves.
 */
#include <gtest/gtest.h>

#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::HeadlessRun;
using testing::TempFolder;

constexpr char kBanner[] = " Tipsnake 2.2 - Document viewer                      Cursors to move, ESC quits";

std::string NumberedDocument(int lines) {
  std::string text;
  // Each line carries its own number, so a row on the screen tells how far the view has moved.
  for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

struct Viewer : ::testing::Test {
  TempFolder folder;
  // Runs the viewer on `document`, presses `downs` times Down (as 0 + 80) and then Escape.
  std::unique_ptr<HeadlessRun> View(const std::string& document, int downs = 0, int ups = 0) {
    folder.Write("zlgr22.doc", document);
    // One key every 10 ms, as a player presses them (the BIOS buffer holds only 15).
    HeadlessScript script;
    double at = 0;
    // The Downs come first, then the Ups, then Escape. With 120 and 1 the Downs fall at 10 to 1200
    // ms, the Up at 1210 and Escape at 1220.
    for (int i = 0; i < downs; ++i) script.Key(at += 10, {0, 80});
    for (int i = 0; i < ups; ++i) script.Key(at += 10, {0, 72});
    script.Key(at + 10, {27, 1});
    auto run = std::make_unique<HeadlessRun>(folder.path(), script);
    EXPECT_EQ(run->Run({"/H"}), 1);
    return run;
  }
};

TEST_F(Viewer, TheFirstPageShowsAnEmptyRowThenLinesOneToTwentyTwoAndTheBanner) {
  auto run = View(NumberedDocument(100));
  const TextConsole& c = run->machine.console();
  EXPECT_EQ(c.RowText(1), "");
  EXPECT_EQ(c.RowText(2), "Line 1");
  EXPECT_EQ(c.RowText(23), "Line 22");
  EXPECT_EQ(c.RowText(24), "");
  EXPECT_EQ(c.RowText(25), kBanner);
  EXPECT_EQ(c.Cell(1, 2).attribute, 0x17) << "light grey on blue";
  // Cell takes the column first, then the row: this is the last cell above the banner.
  EXPECT_EQ(c.Cell(80, 24).attribute, 0x17) << "the whole screen is blue";
  EXPECT_EQ(c.Cell(1, 25).attribute, 0x4F) << "white on red";
  EXPECT_EQ(c.Attribute(), 0x17) << "the colours are left as they were";
}

TEST_F(Viewer, ScrollsToSeventyTwoThenShortensAndStopsAtNinetyFive) {
  {
    auto run = View(NumberedDocument(200), 72);
    EXPECT_EQ(run->machine.console().RowText(1), "Line 72");
    EXPECT_EQ(run->machine.console().RowText(23), "Line 94");
  }
  {
    auto run = View(NumberedDocument(200), 73);
    EXPECT_EQ(run->machine.console().RowText(22), "Line 94");
    EXPECT_EQ(run->machine.console().RowText(23), "") << "line 95 is read but never shown";
  }
  {
    auto run = View(NumberedDocument(200), 120);
    EXPECT_EQ(run->machine.console().RowText(1), "") << "at 95 only the banner remains";
    EXPECT_EQ(run->machine.console().RowText(24), "");
    EXPECT_EQ(run->machine.console().RowText(25), kBanner);
  }
  {
    auto run = View(NumberedDocument(200), 120, 1);
    EXPECT_EQ(run->machine.console().RowText(1), "Line 94") << "one Up from 95 goes to 94";
  }
}

TEST_F(Viewer, UpAtTheTopStaysAtTheTopAndOtherKeysOnlyRedraw) {
  folder.Write("zlgr22.doc", NumberedDocument(30));
  HeadlessScript script;
  script.Key(0, {0, 72}).Key(0, {0, 73}).Key(0, {0, 81}).Key(0, {0, 71}).Key(0, {'P', 0x19}).Key(0, {27, 1});
  HeadlessRun run(folder.path(), script);
  EXPECT_EQ(run.Run({"/h"}), 1);
  EXPECT_EQ(run.machine.console().RowText(1), "Line 1") << "only the typed capital P scrolled";
}

TEST_F(Viewer, LongLinesAreCutAndALineOfEightyTakesTwoRows) {
  auto run = View(std::string(90, 'a') + "\r\n" + std::string(80, 'b') + "\r\nafter\r\n");
  const TextConsole& c = run->machine.console();
  // Two lines of 80 take two rows each: the page is 25 rows long, so the screen scrolls once
  // and the empty line 0 leaves the top.
  EXPECT_EQ(c.RowText(1), std::string(80, 'a'));
  EXPECT_EQ(c.RowText(2), "");
  EXPECT_EQ(c.RowText(3), std::string(80, 'b'));
  EXPECT_EQ(c.RowText(4), "");
  EXPECT_EQ(c.RowText(5), "after");
  EXPECT_EQ(c.RowText(25), kBanner);
}

TEST_F(Viewer, CtrlZEndsTheDocumentAndShortDocumentsLeaveTheRestEmpty) {
  // The mark stands in the middle of a line: "two" before it is kept, and the rest of that line
  // and "four" are dropped. The escape \x1A ends only because "t" is no hex digit; a letter from a
  // to f there would become part of it.
  auto run = View("one\r\ntwo\x1Athree\r\nfour\r\n");
  const TextConsole& c = run->machine.console();
  EXPECT_EQ(c.RowText(2), "one");
  EXPECT_EQ(c.RowText(3), "two");
  EXPECT_EQ(c.RowText(4), "");
}

TEST_F(Viewer, UnixLineEndsReadAsLines) {
  auto run = View("one\ntwo\n");
  EXPECT_EQ(run->machine.console().RowText(2), "one");
  EXPECT_EQ(run->machine.console().RowText(3), "two");
}

TEST_F(Viewer, AMissingDocumentIsReportedOnOneLineWithExitCodeOne) {
  // View is not used here because it would write the document first.
  HeadlessRun run(folder.path(), HeadlessScript{});
  EXPECT_EQ(run.Run({"/H"}), 1);
  EXPECT_EQ(run.machine.console().RowText(1), "Document file ZLGR22.DOC doesn't exist!Can't view it");
  EXPECT_EQ(run.machine.console().CursorRow(), 1) << "no line end";
}

}  // namespace
}  // namespace tipsnake
