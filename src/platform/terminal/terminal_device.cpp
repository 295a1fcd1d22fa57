/*
 * Connects the program to standard input and output and puts the terminal back as it was when the
 * program ends. The constructor copies the terminal's settings into the file-wide `saved`, which
 * the destructor, the exit handler and the signal handler all restore through one function. Input
 * passes from poll and read through ReadMore; what ReadLine takes beyond its line waits in
 * pendingInput_, which both Read and ReadLine empty before they ask the system for more.
 */
#include "platform/terminal/terminal_device.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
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
  // True until a device is constructed, so a restore before then does nothing.
  std::atomic<bool> restored{true};
  bool outputIsTerminal = false;
};
SavedTerminal saved;

// A write may take only part of the bytes, so the loop carries on from where it stopped; an error
// other than an interruption drops the rest.
void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: only write and tcsetattr.
void RestoreSavedTerminal() {
  // The exchange lets only the first caller through, so a signal during a normal restore does not
  // repeat it.
  if (saved.restored.exchange(true)) return;
  const int i = saved.current.load();
  if (saved.outputIsTerminal) WriteAll(STDOUT_FILENO, saved.sequence[i], saved.length[i]);
  // TCSAFLUSH discards typed but unread input, so it does not end up in the shell.
  if (saved.haveSettings) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved.settings);
}

// _exit runs neither exit handlers nor destructors, so the restore has to come first. SIGINT,
// signal 2, gives status 130.
void OnEndingSignal(int signalNumber) {
  RestoreSavedTerminal();
  ::_exit(128 + signalNumber);
}

void OnExit() { RestoreSavedTerminal(); }

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

TerminalDevice::TerminalDevice() {
  outputIsTerminal_ = ::isatty(STDOUT_FILENO) == 1;
  inputIsTerminal_ = ::isatty(STDIN_FILENO) == 1;
  saved.outputIsTerminal = outputIsTerminal_;
  saved.haveSettings = inputIsTerminal_ && ::tcgetattr(STDIN_FILENO, &saved.settings) == 0;
  saved.length[0] = saved.length[1] = 0;
  // Cleared only once the settings and lengths are in place, and before the handlers that rely on
  // them are installed.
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
}

TerminalDevice::~TerminalDevice() {
  // Restoring comes before the default actions return, so a signal in between still meets the
  // handler.
  Restore();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) ::sigaction(s, &action, nullptr);
}

int TerminalDevice::Columns() const {
  winsize size{};
  if (outputIsTerminal_ && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void TerminalDevice::Write(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

void TerminalDevice::SetRestoreSequence(std::string_view bytes) {
  // Fills the buffer not in use and switches `current` last, so a signal finds either the old
  // sequence or the new one, whole. Beyond 256 bytes the sequence is cut.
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
  // Without ICRNL Enter arrives as 13, not 10; without IXON Ctrl+S and Ctrl+Q arrive as bytes.
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) raw_ = true;
}

void TerminalDevice::UseTypedLines() {
  if (!raw_) return;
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
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&fd, 1, timeoutMs);
  // So true does not promise that `bytes` grew.
  if (ready <= 0) return true;  // nothing yet (or interrupted): the caller looks again
  char buffer[256];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // The end is remembered: later calls return false without polling again.
  inputEnded_ = true;
  return false;
}

std::optional<std::string> TerminalDevice::ReadLine() {
  UseTypedLines();
  std::string line;
  for (;;) {
    const std::size_t end = pendingInput_.find('\n');
    if (end != std::string::npos) {
      line = pendingInput_.substr(0, end);
      // Only the line and its LF go: from "ab\ncd" the caller gets "ab", and "cd" stays for the
      // next Read or ReadLine.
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
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void TerminalDevice::Restore() {
  raw_ = false;
  RestoreSavedTerminal();
}

}  // namespace tipsnake
