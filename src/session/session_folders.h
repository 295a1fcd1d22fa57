#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/session_file.h"

// The folders around a session: the one it is recorded in (its data files, checked by
// checksum, and the high-score file at the start and the end), and the scratch folder a replay
// runs in.
namespace tipsnake::session {

// The session's head for a run in `folder`: version, data checksums, starting scores.
Session Begin(const std::filesystem::path& folder, std::vector<std::string> arguments);
// Why the recording cannot be replayed here: another version or other data files ("" when it can).
std::string CheckCompatible(const Session& session, const std::filesystem::path& folder);
// Fills `scratch` with the data files of `folder` and the session's starting high-score file.
bool PrepareScratchFolder(const Session& session, const std::filesystem::path& folder,
                          const std::filesystem::path& scratch, std::string* error);
std::optional<std::string> ReadScores(const std::filesystem::path& folder);

// A fresh folder under the system's temporary folder for one replay's files, removed with
// everything in it when the replay is over.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tipsnake::session
