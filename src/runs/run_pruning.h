#pragma once
#include <filesystem>

namespace tipsnake::runs {

// Removes the runs the folder keeps no longer: of the runs older than the kKeptNewest newest,
// each finished one whose high-score table it left as it was (with its folder note). A run being
// played, one that cannot be read and any file of another name are never touched.
void PruneKeptRuns(const std::filesystem::path& folder);

}  // namespace tipsnake::runs
