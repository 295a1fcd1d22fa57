#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/session_file.h"

namespace tipsnake::runs {

struct CompletedRun {
  session::Session session;
  std::optional<double> bestHard;  // the best promille a Hard game of the run ended with
};

// Ends a run that a killed or crashed game left unfinished as a window closed after its last
// complete event would have: its events are replayed on the test machine (as fast as it goes)
// with a stop at the next call, and that replay is recorded, so the calls, retraces, exit code
// and final high-score file are what the game would have written. When the program needs more
// of the cut-off call than the file kept (the time, a frame check, a game's end), the window is
// closed during that call instead. The replay uses the first of `dataFolders` with the run's data
// files. nullopt with `error` when it cannot be completed.
std::optional<CompletedRun> CompleteRun(const session::Session& unfinished,
                                        const std::vector<std::filesystem::path>& dataFolders, std::string* error);

}  // namespace tipsnake::runs
