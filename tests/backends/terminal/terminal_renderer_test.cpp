/*
 * Pins down the bytes the terminal renderer sends for what a text console does, and how they look
 * on a terminal. Console calls reach the renderer through the console's sink; a test takes the
 * gathered output and compares it as a string or feeds it to a virtual terminal and reads back
 * cells, cursor and scroll region. The cases cover flowing lines before the first clear, the owned
 * 80 by 25 screen after it, the notice on a smaller terminal, and plain text without a terminal. A
 * regular end calls Finish, takes the output, then uses RestoreSequence.
 */
#include <gtest/gtest.h>

#include "backends/terminal/cp437.h"
#include "backends/terminal/terminal_renderer.h"
#include "backends/terminal/virtual_terminal.h"

namespace tipsnake {
namespace {

// A console whose output is shown by a renderer, as the desktop machine wires them.
struct ShownConsole {
  explicit ShownConsole(TerminalRenderer::Options options) : renderer(options) { console.SetSink(&renderer); }
  // A cursor move that no text has followed is still pending in the renderer, so SyncCursor comes
  // first to get it into the output. Taking empties the output: the next call returns only what
  // was added since, and tests call this without using the result to set earlier drawing aside.
  std::string Output() {
    renderer.SyncCursor();
    return renderer.TakeOutput();
  }
  // Declared before the console and so destroyed after it: the console's sink pointer stays valid
  // for the console's whole life.
  TerminalRenderer renderer;
  TextConsole console;
};

// In order: whether escape codes are sent, whether the renderer itself shows typed lines, and the
// terminal's columns. The tests of other sizes add the rows as a fourth value.
constexpr TerminalRenderer::Options kAnsi{true, true, 80};
constexpr TerminalRenderer::Options kAnsiTypingEchoed{true, false, 80};
constexpr TerminalRenderer::Options kPlain{false, true, 80};

TEST(TerminalRenderer, AttributesBecomeAnsiColoursWithTheStartColourAsTheTerminalsDefault) {
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  };
  // The low four bits are the foreground, the next three the background and the top bit blinks. PC
  // and ANSI number red and blue the other way round: in 0x4F background 4 is red, ANSI 41, and
  // foreground 15 is bright white, 97. Only 0x07 as a whole becomes a bare reset; the 7 in 0x17 is
  // written out as 37.
  for (const Case& c : {Case{0x07, "\x1b[0m"}, Case{0x0F, "\x1b[0;97;40m"}, Case{0x0C, "\x1b[0;91;40m"},
                        Case{0x17, "\x1b[0;37;44m"}, Case{0x4F, "\x1b[0;97;41m"}, Case{0x01, "\x1b[0;34;40m"},
                        Case{0x8F, "\x1b[0;97;40;5m"}}) {
    EXPECT_EQ(SgrForAttribute(c.attribute), c.sgr) << int(c.attribute);
  }
}

TEST(TerminalRenderer, FlowsLikeATeletypeBeforeTheFirstClear) {
  ShownConsole shown(kAnsi);
  shown.console.WriteLine("Loading");
  shown.console.SetTextColor(15);
  shown.console.WriteLine("Hi");
  // The colour is sent with the first text that uses it, not when it is set, so it stands right
  // before "Hi".
  EXPECT_EQ(shown.Output(), "Loading\r\n\x1b[0;97;40mHi\r\n");
}

TEST(TerminalRenderer, AnEightyCharacterLineTakesTwoRowsOnAnyTerminalWidth) {
  for (int columns : {80, 132}) {
    ShownConsole shown({true, true, columns});
    // The 80th character fills the console's row and moves its cursor to the next one, where
    // WriteLine ends a second row. The renderer writes both line ends itself: a terminal of 132
    // columns would not wrap there.
    shown.console.WriteLine(std::string(80, 'x'));
    shown.console.WriteLine("next");
    EXPECT_EQ(shown.Output(), std::string(80, 'x') + "\r\n\r\nnext\r\n") << columns;
  }
}

TEST(TerminalRenderer, TypedAnswersAreShownAtTheirColumnUnlessTheTerminalEchoedThem) {
  ShownConsole echoing(kAnsi);
  echoing.console.Write("Choose :");
  // Until the first clear the console's row need not be the terminal's, so the move is sent as a
  // column alone, without a row.
  echoing.console.MoveCursor(13, 1);
  echoing.console.EchoTypedLine("2");
  echoing.console.WriteLine("Loading Data:");
  EXPECT_EQ(echoing.Output(), "Choose :\x1b[13G2\r\nLoading Data:\r\n");

  ShownConsole typed(kAnsiTypingEchoed);
  typed.console.Write("Choose :");
  typed.console.MoveCursor(13, 1);
  EXPECT_EQ(typed.Output(), "Choose :\x1b[13G");  // the cursor waits where the answer goes
  typed.console.EchoTypedLine("2");               // the terminal showed "2" and the line end
  typed.console.WriteLine("Loading Data:");
  EXPECT_EQ(typed.Output(), "Loading Data:\r\n");

  // An answer given on the command line was typed by nobody: shown once, as if typed.
  ShownConsole given(kAnsiTypingEchoed);
  given.console.Write("Choose :");
  given.console.MoveCursor(13, 1);
  given.renderer.EchoNextTypedLine();
  given.console.EchoTypedLine("2");
  given.console.EchoTypedLine("3");  // the next one was typed on the terminal again
  EXPECT_EQ(given.Output(), "Choose :\x1b[13G2\r\n");
}

TEST(TerminalRenderer, AfterTheFirstClearTheConsoleOwnsTwentyFiveRowsAtAbsolutePositions) {
  ShownConsole shown(kAnsi);
  shown.console.SetTextBackground(1);
  shown.console.ClearScreen();
  std::string cleared = shown.Output();
  // rfind from position 0 can match only at the start, so this tests a prefix. The whole terminal
  // is erased in default colours before blue is set, and then 80 cells of a row are erased in
  // blue, which keeps the page's colour off the columns beyond the console.
  EXPECT_EQ(cleared.rfind("\x1b[0m\x1b[2J\x1b[1;25r\x1b[0;37;44m\x1b[1;1H\x1b[80X", 0), 0u);
  EXPECT_NE(cleared.find("\x1b[25;1H\x1b[80X\x1b[1;1H"), std::string::npos);

  shown.console.WriteLine("Line one");
  shown.console.MoveCursor(1, 25);
  shown.console.SetTextColor(15);
  shown.console.SetTextBackground(4);
  shown.console.Write(" Tipsnake");
  // The end of "Line one" sends no move of its own, since the jump to row 25 replaces it before
  // more text comes. No colour precedes that line either, as the blue of the clear is still in
  // force.
  EXPECT_EQ(shown.Output(), "Line one\x1b[25;1H\x1b[0;97;41m Tipsnake");
  EXPECT_TRUE(shown.renderer.OwnsScreen());
}

TEST(TerminalRenderer, ScrollingAtTheBottomScrollsOnlyTheConsolesRows) {
  ShownConsole shown(kAnsi);
  shown.console.ClearScreen();
  shown.Output();
  for (int i = 1; i <= 25; ++i) shown.console.WriteLine("row");
  const std::string output = shown.Output();
  // The first 24 lines only move down; the 25th ends on the bottom row. There the renderer goes to
  // column 1 of row 25 and sends a bare line feed, which scrolls the region and leaves the rows
  // below it alone.
  EXPECT_NE(output.find("row\x1b[25;1H\n"), std::string::npos);
  EXPECT_EQ(output.find("\r\n"), std::string::npos);  // no teletype line ends once the screen is owned
}

TEST(TerminalRenderer, WithoutATerminalWritesPlainTextWithoutEscapeCodes) {
  ShownConsole shown(kPlain);
  shown.console.SetTextColor(15);
  shown.console.Write("Choose :");
  shown.console.MoveCursor(13, 1);
  shown.console.EchoTypedLine("7");
  shown.console.MoveCursor(13, 2);
  shown.console.EchoTypedLine("2");
  shown.console.ClearScreen();
  shown.console.WriteLine("first");
  shown.console.MoveCursor(1, 4);
  shown.console.Write("banner");
  const std::string output = shown.Output();
  // Cursor moves become padding: "Choose :" ends at column 8, so four blanks lead to column 13,
  // and the second answer gets twelve. The clear writes nothing. After "first" the cursor is on
  // row 2, so going to row 4 takes two more line ends.
  EXPECT_EQ(output, "Choose :    7\n            2\nfirst\n\n\nbanner");
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  // "banner" has no line end yet, so one is needed before the shell's prompt.
  EXPECT_EQ(shown.renderer.RestoreSequence(), "\n");
}

TEST(TerminalRenderer, PcCharactersAreShownAsUtf8) {
  ShownConsole shown(kAnsi);
  shown.console.Write("\x8E\x94\xC9\xCD\xBB");
  EXPECT_EQ(shown.Output(), "\xC3\x84\xC3\xB6\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // Äö╔═╗
}

TEST(TerminalRenderer, TheRestoreSequenceLeavesTheCursorOnAFreshLineInDefaultColours) {
  ShownConsole flowing(kAnsi);
  EXPECT_EQ(flowing.renderer.RestoreSequence(), "\x1b[0m\x1b[?25h");
  flowing.console.Write("Choose :");
  flowing.Output();
  // The unfinished line is ended first, so that the prompt does not run on behind the question.
  EXPECT_EQ(flowing.renderer.RestoreSequence(), "\x1b[0m\r\n\x1b[?25h");

  // A console that owns the screen and was left empty: the prompt at the top, nothing below it.
  ShownConsole owning(kAnsi);
  owning.console.ClearScreen();
  owning.Output();
  // Resetting the scroll region also sends the cursor home, so the move to the prompt's row has to
  // come after it, and the erase below the cursor after that.
  EXPECT_EQ(owning.renderer.RestoreSequence(), "\x1b[0m\x1b[r\x1b[1;1H\x1b[J\x1b[?25h");
}

// ---- terminals of other sizes ----

using testing::VirtualTerminal;

// The renderer and a model of the terminal it draws on, both of one size.
struct SizedTerminal {
  SizedTerminal(int columns, int rows) : shown({true, true, columns, rows}), terminal(columns, rows) {}
  // Lets the terminal show what the renderer produced so far.
  void Show() { terminal.Feed(shown.Output()); }
  // The terminal changes first, because the renderer's bytes must be read at the new size. The
  // model drops its scroll region on a resize, so the renderer has to set it again along with its
  // drawing.
  void Resize(int columns, int rows) {
    terminal.Resize(columns, rows);
    shown.renderer.Resized(columns, rows, shown.console);
    Show();
  }
  ShownConsole shown;
  VirtualTerminal terminal;
};

// A page as the manual shows it: blue page, lines of text, the white on red banner in row 25.
void WritePage(TextConsole& console, int firstLine) {
  // The colours come before the clear, which fills the page with them. The text takes rows 1 to 23
  // and leaves row 24 empty; the banner's 31 characters end well before column 80, so row 25 does
  // not scroll. Blue is set again at the end for whatever a test writes next.
  console.SetTextBackground(1);
  console.SetTextColor(7);
  console.ClearScreen();
  for (int n = firstLine; n < firstLine + 23; ++n) console.WriteLine("line " + std::to_string(n) + " \xC9\xCD\xBB");
  console.MoveCursor(1, 25);
  console.SetTextColor(15);
  console.SetTextBackground(4);
  console.Write(" Tipsnake 2.2 - Document viewer");
  console.SetTextColor(7);
  console.SetTextBackground(1);
}

// Every cell of the console at its place, in its colours; the rest of a bigger terminal blank.
void ExpectShowsTheConsole(const VirtualTerminal& terminal, const TextConsole& console, int columns, int rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      // Stays a blank in the start colours for places outside the console, so page colour spilling
      // past column 80 or row 25 fails the comparison.
      VirtualTerminal::Cell expected;
      if (row <= TextConsole::kRows && column <= TextConsole::kColumns) {
        const ConsoleCell& cell = console.Cell(column, row);
        expected = {Cp437ToUtf8(std::string(1, static_cast<char>(cell.character))), cell.attribute};
      }
      // A failed ASSERT leaves only this helper, at the first wrong cell, instead of reporting up
      // to thousands of them; the calling test goes on.
      ASSERT_EQ(terminal.At(column, row), expected) << "column " << column << ", row " << row;
    }
  }
  EXPECT_EQ(terminal.CursorColumn(), console.CursorColumn());
  EXPECT_EQ(terminal.CursorRow(), console.CursorRow());
  EXPECT_TRUE(terminal.CursorShown());
}

