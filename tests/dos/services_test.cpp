/*
 * Covers the small run-time services the game calls on a Machine: number formatting, delays, typed
 * numbers, the random generator and file checks. A headless host supplies scripted input, a chosen
 * time of day and a simulated clock, so results can be compared exactly. Bad input shows up as a
 * RunTimeError whose code the tests compare.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"
#include "dos/run_time_error.h"
#include "dos/services.h"

namespace tipsnake {
namespace {

TEST(FormatFixed, RoundsPadsAndNeverCuts) {
  struct Case {
    double x;
    int width, decimals;
    const char* text;
  };
  // The width is a minimum: 100.5 at width 4 still prints all six characters. A value that rounds
  // to zero loses its sign, so -0.001 gives 0.00, and the half in 0.125 goes up to 0.13.
  for (const Case& c : {Case{1.5, 6, 2, "  1.50"}, Case{100.5, 4, 2, "100.50"}, Case{123.456, 6, 2, "123.46"},
                        Case{5.0, 6, 2, "  5.00"}, Case{1000, 6, 2, "1000.00"}, Case{-0.5, 6, 2, " -0.50"},
                        Case{-0.001, 6, 2, "  0.00"}, Case{0.125, 0, 2, "0.13"}, Case{2.0, 1, 0, "2"}}) {
    EXPECT_EQ(FormatFixed(c.x, c.width, c.decimals), c.text) << c.x;
  }
}

TEST(DelayMs, ZeroDoesNotWaitAndOtherDelaysAdvanceTheClockExactly) {
  HeadlessHost host;
  Machine machine(host, ".");
  DelayMs(machine, 0);
  EXPECT_EQ(machine.Now(), 0u);
  DelayMs(machine, 800);
  DelayMs(machine, 50);
  EXPECT_EQ(machine.Now(), 850 * kTicksPerMillisecond);
}

struct ReadNumberCase {
  std::vector<std::string> lines;
  std::int32_t value;
};

TEST(ReadNumber, SkipsBlanksAndEmptyLinesAndDropsTheRestOfTheLine) {
  // Blank lines are read past until a word comes: the third case uses up two lines before -1. What
  // follows the word on its line, such as the rest after 258, is dropped.
  for (const ReadNumberCase& c : {ReadNumberCase{{"2"}, 2}, ReadNumberCase{{"   258  rest"}, 258},
                                  ReadNumberCase{{"", "  ", "-1"}, -1}, ReadNumberCase{{"\t7\tx"}, 7}}) {
    HeadlessScript script;
    for (const std::string& line : c.lines) script.Type(0, line);
    HeadlessHost host(script);
    Machine machine(host, ".");
    EXPECT_EQ(ReadNumber(machine), c.value);
  }
}

TEST(ReadNumber, AWordThatIsNotANumberIsError106) {
  for (const char* word : {"two", "2x", "0x10", "--1", "99999999999"}) {
    HeadlessHost host(HeadlessScript{}.Type(0, word));
    Machine machine(host, ".");
    try {
      ReadNumber(machine);
      FAIL() << word;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.code, 106) << word;
    }
  }
}

TEST(ReadNumber, InputThatEndsIsAReadErrorNotAHang) {
  HeadlessHost host(HeadlessScript{}.Type(0, "").EndOfInput(10));
  Machine machine(host, ".");
  try {
    ReadNumber(machine);
    FAIL();
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 100);
  }
}

TEST(RandomBelow, FollowsTheRunTimesGeneratorExactly) {
  HeadlessHost host({}, TimeOfDay{13, 45, 30, 12});
  Machine machine(host, ".");
  SeedRandom(machine);
  // The seed packs the time one byte per field, the hour highest: 13, 45, 30, 12 are 0D, 2D, 1E,
  // 0C.
  EXPECT_EQ(machine.random().SeedValue(), 0x0D2D1E0Cu);
  std::vector<std::uint32_t> values;
  for (int i = 0; i < 6; ++i) values.push_back(RandomBelow(machine, 100));
  // seed' = seed * 134775813 + 1 (mod 2^32); value = seed' * 100 / 2^32.
  std::uint32_t seed = 0x0D2D1E0Cu;
  for (std::uint32_t v : values) {
    seed = seed * 134775813u + 1u;
    EXPECT_EQ(v, static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * 100) >> 32));
    EXPECT_LT(v, 100u);
  }
}

TEST(Files, ExistenceNeedsANameAndAReadableFile) {
  HeadlessHost host;
  Machine machine(host, "/nonexistent-folder-for-tipsnake");
  EXPECT_FALSE(FileExists(machine, ""));
  EXPECT_FALSE(FileExists(machine, "zuvuri.gfx"));
}

}  // namespace
}  // namespace tipsnake
