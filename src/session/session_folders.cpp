/*
 * Ties a session to the folders around it. Begin reads a folder into a session head, and
 * CheckCompatible builds the same head for the folder at hand and compares the two, so both sides
 * are checksummed by the same code. PrepareScratchFolder then copies the files the session lists
 * into a folder of their own, where ScratchFolder supplies the path and cleans up afterwards.
 */
#include "session/session_folders.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <system_error>

#include "dos/dos_names.h"

namespace tipsnake::session {

namespace {

std::span<const std::uint8_t> BytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

// The limit is (16384 - 64) / 4 = 4080 bytes: a byte written as \xHH takes four characters, so
// even a fully escaped file fits on one session line with its keyword and quotes. A larger file
// gives nullopt, just like a missing one.
std::optional<std::string> ReadScores(const std::filesystem::path& folder) {
  return ReadWholeFile(DosPathOf(folder, kScoreFile), (kMaxLineLength - 64) / 4);
}

Session Begin(const std::filesystem::path& folder, std::vector<std::string> arguments) {
  Session s;
  for (std::string_view name : kDataFiles) {
    DataChecksum d{std::string(name), std::nullopt};
    if (auto bytes = ReadWholeFile(DosPathOf(folder, name), kMaxFileBytes)) d.checksum = Fnv1a64(BytesOf(*bytes));
    s.data.push_back(std::move(d));
  }
  s.scores = ReadScores(folder);
  // Parse refuses a session with more than kMaxArguments arguments, so the surplus is dropped
  // here: of 70 arguments the first 64 stay.
  arguments.resize(std::min(arguments.size(), kMaxArguments));
  s.arguments = std::move(arguments);
  return s;
}

std::string CheckCompatible(const Session& session, const std::filesystem::path& folder) {
  if (session.version != kProgramVersion) {
    return "the session was recorded by version \"" + session.version + "\"; this is \"" + std::string(kProgramVersion) + "\"";
  }
  const Session here = Begin(folder, {});
  // Entries are compared by position, so session.data must hold the kDataFiles names in their
  // order, as Begin and Parse both leave it.
  for (std::size_t i = 0; i < here.data.size(); ++i) {
    if (here.data[i] == session.data[i]) continue;
    const std::string& name = here.data[i].name;
    if (!session.data[i].checksum) return "the session was recorded without " + name + ", which is in " + folder.string();
    if (!here.data[i].checksum) return "the session was recorded with " + name + ", which is missing in " + folder.string();
    return "the data file " + name + " in " + folder.string() + " is not the one the session was recorded with";
  }
  return "";
}

bool PrepareScratchFolder(const Session& session, const std::filesystem::path& folder,
                          const std::filesystem::path& scratch, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(scratch, ec);
  for (const DataChecksum& d : session.data) {
    // A file that was missing at the recording is not copied, even if `folder` has it now.
    if (!d.checksum) continue;
    std::filesystem::copy_file(DosPathOf(folder, d.name), scratch / d.name, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + d.name + " into " + scratch.string() + ": " + ec.message();
      return false;
    }
  }
  if (session.scores) {
    std::ofstream out(scratch / std::string(kScoreFile), std::ios::binary | std::ios::trunc);
    out.write(session.scores->data(), static_cast<std::streamsize>(session.scores->size()));
    if (!out) {
      *error = "cannot write the high-score file into " + scratch.string();
      return false;
    }
  }
  return true;
}

// Only picks a random name; the folder itself is created by PrepareScratchFolder when it is given
// this path.
ScratchFolder::ScratchFolder() {
  std::random_device device;
  path_ = std::filesystem::temp_directory_path() /
          ("tipsnake-replay-" + std::to_string(device()) + std::to_string(device()));
}

// The error code overload keeps a file that cannot be removed from throwing out of the destructor;
// the error is dropped.
ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tipsnake::session