TEST(TerminalRendererSize, TheNoticeTakesOneLineWhereItFitsElseALinePerClauseWrappedToTheWidth) {
  struct Case {
    int columns, rows;
    std::vector<std::string> lines;
  };
  // The whole sentence has 60 characters but is kept on one line only from 64 columns on, so the
  // fit asks for four spare columns. At 20 columns "terminal of 80 by" has 17 characters and "
  // 25;" would make 21, so "25;" moves down; the second clause still begins a line of its own.
  const Case cases[] = {
      {79, 25, {"Tipsnake needs a terminal of 80 by 25; this one is 79 by 25."}},
      {80, 24, {"Tipsnake needs a terminal of 80 by 25; this one is 80 by 24."}},
      {64, 25, {"Tipsnake needs a terminal of 80 by 25; this one is 64 by 25."}},
      {63, 25, {"Tipsnake needs a terminal of 80 by 25;", "this one is 63 by 25."}},
      {60, 20, {"Tipsnake needs a terminal of 80 by 25;", "this one is 60 by 20."}},
      {20, 10, {"Tipsnake needs a", "terminal of 80 by", "25;", "this one is 20 by", "10."}},
      {8, 3, {"Tipsnake", "needs a", "terminal"}},  // cut to the height
      {5, 2, {"Tipsn", "ake"}},                     // a word wider than the terminal is cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalRenderer::NoticeLines(c.columns, c.rows), c.lines) << c.columns << " by " << c.rows;
  }
}

