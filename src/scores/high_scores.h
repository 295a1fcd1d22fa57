#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/machine.h"

namespace tipsnake {

inline constexpr int kHighScoreRows = 10;
inline constexpr std::size_t kHighScoreNameLength = 8;
inline constexpr const char* kHighScoreFile = "zlgr22.hip";

struct HighScoreRow {
  double promille = 0.0;
  std::string name;  // at most 8 characters, any codes, spaces included
  bool operator==(const HighScoreRow&) const = default;
};

// The ten best results, best first, rows 1 to 10, and the spare row 11 that takes the row an
// insertion pushes off the bottom. It is read from the file again by every screen that uses it.
struct HighScoreTable {
  std::array<HighScoreRow, kHighScoreRows + 1> rows;
  HighScoreRow& operator[](int row) { return rows[static_cast<std::size_t>(row - 1)]; }
  const HighScoreRow& operator[](int row) const { return rows[static_cast<std::size_t>(row - 1)]; }
};

// Rows 1 to 10 become "Nimbo" with 5.0, 4.5, ... 0.5. The file is not touched.
void FillDefaultHighScores(HighScoreTable& table);

// Fills rows 1 to 10 from zlgr22.hip: ten numbers, then ten names. A missing file is run-time
// error 2, a word that is not a number 106; a short file gives 0 and empty names.
void ReadHighScores(Machine& machine, HighScoreTable& table);

// Replaces zlgr22.hip with rows 1 to 10: ten lines of the promille with two decimals,
// right-aligned in six characters, then the ten names, each line ended by CR LF.
void WriteHighScores(Machine& machine, const HighScoreTable& table);

// The first row (1..10) whose promille is strictly below `promille`; 0 when there is none.
int FindHighScoreRank(const HighScoreTable& table, double promille);

// Moves rows `rank`..10 down by one (row 10 into the spare row) and puts the new row at `rank`.
void InsertHighScore(HighScoreTable& table, int rank, double promille, std::string_view name);

// The file's text for rows 1 to 10.
std::string HighScoreFileText(const HighScoreTable& table);

}  // namespace tipsnake
