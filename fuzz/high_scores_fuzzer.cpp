// zlgr22.hip of any bytes: ReadHighScores either fills the table or stops with run-time error
// 106 (a word that is no number); a table it read, written and read again, gives the same rows,
// and writing those gives the same file.
#include "backends/headless/headless_host.h"
#include "dos/format_fixed.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "fuzz_machine.h"
#include "fuzz_support.h"
#include "scores/high_scores.h"

using namespace tipsnake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& folder = fuzzing::Scratch();
  folder.Write(kHighScoreFile, data, size);
  HeadlessHost host;
  Machine& machine = fuzzing::FreshMachine(host, folder.path());
  HighScoreTable first;
  try {
    ReadHighScores(machine, first);
  } catch (const RunTimeError& e) {
    FUZZ_REQUIRE(e.code == kErrorInvalidNumericFormat);
    FUZZ_REQUIRE(e.location == "ReadHighScores");
    return 0;
  }
  for (int row = 1; row <= kHighScoreRows; ++row) FUZZ_REQUIRE(first[row].name.size() <= kHighScoreNameLength);
  const std::string text = HighScoreFileText(first);
  WriteHighScores(machine, first);
  FUZZ_REQUIRE(folder.Read(kHighScoreFile) == text);
  HighScoreTable second;
  ReadHighScores(machine, second);
  for (int row = 1; row <= kHighScoreRows; ++row) {
    FUZZ_REQUIRE(second[row].name == first[row].name);
    // Promilles are kept with two decimals: the second reading is the first one rounded.
    FUZZ_REQUIRE(FormatFixed(second[row].promille, 6, 2) == FormatFixed(first[row].promille, 6, 2));
  }
  FUZZ_REQUIRE(HighScoreFileText(second) == text);
  WriteHighScores(machine, second);
  HighScoreTable third;
  ReadHighScores(machine, third);
  for (int row = 1; row <= kHighScoreRows; ++row) FUZZ_REQUIRE(third[row] == second[row]);
  return 0;
}
