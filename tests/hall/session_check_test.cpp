// The verification of a session in-process (the replaying child's part, without its lock-down):
// what each kind of session proves, and the reasons the others are refused.
#include "hall/session_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "hall/entry_watch.h"
#include "session/recording_host.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"
#include "support/temp_folder.h"
#include "kit_commands.h"

namespace tipsnake::hall {
namespace {

using testing::TempFolder;

const std::filesystem::path& OurData() {
  static TempFolder folder;
  static const bool built = (kit::BuildCommand(folder.path()), true);
  (void)built;
  return folder.path();
}

std::string KeptSession(const std::string& name) {
  const char* source = std::getenv("TIPSNAKE_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(source ? source : ".") / "tests/session/sessions" / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A game lost at once, then the name typed at its result screen; the starting table's rows are
// below any game's promille, so the game enters it. `easy` first turns the options to Easy.
std::string SessionTypingName(std::string_view name, bool easy = false) {
  TempFolder folder;
  for (std::string_view file : session::kDataFiles) {
    std::filesystem::copy_file(OurData() / std::string(file), folder.path() / std::string(file));
  }
  std::string table;
  for (int row = 0; row < 10; ++row) table += " -1.00\r\n";
  for (int row = 0; row < 10; ++row) table += "Nimbo\r\n";
  std::ofstream(folder.path() / "zlgr22.hip", std::ios::binary) << table;
  HeadlessScript script;
  script.Type(1400, "2").Key(5000, {13, 0x1C});
  if (easy) {
    // The options (the menu's second line), its first line toggled, and back to the top.
    script.Key(5500, {0, 80}).Key(6100, {13, 0x1C}).Key(7000, {13, 0x1C}).Key(7500, {27, 1}).Key(7700, {0, 72});
  }
  script.Key(8000, {13, 0x1C}).Key(11000, {0, 77}).Key(12500, {0, 80});
  double at = 17000;
  for (const char c : name) script.Key(at += 100, {static_cast<std::uint8_t>(c), 0});
  script.Key(18000, {13, 0x1C}).Key(21000, {13, 0x1C}).Key(24000, {0, 80}).Key(24300, {13, 0x1C})
      .Key(25500, {27, 1}).Key(27000, {27, 1}).Key(40000, {13, 0x1C}).End(50000);
  session::Session recorded = session::Begin(folder.path(), {});
  HeadlessHost headless(std::move(script));
  session::RecordingHost recorder(headless, recorded);
  Machine machine(recorder, folder.path());
  int exitCode = 124;
  try {
    exitCode = RunTipsnake(machine, {});
  } catch (const ScriptEnded&) {
  }
  recorder.Finish(exitCode, folder.path());
  return session::Format(recorded);
}

Verdict Check(const std::string& bytes) {
  TempFolder scratch;
  return CheckSession(bytes, OurData(), scratch.path(), {});
}

TEST(SessionCheck, AHardGameWithItsTypedNameIsAnEntry) {
  // Quotes, markup and code page 437's letters and faces, as typed.
  const Verdict v = Check(SessionTypingName("Z\"<\x84'\x01"));
  ASSERT_TRUE(v.accepted) << v.reason;
  ASSERT_EQ(v.entries.size(), 1u);
  EXPECT_EQ(v.entries[0].game, 1);
  EXPECT_EQ(v.entries[0].promille, "0");
  EXPECT_EQ(v.entries[0].name, "Z\"<\xc3\xa4'\xe2\x98\xba");
  EXPECT_EQ(v.version, session::kProgramVersion);
}

TEST(SessionCheck, GamesThatAskForNoNameAreEntriesWithoutOne) {
  // Nine Hard games at 0 promille, none beating the starting table.
  const Verdict v = Check(KeptSession("ten_minutes_of_hard_games.session"));
  ASSERT_TRUE(v.accepted) << v.reason;
  ASSERT_EQ(v.entries.size(), 9u);
  for (const Entry& e : v.entries) EXPECT_EQ(e.name, "");
  EXPECT_EQ(v.entries[8].game, 9);
}

TEST(SessionCheck, AnEasyGameGivesNoEntry) {
  const std::string easy = SessionTypingName("Anna", true);
  ASSERT_NE(easy.find(" game 0\n"), std::string::npos) << easy;
  const Verdict v = Check(easy);
  ASSERT_TRUE(v.accepted) << v.reason;
  EXPECT_TRUE(v.entries.empty());
}

// Each change of a good session, and the refusal it meets.
TEST(SessionCheck, ChangedSessionsAreRefusedWithTheirReason) {
  const std::string good = KeptSession("hard_game.session");
  const auto changed = [&](std::string_view from, std::string_view to) {
    std::string s = good;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string bytes;
    Refusal refusal;
    const char* reason;
  } cases[] = {
      {"a key", changed("1094 274407500 key 0 77", "1094 274407500 key 0 72"), Refusal::kReplayDiffers, "differs from the recording at retrace"},
      {"a checksum", changed("frame 140 7efa5a77d6c9fbda", "frame 140 7efa5a77d6c9fbdb"), Refusal::kReplayDiffers, "at retrace 140"},
      {"the version", changed("version Tipsnake 2.2 (port 1)", "version Tipsnake 2.3"), Refusal::kOtherVersion, "\"Tipsnake 2.3\""},
      {"a data file", changed("data zt22spr.dat 6f6269fb3a41d65b", "data zt22spr.dat 6f6269fb3a41d65c"), Refusal::kOtherData, "its zt22spr.dat is not this hall's"},
      {"cut off", good.substr(0, good.size() / 2), Refusal::kNotASession, "line "},
      {"noise", std::string(102400, '\x9c'), Refusal::kNotASession, "line 1"},
  };
  for (const Case& c : cases) {
    const Verdict v = Check(c.bytes);
    EXPECT_FALSE(v.accepted) << c.what;
    EXPECT_EQ(v.refusal, c.refusal) << c.what << ": " << v.reason;
    EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.what << ": " << v.reason;
    EXPECT_TRUE(v.entries.empty()) << c.what;
  }
}

TEST(SessionCheck, TenHoursOfClaimedPlayAreRefusedBeforeAnythingPlays) {
  std::string s = KeptSession("hard_game.session");
  session::Session parsed = *session::Parse(s, nullptr);
  parsed.events.back().at = static_cast<Ticks>(10.5 * 3600) * kTicksPerSecond;
  Verdict refused;
  EXPECT_FALSE(ReadSubmission(session::Format(parsed), ReleasedData(OurData()), &refused));
  EXPECT_EQ(refused.refusal, Refusal::kOverBudget);
  EXPECT_NE(refused.reason.find("10 hours"), std::string::npos) << refused.reason;
}

TEST(ScoreRows, ReadAsTheGameReadsThem) {
  const auto rows = ReadScoreRows("  2.50\r\n1e0\n-1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\nAnna\r\nB\x84rbel long name\r\n");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->promille[0], 2.5);
  EXPECT_EQ(rows->promille[1], 1.0);
  EXPECT_EQ(rows->promille[2], -1.0);
  EXPECT_EQ(rows->promille[9], 0.0);
  EXPECT_EQ(rows->name[0], "Anna");
  EXPECT_EQ(rows->name[1], "B\x84rbel l");  // eight characters kept
  EXPECT_EQ(rows->name[2], "");
  EXPECT_FALSE(ReadScoreRows("2,5\r\n"));  // the game stops with run-time error 106 there
}

}  // namespace
}  // namespace tipsnake::hall
