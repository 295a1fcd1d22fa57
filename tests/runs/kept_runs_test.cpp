/*
 * Exercises the folder of recorded runs through real files in a temporary folder: naming, listing,
 * pruning, looking up and marking as sent. A run's identity is its start time plus an optional
 * counter, and the file names, the companion .folder files and the lines of the "sent" file are
 * all built on it. Tests write small session files under names from RunAt, call the function under
 * test, then look at the folder or at a fresh listing. A Listing is a snapshot, so tests that mark
 * a run list the folder again to see the effect.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "kept_run_fixtures.h"
#include "runs/kept_runs.h"
#include "runs/run_names.h"
#include "runs/run_pruning.h"
#include "scores/high_scores.h"

namespace tipsnake::runs::test {
namespace {

TEST(KeptRunsFolder, IsInTheStateFolderOfTheXdgBaseDirectories) {
  // An absolute state folder wins. A null or relative one falls back to .local/state under the
  // home folder, and with neither the result is empty.
  EXPECT_EQ(KeptRunsFolder("/state", "/home/p"), "/state/tipsnake/sessions");
  EXPECT_EQ(KeptRunsFolder(nullptr, "/home/p"), "/home/p/.local/state/tipsnake/sessions");
  EXPECT_EQ(KeptRunsFolder("relative", "/home/p"), "/home/p/.local/state/tipsnake/sessions");
  EXPECT_EQ(KeptRunsFolder(nullptr, nullptr), "");
}

TEST(RunNames, SayWhenARunBeganAndItsBestHardGame) {
  // The first run of a second gets no counter, and later ones get -2, -3 and so on, so two runs
  // begun in the same second keep separate names.
  EXPECT_EQ(RunOf(LocalTime(2027, 1, 4, 20, 22, 15), 1), "2027-01-04_20-22-15");
  EXPECT_EQ(RunOf(LocalTime(2027, 1, 4, 20, 22, 15), 3), "2027-01-04_20-22-15-3");
  EXPECT_EQ(RunFileName("2027-01-04_20-22-15", "873.4"), "2027-01-04_20-22-15_hard-873.4.session");
  struct Case {
    const char* name;
    const char* run;  // nullptr: not a run's file
    std::optional<double> bestHard;
  };
  // The parser takes only names that the writer could have made: -1 is refused because a first run
  // has no counter, and -02 because of its leading zero. In _hard--0.5 the first dash separates
  // and the second is the minus sign, giving -0.5.
  const Case cases[] = {
      {"2027-01-04_20-22-15.session", "2027-01-04_20-22-15", std::nullopt},
      {"2027-01-04_20-22-15_hard-873.4.session", "2027-01-04_20-22-15", 873.4},
      {"2027-01-04_20-22-15-2_hard--0.5.session", "2027-01-04_20-22-15-2", -0.5},
      {"2027-01-04_20-22-15-12.session", "2027-01-04_20-22-15-12", std::nullopt},
      {"2027-01-04_20-22-15-1.session", nullptr, std::nullopt},
      {"2027-01-04_20-22-15-02.session", nullptr, std::nullopt},
      {"2027-01-04_20-22-15_hard-.session", nullptr, std::nullopt},
      {"2027-01-04_20-22-15_hard-1x.session", nullptr, std::nullopt},
      {"2027-01-04_20-22-15_easy-3.session", nullptr, std::nullopt},
      {"2027-01-04_20-22.session", nullptr, std::nullopt},
      {"2027-01-04_20-22-15.txt", nullptr, std::nullopt},
      {"2027-01-04_20-22-15.folder", nullptr, std::nullopt},
      {"notes.session", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseRunFileName(c.name);
    ASSERT_EQ(parsed.has_value(), c.run != nullptr);
    if (!parsed) continue;
    EXPECT_EQ(parsed->run, c.run);
    EXPECT_EQ(parsed->bestHard, c.bestHard);
  }
  EXPECT_EQ(RunDate("2027-01-04_20-22-15-2"), "2027-01-04 20:22");
  // Counters compare as numbers; as plain text "-10" would sort before "-2". A name without a
  // counter comes before its numbered siblings.
  EXPECT_TRUE(RunBefore("2027-01-04_20-22-15-2", "2027-01-04_20-22-15-10"));
  EXPECT_TRUE(RunBefore("2027-01-04_20-22-15", "2027-01-04_20-22-15-2"));
  EXPECT_FALSE(RunBefore("2027-01-04_20-22-16", "2027-01-04_20-22-15-2"));
}

// The name of a run begun n hours after midnight on 1 January 2027, so a greater n is a later run.
// RunAt(60) is day 1 + 60 / 24 = 3 at hour 60 % 24 = 12, or 2027-01-03_12-00-00.
std::string RunAt(int n) { return RunOf(LocalTime(2027, 1, 1 + n / 24, n % 24, 0, 0), 1); }

TEST(EnteredTable, CountsARowOfTheRunsOwnNotTheTableAFirstRunWrites) {
  HighScoreTable table;
  FillDefaultHighScores(table);
  const std::string nimbos = HighScoreFileText(table);
  InsertHighScore(table, 1, 7.5, "Zoe");
  const std::string withZoe = HighScoreFileText(table);
  struct Case {
    std::optional<std::string> start, end;
    bool entered;
  };
  // With no file at the start, the end is measured against the default table, so only a row beyond
  // it counts. A table that already held Zoe at the start does not count again.
  const Case cases[] = {
      {std::nullopt, nimbos, false},   // a first run writes the table of ten Nimbos
      {std::nullopt, withZoe, true},
      {nimbos, nimbos, false},
      {nimbos, withZoe, true},
      {withZoe, withZoe, false},
      {std::nullopt, std::nullopt, false},  // the file never written
  };
  for (const Case& c : cases) {
    session::Session s;
    s.scores = c.start;
    s.finalScores = c.end;
    EXPECT_EQ(EnteredTable(s), c.entered) << (c.start ? "from a table" : "from no file");
  }
}

TEST(PruneKeptRuns, KeepsTheNewestRunsEveryRunThatEnteredItsTableAndEverythingElse) {
  TempFolder kept;
  const int runs = 60;
  // Runs 3, 10, 17 and so on up to 59 enter their table. Runs 1, 2 and 4 do not, so their survival
  // below has to come from being damaged, unfinished or locked.
  for (int n = 0; n < runs; ++n) {
    kept.Write(RunAt(n) + ".session", SmallSession(n % 7 == 3));
    kept.Write(RunAt(n) + ".folder", "/game\n");
  }
  kept.Write(RunAt(runs) + "_hard-2.5.session", SmallSession(false));  // the newest, renamed
  kept.Write("notes.txt", "the player's own");
  kept.Write(RunAt(0) + ".txt", "another pattern");
  kept.Write(RunAt(1) + ".session", "tipsnake-session 1\nversion");  // damaged: never removed
  std::string unfinished = SmallSession(false);
  // Cutting the text before its "end " leaves a session without its ending, as a run that was
  // broken off would.
  kept.Write(RunAt(2) + ".session", unfinished.substr(0, unfinished.find("end ")));
  // The file must exist before it is locked, since HeldLock opens it without creating it. The lock
  // lasts to the end of the test and, as flock ties it to this open file, it also stands against
  // another open within the same process.
  const HeldLock playing(kept / (RunAt(4) + ".session"));
  PruneKeptRuns(kept.path());
  for (int n = 0; n <= runs; ++n) {
    SCOPED_TRACE(RunAt(n));
    // Indexes 0 to 60 make 61 runs, and the newest kKeptNewest of them lie above 60 - kKeptNewest;
    // if that were 10, they would be 51 to 60. The cast keeps the subtraction signed.
    const bool newest = n > runs - static_cast<int>(kKeptNewest);
    const bool keep = newest || n % 7 == 3 || n == 1 || n == 2 || n == 4;
    EXPECT_EQ(kept.Exists(RunAt(n) + (n == runs ? "_hard-2.5.session" : ".session")), keep);
    // The newest run was written without a .folder file, so only the others have a companion that
    // must stay or go with its session.
    if (n < runs) {
      EXPECT_EQ(kept.Exists(RunAt(n) + ".folder"), keep);
    }
  }
  EXPECT_TRUE(kept.Exists("notes.txt"));
  EXPECT_TRUE(kept.Exists(RunAt(0) + ".txt"));
}

TEST(ListKeptRuns, ListsTheRunsOldestFirstAndSkipsEachDamagedFileWithOneLine) {
  TempFolder kept;
  // Written before the older run 1, so that the order of the listing cannot come from the order of
  // writing.
  kept.Write(RunAt(3) + "_hard-4.5.session", SmallSession(true));
  kept.Write(RunAt(1) + ".session", SmallSession(false));
  kept.Write(RunAt(3) + ".folder", "/game\n");
  kept.Write("sent", "");
  kept.Write(".2027-01-01_05-00-00.session.Ab12Cd", "a file being written");
  struct Damaged {
    std::string name, bytes, why;
  };
  const std::vector<Damaged> damaged = {
      {RunAt(2) + ".session", "hello\n", "line 1: not a Tipsnake session file"},
      {RunAt(4) + ".session", "", "the file is empty"},
      {RunAt(5) + ".session", "tipsnake-session 1\nversion Tipsnake 2.2 (port 1)\ndata zuvuri.gfx missing\n",
       "line 4: the file ends before the starting scores"},
      {RunAt(6) + ".session", SmallSession(false) + "more\n", "text after the end of the session"},
      {"notes.txt", "the player's own", "not a kept run"},
  };
  for (const Damaged& d : damaged) kept.Write(d.name, d.bytes);
  std::filesystem::create_directory(kept / (RunAt(7) + ".session"));
  // The link must be reported as a link, whatever it points to. The FIFO made next would block a
  // plain open for reading until a writer came, so a listing that opened it that way would hang
  // here.
  std::filesystem::create_symlink("/etc/passwd", kept / (RunAt(8) + ".session"));
  ::mkfifo((kept / (RunAt(9) + ".session")).c_str(), 0600);
  const Listing listing = ListKeptRuns(kept.path());
  ASSERT_EQ(listing.runs.size(), 2u);
  EXPECT_EQ(listing.runs[0].name, RunAt(1) + ".session");
  EXPECT_EQ(listing.runs[0].date, "2027-01-01 01:00");
  EXPECT_FALSE(listing.runs[0].bestHard);
  EXPECT_FALSE(listing.runs[0].enteredTable);
  EXPECT_EQ(listing.runs[1].name, RunAt(3) + "_hard-4.5.session");
  EXPECT_EQ(listing.runs[1].bestHard, 4.5);
  EXPECT_TRUE(listing.runs[1].enteredTable);
  EXPECT_EQ(listing.runs[1].path, kept / (RunAt(3) + "_hard-4.5.session"));
  // The three extra problems are the folder, the link and the FIFO. The companion .folder file,
  // "sent" and the dot file still being written must add none.
  ASSERT_EQ(listing.problems.size(), damaged.size() + 3) << ::testing::PrintToString(listing.problems);
  // Counts the problem lines that start with this name and a colon and also contain the reason;
  // rfind from position 0 tests for the prefix only. A count of 1 also rules out a file reported
  // twice.
  const auto said = [&](const std::string& name, const std::string& why) {
    return std::count_if(listing.problems.begin(), listing.problems.end(), [&](const std::string& line) {
      return line.rfind(name + ": ", 0) == 0 && line.find(why) != std::string::npos;
    });
  };
  for (const Damaged& d : damaged) EXPECT_EQ(said(d.name, d.why), 1) << d.name;
  EXPECT_EQ(said(RunAt(7) + ".session", "a folder"), 1);
  EXPECT_EQ(said(RunAt(8) + ".session", "a link"), 1);
  EXPECT_EQ(said(RunAt(9) + ".session", "not a plain file"), 1);
  EXPECT_TRUE(ListKeptRuns(kept / "missing").runs.empty());
}

// Runs 1 and 3 tie at 3 in a hard game, and run 2 has no hard result.
Listing ThreeRuns(TempFolder& kept) {
  kept.Write(RunAt(1) + "_hard-3.session", SmallSession(false));
  kept.Write(RunAt(2) + ".session", SmallSession(false));
  kept.Write(RunAt(3) + "_hard-3.session", SmallSession(false));
  return ListKeptRuns(kept.path());
}

TEST(FindKeptRun, FindsARunByItsNumberOrItsName) {
  TempFolder kept;
  const Listing listing = ThreeRuns(kept);
  struct Case {
    std::string asked;
    std::optional<std::string> found;
  };
  // Numbers are places in the listing, counted from 1. A name may omit .session but not the _hard
  // part, so RunAt(1) alone finds nothing. The row of nines does not fit in 64 bits and must be
  // not found, rather than wrap round to some run.
  const Case cases[] = {
      {"1", RunAt(1) + "_hard-3.session"},        {"3", RunAt(3) + "_hard-3.session"},
      {"0", std::nullopt},                         {"4", std::nullopt},
      {RunAt(2) + ".session", RunAt(2) + ".session"}, {RunAt(2), RunAt(2) + ".session"},
      {RunAt(1), std::nullopt},                    {"", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const auto found = FindKeptRun(listing, c.asked);
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (found) {
      EXPECT_EQ(found->name, *c.found);
    }
  }
}

TEST(BestUnsent, TakesTheBestHardRunNotSentTheEarlierOnATie) {
  TempFolder kept;
  Listing listing = ThreeRuns(kept);
  ASSERT_EQ(listing.runs.size(), 3u);
  EXPECT_EQ(BestUnsent(listing)->name, RunAt(1) + "_hard-3.session");
  std::string error;
  ASSERT_TRUE(MarkSent(kept.path(), listing.runs[0], "https://hall.example", "17", &error)) << error;
  listing = ListKeptRuns(kept.path());
  EXPECT_TRUE(listing.runs[0].sent);
  EXPECT_EQ(BestUnsent(listing)->name, RunAt(3) + "_hard-3.session");
  ASSERT_TRUE(MarkSent(kept.path(), listing.runs[2], "https://hall.example", "18", &error)) << error;
  // Run 2 is still unsent, but without a hard result it is no candidate, so nothing is left to
  // offer.
  EXPECT_FALSE(BestUnsent(ListKeptRuns(kept.path())));
}

TEST(MarkSent, KeepsTheMarkThroughARenameAndReadsTheMarksStrictly) {
  TempFolder kept;
  kept.Write(RunAt(1) + ".session", SmallSession(false));
  std::string error;
  const Listing before = ListKeptRuns(kept.path());
  ASSERT_EQ(before.runs.size(), 1u);
  ASSERT_TRUE(MarkSent(kept.path(), before.runs[0], "http://127.0.0.1:8080", "a1b2", &error)) << error;
  std::filesystem::rename(kept / (RunAt(1) + ".session"), kept / (RunAt(1) + "_hard-1.5.session"));
  // The mark holds the run's identity without the _hard part or the ending, which is why it still
  // matches after the rename.
  EXPECT_EQ(kept.Read("sent"), RunAt(1) + "\thttp://127.0.0.1:8080\ta1b2\n");
  const Listing after = ListKeptRuns(kept.path());
  ASSERT_EQ(after.runs.size(), 1u);
  EXPECT_TRUE(after.runs[0].sent);
  // A tab or a newline inside a field would break the one-line, tab-separated format, so such
  // marks are refused.
  EXPECT_FALSE(MarkSent(kept.path(), after.runs[0], "a\thall", "1", &error));
  EXPECT_FALSE(MarkSent(kept.path(), after.runs[0], "hall", "1\n2", &error));
  kept.Write("sent", kept.Read("sent") + "not a mark\n" + RunAt(2) + "\thall\n" + RunAt(3) + "\thall\tid");
  const Listing damaged = ListKeptRuns(kept.path());
  EXPECT_TRUE(damaged.runs[0].sent);
  EXPECT_EQ(damaged.problems, (std::vector<std::string>{"sent:2: not a line RUN, HALL, ID (by tabs); it is ignored",
                                                        "sent:3: not a line RUN, HALL, ID (by tabs); it is ignored",
                                                        "sent:4: not a line RUN, HALL, ID (by tabs); it is ignored"}));
}

}  // namespace
}  // namespace tipsnake::runs::test
