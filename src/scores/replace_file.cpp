#include "scores/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "dos/run_time_error.h"

namespace tipsnake {

namespace {

// The run-time error of a failed write-side call. Creating a file can only miss with ENOENT
// when its folder is missing, which DOS calls path not found.
int WriteError(int error) {
  if (error == ENOENT) return kErrorPathNotFound;
  return RunTimeErrorForErrno(error, kErrorDiskWriteError);
}

// Removes the temporary file and stops with the error of `error`.
[[noreturn]] void Fail(int error, int fd, const std::filesystem::path& temporary, const std::string& who) {
  if (fd >= 0) ::close(fd);
  ::unlink(temporary.c_str());
  RaiseRunTimeError(WriteError(error), who);
}

}  // namespace

void ReplaceFile(const DosFiles& files, std::string_view name, std::string_view bytes, const std::string& who) {
  const std::filesystem::path target = files.PathOf(name);
  const std::filesystem::path temporary = files.PathOf(std::filesystem::path(name).replace_extension(".tmp").string());

  // The old file must be one that may be written, or it stays as it is.
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed) {
    const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) RaiseRunTimeError(WriteError(errno), who);
    ::close(probe);
  }

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RaiseRunTimeError(WriteError(errno), who);
  if (existed) ::fchmod(fd, old.st_mode & 07777);  // the new file keeps the old one's permissions

  std::size_t done = 0;
  while (done < bytes.size()) {
    const long n = files.WriteBlock(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno, fd, temporary, who);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) Fail(errno, fd, temporary, who);
  if (::close(fd) != 0) Fail(errno, -1, temporary, who);
  if (::rename(temporary.c_str(), target.c_str()) != 0) Fail(errno, -1, temporary, who);

  // The rename itself reaches the disk with the folder's entry.
  const int folder = ::open(files.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace tipsnake
