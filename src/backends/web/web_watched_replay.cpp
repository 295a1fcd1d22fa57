#include "backends/web/web_watched_replay.h"

#include "backends/web/web_watch.h"
#include "session/promille_text.h"

namespace tipsnake {

WatchedReplay::WatchedReplay(Host& inner, const session::Session& session, std::filesystem::path dataFolder)
    : ReplayHost(inner, session, std::move(dataFolder), true), total_(session.retraces) {
  web_watch_progress(0, static_cast<double>(total_));
}

void WatchedReplay::RetraceBegan() {
  ReplayHost::RetraceBegan();
  web_watch_progress(static_cast<double>(Retraces()), static_cast<double>(total_));
}

void WatchedReplay::GameOver(double promille, bool hard) {
  // Told once the replay has found it as recorded.
  ReplayHost::GameOver(promille, hard);
  web_watch_game(++games_, session::PromilleText(promille).c_str(), hard ? 1 : 0);
}

void TellWatchVerdict(WatchVerdict verdict, const std::string& text) {
  web_watch_verdict(static_cast<int>(verdict), text.c_str());
}

}  // namespace tipsnake
