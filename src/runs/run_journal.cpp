/*
 * Records a run into its own file while it is played and keeps the file's name in step with the
 * best Hard game. The constructor makes the folder, claims a free name and locks the new file; the
 * observer calls then append text through Write until Finished closes it. When the file cannot be
 * made or written, file_ is closed, problem_ says why, and later calls write nothing.
 */
#include "runs/run_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <set>
#include <system_error>

#include "runs/run_names.h"
#include "session/promille_text.h"

namespace tipsnake::runs {

namespace {

// The runs the folder has names for already (their files and their notes).
std::set<std::string> RunsIn(const std::filesystem::path& folder) {
  std::set<std::string> runs;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (const auto parsed = ParseRunFileName(name)) runs.insert(parsed->run);
    // A name shorter than the suffix is compared from its start: for "a.b" this is 3 - 3 = 0, so
    // substr never begins past the end.
    const std::size_t note = name.size() - std::min(name.size(), kFolderNoteSuffix.size());
    // A note left without its run still takes the RUN, or the new run's note would replace it.
    if (name.substr(note) == kFolderNoteSuffix) runs.insert(name.substr(0, note));
  }
  return runs;
}

}  // namespace

RunJournal::RunJournal(std::filesystem::path folder, const std::filesystem::path& gameFolder, const std::tm& began)
    : folder_(std::move(folder)) {
  std::string why;
  if (!MakeFolders(folder_, &why)) {
    problem_ = "the run was not kept: " + why;
    return;
  }
  const std::set<std::string> taken = RunsIn(folder_);
  for (int number = 1; number <= kMostRunsInASecond && !file_.IsOpen(); ++number) {
    run_ = RunOf(began, number);
    // O_EXCL alone is not enough: a run renamed for a Hard game has left RUN.session free, and its
    // RUN would be given out twice.
    if (taken.count(run_)) continue;
    path_ = folder_ / RunFileName(run_, std::nullopt);
    // EEXIST here means that another game took the name after the listing, so the next number is
    // tried; another error would meet each number alike and ends the search.
    file_ = OpenFile(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file_.IsOpen() && errno != EEXIST) {
      problem_ = "the run was not kept: cannot write " + path_.string() + ": " + Reason(errno);
      return;
    }
  }
  if (!file_.IsOpen()) {
    problem_ = "the run was not kept: " + folder_.string() + " has too many runs of this second";
    return;
  }
  // A listing may hold the new, empty file's lock for a moment; it never keeps it long.
  while (::flock(file_.Fd(), LOCK_EX) != 0 && errno == EINTR) {
  }
  std::string ignored;  // without the note, a replay of the run takes the program's own data files
  ReplaceFile(folder_ / (run_ + std::string(kFolderNoteSuffix)), std::filesystem::absolute(gameFolder).string() + "\n",
              &ignored);
}

void RunJournal::Write(const std::string& lines) {
  if (!file_.IsOpen()) return;
  if (!WriteAll(file_.Fd(), lines)) {
    problem_ = "the run was not kept whole: cannot write " + path_.string() + ": " + Reason(errno);
    // The first failed write ends the recording, so no later line can follow a gap.
    file_.Close();
  }
}

void RunJournal::HeadMade(const session::Session& head) { Write(session::FormatHead(head)); }

void RunJournal::EventAdded(const session::Event& event) { Write(session::FormatEvent(event)); }

void RunJournal::GameEnded(double promille, bool hard) {
  // An equal result renames nothing: after 1.5, 1.2 and 2.0 in Hard games, only the first and the
  // last ask for a new name.
  if (!file_.IsOpen() || !hard || !std::isfinite(promille) || (bestHard_ && promille <= *bestHard_)) return;
  bestHard_ = promille;
  const std::filesystem::path renamed = folder_ / RunFileName(run_, session::PromilleText(promille));
  std::error_code ec;
  if (std::filesystem::exists(renamed, ec)) return;  // not ours: never replaced
  // Only the name changes: file_ stays open on the same file, so the writing and the lock go on.
  // After a failed rename path_ still names the file.
  if (::rename(path_.c_str(), renamed.c_str()) == 0) path_ = renamed;
}

void RunJournal::Finished(const session::Session& session) {
  Write(session::FormatEnd(session));
  // Must stand between the two calls: Write closes the file when it fails, so a file still open
  // here has its end written. File() needs finished_ to give the path after the close.
  finished_ = file_.IsOpen();
  file_.Close();  // the lock goes with it: the run is over
}

}  // namespace tipsnake::runs
