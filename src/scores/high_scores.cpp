#include "scores/high_scores.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "dos/dos_files.h"
#include "dos/format_fixed.h"
#include "dos/run_time_error.h"
#include "scores/replace_file.h"

namespace tipsnake {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEndOfFile = TextFileReader::kEndOfFile;  // Ctrl-Z, or past the end

bool IsBlank(std::uint8_t c) { return c <= 32; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A real number as the run time reads it: an optional sign, digits, optionally a point and more
// digits, optionally an exponent (e or E, optional sign, digits).
bool IsRealNumber(std::string_view word) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < word.size() && IsDigit(word[i])) ++i;
    return i > from;
  };
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < word.size() && word[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == word.size();
}

// Skips every character of code 32 or less, then takes the word up to the next one as a real
// number. The end of the file (or a Ctrl-Z) before any word gives 0.
double ReadReal(TextFileReader& file) {
  for (;;) {
    const std::uint8_t c = file.PeekCharacter();
    if (c == kEndOfFile) return 0.0;
    if (!IsBlank(c)) break;
    file.ReadCharacter();
  }
  std::string word;
  while (!IsBlank(file.PeekCharacter())) word += static_cast<char>(file.ReadCharacter());
  if (!IsRealNumber(word)) RaiseRunTimeError(kErrorInvalidNumericFormat, "ReadHighScores");
  // The word is a well-formed number by now; strtod reads it as the C locale has it (the program
  // never sets another), and says when it is out of a double's range. (Not from_chars: the
  // browser build's C++ library has it for integers only.)
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(word.c_str(), &end);
  if (errno == ERANGE || end != word.c_str() + word.size()) {
    RaiseRunTimeError(kErrorInvalidNumericFormat, "ReadHighScores");
  }
  return value;
}

// Skips the rest of the line and its line end (CR LF, or a lone LF); stops at a Ctrl-Z.
void SkipRestOfLine(TextFileReader& file) {
  for (;;) {
    const std::uint8_t c = file.PeekCharacter();
    if (c == kEndOfFile) return;
    file.ReadCharacter();
    if (c == kLineFeed) return;
    if (c == kCarriageReturn) {
      if (file.PeekCharacter() == kLineFeed) file.ReadCharacter();
      return;
    }
  }
}

// The characters of the line up to its end (or a Ctrl-Z), at most the first eight kept.
std::string ReadName(TextFileReader& file) {
  std::string name;
  for (;;) {
    const std::uint8_t c = file.PeekCharacter();
    if (c == kEndOfFile || c == kCarriageReturn || c == kLineFeed) break;
    file.ReadCharacter();
    if (name.size() < kHighScoreNameLength) name += static_cast<char>(c);
  }
  SkipRestOfLine(file);
  return name;
}

// A name is written as stored, except that a code that would end its line or the file early
// (LF, CR, Ctrl-Z) is written as a space, so the rows after it still read back.
std::string NameForFile(std::string_view name) {
  std::string line(name.substr(0, std::min(name.size(), kHighScoreNameLength)));
  for (char& c : line) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == kLineFeed || code == kCarriageReturn || code == kEndOfFile) c = ' ';
  }
  return line;
}

}  // namespace

void FillDefaultHighScores(HighScoreTable& table) {
  for (int row = 1; row <= kHighScoreRows; ++row) {
    table[row].promille = 5.0 - 0.5 * (row - 1);
    table[row].name = "Nimbo";
  }
}

void ReadHighScores(Machine& machine, HighScoreTable& table) {
  TextFileReader file(machine.files(), kHighScoreFile, "ReadHighScores");
  for (int row = 1; row <= kHighScoreRows; ++row) {
    table[row].promille = ReadReal(file);
    SkipRestOfLine(file);
  }
  for (int row = 1; row <= kHighScoreRows; ++row) table[row].name = ReadName(file);
  file.Close();
}

std::string HighScoreFileText(const HighScoreTable& table) {
  std::string text;
  for (int row = 1; row <= kHighScoreRows; ++row) text += FormatFixed(table[row].promille, 6, 2) + "\r\n";
  for (int row = 1; row <= kHighScoreRows; ++row) text += NameForFile(table[row].name) + "\r\n";
  return text;
}

void WriteHighScores(Machine& machine, const HighScoreTable& table) {
  ReplaceFile(machine.files(), kHighScoreFile, HighScoreFileText(table), "WriteHighScores");
}

int FindHighScoreRank(const HighScoreTable& table, double promille) {
  for (int row = 1; row <= kHighScoreRows; ++row) {
    if (promille > table[row].promille) return row;
  }
  return 0;
}

void InsertHighScore(HighScoreTable& table, int rank, double promille, std::string_view name) {
  if (rank < 1 || rank > kHighScoreRows) return;
  for (int row = kHighScoreRows; row >= rank; --row) table[row + 1] = table[row];
  table[rank].promille = promille;
  table[rank].name = std::string(name.substr(0, std::min(name.size(), kHighScoreNameLength)));
}

}  // namespace tipsnake
