#pragma once
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "runs/run_files.h"
#include "session/recording_observer.h"

namespace tipsnake::runs {

// A run written into the kept-runs folder as it is played: each line with one write as it
// comes (not flushed to the disk: that would be felt in the game), so a killed game leaves what
// was played; the game holds the file's lock until the run is over, which tells a live run from
// one a killed game left. The file is renamed for each better Hard game. Beside it, RUN.folder
// names the game's folder, whose data files a replay of the run needs.
class RunJournal : public session::RecordingObserver {
 public:
  // Starts the run's file in `folder` (made when missing) for a run that began at `began`
  // (local time) in `gameFolder`.
  RunJournal(std::filesystem::path folder, const std::filesystem::path& gameFolder, const std::tm& began);

  void HeadMade(const session::Session& head) override;
  void EventAdded(const session::Event& event) override;
  void GameEnded(double promille, bool hard) override;
  void Finished(const session::Session& session) override;

  // The run's file now; empty when none could be made.
  std::filesystem::path File() const { return file_.IsOpen() || finished_ ? path_ : std::filesystem::path(); }
  // What went wrong, to say once at the end ("the run was not kept: cannot write ..."); empty
  // when the run was kept whole.
  const std::string& Problem() const { return problem_; }

 private:
  void Write(const std::string& lines);
  std::filesystem::path folder_, path_;
  std::string run_;
  OpenFile file_;
  std::optional<double> bestHard_;
  bool finished_ = false;
  std::string problem_;
};

}  // namespace tipsnake::runs
