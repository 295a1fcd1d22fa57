/*
 * Wraps the POSIX calls with which kept files are opened, read, written, locked and replaced. A
 * reader passes one OpenFile from OpenPlainFile to ReadAll, and TryLock can lock that same
 * descriptor in between. Failures come back in the return value, often with a phrase for the
 * player in `why`.
 */
#include "runs/run_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tipsnake::runs {

OpenFile::~OpenFile() { Close(); }

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    // Closing first keeps the descriptor held until now from leaking. The test for self-assignment
    // must come before it, or Close would throw away the very descriptor to be moved.
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void OpenFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  // With -1 a second Close, or the destructor after one, does nothing; closing the same number
  // twice could hit a file opened since.
  fd_ = -1;
}

std::string Reason(int code) { return std::strerror(code); }

OpenFile OpenPlainFile(const std::filesystem::path& path, std::string* why) {
  // O_NONBLOCK lets the open of a named pipe return without a writer, so that the type test below
  // can turn it away. O_NOFOLLOW makes a link as the last part of the path fail with ELOOP.
  OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!file.IsOpen()) {
    *why = errno == ELOOP ? "a link, not a plain file" : "cannot be read (" + Reason(errno) + ")";
    return file;
  }
  struct stat status {};
  // The type is asked of the descriptor, not of the path, so the answer holds for the very file
  // that is read later, even if its name passes to another.
  if (::fstat(file.Fd(), &status) != 0) {
    *why = "cannot be read (" + Reason(errno) + ")";
    file.Close();
  } else if (!S_ISREG(status.st_mode)) {
    *why = S_ISDIR(status.st_mode) ? "a folder, not a plain file" : "not a plain file";
    file.Close();
  }
  return file;
}

bool ReadAll(const OpenFile& file, std::size_t limit, std::string& bytes, std::string* why) {
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = "cannot be read (" + Reason(errno) + ")";
      return false;
    }
    if (n == 0) return true;
    // Tested before the append, so `bytes` never grows past `limit`: with 100000, a first block of
    // 65536 fits and a second full one (131072 in all) fails. What was read before the failure
    // stays in `bytes`.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {
      *why = "larger than " + std::to_string(limit) + " bytes";
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only a part; the next turn goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TryLock(const OpenFile& file) {
  int result = 0;
  do {
    // The lock belongs to the open file, so it ends when `file` is closed.
    result = ::flock(file.Fd(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool MakeFolders(const std::filesystem::path& folder, std::string* why) {
  std::filesystem::path made;
  for (const std::filesystem::path& part : folder) {
    made /= part;
    // For "/a/b" this tries "/", "/a" and "/a/b". EEXIST also comes when a plain file has the
    // name, so the stat after the loop decides.
    if (::mkdir(made.c_str(), 0700) == 0 || errno == EEXIST) continue;
    *why = "cannot write " + folder.string() + ": " + Reason(errno);
    return false;
  }
  struct stat status {};
  const int error = ::stat(folder.c_str(), &status) != 0 ? errno : S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  if (error != 0) *why = "cannot write " + folder.string() + ": " + Reason(error);
  return error == 0;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, std::string* why) {
  // The temporary file is in the target's own folder because a rename cannot cross file systems.
  // mkostemp puts the name it chose in place of the X's, for the rename and the unlink.
  std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    *why = "cannot write " + path.parent_path().string() + ": " + Reason(errno);
    return false;
  }
  const bool written = WriteAll(fd, bytes);
  // Saved now, since the close below may change errno.
  const int writeError = errno;
  // The close comes first so that it happens even after a failed write; the rename is reached only
  // when both went well.
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = written ? errno : writeError;
    ::unlink(temporary.c_str());
    *why = "cannot write " + path.string() + ": " + Reason(error);
    return false;
  }
  return true;
}

}  // namespace tipsnake::runs
