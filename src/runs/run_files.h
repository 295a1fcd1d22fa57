#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// The kept-runs folder's files as POSIX gives them: every file there is treated as hostile (no
// link followed, no wait on a named pipe, a limit on what is read), and a live game's file is
// known by the lock its game holds on it.
namespace tipsnake::runs {

// An open file descriptor, closed with it.
class OpenFile {
 public:
  explicit OpenFile(int fd = -1) : fd_(fd) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

 private:
  int fd_;
};

// What the system says of the error `code` ("Permission denied").
std::string Reason(int code);

// Opens a plain file to read it; closed, with `why`, when it cannot be or is something else.
OpenFile OpenPlainFile(const std::filesystem::path& path, std::string* why);
// The file's bytes, at most `limit`; false with `why` when it cannot be read or holds more.
bool ReadAll(const OpenFile& file, std::size_t limit, std::string& bytes, std::string* why);
bool WriteAll(int fd, std::string_view bytes);
// Takes the file's lock without waiting (the lock a game holds on its run while it plays);
// false when another holds it.
bool TryLock(const OpenFile& file);

// Makes the folder and the ones above it that are missing (only the owner may use the new ones).
bool MakeFolders(const std::filesystem::path& folder, std::string* why);
// Writes `bytes` to `path` through a temporary file beside it renamed over it.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, std::string* why);

}  // namespace tipsnake::runs
