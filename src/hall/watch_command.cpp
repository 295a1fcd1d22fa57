// `tipsnake-hall watch ID`: an entry's session fetched from the hall, checked as the hall checks a
// submission, and shown by the desktop program (`tipsnake --replay FILE` in the data folder).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>

#include "hall/client_http.h"
#include "hall/commands.h"
#include "hall/replay_child.h"
#include "hall/session_check.h"
#include "hall/sha256.h"

namespace tipsnake::hall {

namespace {

constexpr int kExitCannotShow = 1;

// The session's bytes, at most kMaxSubmissionBytes; nullopt after a line saying why not.
std::optional<std::string> Fetch(const Address& hall, const std::string& id, int seconds) {
  std::string bytes;
  bool tooLarge = false, tooSlow = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4 * seconds);
  auto client = Connect(hall, seconds);
  const auto r = client->Get((hall.base + "/v1/submissions/" + id + "/session").c_str(),
                             [&](const char* data, std::size_t length) {
                               tooLarge = bytes.size() + length > kMaxSubmissionBytes;
                               tooSlow = std::chrono::steady_clock::now() > until;
                               if (tooLarge || tooSlow) return false;
                               bytes.append(data, length);
                               return true;
                             });
  const std::string from = " from the hall at " + Printable(hall.url);
  if (tooLarge || tooSlow) {
    std::cerr << "tipsnake-hall: the session" << from << (tooLarge ? " is larger than 4 MiB" : " came too slowly")
              << "; it is not shown\n";
  } else if (!r) {
    std::cerr << "tipsnake-hall: cannot fetch the session" << from << ": " << NoAnswer(r.error()) << "\n";
  } else if (r->status == 404) {
    std::cerr << "tipsnake-hall: the hall at " << Printable(hall.url) << " has no submission " << id << "\n";
  } else if (r->status != 200) {
    std::cerr << "tipsnake-hall: cannot fetch the session" << from << ": " << ProblemText(r->status, bytes) << "\n";
  } else {
    return bytes;
  }
  return std::nullopt;
}

// Runs `viewer --replay FILE` in `folder`, waits for it and gives its exit code. Ctrl+C in the
// terminal reaches the viewer, which ends the replay; this program outlives it to clean up.
int ShowReplay(const std::filesystem::path& viewer, const std::filesystem::path& file, const std::filesystem::path& folder) {
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t child = fork();
  if (child == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    const std::string program = viewer.string(), path = file.string();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--replay"), const_cast<char*>(path.c_str()), nullptr};
    if (::chdir(folder.c_str()) == 0) ::execvp(argv[0], argv);
    const std::string why = "tipsnake-hall: cannot start " + program + " in " + folder.string() + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t told = ::write(2, why.data(), why.size());
    ::_exit(127);
  }
  int status = 0;
  pid_t waited = -1;
  if (child > 0) {
    do {
      waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
  } else {
    std::cerr << "tipsnake-hall: cannot start " << viewer.string() << ": " << std::strerror(errno) << "\n";
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (waited != child) return kExitCannotShow;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The desktop program beside this one (in the same bin folder), else the one on PATH.
std::filesystem::path DesktopProgram() {
  const auto beside = OwnProgram().parent_path() / "tipsnake";
  return ::access(beside.c_str(), X_OK) == 0 ? beside : std::filesystem::path("tipsnake");
}

}  // namespace

int Watch(const std::string& id, const ClientOptions& options) {
  if (!IsSubmissionId(id)) {
    std::cerr << "tipsnake-hall: watch takes a submission's id, 64 digits 0-9 and a-f as the hall's page links it, not "
              << Printable(id.substr(0, 80)) << "\n";
    return kExitUsage;
  }
  const auto hall = ChooseHall(options.hall, "--from");
  if (!hall) return kExitUsage;
  const auto bytes = Fetch(*hall, id, options.timeoutSeconds);
  if (!bytes) return kExitNoAnswer;
  if (Sha256Hex(*bytes) != id) {
    std::cerr << "tipsnake-hall: the hall sent another session than " << id << "\n";
    return kExitNoAnswer;
  }
  std::error_code ec;
  const std::filesystem::path data = std::filesystem::absolute(options.data, ec);
  Verdict refused;
  if (!ReadSubmission(*bytes, ReleasedData(data), &refused)) {
    std::cerr << "tipsnake-hall: the session cannot be shown here: " << Printable(refused.reason) << "\n";
    return refused.refusal == Refusal::kNotASession ? kExitNoAnswer : kExitCannotShow;
  }
  // A file only this user can read, removed when the replay ends.
  std::string file = (std::filesystem::absolute(std::filesystem::temp_directory_path(ec)) / "tipsnake-watch-XXXXXX.session").string();
  const int fd = ::mkostemps(file.data(), 8, O_CLOEXEC);
  if (fd < 0) {
    std::cerr << "tipsnake-hall: cannot make a temporary file for the session: " << std::strerror(errno) << "\n";
    return kExitCannotShow;
  }
  bool written = true;
  for (std::size_t done = 0; written && done < bytes->size();) {
    const ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    done += n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  written = ::close(fd) == 0 && written;
  int exitCode = kExitCannotShow;
  if (!written) {
    std::cerr << "tipsnake-hall: cannot write the session to " << file << ": " << std::strerror(errno) << "\n";
  } else {
    // A path of the viewer's own is taken from here, not from the data folder it runs in.
    const auto viewer = options.viewer.empty()               ? DesktopProgram()
                        : options.viewer.has_parent_path() ? std::filesystem::absolute(options.viewer, ec)
                                                             : options.viewer;
    exitCode = ShowReplay(viewer, file, data);
  }
  ::unlink(file.c_str());
  return exitCode;
}

}  // namespace tipsnake::hall
