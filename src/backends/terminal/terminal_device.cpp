#include "backends/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tipsnake {

namespace {

// What the signal handler and the exit handler need lives here, outside any object: a signal
// can come at any moment, and its handler may only touch plain data and call write/tcsetattr.
struct SavedTerminal {
  bool haveSettings = false;
  termios settings{};
  // Two buffers for the restore sequence: the handler reads the one `current` names while the
  // program fills the other.
  char sequence[2][256] = {};
  std::size_t length[2] = {};
  std::atomic<int> current{0};
  std::atomic<bool> restored{true};
  // The settings for single keys while they are in use, to be put back after a stop.
  termios rawSettings{};
  std::atomic<bool> rawInUse{false};
  // The note of the size and resume handlers that the console is to be drawn whole, and the pipe
  // through which they wake a wait for input.
  std::atomic<bool> redrawDue{false};
  std::atomic<bool> resumed{false};  // the redraw is for a return from a stop
  int wakeRead = -1, wakeWrite = -1;
};
SavedTerminal saved;

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: only write and tcsetattr. The sequence goes out into a file or a pipe too,
// where it is plain text (the line end that closes a transcript).
void RestoreSavedTerminal() {
  if (saved.restored.exchange(true)) return;
  const int i = saved.current.load();
  WriteAll(STDOUT_FILENO, saved.sequence[i], saved.length[i]);
  if (saved.haveSettings) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved.settings);
}

void OnEndingSignal(int signalNumber) {
  RestoreSavedTerminal();
  // Ends by the signal itself, as without a handler, so the shell knows how the program ended:
  // a script stops at Ctrl+C and the prompt starts on a fresh line. Ctrl+\ too would leave a
  // core dump that way, so SIGQUIT ends with 128 + its number instead.
  if (signalNumber != SIGQUIT) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
  }
  ::_exit(128 + signalNumber);
}

void OnExit() { RestoreSavedTerminal(); }

// Async-signal-safe: an atomic store and a write into a non-blocking pipe.
void AskForRedraw() {
  saved.redrawDue.store(true);
  if (saved.wakeWrite >= 0) {
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = ::write(saved.wakeWrite, &wake, 1);  // a full pipe wakes all the same
  }
}

void OnSizeChange(int) {
  const int savedErrno = errno;
  AskForRedraw();
  errno = savedErrno;
}

void OnStop(int);

void Handle(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signalNumber, &action, nullptr);
}

// Ctrl+Z: the shell gets its terminal as it was (colours, cursor, settings) while the program is
// stopped, then the program stops as it would without a handler.
void OnStop(int signalNumber) {
  const int savedErrno = errno;
  RestoreSavedTerminal();
  Handle(signalNumber, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);  // stopped here until the shell's fg (or bg) continues it
  Handle(signalNumber, OnStop, SA_RESTART);
  errno = savedErrno;
}

// Continued (fg): the program takes the terminal again, with single keys if it used them, and
// the console is drawn whole over what the shell wrote meanwhile.
void OnContinue(int) {
  const int savedErrno = errno;
  saved.restored.store(false);
  if (saved.rawInUse.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.rawSettings);
  saved.resumed.store(true);
  AskForRedraw();
  errno = savedErrno;
}

void DrainWakePipe() {
  char buffer[64];
  while (::read(saved.wakeRead, buffer, sizeof buffer) > 0) {
  }
}

// Opens /dev/null on each of the three standard streams that is closed.
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignals[] = {SIGTSTP, SIGCONT};

}  // namespace

bool StandardInputIsNullOrClosed() {
  struct stat input {}, null {};
  if (::fstat(STDIN_FILENO, &input) != 0) return errno == EBADF;
  if (!S_ISCHR(input.st_mode) || ::stat("/dev/null", &null) != 0) return false;
  return input.st_rdev == null.st_rdev;
}

