#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "session/replay_host.h"

namespace tipsnake {

// A paced replay in the page that tells the page how far it is (its retrace against the
// recording's count) and each game's promille as the replay reaches it.
class WatchedReplay : public session::ReplayHost {
 public:
  WatchedReplay(Host& inner, const session::Session& session, std::filesystem::path dataFolder);

  void RetraceBegan() override;
  void GameOver(double promille, bool hard) override;

 private:
  std::uint64_t total_;
  int games_ = 0;
};

// How a replay in the page ended, for the page to show.
enum class WatchVerdict { kSameFrames = 0, kDiffers = 1, kRefused = 2 };
void TellWatchVerdict(WatchVerdict verdict, const std::string& text);

}  // namespace tipsnake
