#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "session/session_snapshot.h"

namespace tipsnake {

// The page's run, recorded as the desktop's --record records it, handed to the page as the
// session ended as of now (as a closed tab ends it): every two seconds, when the page asks for
// it, and as soon as a Hard game's promille has entered the high-score table (the page then
// offers to send it to a hall of fame); at the program's end, the whole session.
class WebRunKeeper : public session::SnapshotHost {
 public:
  using SnapshotHost::SnapshotHost;

  void GameOver(double promille, bool hard) override;
  // The program has ended and the recording is finished: the page keeps the whole session.
  void Ended();

 protected:
  bool SnapshotDue() override;
  void SnapshotTaken(const session::Session& ended) override;

 private:
  static constexpr Ticks kKeepEvery = 2000 * kTicksPerMillisecond;
  static constexpr Ticks kLookEvery = 250 * kTicksPerMillisecond;
  void Tell(const session::Session& session, bool ended);
  Ticks keptAt_ = 0, lookedAt_ = 0;
  std::optional<double> bestHard_;
  // The table as a Hard game left it, until the name typed after it changes the file.
  std::optional<std::optional<std::string>> tableAfterHardGame_;
  // Whether the table has taken a Hard game's row since it was last looked at; a first run's
  // table of ten Nimbos, written before any game, is no row of the run's.
  bool TableTookTheHardGame();
  bool offer_ = false;
  bool entered_ = false;  // a Hard game of the run has put its row into the table
};

}  // namespace tipsnake
