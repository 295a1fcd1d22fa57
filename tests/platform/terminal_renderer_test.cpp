/*
 * Checks the exact bytes that a TerminalRenderer sends for what happens on a TextConsole. Until
 * the first ClearScreen the text flows line by line like ordinary program output; from then on the
 * renderer places it at absolute positions in a region of 25 rows. The tests write to the console,
 * then take the output collected since the last time. The options choose between escape codes and
 * plain text, and say whether typed answers still have to be shown.
 */
#include <gtest/gtest.h>

#include "platform/terminal/terminal_renderer.h"

namespace tipsnake {
namespace {

// A console whose output is shown by a renderer, as the desktop machine wires them.
struct ShownConsole {
  // The console keeps a pointer to the renderer beside it, so the renderer is declared first and
  // is destroyed last.
  explicit ShownConsole(TerminalRenderer::Options options) : renderer(options) { console.SetSink(&renderer); }
  std::string Output() {
    // Moving the console's cursor sends nothing visible by itself, so the final position is
    // brought up to date before the output is taken.
    renderer.SyncCursor();
    return renderer.TakeOutput();
  }
  TerminalRenderer renderer;
  TextConsole console;
};

constexpr TerminalRenderer::Options kAnsi{true, true, 80};
constexpr TerminalRenderer::Options kAnsiTypingEchoed{true, false, 80};
constexpr TerminalRenderer::Options kPlain{false, true, 80};

TEST(TerminalRenderer, AttributesBecomeAnsiColoursWithTheStartColourAsTheTerminalsDefault) {
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  };
  // The low four bits are the text colour, the next three the background and the top bit blinking.
  // PC and ANSI number the colours differently: blue is 1 in the attribute but 4 in the code, so
  // 0x17 gives 37;44.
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
  EXPECT_EQ(shown.Output(), "Loading\r\n\x1b[0;97;40mHi\r\n");
}

TEST(TerminalRenderer, AnEightyCharacterLineTakesTwoRowsOnAnyTerminalWidth) {
  for (int columns : {80, 132}) {
    ShownConsole shown({true, true, columns});
    shown.console.WriteLine(std::string(80, 'x'));
    shown.console.WriteLine("next");
    // The 80th character fills the row and moves the cursor to the next one, and WriteLine then
    // ends that empty row too, hence two line ends.
    EXPECT_EQ(shown.Output(), std::string(80, 'x') + "\r\n\r\nnext\r\n") << columns;
  }
}

TEST(TerminalRenderer, TypedAnswersAreShownAtTheirColumnUnlessTheTerminalEchoedThem) {
  ShownConsole echoing(kAnsi);
  echoing.console.Write("Choose :");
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
}

TEST(TerminalRenderer, AfterTheFirstClearTheConsoleOwnsTwentyFiveRowsAtAbsolutePositions) {
  ShownConsole shown(kAnsi);
  shown.console.SetTextBackground(1);
  shown.console.ClearScreen();
  std::string cleared = shown.Output();
  // Clears the terminal, limits scrolling to rows 1 to 25 and then erases 80 cells in each row, so
  // a wider terminal gets the blue background only where the console is.
  EXPECT_EQ(cleared.rfind("\x1b[0m\x1b[2J\x1b[1;25r\x1b[0;37;44m\x1b[1;1H\x1b[80X", 0), 0u);
  EXPECT_NE(cleared.find("\x1b[25;1H\x1b[80X\x1b[1;1H"), std::string::npos);

  shown.console.WriteLine("Line one");
  shown.console.MoveCursor(1, 25);
  shown.console.SetTextColor(15);
  shown.console.SetTextBackground(4);
  shown.console.Write(" Tipsnake");
  EXPECT_EQ(shown.Output(), "Line one\x1b[25;1H\x1b[0;97;41m Tipsnake");
  EXPECT_TRUE(shown.renderer.OwnsScreen());
}

TEST(TerminalRenderer, ScrollingAtTheBottomScrollsOnlyTheConsolesRows) {
  ShownConsole shown(kAnsi);
  shown.console.ClearScreen();
  // Throws away the output of the clear, so the search below sees the scrolling alone.
  shown.Output();
  for (int i = 1; i <= 25; ++i) shown.console.WriteLine("row");
  const std::string output = shown.Output();
  // The 25th line ends on the bottom row, where a bare line feed scrolls the region.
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
  // Columns are made with spaces: "Choose :" takes 8, so four spaces put the 7 in column 13. Rows
  // are made with line ends, three from row 1 to row 4.
  EXPECT_EQ(output, "Choose :    7\n            2\nfirst\n\n\nbanner");
  EXPECT_EQ(output.find('\x1b'), std::string::npos);
  EXPECT_EQ(shown.renderer.RestoreSequence(), "\n");
}

TEST(TerminalRenderer, PcCharactersAreShownAsUtf8) {
  ShownConsole shown(kAnsi);
  // The bytes are characters of code page 437; each becomes two or three bytes of UTF-8.
  shown.console.Write("\x8E\x94\xC9\xCD\xBB");
  EXPECT_EQ(shown.Output(), "\xC3\x84\xC3\xB6\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // Äö╔═╗
}

TEST(TerminalRenderer, TheRestoreSequenceLeavesTheCursorOnAFreshLineInDefaultColours) {
  ShownConsole flowing(kAnsi);
  // Nothing was written, so the cursor is already at the start of a line and no line end is
  // needed, unlike after the prompt below.
  EXPECT_EQ(flowing.renderer.RestoreSequence(), "\x1b[0m\x1b[?25h");
  flowing.console.Write("Choose :");
  flowing.Output();
  EXPECT_EQ(flowing.renderer.RestoreSequence(), "\x1b[0m\r\n\x1b[?25h");

  ShownConsole owning(kAnsi);
  owning.console.ClearScreen();
  owning.Output();
  // The scroll region is lifted first, then the cursor goes below the console's last row, so the
  // shell's prompt does not land in the picture.
  EXPECT_EQ(owning.renderer.RestoreSequence(), "\x1b[0m\x1b[r\x1b[25;1H\r\n\x1b[?25h");
}

}  // namespace
}  // namespace tipsnake
