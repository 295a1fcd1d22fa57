// tipsnake-test-misbehaving-child WHAT [ARGUMENTS]: a child for RunLimited's tests that does
// one thing well or badly, picked by its first argument:
//   echo                 copies its standard input to its standard output
//   spin | sleep         burns CPU for ever | waits for ever without CPU
//   allocate             allocates and touches memory without end
//   flood [MIB]          writes output for ever, or MIB mebibytes and exits
//   errors LINES         writes LINES numbered lines to its standard error
//   file PATH MIB        writes MIB mebibytes into the file PATH
//   exit CODE            exits with CODE
//   orphan               starts a grandchild that waits for ever, prints its pid and exits
//   lockdown DIR OUTSIDE [socket|fork|exec]
//                        locks itself down to DIR, prints a line for each thing it tries
//                        (files in DIR, /etc/passwd, the file OUTSIDE), then does the last one
//   locked-echo DIR      locks itself down to DIR, then is echo
//   threaded-lockdown DIR  tries to lock itself down to DIR with a second thread running
//   overflow DIR         locks itself down to DIR, then reads past the end of a heap block (for
//                        AddressSanitizer's report)
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hall/sandbox.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Outcome(bool worked) { return worked ? "ok" : std::string("refused ") + std::strerror(errno); }

int Echo() {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) return n == 0 ? 0 : 1;
    for (ssize_t at = 0; at < n;) {
      const ssize_t written = ::write(1, buffer + at, static_cast<std::size_t>(n - at));
      if (written <= 0) return 1;
      at += written;
    }
  }
}

int Flood(long mebibytes) {
  static char block[1 << 20];
  std::memset(block, 'x', sizeof block);
  for (long written = 0; mebibytes < 0 || written < mebibytes; ++written) {
    for (std::size_t at = 0; at < sizeof block;) {
      const ssize_t n = ::write(1, block + at, sizeof block - at);
      if (n <= 0) return 1;
      at += static_cast<std::size_t>(n);
    }
  }
  return 0;
}

int Allocate() {
  static std::vector<char*> kept;
  for (;;) {
    char* block = new char[1 << 20];
    std::memset(block, 1, 1 << 20);
    kept.push_back(block);
  }
}

bool WriteFile(const std::filesystem::path& path, const char* text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
  ::close(fd);
  return written;
}

// What the replay does in its folder: a file written, read back, renamed, listed, a folder made
// and removed, the file removed; and a large block of memory taken and given back.
bool WorkInside(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!WriteFile(dir / "a.tmp", "scores") || ::mkdir((dir / "sub").c_str(), 0755) != 0) return false;
  if (::rename((dir / "a.tmp").c_str(), (dir / "sub" / "b.dat").c_str()) != 0) return false;
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "sub", ec)) found += entry.path().filename() == "b.dat";
  const std::vector<char> big(64 << 20, 1);
  return found == 1 && !ec && big.back() == 1 && ::unlink((dir / "sub" / "b.dat").c_str()) == 0 &&
         ::rmdir((dir / "sub").c_str()) == 0;
}

int LockedDown(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::filesystem::path dir = argv[2], outside = argv[3];
  const std::string last = argc > 4 ? argv[4] : "";
  std::string error;
  tipsnake::hall::LockDownLayers layers;
  if (!tipsnake::hall::LockDown(dir, &error, &layers)) {
    Say("lockdown failed: " + error);
    return 1;
  }
  Say("lockdown ok");
  Say("landlock-abi " + std::to_string(layers.landlockAbi));
  Say(std::string("own-network ") + (layers.ownNetwork ? "yes" : "no"));
  Say("write-inside " + Outcome(WriteFile(dir / "inside.txt", "inside")));
  Say("work-inside " + Outcome(WorkInside(dir)));
  const int passwd = ::open("/etc/passwd", O_RDONLY | O_CLOEXEC);
  Say("read-outside " + Outcome(passwd >= 0));
  Say("write-outside " + Outcome(WriteFile(outside, "outside")));
  Say("signal-parent " + Outcome(::kill(::getppid(), 0) == 0));
  if (last == "socket") {
    Say("socket " + Outcome(::socket(AF_INET, SOCK_STREAM, 0) >= 0));
  } else if (last == "fork") {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    Say("fork " + Outcome(pid > 0));
  } else if (last == "exec") {
    ::execl("/bin/true", "true", static_cast<char*>(nullptr));
    Say("exec " + Outcome(false));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "echo") return Echo();
  if (what == "spin") {
    volatile unsigned long turns = 0;
    for (;;) turns = turns + 1u;
  }
  if (what == "sleep") {
    for (;;) ::pause();
  }
  if (what == "allocate") return Allocate();
  if (what == "flood") return Flood(argc > 2 ? std::atol(argv[2]) : -1);
  if (what == "errors" && argc > 2) {
    for (int line = 0; line < std::atoi(argv[2]); ++line) std::fprintf(stderr, "line %d\n", line);
    return 0;
  }
  if (what == "exit" && argc > 2) return std::atoi(argv[2]);
  if (what == "file" && argc > 3) {
    const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0) return 1;
    return Flood(std::atol(argv[3]));
  }
  if (what == "orphan") {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (;;) ::pause();
    }
    Say(std::to_string(pid));
    return 0;
  }
  if (what == "lockdown") return LockedDown(argc, argv);
  if (what == "locked-echo" && argc > 2) {
    std::string error;
    if (!tipsnake::hall::LockDown(argv[2], &error)) {
      std::fprintf(stderr, "lockdown failed: %s\n", error.c_str());
      return 1;
    }
    return Echo();
  }
  if (what == "threaded-lockdown" && argc > 2) {
    std::mutex hold;
    hold.lock();
    std::thread waiting([&hold] { const std::lock_guard<std::mutex> until(hold); });
    std::string error;
    const bool locked = tipsnake::hall::LockDown(argv[2], &error);
    hold.unlock();
    waiting.join();
    Say(locked ? "lockdown ok" : "lockdown failed: " + error);
    return locked ? 0 : 1;
  }
  if (what == "overflow" && argc > 2) {
    std::string error;
    if (!tipsnake::hall::LockDown(argv[2], &error)) return 1;
    const std::vector<char> block(10, 1);
    volatile std::size_t past = block.size() + static_cast<std::size_t>(argc) - 3;
    return block.data()[past];
  }
  std::fprintf(stderr, "tipsnake-test-misbehaving-child: unknown request %s\n", what.c_str());
  return 2;
}