TEST(TerminalRendererSize, OnATerminalSmallerThanTheConsoleOnlyTheCentredNoticeShows) {
  SizedTerminal small(60, 20);
  WritePage(small.shown.console, 1);
  small.Show();
  for (int row = 1; row <= 20; ++row) {
    // Centring rounds down. Two lines on 20 rows leave 9 rows above, so the notice starts in row
    // 10; its lines of 38 and 21 characters on 60 columns get 11 and 19 blanks.
    const std::string expected = row == 10   ? std::string(11, ' ') + "Tipsnake needs a terminal of 80 by 25;"
                                 : row == 11 ? std::string(19, ' ') + "this one is 60 by 20."
                                             : "";
    EXPECT_EQ(small.terminal.RowText(row), expected) << "row " << row;
    for (int column = 1; column <= 60; ++column) EXPECT_EQ(small.terminal.At(column, row).attribute, 0x07);
  }
  EXPECT_FALSE(small.terminal.CursorShown());
  EXPECT_TRUE(small.shown.renderer.ShowsNotice());

  // Too short by one row, or narrow by one column, is too small all the same.
  for (const auto& [columns, rows] : {std::pair{80, 24}, std::pair{79, 25}}) {
    SizedTerminal almost(columns, rows);
    WritePage(almost.shown.console, 1);
    almost.Show();
    const std::string notice = TerminalRenderer::NoticeLines(columns, rows)[0];
    // One line of 60 characters: on 80 by 24 it stands in row 12 after 10 blanks, on 79 by 25 in
    // row 13 after 9. The notice does not contain "line", so the search below finds only text of
    // the page.
    EXPECT_EQ(almost.terminal.RowText((rows - 1) / 2 + 1), std::string(static_cast<std::size_t>(columns - 60) / 2, ' ') + notice)
        << columns << " by " << rows;
    for (int row = 1; row <= rows; ++row) EXPECT_EQ(almost.terminal.RowText(row).find("line"), std::string::npos);
  }
}

