#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hall/verdict.h"
#include "session/replay_host.h"

namespace tipsnake::hall {

// A replay that notes each game as it ends and the name typed for it. At a game's end the
// high-score file in the replay's folder is the table its result screen will read: the row the
// game takes there (if any) is where its name stands once typed, which the table shows at the
// next game's end or at the end of the run.
class EntryWatch : public session::ReplayHost {
 public:
  EntryWatch(Host& inner, const session::Session& session, std::filesystem::path folder);

  void GameOver(double promille, bool hard) override;
  // Reads the last name; call once the run has ended.
  void RunEnded();

  // The Hard games, each with the name typed for it or, where it asked for none, the name the
  // hall gives it (see docs/hall.md); empty names where the session typed none.
  std::vector<Entry> Entries() const;

 private:
  struct Game {
    int number = 0;
    bool hard = false;
    std::string promille;
    std::int64_t promilleMilli = 0;
    double promilleValue = 0;
    int row = 0;  // the row its name goes into, 0 for none
    std::string tableBefore;  // the high-score file its result screen read
    std::optional<std::string> name;
  };
  void TakeTypedName();
  std::filesystem::path folder_;
  std::vector<Game> games_;
};

// The rows of a high-score file as the game reads them: the ten promilles, then the ten names;
// nullopt where the game would stop with a run-time error (a word that is not a number).
struct ScoreRows {
  double promille[10] = {};
  std::string name[10];
};
std::optional<ScoreRows> ReadScoreRows(std::string_view text);

}  // namespace tipsnake::hall
