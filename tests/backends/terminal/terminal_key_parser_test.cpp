/*
 * Checks how the bytes a terminal sends become PC keystrokes, a character with a scan code. Bytes
 * go in one at a time through Feed, which appends finished keys to a list; bytes that may begin a
 * longer sequence are held back until more arrive or Timeout says that nothing follows. Extended
 * keys carry character 0.
 */
#include <gtest/gtest.h>

#include "backends/terminal/terminal_key_parser.h"

namespace tipsnake {
namespace {

// Keystrokes as (character, scan code) pairs, which compare and print.
using Codes = std::vector<std::pair<int, int>>;

Codes CodesOf(const std::vector<Keystroke>& keys) {
  Codes codes;
  for (const Keystroke& k : keys) codes.emplace_back(k.character, k.scanCode);
  return codes;
}

Codes Parse(std::string_view bytes, bool thenTimeout = false) {
  TerminalKeyParser parser;
  std::vector<Keystroke> keys;
  for (char b : bytes) parser.Feed(static_cast<std::uint8_t>(b), keys);
  if (thenTimeout) parser.Timeout(keys);
  return CodesOf(keys);
}

std::pair<int, int> Extended(int scanCode) { return {0, scanCode}; }
// Inside this unnamed namespace the function hides the type of the same name, so code below it has
// to write tipsnake::Keystroke to mean the type.
std::pair<int, int> Keystroke(int character, int scanCode) { return {character, scanCode}; }

TEST(TerminalKeyParser, TerminalSequencesBecomePcKeys) {
  struct Case {
    const char* bytes;
    Codes keys;
  };
  // Cursor keys arrive as ESC [ or ESC O with the same result, and the modifier in 1;5B is
  // ignored. The two bytes of \r\n give one Enter, not two.
  const Case cases[] = {
      {"\x1b[A", {Extended(72)}},       {"\x1b[B", {Extended(80)}},      {"\x1b[D", {Extended(75)}},
      {"\x1b[C", {Extended(77)}},       {"\x1bOA", {Extended(72)}},      {"\x1b[1;5B", {Extended(80)}},
      {"\x1b[H", {Extended(71)}},       {"\x1b[F", {Extended(79)}},      {"\x1b[1~", {Extended(71)}},
      {"\x1b[4~", {Extended(79)}},      {"\x1b[5~", {Extended(73)}},     {"\x1b[6~", {Extended(81)}},
      {"\x1b[3~", {Extended(83)}},      {"\x1bOP", {Extended(59)}},      {"\x1b[24~", {Extended(134)}},
      {"\r", {Keystroke(13, 0x1C)}},    {"\n", {Keystroke(13, 0x1C)}},   {"\r\n", {Keystroke(13, 0x1C)}},
      {"\x7f", {Keystroke(8, 0x0E)}},   {"\b", {Keystroke(8, 0x0E)}},    {"P", {Keystroke('P', 0x19)}},
      {"h", {Keystroke('h', 0x23)}},    {"\xC3\xA4", {Keystroke(132, 0)}}, {"\x1b[200~", {}},
      {"\xE2\x82\xAC", {}},  // the euro sign has no PC character
  };
  // PrintToString escapes the control bytes, which would otherwise act on the terminal showing the
  // failure.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(TerminalKeyParser, ALoneEscapeIsTheEscapeKeyOnceNothingFollows) {
  TerminalKeyParser parser;
  std::vector<tipsnake::Keystroke> keys;
  parser.Feed(27, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(parser.Pending());
  parser.Timeout(keys);
  EXPECT_EQ(CodesOf(keys), (Codes{Keystroke(27, 0x01)}));
  EXPECT_FALSE(parser.Pending());

  EXPECT_EQ(Parse("\x1b\x1b", true), (Codes{Keystroke(27, 1), Keystroke(27, 1)}));
  // No timeout is needed here: q does not continue an escape sequence, so the held Escape comes
  // out ahead of it.
  EXPECT_EQ(Parse("\x1bq"), (Codes{Keystroke(27, 1), Keystroke('q', 0x10)}));
  EXPECT_TRUE(Parse("\x1b[", true).empty());  // an unfinished sequence is dropped
}

TEST(TerminalKeyParser, CharactersHaveTheScanCodesOfAUsKeyboard) {
  EXPECT_EQ(ScanCodeOfCharacter('a'), 0x1E);
  EXPECT_EQ(ScanCodeOfCharacter('A'), 0x1E);
  EXPECT_EQ(ScanCodeOfCharacter('1'), 0x02);
  EXPECT_EQ(ScanCodeOfCharacter('!'), 0x02);
  EXPECT_EQ(ScanCodeOfCharacter(' '), 0x39);
  EXPECT_EQ(ScanCodeOfCharacter(3), 0x2E);  // Ctrl+C
  EXPECT_EQ(ScanCodeOfCharacter(200), 0);
}

}  // namespace
}  // namespace tipsnake