TEST(TerminalRendererSize, WhileTheNoticeShowsTheConsolesOutputWritesNothing) {
  SizedTerminal small(60, 20);
  WritePage(small.shown.console, 1);
  // Takes the notice out of the way, so that the later output holds only what the console's calls
  // add.
  small.shown.Output();
  WritePage(small.shown.console, 2);                                   // a new page: cleared and written again
  for (int i = 0; i < 30; ++i) small.shown.console.WriteLine("more");  // and scrolled
  small.shown.console.EchoTypedLine("2");
  EXPECT_EQ(small.shown.Output(), "");
}

TEST(TerminalRendererSize, WhenTheTerminalIsBigEnoughAgainTheWholeConsoleIsDrawnAsItIsNow) {
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{100, 30}}) {
    SCOPED_TRACE(std::to_string(columns) + " by " + std::to_string(rows));
    SizedTerminal sized(60, 20);
    WritePage(sized.shown.console, 1);
    sized.Show();
    WritePage(sized.shown.console, 3);  // the page changed while the notice showed
    sized.shown.console.MoveCursor(7, 4);
    sized.Show();

    // The second page and the cursor move sent no bytes while the notice showed, so the renderer
    // has to draw from the console's present cells and cursor.
    sized.Resize(columns, rows);
    ExpectShowsTheConsole(sized.terminal, sized.shown.console, columns, rows);
    EXPECT_EQ(sized.terminal.ScrollTop(), 1);
    EXPECT_EQ(sized.terminal.ScrollBottom(), 25);
    EXPECT_FALSE(sized.shown.renderer.ShowsNotice());

    // From there on the console goes on as on any big terminal: a new page, and scrolling.
    WritePage(sized.shown.console, 4);
    sized.shown.console.MoveCursor(1, 25);
    // Ending row 25 scrolls the page up by one. The model fills the new row with the current
    // colours over its full width, so at 100 columns the check below also catches blue to the
    // right of the console, and at 30 rows any movement below row 25.
    sized.shown.console.WriteLine(" the last row");
    sized.shown.console.Write("scrolled in");
    sized.Show();
    ExpectShowsTheConsole(sized.terminal, sized.shown.console, columns, rows);
  }
}

