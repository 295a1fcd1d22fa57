#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hall/verdict.h"
#include "session/session_file.h"

// Checking a submitted session: first what can be told without playing it (the strict reader,
// the version and data files, the claimed play time), then the replay itself.
namespace tipsnake::hall {

// The released data set a hall replays with: its folder and the checksums of its files, read
// once when the hall starts.
struct ReleasedData {
  explicit ReleasedData(std::filesystem::path folder);
  std::filesystem::path folder;
  std::vector<session::DataChecksum> files;
};

// Reads a submission and checks what needs no replay against the released data set. Returns the
// session, or sets `refused` with the reason it will never be replayed.
std::optional<session::Session> ReadSubmission(std::string_view bytes, const ReleasedData& data, Verdict* refused);

// Replays a session in `scratch` (an empty folder) with the data files of `data`, as
// tipsnake-headless --replay does, and gives the verdict with the entries it proves.
// `lockDown` is called once the scratch folder is ready, before anything plays.
using LockDownStep = std::function<bool(const std::filesystem::path& scratch, std::string* error)>;
Verdict CheckSession(std::string_view bytes, const std::filesystem::path& data, const std::filesystem::path& scratch,
                     const LockDownStep& lockDown);

}  // namespace tipsnake::hall
