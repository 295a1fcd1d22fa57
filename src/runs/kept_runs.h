#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/session_file.h"

// The runs the desktop game keeps: every run of `tipsnake` is recorded as a session file in the
// kept-runs folder, written as it goes, so the player can send any good run to a hall of fame
// afterwards (tipsnake-hall runs / send).
namespace tipsnake::runs {

// How many of the newest runs are kept; a run that put a row into its high-score table is kept
// besides, for ever.
inline constexpr std::size_t kKeptNewest = 50;

// $XDG_STATE_HOME/tipsnake/sessions, else $HOME/.local/state/tipsnake/sessions; empty when
// neither is set.
std::filesystem::path KeptRunsFolder(const char* xdgStateHome, const char* home);

struct KeptRun {
  std::string name;            // the file's name in the folder
  std::filesystem::path path;
  std::string date;            // when the run began, local time: "2027-01-04 20:22"
  int games = 0;               // games played to their end, Easy and Hard
  std::optional<double> bestHard;  // the best promille a Hard game ended with
  bool enteredTable = false;   // the high-score table at its end differs from the one at its start
  bool sent = false;           // marked sent (MarkSent)
  bool playing = false;        // a game running now is still writing it
};

struct Listing {
  std::vector<KeptRun> runs;            // oldest first; a run's number is its place here from 1
  std::vector<std::string> problems;    // one line for each file skipped ("NAME: why")
};

// Whether a finished run put a row into its high-score table: its table at the end differs from
// the one it started with, where a missing starting file is the table the game writes in its
// place (ten rows of "Nimbo"), so a first run in a new folder counts only for a row of its own.
bool EnteredTable(const session::Session& finished);

// Lists the folder's runs. An unfinished run that no game is writing any more (the game was
// killed, or crashed) is first completed as a closed window would have ended it. A missing folder
// lists nothing.
Listing ListKeptRuns(const std::filesystem::path& folder);
// The same, completing with the data files of `fallbackData` a run whose own game's folder
// (noted beside it) is gone or holds other files.
Listing ListKeptRuns(const std::filesystem::path& folder, const std::filesystem::path& fallbackData);

// The run a player names: its number in the listing (from 1), or its file name (with or without
// ".session"). nullopt when none matches.
std::optional<KeptRun> FindKeptRun(const Listing& listing, const std::string& nameOrNumber);
// The run `send` takes when none is named: the one with the best Hard promille not yet sent
// (the earlier on a tie); nullopt when every run with a Hard game is sent.
std::optional<KeptRun> BestUnsent(const Listing& listing);

// Notes that a run was sent to the hall at `hall` and became the submission `id`. False with
// `error` when the note cannot be written.
bool MarkSent(const std::filesystem::path& folder, const KeptRun& run, const std::string& hall,
              const std::string& id, std::string* error);

}  // namespace tipsnake::runs