TEST(TerminalRendererSize, ResizingWhileTheConsoleShowsDrawsItAgainOrTheNoticeWithTheNewSize) {
  SizedTerminal sized(80, 25);
  WritePage(sized.shown.console, 1);
  sized.Show();
  ExpectShowsTheConsole(sized.terminal, sized.shown.console, 80, 25);

  sized.Resize(90, 27);  // bigger: drawn anew, whatever the terminal kept
  ExpectShowsTheConsole(sized.terminal, sized.shown.console, 90, 27);

  sized.Resize(62, 22);
  // On 62 by 22 the two lines leave 10 rows above and get 12 and 20 blanks. The region checked
  // below is the terminal's full 22 rows, as the console's 25 would not fit.
  EXPECT_EQ(sized.terminal.RowText(11), std::string(12, ' ') + "Tipsnake needs a terminal of 80 by 25;");
  EXPECT_EQ(sized.terminal.RowText(12), std::string(20, ' ') + "this one is 62 by 22.");
  for (int row : {1, 10, 13, 22}) EXPECT_EQ(sized.terminal.RowText(row), "") << row;
  EXPECT_EQ(sized.terminal.ScrollBottom(), 22);

  sized.Resize(80, 25);
  ExpectShowsTheConsole(sized.terminal, sized.shown.console, 80, 25);
}

