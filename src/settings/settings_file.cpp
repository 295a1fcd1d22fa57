#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "settings/settings_text.h"

namespace tipsnake {

namespace {

constexpr std::size_t kMostProblemsNamed = 5;

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

std::string Reason(int error) { return std::strerror(error); }

// Reads at most `limit` + 1 bytes of the open file; false on a read error (errno says which).
bool ReadUpTo(int fd, std::size_t limit, std::string& bytes) {
  bytes.resize(limit + 1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::filesystem::path SettingsFileOf(const char* xdgConfigHome, const char* home) {
  if (IsAbsolute(xdgConfigHome)) return std::filesystem::path(xdgConfigHome) / "tipsnake" / "settings";
  if (IsAbsolute(home)) return std::filesystem::path(home) / ".config" / "tipsnake" / "settings";
  return {};
}

SettingsRead ReadSettingsFile(const std::filesystem::path& file) {
  SettingsRead read;
  const std::string name = file.string();
  // Opened without waiting, so a named pipe in the file's place cannot hold the start up.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) read.problems.push_back(name + ": cannot be read (" + Reason(errno) + "); it is ignored");
    return read;
  }
  struct stat status {};
  std::string bytes;
  std::string whole;  // why the whole file is ignored
  if (::fstat(fd, &status) != 0) {
    whole = "cannot be read (" + Reason(errno) + ")";
  } else if (S_ISDIR(status.st_mode)) {
    whole = "is a folder, not a settings file";
  } else if (!S_ISREG(status.st_mode)) {
    whole = "is not a plain file";
  } else if (!ReadUpTo(fd, kLargestSettingsFile, bytes)) {
    whole = "cannot be read (" + Reason(errno) + ")";
  } else if (bytes.size() > kLargestSettingsFile) {
    whole = "is larger than 64 KiB, too large for a settings file";
  }
  ::close(fd);
  if (!whole.empty()) {
    read.problems.push_back(name + ": " + whole + "; it is ignored");
    return read;
  }
  std::vector<SettingsProblem> problems;
  read.settings = ParseSettings(bytes, &problems);
  for (std::size_t i = 0; i < problems.size() && i < kMostProblemsNamed; ++i) {
    read.problems.push_back(name + ":" + std::to_string(problems[i].line) + ": " + problems[i].what +
                            "; the line is ignored");
  }
  if (problems.size() > kMostProblemsNamed) {
    read.problems.push_back(name + ": " + std::to_string(problems.size() - kMostProblemsNamed) +
                            " more lines like these are ignored");
  }
  return read;
}

bool WriteSettingsFile(const std::filesystem::path& file, const DesktopSettings& settings, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (file.empty()) return fail("there is no home folder to keep settings in");
  const std::filesystem::path folder = file.parent_path();
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return fail("the folder " + folder.string() + " cannot be made (" + made.message() + ")");
  // A temporary name of its own, so two games writing at once do not write into one file.
  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(file.string() + " cannot be written (" + Reason(errno) + ")");
  const std::string text = FormatSettings(settings);
  // Not flushed to the disk before the rename: that can take long enough to be seen in a game,
  // and a file a crash leaves empty or damaged is one the next start ignores.
  if (!WriteAll(fd, text)) {
    const int why = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(file.string() + " cannot be written (" + Reason(why) + ")");
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int why = errno;
    ::unlink(temporary.c_str());
    return fail(file.string() + " cannot be written (" + Reason(why) + ")");
  }
  return true;
}

}  // namespace tipsnake