TerminalDevice::TerminalDevice() {
  OpenClosedStandardStreams();
  outputIsTerminal_ = ::isatty(STDOUT_FILENO) == 1;
  inputIsTerminal_ = ::isatty(STDIN_FILENO) == 1;
  saved.haveSettings = inputIsTerminal_ && ::tcgetattr(STDIN_FILENO, &saved.settings) == 0;
  saved.length[0] = saved.length[1] = 0;
  saved.restored = false;
  static bool exitHandlerInstalled = false;
  if (!exitHandlerInstalled) {
    std::atexit(OnExit);
    exitHandlerInstalled = true;
  }
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) ::sigaction(s, &action, nullptr);
  if (outputIsTerminal_) {
    if (saved.wakeRead < 0) {
      int ends[2];
      if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        saved.wakeRead = ends[0];
        saved.wakeWrite = ends[1];
      }
    }
    saved.redrawDue = false;
    // Output and sleeps go on through these; a wait for input wakes by the pipe.
    Handle(SIGWINCH, OnSizeChange, SA_RESTART);
  }
  if (outputIsTerminal_ || saved.haveSettings) {
    Handle(SIGTSTP, OnStop, SA_RESTART);
    Handle(SIGCONT, OnContinue, SA_RESTART);
  }
}

TerminalDevice::~TerminalDevice() {
  Restore();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) ::sigaction(s, &action, nullptr);
  if (outputIsTerminal_) ::sigaction(SIGWINCH, &action, nullptr);
  if (outputIsTerminal_ || saved.haveSettings) {
    for (int s : kStopSignals) ::sigaction(s, &action, nullptr);
  }
}

TerminalDevice::Size TerminalDevice::WindowSize() const {
  Size result;
  winsize size{};
  if (outputIsTerminal_ && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    if (size.ws_col > 0) result.columns = size.ws_col;
    if (size.ws_row > 0) result.rows = size.ws_row;
  }
  return result;
}

bool TerminalDevice::TakeRedraw() { return outputIsTerminal_ && saved.redrawDue.exchange(false); }
bool TerminalDevice::TakeResume() { return saved.resumed.exchange(false); }

void TerminalDevice::Write(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

void TerminalDevice::SetRestoreSequence(std::string_view bytes) {
  const int next = 1 - saved.current.load();
  const std::size_t length = std::min(bytes.size(), sizeof saved.sequence[next]);
  std::memcpy(saved.sequence[next], bytes.data(), length);
  saved.length[next] = length;
  saved.current.store(next);
}

void TerminalDevice::UseRawKeys() {
  if (raw_ || !saved.haveSettings) return;
  termios raw = saved.settings;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));  // ISIG stays: Ctrl+C interrupts
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  saved.rawSettings = raw;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    raw_ = true;
    saved.rawInUse = true;
  }
}

void TerminalDevice::UseTypedLines() {
  if (!raw_) return;
  saved.rawInUse = false;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.settings);
  raw_ = false;
}

bool TerminalDevice::Read(std::string& bytes, int timeoutMs) {
  if (!pendingInput_.empty()) {
    bytes += std::exchange(pendingInput_, {});
    return true;
  }
  return ReadMore(bytes, timeoutMs);
}

bool TerminalDevice::ReadMore(std::string& bytes, int timeoutMs) {
  if (inputEnded_) return false;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {saved.wakeRead, POLLIN, 0}};
  const nfds_t count = outputIsTerminal_ && saved.wakeRead >= 0 ? 2 : 1;
  const int ready = ::poll(fds, count, timeoutMs);
  if (ready <= 0) return true;  // nothing yet (or interrupted): the caller looks again
  if (count == 2 && fds[1].revents != 0) DrainWakePipe();
  if (fds[0].revents == 0) return true;  // woken by a change of size: the caller looks again
  char buffer[256];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  inputEnded_ = true;
  return false;
}

std::optional<std::string> TerminalDevice::ReadLine(const std::function<void()>& woken) {
  UseTypedLines();
  std::string line;
  for (;;) {
    const std::size_t end = pendingInput_.find('\n');
    if (end != std::string::npos) {
      line = pendingInput_.substr(0, end);
      pendingInput_.erase(0, end + 1);
      break;
    }
    std::string more;
    if (!ReadMore(more, -1)) {
      if (pendingInput_.empty()) return std::nullopt;
      line = std::exchange(pendingInput_, {});  // a last line without its line end
      break;
    }
    pendingInput_ += more;
    if (woken && pendingInput_.find('\n') == std::string::npos) woken();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void TerminalDevice::Restore() {
  raw_ = false;
  saved.rawInUse = false;
  RestoreSavedTerminal();
}

}  // namespace tipsnake