// What the program leaves on a terminal the console fits, with the shell's prompt: the rows
// down to the console's cursor, the prompt right below them and nothing under it.
TEST(TerminalRenderer, TheShellsPromptFollowsTheRowsDownToTheConsolesCursor) {
  struct Case {
    const char* what;
    int terminalRows;
    void (*write)(TextConsole&);
    std::vector<std::string> rows;  // the terminal's rows from row 1 to the prompt's row
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case. Here three
  // lines and an empty one leave the cursor at the start of row 5, which is itself free for the
  // prompt.
  const auto farewell = [](TextConsole& console) {
    console.ClearScreen();
    console.SetTextColor(15);
    for (const char* line : {"Quorndelvik's Tipsnake 2.2", "Thanks for playing!", "Type tipsnake /H to read the manual."}) {
      console.Write(line);
      console.WriteLine("");
    }
    console.WriteLine("");
    console.SetTextColor(7);
  };
  const auto reportOverOldRows = [](TextConsole& console) {
    console.ClearScreen();
    for (int row = 1; row <= 6; ++row) console.WriteLine("old row " + std::to_string(row));
    // The report ends with the cursor at the start of row 3, where "old row 3" still stands. The
    // prompt takes that row, so it and the older rows under it must be erased.
    console.MoveCursor(1, 2);
    console.WriteLine("Runtime error 100 at GetKey.");
  };
  const auto manual = [](TextConsole& console) {
    console.ClearScreen();
    for (int row = 1; row <= 23; ++row) console.WriteLine("line " + std::to_string(row));
    console.MoveCursor(1, 25);
    console.Write(" Tipsnake 2.2 - Document viewer");
    console.MoveCursor(80, 25);  // where the banner of 79 characters leaves it
  };
  std::vector<std::string> manualOn40;
  for (int row = 1; row <= 23; ++row) manualOn40.push_back("line " + std::to_string(row));
  // Row 24 is empty and row 25 holds the banner. The cursor is left in column 80, not at the start
  // of a row, so the prompt needs row 26; a terminal of 25 rows has to scroll once for it.
  manualOn40.insert(manualOn40.end(), {"", " Tipsnake 2.2 - Document viewer", ""});
  std::vector<std::string> manualOn25(manualOn40.begin() + 1, manualOn40.end());  // row 1 scrolls away

  const Case cases[] = {
      {"the farewell, 80 x 25", 25, farewell,
       {"Quorndelvik's Tipsnake 2.2", "Thanks for playing!", "Type tipsnake /H to read the manual.", "", ""}},
      {"the farewell, 80 x 40", 40, farewell,
       {"Quorndelvik's Tipsnake 2.2", "Thanks for playing!", "Type tipsnake /H to read the manual.", "", ""}},
      {"a report written over older rows", 25, reportOverOldRows, {"old row 1", "Runtime error 100 at GetKey.", ""}},
      {"the manual's last page, 80 x 40", 40, manual, manualOn40},
      {"the manual's last page, 80 x 25", 25, manual, manualOn25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SizedTerminal shown(80, c.terminalRows);
    c.write(shown.shown.console);
    shown.Show();
    shown.terminal.Feed(shown.shown.renderer.RestoreSequence());
    const int promptRow = static_cast<int>(c.rows.size());
    EXPECT_EQ(shown.terminal.CursorRow(), promptRow);
    EXPECT_EQ(shown.terminal.CursorColumn(), 1);
    for (int row = 1; row <= c.terminalRows; ++row) {
      const std::string expected = row <= promptRow ? c.rows[static_cast<std::size_t>(row - 1)] : "";
      EXPECT_EQ(shown.terminal.RowText(row), expected) << "row " << row;
    }
  }
}

TEST(TerminalRendererSize, EndingWhileTheNoticeShowsLeavesTheConsolesRowsAsLinesWithThePromptBelow) {
  SizedTerminal small(60, 20);
  small.shown.console.ClearScreen();
  small.shown.console.SetTextColor(15);
  for (const char* line : {"Quorndelvik's Tipsnake 2.2", "Thanks for playing!"}) small.shown.console.WriteLine(line);
  small.shown.console.WriteLine("");
  small.shown.console.SetTextColor(7);
  small.Show();
  // Finish writes the console's rows into the output, so they must reach the terminal before the
  // restore sequence. That sequence then finds the cursor on a fresh line and only resets the
  // colour and shows the cursor.
  small.shown.renderer.Finish(small.shown.console);
  small.Show();
  small.terminal.Feed(small.shown.renderer.RestoreSequence());

  EXPECT_EQ(small.terminal.RowText(1), "Quorndelvik's Tipsnake 2.2");
  EXPECT_EQ(small.terminal.RowText(2), "Thanks for playing!");
  for (int row = 3; row <= 20; ++row) EXPECT_EQ(small.terminal.RowText(row), "") << row;
  EXPECT_EQ(small.terminal.At(1, 1).attribute, 0x0F);
  EXPECT_EQ(small.terminal.At(30, 1).attribute, 0x07);  // no colour past the text
  EXPECT_EQ(small.terminal.CursorRow(), 4);             // below the empty line, as on the console
  EXPECT_EQ(small.terminal.CursorColumn(), 1);
  EXPECT_TRUE(small.terminal.CursorShown());
  EXPECT_EQ(small.terminal.ScrollBottom(), 20);
  EXPECT_EQ(small.shown.renderer.RestoreSequence(), "\x1b[0m\x1b[?25h");

  // A page with text down to row 25 gives all 25 rows, each in its colours; a long row wraps on
  // the narrow terminal (a tall one here, so that nothing scrolls away).
  ShownConsole page({true, true, 60, 20});
  WritePage(page.console, 1);
  page.console.MoveCursor(1, 24);
  page.console.Write(std::string(70, 'w'));
  page.console.MoveCursor(80, 25);  // where the manual's banner leaves the cursor
  // The output is taken so that the notice counts as shown, then dropped: the tall terminal below
  // receives only what Finish writes.
  page.Output();
  page.renderer.Finish(page.console);
  VirtualTerminal tall(60, 40);
  tall.Feed(page.Output());
  EXPECT_EQ(tall.RowText(1), "line 1 \u2554\u2550\u2557");
  EXPECT_EQ(tall.RowText(23), "line 23 \u2554\u2550\u2557");
  // The 70 characters of row 24 fill 60 columns and run 10 into the next row, which pushes the
  // banner to row 26 and the prompt to row 27.
  EXPECT_EQ(tall.RowText(24), std::string(60, 'w'));
  EXPECT_EQ(tall.RowText(25), std::string(10, 'w'));
  EXPECT_EQ(tall.RowText(26), " Tipsnake 2.2 - Document viewer");
  EXPECT_EQ(tall.At(2, 26).attribute, 0x4F);
  EXPECT_EQ(tall.At(2, 1).attribute, 0x17);
  EXPECT_EQ(tall.CursorRow(), 27);
}

TEST(TerminalRendererSize, ANoticeThatNeverReachedTheTerminalIsDroppedAndTheLinesFollowTheTeletypes) {
  // The farewell: the console is cleared, written and the program ends, all before any wait.
  SizedTerminal small(60, 20);
  small.shown.console.WriteLine("Sound FX........OK");
  small.shown.console.Write("waiting");
  small.Show();
  // The screen is now to be cleared for a notice, but that output is not taken before Finish. Both
  // can therefore still be dropped, and the lines already on the terminal survive. "waiting" has
  // no line end, so one must come before the next text.
  small.shown.console.ClearScreen();
  small.shown.console.WriteLine("Thanks for playing!");
  small.shown.console.WriteLine("");
  small.shown.renderer.Finish(small.shown.console);
  const std::string output = small.shown.Output();
  EXPECT_EQ(output.find("Tipsnake needs"), std::string::npos);
  EXPECT_EQ(output.find("\x1b[2J"), std::string::npos);
  small.terminal.Feed(output);
  small.terminal.Feed(small.shown.renderer.RestoreSequence());
  EXPECT_EQ(small.terminal.RowText(1), "Sound FX........OK");
  EXPECT_EQ(small.terminal.RowText(2), "waiting");
  EXPECT_EQ(small.terminal.RowText(3), "Thanks for playing!");
  EXPECT_EQ(small.terminal.RowText(4), "");
  EXPECT_EQ(small.terminal.CursorRow(), 5);
  EXPECT_TRUE(small.terminal.CursorShown());
}

TEST(TerminalRendererSize, EndingOnABigEnoughTerminalLeavesTheScreenAsDrawn) {
  SizedTerminal sized(80, 25);
  WritePage(sized.shown.console, 1);
  sized.shown.Output();
  // Taken before Finish, to show that Finish changes neither the output nor the way the screen is
  // given back.
  const std::string restore = sized.shown.renderer.RestoreSequence();
  sized.shown.renderer.Finish(sized.shown.console);
  EXPECT_EQ(sized.shown.Output(), "");
  EXPECT_EQ(sized.shown.renderer.RestoreSequence(), restore);
}

TEST(TerminalRendererSize, AnInterruptWhileTheNoticeShowsClearsItAndGivesTheScreenBack) {
  SizedTerminal small(60, 20);
  WritePage(small.shown.console, 1);
  small.Show();
  // Finish is not called on this path, so the console's rows are not written as lines: the restore
  // sequence alone has to erase the notice, free the scroll region and show the cursor.
  small.terminal.Feed(small.shown.renderer.RestoreSequence());
  for (int row = 1; row <= 20; ++row) EXPECT_EQ(small.terminal.RowText(row), "") << row;
  EXPECT_TRUE(small.terminal.CursorShown());
  EXPECT_EQ(small.terminal.ScrollBottom(), 20);
  EXPECT_EQ(small.terminal.CursorRow(), 1);
}

TEST(TerminalRendererSize, BeforeTheFirstClearAResizeOnlyPutsTheCursorBackAtItsColumn) {
  ShownConsole flowing({true, false, 80, 25});
  flowing.console.Write("Choose :");
  flowing.console.MoveCursor(13, 1);
  EXPECT_EQ(flowing.Output(), "Choose :\x1b[13G");
  flowing.renderer.Resized(30, 8, flowing.console);  // the terminal rewrapped its lines and moved its cursor
  // Read with TakeOutput, without the cursor sync of Output, so the move seen is the one Resized
  // makes. Although 30 by 8 is too small for the console, there is no notice before the first
  // clear.
  EXPECT_EQ(flowing.renderer.TakeOutput(), "\x1b[13G");
  EXPECT_FALSE(flowing.renderer.OwnsScreen());
  flowing.console.EchoTypedLine("2");
  flowing.console.WriteLine("Loading Data:");
  EXPECT_EQ(flowing.Output(), "Loading Data:\r\n");
}

TEST(TerminalRendererSize, AfterAStopTheRowBeingWrittenIsShownAgainOrTheWholeConsole) {
  ShownConsole flowing({true, false, 80, 25});
  flowing.console.Write("Choose :");
  flowing.console.MoveCursor(13, 1);
  flowing.Output();
  // The shell wrote its lines and left the cursor on a fresh one: the question comes again there,
  // from the terminal's own colours, and the answer follows it.
  flowing.renderer.Resumed(80, 25, flowing.console);
  // The shell's output has replaced the row, so its text is written again. Blanks, not a cursor
  // move, lead from column 8 to the answer's column 13.
  EXPECT_EQ(flowing.renderer.TakeOutput(), "\r\x1b[0mChoose :    ");
  flowing.console.EchoTypedLine("2");
  flowing.console.WriteLine("Loading Data:");
  EXPECT_EQ(flowing.Output(), "Loading Data:\r\n");

  ShownConsole owning({true, false, 80, 25});
  WritePage(owning.console, 1);
  owning.Output();
  owning.renderer.Resumed(80, 25, owning.console);
  const std::string redrawn = owning.renderer.TakeOutput();
  EXPECT_EQ(redrawn.rfind("\x1b[0m\x1b[2J", 0), 0u) << "drawn whole";
  EXPECT_NE(redrawn.find("line 23"), std::string::npos);
}

TEST(TerminalRendererSize, WithoutATerminalThereIsNoNoticeAndNoEscapeCodeWhateverTheSize) {
  ShownConsole plain({false, true, 60, 20});
  WritePage(plain.console, 1);
  plain.renderer.Resized(40, 10, plain.console);
  plain.renderer.Finish(plain.console);
  const std::string output = plain.Output();
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  EXPECT_NE(output.find("line 23"), std::string::npos);
  // 31 is the length of the banner: the output ends with it, so neither the resize nor Finish has
  // added anything behind it.
  EXPECT_EQ(output.substr(output.size() - 31), " Tipsnake 2.2 - Document viewer");
  EXPECT_FALSE(plain.renderer.ShowsNotice());
}

}  // namespace
}  // namespace tipsnake
