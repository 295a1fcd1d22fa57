/*
 * Deletes old runs in one pass: it lists the names, sorts them by age, spares the newest and looks
 * into the others. Each of those must open, lock, read and parse before it can go, and a failure
 * at any step keeps it.
 */
#include "runs/run_pruning.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "runs/kept_runs.h"
#include "runs/run_files.h"
#include "runs/run_names.h"
#include "session/session_file.h"

namespace tipsnake::runs {

void PruneKeptRuns(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::string>> runs;  // RUN, the file's name
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (const auto parsed = ParseRunFileName(name)) runs.emplace_back(parsed->run, name);
  }
  if (runs.size() <= kKeptNewest) return;
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return RunBefore(a.first, b.first); });
  // The oldest come first, so cutting the end spares the newest; if kKeptNewest were 10, 12 runs
  // would leave the first 2 to look at. The test above keeps the subtraction from wrapping round.
  runs.resize(runs.size() - kKeptNewest);
  for (const auto& [run, name] : runs) {
    std::string why, bytes;
    // `file` lives until the end of this turn, so the lock is still held at the unlinks.
    const OpenFile file = OpenPlainFile(folder / name, &why);
    // The lock is held while the file is looked at, so a game that starts to write it waits.
    if (!file.IsOpen() || !TryLock(file) || !ReadAll(file, session::kMaxFileBytes, bytes, &why)) continue;
    const auto session = session::Parse(bytes, nullptr);
    if (!session || EnteredTable(*session)) continue;
    ::unlink((folder / name).c_str());
    ::unlink((folder / (run + std::string(kFolderNoteSuffix))).c_str());
  }
}

}  // namespace tipsnake::runs
