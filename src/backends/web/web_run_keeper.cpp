#include "backends/web/web_run_keeper.h"

#include <algorithm>
#include <limits>

#include "backends/web/web_runs_page.h"
#include "session/session_folders.h"

namespace tipsnake {

void WebRunKeeper::GameOver(double promille, bool hard) {
  SnapshotHost::GameOver(promille, hard);
  if (!hard) return;
  bestHard_ = std::max(bestHard_.value_or(promille), promille);
  tableAfterHardGame_ = session::ReadScores(Folder());
}

bool WebRunKeeper::SnapshotDue() {
  const Ticks now = Now();
  if (now < lookedAt_ + kLookEvery) return false;
  lookedAt_ = now;
  if (TableTookTheHardGame()) {
    offer_ = true;
    return true;
  }
  return web_run_wanted() != 0 || now >= keptAt_ + kKeepEvery;
}

void WebRunKeeper::SnapshotTaken(const session::Session& ended) {
  keptAt_ = Now();
  Tell(ended, false);
}

bool WebRunKeeper::TableTookTheHardGame() {
  if (!tableAfterHardGame_ || session::ReadScores(Folder()) == *tableAfterHardGame_) return false;
  tableAfterHardGame_.reset();
  entered_ = true;
  return true;
}

void WebRunKeeper::Ended() {
  TableTookTheHardGame();  // a name typed just before the program ended
  Tell(Recorded(), true);
}

void WebRunKeeper::Tell(const session::Session& session, bool ended) {
  const std::string text = session::Format(session);
  web_run_keep(text.c_str(), bestHard_.value_or(std::numeric_limits<double>::quiet_NaN()),
               entered_ ? 1 : 0, ended ? 1 : 0, offer_ ? 1 : 0);
  offer_ = false;
}

}  // namespace tipsnake
