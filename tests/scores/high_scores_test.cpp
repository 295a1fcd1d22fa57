/*
 * Takes the high score table through its whole life: default contents, file text, writing, reading
 * back, ranking a result and inserting a row. The fixture gives each test its own temporary
 * folder, headless machine and table, and the tests judge the outcome by the file's bytes, the
 * rows read back or the run-time error code. Writing goes through zlgr22.tmp beside zlgr22.hip, so
 * the failure tests look at both names to see that the old table survives. Tests that shrink the
 * file size limit do so in a child process and inspect the folder from the parent.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "scores/high_scores.h"
#include "support/data_files.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::HeadlessRun;
using testing::TempFolder;

// All ten numbers come first and all ten names after them, not pairs. Row n holds 5.5 - n / 2, so
// row 1 is 5.00 and row 10 is 0.50, and the numbers are padded with blanks to six characters.
const std::string kDefaultFile =
    "  5.00\r\n  4.50\r\n  4.00\r\n  3.50\r\n  3.00\r\n  2.50\r\n  2.00\r\n  1.50\r\n  1.00\r\n  0.50\r\n"
    "Nimbo\r\nNimbo\r\nNimbo\r\nNimbo\r\nNimbo\r\nNimbo\r\nNimbo\r\nNimbo\r\nNimbo\r\nNimbo\r\n";

// The file's text for ten promille lines and ten name lines as given.
std::string FileOf(const std::vector<std::string>& numbers, const std::vector<std::string>& names) {
  // The numbers are passed as text so that a test can also put in words the writer would not
  // produce. An empty list adds no lines: FileOf({}, names) gives the name half alone, to follow a
  // number half written by hand.
  std::string text;
  for (const std::string& n : numbers) text += n + "\r\n";
  for (const std::string& n : names) text += n + "\r\n";
  return text;
}

// Rows are counted from 1 to 10, with row 11 as the spare row that an insertion fills.
struct HighScores : ::testing::Test {
  TempFolder folder;
  HeadlessHost host;
  // Must stay below folder and host, because members are built in the order of declaration and
  // this one takes both.
  Machine machine{host, folder.path()};
  HighScoreTable table;

  // Runs an operation; the run-time error code it stopped with, or 0.
  template <typename F>
  int ErrorOf(F operation) {
    // Other exception types are not caught here, so they fail the test instead of passing for an
    // error code.
    try {
      operation();
      return 0;
    } catch (const RunTimeError& e) {
      return e.code;
    }
  }
  // In a child process of a death test: writes the table where files may grow to `bytes` only,
  // and exits with the run-time error (0 for none).
  void WriteWithFileSizeLimit(rlim_t bytes) {
    // Sets the soft and the hard limit together. A process without privileges cannot raise its
    // hard limit again, so calling this in the test process itself would cripple the tests that
    // follow.
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _Exit skips destructors and exit handlers, so the child does not tear down the folder that
    // the parent examines next. The error code becomes the exit status, which has room for 0 to
    // 255.
    std::_Exit(ErrorOf([&] { WriteHighScores(machine, table); }));
  }
  HighScoreTable Default() {
    HighScoreTable t;
    FillDefaultHighScores(t);
    return t;
  }
};

TEST_F(HighScores, TheDefaultTableIsWrittenByteForByte) {
  FillDefaultHighScores(table);
  WriteHighScores(machine, table);
  EXPECT_EQ(folder.Read("zlgr22.hip"), kDefaultFile);
  // The text is first written under this second name; after a successful write nothing may be left
  // there.
  EXPECT_FALSE(folder.Exists("zlgr22.tmp"));
  HighScoreTable back;
  ReadHighScores(machine, back);
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(back[row], table[row]) << row;
}

TEST_F(HighScores, StartUpCreatesTheMissingFileAndLeavesAnExistingOneAlone) {
  testing::WriteStartUpDataFiles(folder);
  // The times are milliseconds on the script's clock: the answer 0 at once, then Enter, Escape and
  // Enter at 60, 65 and 75 seconds. Both runs use the same script, so the file in the folder is
  // what differs between them.
  const HeadlessScript answerThenKey = HeadlessScript{}.Type(0, "0").Key(60000, {13, 0x1C}).Key(65000, {27, 1}).Key(75000, {13, 0x1C});
  {
    // The inner block ends the first run before the file is replaced and a second run starts in
    // the same folder.
    HeadlessRun run(folder.path(), answerThenKey);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(folder.Read("zlgr22.hip"), kDefaultFile);
  }
  // This is no readable table, so a start-up that rewrote or repaired the file would change its
  // bytes. The run must also end with 0, not with a number error.
  folder.Write("zlgr22.hip", "damaged\x1A");
  HeadlessRun run(folder.path(), answerThenKey);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(folder.Read("zlgr22.hip"), "damaged\x1A");
}

TEST_F(HighScores, PromillesHaveTwoDecimalsRightAlignedInSixAndWiderOnesInFull) {
  FillDefaultHighScores(table);
  struct Case {
    double promille;
    const char* line;
  };
  // Six is a least width, not a limit: -1.5 takes five characters and gets one blank, 123.46 fills
  // the six exactly, 1000.00 takes seven. Rounding comes before padding, so 9.999 becomes 10.00
  // and then gets a single blank.
  const Case cases[] = {{123.456, "123.46"}, {1000, "1000.00"}, {12345.5, "12345.50"}, {-1.5, " -1.50"},
                        {3.14159, "  3.14"}, {0.0, "  0.00"},   {9.999, " 10.00"}};
  for (const Case& c : cases) {
    table[1].promille = c.promille;
    const std::string text = HighScoreFileText(table);
    // Row 1 is the first line of the text, so everything up to the first line end is its number.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), c.line) << c.promille;
  }
}

// A hand-edited file may hold any number the reader takes, up to the largest a double holds;
// written back in full it must read again as the same value, or the next screen stops with 106.
TEST_F(HighScores, TheLargestPromillesAWordCanHoldAreWrittenInFullAndReadBackTheSame) {
  FillDefaultHighScores(table);
  // The largest finite double, followed by two values a little below it in size. Multiplying any
  // of the three by 100, as rounding to two decimals might, would overflow: 9e306 * 100 is 9e308,
  // past the limit of about 1.8e308.
  table[1].promille = 1.7976931348623157e308;
  table[2].promille = 9e306;
  table[3].promille = -1e307;
  WriteHighScores(machine, table);
  const std::string text = folder.Read("zlgr22.hip");
  EXPECT_EQ(text.find("inf"), std::string::npos);
  HighScoreTable back;
  ReadHighScores(machine, back);
  // Compared exactly, not nearly. Doubles of this size are whole numbers, so two decimals lose
  // nothing once all the digits are written.
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(back[row].promille, table[row].promille) << "row " << row;
  EXPECT_EQ(HighScoreFileText(back), text);
}

TEST_F(HighScores, NamesAreWrittenAsStoredButLineBreakingCodesBecomeSpaces) {
  FillDefaultHighScores(table);
  table[1].name = "  ab  ";
  table[2].name = "";
  // The literal is split after \x1A because the d would otherwise be read as a further hex digit.
  // The seven characters include three that would end a line or the file: CR, LF and Ctrl-Z.
  table[3].name = std::string("a\rb\nc\x1A" "d", 7);
  table[4].name = "\xE4\x01\x7F";
  WriteHighScores(machine, table);
  const std::string text = folder.Read("zlgr22.hip");
  // The leading line end belongs to the last number. The empty name leaves an empty line, which
  // keeps the names below it in their rows.
  EXPECT_NE(text.find("\r\n  ab  \r\n\r\na b c d\r\n\xE4\x01\x7F\r\nNimbo\r\n"), std::string::npos);
  HighScoreTable back;
  ReadHighScores(machine, back);
  EXPECT_EQ(back[1].name, "  ab  ");
  EXPECT_EQ(back[3].name, "a b c d");
  EXPECT_EQ(back[4].name, "\xE4\x01\x7F");
  // A line break written as it stands inside name 3 would add lines and push the later names out
  // of their rows.
  EXPECT_EQ(back[10].name, "Nimbo") << "the rows after it still read back";
}

TEST_F(HighScores, ReadingFollowsTheRunTimesRulesForNumbersAndLines) {
  const std::vector<std::string> tenNumbers = {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0.25"};
  const std::vector<std::string> tenNames(10, "Nimbo");
  struct Case {
    const char* what;
    std::string file;
    int row;
    double promille;
    std::string name;
  };
  std::vector<std::string> withText = tenNumbers;
  // The number ends at the blank, and the rest of its line is dropped instead of being taken for
  // the next number.
  withText[2] = "7.5 points, well done";
  std::vector<std::string> longNames = tenNames;
  longNames[0] = "Quorndelvik";
  longNames[1] = "   lead";
  longNames[2] = "tab\there";
  // Numbers are found by skipping white space, even across line ends, while names are taken line
  // by line with their blanks. Thus a blank line among the numbers costs no row: 9, blank, 8 puts
  // 8 in row 2. Each case checks a single row, so some files appear twice with different rows.
  const std::vector<Case> cases = {
      {"a number followed by text", FileOf(withText, tenNames), 3, 7.5, "Nimbo"},
      {"a blank line among the numbers is skipped",
       "9\r\n\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n0.25\r\n" + FileOf({}, tenNames), 2, 8, "Nimbo"},
      {"... and the numbers after it shift up",
       "9\r\n\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n0.25\r\n" + FileOf({}, tenNames), 10, 0.25, "Nimbo"},
      {"leading blanks and tabs before a number", FileOf({" \t 9.5", "8", "7", "6", "5", "4", "3", "2", "1", "0"}, tenNames),
       1, 9.5, "Nimbo"},
      {"a name of more than eight characters", FileOf(tenNumbers, longNames), 1, 9, "Quorndel"},
      {"leading spaces belong to the name", FileOf(tenNumbers, longNames), 2, 8, "   lead"},
      {"a tab belongs to the name", FileOf(tenNumbers, longNames), 3, 7, "tab\there"},
      {"a short file reads as 0 and empty", "5.00\r\n4.50\r\n", 3, 0, ""},
      {"... with the names it has", FileOf(tenNumbers, {"one", "two"}), 2, 8, "two"},
      {"... and nothing after them", FileOf(tenNumbers, {"one", "two"}), 3, 7, ""},
      {"an empty file", "", 1, 0, ""},
      {"a Ctrl-Z ends the file", "5\r\n4\x1A" "3\r\n2\r\n", 3, 0, ""},
      {"a Ctrl-Z ends a name", FileOf(tenNumbers, {"ab\x1A" "cd", "ef"}), 1, 9, "ab"},
      {"... and everything after it", FileOf(tenNumbers, {"ab\x1A" "cd", "ef"}), 2, 8, ""},
      {"signs, exponents and decimals", FileOf({"-1.5", "+2", "1e2", "3.25E-1", "5", "4", "3", "2", "1", "0"}, tenNames),
       3, 100, "Nimbo"},
      {"Unix line ends", "9\n8\n7\n6\n5\n4\n3\n2\n1\n0\nA\nB\nC\n", 2, 8, "B"},
  };
  for (const Case& c : cases) {
    folder.Write("zlgr22.hip", c.file);
    // Starts from a filled table so that rows the file does not reach have something to lose. In
    // the short file row 3 must turn from 4.00 and Nimbo into 0 and an empty name.
    HighScoreTable t = Default();
    ASSERT_EQ(ErrorOf([&] { ReadHighScores(machine, t); }), 0) << c.what;
    EXPECT_DOUBLE_EQ(t[c.row].promille, c.promille) << c.what;
    EXPECT_EQ(t[c.row].name, c.name) << c.what;
  }
}

TEST_F(HighScores, AMissingFileIsError2AndAWordThatIsNoNumber106) {
  // The folder is still empty here; the loop below creates the file.
  EXPECT_EQ(ErrorOf([&] { ReadHighScores(machine, table); }), 2);
  // A point needs digits on both sides, an exponent needs digits after the e, and one sign at most
  // may lead. The bad word stands second, after a number that reads well, so the error comes from
  // the word itself.
  for (const char* bad : {"five", "5,00", "1.", ".5", "1e", "--1", "0x10", "1.2.3", "inf"}) {
    folder.Write("zlgr22.hip", std::string("5.00\r\n") + bad + "\r\n");
    EXPECT_EQ(ErrorOf([&] { ReadHighScores(machine, table); }), 106) << bad;
  }
}

TEST_F(HighScores, TheRankIsTheFirstRowThatTheResultBeatsStrictly) {
  FillDefaultHighScores(table);
  struct Case {
    double promille;
    int rank;
  };
  // Ties go below the older row: 3.5 equals row 4 and so gets rank 5, while 3.51 beats it and gets
  // 4. A result of 0.5 only equals row 10, so it gets 0, which means no place in the table.
  for (const Case& c : {Case{3.5, 5}, Case{3.51, 4}, Case{0.5, 0}, Case{0.49, 0}, Case{0.51, 10}, Case{5.0, 2},
                        Case{5.01, 1}, Case{100, 1}}) {
    EXPECT_EQ(FindHighScoreRank(table, c.promille), c.rank) << c.promille;
  }
  // Whatever order the file had: the first row below wins.
  table[2].promille = 0.1;
  // 1.0 does not beat the 5.00 in row 1 but beats the 0.1 now in row 2, and the search stops there
  // although rows 3 to 8 hold more.
  EXPECT_EQ(FindHighScoreRank(table, 1.0), 2);
}

TEST_F(HighScores, InsertionMovesTheRowsBelowDownAndDropsTheLastIntoTheSpareRow) {
  FillDefaultHighScores(table);
  // Distinct names show which row went where; the default names are all alike.
  for (int row = 1; row <= 10; ++row) table[row].name = "N" + std::to_string(row);
  const HighScoreTable before = table;
  InsertHighScore(table, 1, 7.25, "Winner with a long name");
  EXPECT_EQ(table[1], (HighScoreRow{7.25, "Winner w"}));
  // Runs to row 11, so the old row 10 must have moved into the spare row.
  for (int row = 2; row <= 11; ++row) EXPECT_EQ(table[row], before[row - 1]) << row;

  table = before;
  InsertHighScore(table, 10, 0.75, "Last");
  for (int row = 1; row <= 9; ++row) EXPECT_EQ(table[row], before[row]) << row;
  EXPECT_EQ(table[10], (HighScoreRow{0.75, "Last"}));
  EXPECT_EQ(table[11], before[10]);
  WriteHighScores(machine, table);
  EXPECT_EQ(folder.Read("zlgr22.hip").find("N10"), std::string::npos) << "the spare row is never written";
}

TEST_F(HighScores, AKillWhileWritingLeavesTheOldFileWhole) {
  folder.Write("zlgr22.hip", kDefaultFile);
  table = Default();
  // Makes the new table differ from the file, so a write that got through would be noticed.
  InsertHighScore(table, 1, 9.99, "Killed");
  // The child may write 40 bytes; the kernel kills it (SIGXFSZ) in the write that goes past them,
  // in the middle of writing the file, as a crash or a kill would.
  EXPECT_EXIT(WriteWithFileSizeLimit(40), ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(folder.Read("zlgr22.hip"), kDefaultFile);
  // The new table needs 151 bytes, 80 for the numbers and 71 for the names, so the limit of 40
  // strikes among the numbers. The temporary file keeps exactly the bytes that fitted.
  EXPECT_EQ(folder.Read("zlgr22.tmp").size(), 40u) << "the half-written new table stayed aside";
  // The next write goes through and replaces the leftover too.
  WriteHighScores(machine, table);
  ReadHighScores(machine, table);
  EXPECT_EQ(table[1].name, "Killed");
  EXPECT_FALSE(folder.Exists("zlgr22.tmp"));
}

TEST_F(HighScores, AFullDiskIsDiskWriteError101AndKeepsTheOldFile) {
  folder.Write("zlgr22.hip", kDefaultFile);
  table = Default();
  std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG, as on a full disk
  EXPECT_EXIT(WriteWithFileSizeLimit(40), ::testing::ExitedWithCode(101), "");
  // The setting belongs to the whole process; left ignored, it would keep the signal from killing
  // the child in the test above if that ran later.
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(folder.Read("zlgr22.hip"), kDefaultFile);
  // Here the failed write returns to the program, which can still clean up; after a kill the
  // leftover stays.
  EXPECT_FALSE(folder.Exists("zlgr22.tmp")) << "the unfinished file is removed";
}

TEST_F(HighScores, AFileThatMayNotBeWrittenStaysAsItIsWithAccessDenied5) {
  // A folder in the file's place cannot be written by anyone, root included.
  std::filesystem::create_directory(folder / "zlgr22.hip");
  FillDefaultHighScores(table);
  EXPECT_EQ(ErrorOf([&] { WriteHighScores(machine, table); }), 5);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "zlgr22.hip"));
  EXPECT_FALSE(folder.Exists("zlgr22.tmp"));
  std::filesystem::remove(folder / "zlgr22.hip");

  if (geteuid() == 0) GTEST_SKIP() << "root writes write-protected files: the read-only case cannot bite";
  folder.Write("zlgr22.hip", "old");
  // Replacing a file by a rename needs write permission on the folder, not on the file, so this
  // case holds only if the file's own permission counts too.
  std::filesystem::permissions(folder / "zlgr22.hip", std::filesystem::perms::owner_read);
  EXPECT_EQ(ErrorOf([&] { WriteHighScores(machine, table); }), 5);
  EXPECT_EQ(folder.Read("zlgr22.hip"), "old");
  // With the file gone, only the folder's permissions can cause the error: they allow looking
  // inside but not creating a file.
  std::filesystem::remove(folder / "zlgr22.hip");
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(ErrorOf([&] { WriteHighScores(machine, table); }), 5) << "a write-protected folder";
}

}  // namespace
}  // namespace tipsnake
