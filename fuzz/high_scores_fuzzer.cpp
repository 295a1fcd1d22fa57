// zlgr22.hip of any bytes: ReadHighScores either fills the table or stops with run-time error
// 106 (a word that is no number); a table it read, written and read again, gives the same rows,
// and writing those gives the same file.
#include "fuzz_pc.h"
#include "fuzz_support.h"
#include "platform/format_fixed.h"
#include "platform/headless/headless_host.h"
#include "platform/pc.h"
#include "platform/run_time_error.h"
#include "scores/high_scores.h"

using namespace tipsnake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& folder = fuzzing::Scratch();
  folder.Write(kHighScoreFile, data, size);
  HeadlessHost host;
  Pc& pc = fuzzing::FreshPc(host, folder.path());
  HighScoreTable first;
  try {
    ReadHighScores(pc, first);
  } catch (const RunTimeError& e) {
    FUZZ_REQUIRE(e.code == kErrorInvalidNumericFormat);
    FUZZ_REQUIRE(e.location == "ReadHighScores");
    return 0;
  }
  for (int row = 1; row <= kHighScoreRows; ++row) FUZZ_REQUIRE(first[row].name.size() <= kHighScoreNameLength);
  const std::string text = HighScoreFileText(first);
  WriteHighScores(pc, first);
  FUZZ_REQUIRE(folder.Read(kHighScoreFile) == text);
  HighScoreTable second;
  ReadHighScores(pc, second);
  for (int row = 1; row <= kHighScoreRows; ++row) {
    FUZZ_REQUIRE(second[row].name == first[row].name);
    // Promilles are kept with two decimals: the second reading is the first one rounded.
    FUZZ_REQUIRE(FormatFixed(second[row].promille, 6, 2) == FormatFixed(first[row].promille, 6, 2));
  }
  FUZZ_REQUIRE(HighScoreFileText(second) == text);
  WriteHighScores(pc, second);
  HighScoreTable third;
  ReadHighScores(pc, third);
  for (int row = 1; row <= kHighScoreRows; ++row) FUZZ_REQUIRE(third[row] == second[row]);
  return 0;
}
