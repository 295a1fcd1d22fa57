#pragma once
#include <string>

#include "backends/headless/headless_host.h"
#include "scores/high_scores.h"
#include "support/keys.h"

// A Hard game that enters the high-score table, for the tests of what the game does with the
// table's file: a table that any game beats, the script of such a game and the table after it.
namespace tipsnake::testing {

inline constexpr Keystroke kLetterA{'A', 0x1E};

// No sound card; the title; Play; the snake sent right into the wall (0 promille, a Hard game);
// over a table of -1.00 rows it takes row 1 and the name "A"; then the hall of fame, Escape in
// the menu and a key for the exit picture.
inline HeadlessScript AGameThatTakesRowOne() {
  return HeadlessScript{}
      .Type(900, "0")
      .Key(5000, kEnterKey)
      .Key(8000, kEnterKey)
      .Key(11000, kRightArrow)
      .Key(17000, kLetterA)
      .Key(17500, kEnterKey)
      .Key(21000, kEnterKey)
      .Key(25000, kEscapeKey)
      .Key(30000, kEnterKey);
}

inline HighScoreTable LowTable() {
  HighScoreTable table;
  const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  for (int row = 1; row <= kHighScoreRows; ++row) table[row] = {-1.0, names[row - 1]};
  return table;
}
// The file after that game: row 1 is the new one, the rest moved down, "ten" dropped.
inline std::string LowTableWithRowOne() {
  HighScoreTable table = LowTable();
  InsertHighScore(table, 1, 0.0, "A       ");
  return HighScoreFileText(table);
}

}  // namespace tipsnake::testing
