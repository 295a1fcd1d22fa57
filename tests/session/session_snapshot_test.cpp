// The session of a run that goes on, ended as if its window were closed now: it must be the very
// session a run closed at that moment records, replay to its end, and leave the recording as it
// would have been without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"
#include "kit_commands.h"
#include "session/recording_host.h"
#include "session/replay_host.h"
#include "session/session_folders.h"
#include "session/session_snapshot.h"
#include "shell/run_tipsnake.h"
#include "support/temp_folder.h"

namespace tipsnake::session {
namespace {

using testing::TempFolder;

constexpr Keystroke kEnter{13, 0x1C}, kRight{0, 77}, kEscape{27, 1};

// Our data set with a table whose last row is below nothing, so a game without a drink earns the
// name entry.
const std::filesystem::path& Folder() {
  static TempFolder folder;
  static const bool built = [] {
    kit::BuildCommand(folder.path());
    std::string table;
    for (const char* row : {"  5.00", "  4.50", "  4.00", "  3.50", "  3.00", "  2.50", "  2.00", "  1.50", "  1.00", " -0.50"}) {
      table += std::string(row) + "\r\n";
    }
    for (int i = 0; i < 10; ++i) table += "Nimbo\r\n";
    folder.Write(std::string(kScoreFile), table);
    return true;
  }();
  (void)built;
  return folder.path();
}

// A Hard game into the wall, the name "Ab", the hall of fame, the exit screen and the farewell.
HeadlessScript AHardGameWithItsName() {
  return HeadlessScript{}
      .Type(900, "0")
      .Key(6900, kEnter)
      .Key(10200, kEnter)
      .Key(13400, kRight)
      .Key(21700, Keystroke{'A', 0x1E})
      .Key(21800, Keystroke{'b', 0x30})
      .Key(21900, kEnter)
      .Key(25200, kEnter)
      .Key(28200, kEscape)
      .Key(36300, kEnter)
      .End(45000);
}

// At the first wait, key poll or retrace from `at` on: takes the snapshot, or (with `close`) ends
// the run there as a closed window does.
class EndsOnce : public SnapshotHost {
 public:
  EndsOnce(Host& inner, Session& recorded, const std::filesystem::path& folder, std::optional<Ticks> at, bool close)
      : SnapshotHost(inner, recorded, folder), at_(at), close_(close) {}
  std::optional<Session> taken;

 protected:
  bool SnapshotDue() override {
    if (!at_ || taken || Now() < *at_) return false;
    if (close_) throw ProgramEnd{kExitEndedFromOutside};
    return true;
  }
  void SnapshotTaken(const Session& ended) override { taken = ended; }

 private:
  std::optional<Ticks> at_;
  bool close_;
};

struct RecordedRun {
  std::optional<Session> snapshot;
  Session recorded;
};

// Records the script in a copy of the folder, with a snapshot or a close at `at`.
RecordedRun Record(std::optional<double> atMs, bool close) {
  TempFolder folder;
  for (const auto& file : std::filesystem::directory_iterator(Folder())) {
    std::filesystem::copy_file(file.path(), folder.path() / file.path().filename());
  }
  RecordedRun run;
  run.recorded = Begin(folder.path(), {});
  HeadlessHost headless(AHardGameWithItsName());
  headless.SetAudioAvailable(false);
  EndsOnce snapshots(headless, run.recorded, folder.path(),
                     atMs ? std::optional<Ticks>(MillisecondsToTicks(*atMs)) : std::nullopt, close);
  RecordingHost recorder(snapshots, run.recorded);
  snapshots.Follow(recorder);
  Machine machine(recorder, folder.path());
  int exitCode = 124;
  try {
    exitCode = RunTipsnake(machine, {});
  } catch (const ScriptEnded&) {
  }
  recorder.Finish(exitCode, folder.path());
  run.snapshot = snapshots.taken;
  return run;
}

// Replays a session headless to its end: "" when it replays as recorded, else why not.
std::string ReplayToTheEnd(const Session& session) {
  TempFolder scratch;
  std::string error;
  if (!PrepareScratchFolder(session, Folder(), scratch.path(), &error)) return error;
  HeadlessHost headless;
  headless.SetAudioAvailable(false);
  ReplayHost replay(headless, session, scratch.path(), false);
  Machine machine(replay, scratch.path());
  try {
    replay.Finish(RunTipsnake(machine, session.arguments), scratch.path());
  } catch (const ReplayDiverged& diverged) {
    return diverged.what();
  }
  return "";
}

const RecordedRun& Plain() {
  static const RecordedRun run = Record(std::nullopt, false);
  return run;
}

class SnapshotOfARun : public ::testing::TestWithParam<double> {};

TEST_P(SnapshotOfARun, IsTheSessionOfAWindowClosedThenAndReplaysToItsEnd) {
  const RecordedRun taken = Record(GetParam(), false);
  ASSERT_TRUE(taken.snapshot);
  const RecordedRun closed = Record(GetParam(), true);
  EXPECT_EQ(Format(*taken.snapshot), Format(closed.recorded));
  EXPECT_EQ(taken.snapshot->exitCode, kExitEndedFromOutside);
  int stops = 0;
  for (const Event& e : taken.snapshot->events) stops += e.kind == Event::Kind::kStop;
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(ReplayToTheEnd(*taken.snapshot), "");
  // The recording went on as if no snapshot had been taken.
  EXPECT_EQ(Format(taken.recorded), Format(Plain().recorded));
}

// On the text screen of the start, in the game, at the hall of fame with the new row, in the
// exit screen.
INSTANTIATE_TEST_SUITE_P(Moments, SnapshotOfARun, ::testing::Values(300.0, 15000.0, 26000.0, 33000.0));

TEST(SnapshotOfARun, AtTheHallOfFameHoldsTheNewRowAndTheGame) {
  const RecordedRun taken = Record(26000.0, false);
  ASSERT_TRUE(taken.snapshot);
  ASSERT_TRUE(taken.snapshot->finalScores);
  EXPECT_NE(taken.snapshot->finalScores, taken.snapshot->scores);
  EXPECT_NE(taken.snapshot->finalScores->find("Ab"), std::string::npos);
  int games = 0;
  for (const Event& e : taken.snapshot->events) games += e.kind == Event::Kind::kGame;
  EXPECT_EQ(games, 1);
  EXPECT_EQ(ReplayToTheEnd(Plain().recorded), "");
  EXPECT_EQ(Plain().recorded.exitCode, 0);
}

}  // namespace
}  // namespace tipsnake::session
