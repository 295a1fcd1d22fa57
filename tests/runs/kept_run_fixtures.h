#pragma once
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "kit_commands.h"
#include "runs/run_journal.h"
#include "session/recording_host.h"
#include "session/replay_host.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"
#include "support/temp_folder.h"

// What the kept runs' tests share: our data set, a recorded run, a replay, small session files.
namespace tipsnake::runs::test {

using testing::TempFolder;

// Our data set, written once for all the tests of this program (it never changes).
inline const std::filesystem::path& OurData() {
  static TempFolder folder;
  static const bool built = (kit::BuildCommand(folder.path()), true);
  (void)built;
  return folder.path();
}

inline void CopyData(const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  for (std::string_view name : session::kDataFiles) {
    std::filesystem::copy_file(OurData() / std::string(name), to / std::string(name));
  }
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
  return t;
}

// The port question answered, a Hard game (Enter on the menu, the snake turned into the wall),
// its name entry, the hall of fame, and the exit.
inline HeadlessScript AHardGame() {
  return HeadlessScript{}
      .Type(900, "2")
      .Key(5000, Keystroke{13, 0x1C})
      .Key(8000, Keystroke{13, 0x1C})
      .Key(11000, Keystroke{0, 77})
      .Key(18000, Keystroke{'a', 0x1E})
      .Key(18500, Keystroke{13, 0x1C})
      .Key(21000, Keystroke{13, 0x1C})
      .Key(25500, Keystroke{27, 1})
      .Key(27000, Keystroke{27, 1})
      .Key(40000, Keystroke{13, 0x1C})
      .End(50000);
}

struct KeptPlay {
  session::Session session;  // as recorded
  std::unique_ptr<RunJournal> journal;
};

// Plays `script` in `game`, recorded into the kept-runs folder `kept`.
inline KeptPlay PlayKept(const std::filesystem::path& game, const std::filesystem::path& kept, HeadlessScript script,
                         const std::tm& began) {
  KeptPlay play;
  play.session = session::Begin(game, {});
  play.journal = std::make_unique<RunJournal>(kept, game, began);
  HeadlessHost headless(std::move(script));
  headless.idleLimit = MillisecondsToTicks(60000);
  session::RecordingHost recorder(headless, play.session, play.journal.get());
  Machine machine(recorder, game);
  int exitCode = 124;
  try {
    exitCode = RunTipsnake(machine, {});
  } catch (const ScriptEnded&) {
  }
  recorder.Finish(exitCode, game);
  return play;
}

// Replays a session file on the test machine to its end; "" when it ends as recorded.
inline std::string ReplayToItsEnd(const std::filesystem::path& file) {
  std::string error;
  const auto recorded = session::ReadFile(file, &error);
  if (!recorded) return "unreadable: " + error;
  const session::ScratchFolder scratch;
  if (!session::PrepareScratchFolder(*recorded, OurData(), scratch.Path(), &error)) return error;
  HeadlessHost headless;
  headless.SetAudioAvailable(false);
  session::ReplayHost replay(headless, *recorded, scratch.Path(), false);
  Machine machine(replay, scratch.Path());
  try {
    replay.Finish(RunTipsnake(machine, recorded->arguments), scratch.Path());
  } catch (const session::ReplayDiverged& e) {
    return e.what();
  }
  return "";
}

// A small finished session file's text: no data files, no events; `enteredTable` when its
// high-score file at the end differs from the one at its start.
inline std::string SmallSession(bool enteredTable) {
  session::Session s = session::Begin("/nonexistent-folder", {});
  s.scores = "  1.00\r\n";
  s.finalScores = enteredTable ? "  2.00\r\n" : "  1.00\r\n";
  return session::Format(s);
}

// Holds a file's lock, as a game playing it does.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    ::flock(fd_, LOCK_EX);
  }
  ~HeldLock() { ::close(fd_); }

 private:
  int fd_;
};

}  // namespace tipsnake::runs::test
