/*
 * Tests the text-mode console by writing to it and reading back rows, cell attributes and the
 * cursor. Columns and rows count from 1 on a screen of 80 by 25, and a fresh console writes with
 * attribute 0x07.
 */
#include <gtest/gtest.h>

#include "dos/text_console.h"

namespace tipsnake {
namespace {

TEST(TextConsole, WritesLinesWithTheCurrentColours) {
  TextConsole console;
  console.WriteLine("Loading");
  console.SetTextColor(15);
  console.SetTextBackground(4);
  console.Write("Hi");
  EXPECT_EQ(console.RowText(1), "Loading");
  EXPECT_EQ(console.Cell(1, 1).attribute, 0x07);
  // Background in the high four bits, text colour in the low four: 4 and 15 give 0x4F.
  EXPECT_EQ(console.Cell(1, 2).attribute, 0x4F);
  EXPECT_EQ(console.CursorColumn(), 3);
  EXPECT_EQ(console.CursorRow(), 2);
}

TEST(TextConsole, ALineOfExactlyEightyCharactersTakesTwoRows) {
  TextConsole console;
  console.WriteLine(std::string(80, 'x'));
  // The 80th character already moved the cursor to row 2, and the line end moved it on to row 3.
  console.WriteLine("next");
  EXPECT_EQ(console.RowText(1), std::string(80, 'x'));
  EXPECT_EQ(console.RowText(2), "");
  EXPECT_EQ(console.RowText(3), "next");
}

TEST(TextConsole, ScrollsAtTheBottom) {
  TextConsole console;
  for (int i = 1; i <= 26; ++i) console.WriteLine("line " + std::to_string(i));
  EXPECT_EQ(console.RowText(1), "line 3");
  EXPECT_EQ(console.RowText(24), "line 26");
  EXPECT_EQ(console.RowText(25), "");
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST(TextConsole, ClearFillsWithBlanksInTheCurrentColoursAndHomesTheCursor) {
  TextConsole console;
  console.Write("abc");
  console.SetTextBackground(1);
  console.ClearScreen();
  EXPECT_EQ(console.RowText(1), "");
  EXPECT_EQ(console.Cell(80, 25).attribute, 0x17);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 1);
}

TEST(TextConsole, TypedLinesAreEchoedAndEndTheRow) {
  TextConsole console;
  console.Write("Choose :");
  console.MoveCursor(13, 1);
  console.EchoTypedLine("7");
  EXPECT_EQ(console.RowText(1), "Choose :    7");
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
}

}  // namespace
}  // namespace tipsnake
