// RunLimited: one child under limits, fed and drained by poll, watched through /proc.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hall/sandbox.h"
#include "hall/sandbox_watch.h"

extern char** environ;

namespace tipsnake::hall {
namespace {

using Clock = std::chrono::steady_clock;
using Ending = ChildResult::Ending;

constexpr std::size_t kErrorTail = 4096;
constexpr rlim_t kDescriptors = 64;
constexpr auto kWatchEvery = std::chrono::milliseconds(20);
constexpr std::size_t kChunk = 64 * 1024;

// A descriptor, closed when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A pipe whose ends are above the standard descriptors (so the child's dup2 onto 0 to 2 never
// meets one of them) and closed on exec (so no other thread's child inherits them).
bool MakePipe(Fd* readEnd, Fd* writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int& end : ends) {
    if (end > 2) continue;
    const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, 3);
    ::close(end);
    end = moved;
  }
  *readEnd = Fd(ends[0]);
  *writeEnd = Fd(ends[1]);
  return readEnd->open() && writeEnd->open();
}

// Whole CPU seconds, at least one (RLIMIT_CPU counts in seconds).
rlim_t CpuLimit(double seconds) {
  if (!(seconds > 1)) return 1;
  if (seconds >= 1e15) return RLIM_INFINITY;
  return static_cast<rlim_t>(std::ceil(seconds));
}

// What the child does between fork and exec, all made before the fork: from there on only
// async-signal-safe calls.
struct ChildPlan {
  std::vector<char*> argv;
  std::vector<std::string> environment;
  std::vector<char*> envp;
  int input = -1, output = -1, errors = -1, failure = -1;
  pid_t parent = 0;
  int highestFd = 1024;
  rlim_t cpuSeconds = 1, fileBytes = 0, memoryBytes = 0;
  bool limitAddressSpace = false;
};

// Why the child never reached exec: the step and its errno, written to the failure pipe.
struct StartFailure {
  int step = 0;
  int error = 0;
};
constexpr const char* kStepNames[] = {"", "setsid", "PR_SET_PDEATHSIG", "dup2", "setrlimit", "execve"};

[[noreturn]] void Fail(int failure, int step) {
  const StartFailure what{step, errno};
  [[maybe_unused]] const ssize_t written = ::write(failure, &what, sizeof what);
  ::_exit(127);
}

[[noreturn]] void StartChild(const ChildPlan& plan) {
  if (::setsid() < 0) Fail(plan.failure, 1);
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(plan.failure, 2);
  if (::getppid() != plan.parent) ::_exit(127);  // the parent's thread is already gone
  if (::dup2(plan.input, 0) < 0 || ::dup2(plan.output, 1) < 0 || ::dup2(plan.errors, 2) < 0) Fail(plan.failure, 3);
  int failure = plan.failure;
  if (failure != 3) {
    failure = ::dup2(plan.failure, 3);
    if (failure < 0) Fail(plan.failure, 3);
    ::fcntl(failure, F_SETFD, FD_CLOEXEC);
  }
  if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0) {
    for (int fd = 4; fd <= plan.highestFd; ++fd) ::close(fd);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &byDefault, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const auto set = [&](int resource, rlim_t value) {
    const rlimit limit{value, value};
    if (::setrlimit(resource, &limit) != 0) Fail(failure, 4);
  };
  set(RLIMIT_CPU, plan.cpuSeconds);
  set(RLIMIT_FSIZE, plan.fileBytes);
  set(RLIMIT_CORE, 0);
  set(RLIMIT_NOFILE, kDescriptors);
  if (plan.limitAddressSpace) set(RLIMIT_AS, plan.memoryBytes);
  ::execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  Fail(failure, 5);
}

ChildPlan PlanChild(const std::vector<std::string>& argv, const Limits& limits) {
  ChildPlan plan;
  for (const std::string& a : argv) plan.argv.push_back(const_cast<char*>(a.c_str()));
  plan.argv.push_back(nullptr);
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    for (std::string_view kept : {"TMPDIR=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="}) {
      if (entry.starts_with(kept)) plan.environment.emplace_back(entry);
    }
  }
  for (std::string& e : plan.environment) plan.envp.push_back(e.data());
  plan.envp.push_back(nullptr);
  plan.parent = ::getpid();
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    plan.highestFd = static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1u << 20));
  }
  plan.cpuSeconds = CpuLimit(limits.cpuSeconds);
  plan.fileBytes = static_cast<rlim_t>(limits.fileBytes);
  plan.memoryBytes = static_cast<rlim_t>(limits.memoryBytes);
  plan.limitAddressSpace = !kAddressSanitizer;
  return plan;
}

void KillGroup(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);  // in case it had not made its group yet
}

// Whether the child has ended; it stays a zombie (its pid and group ours) until reaped. kLost:
// something else of this process reaped it, and its pid may be another's now.
enum class State { kRunning, kEnded, kLost };
State Look(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == EINTR ? State::kRunning : State::kLost;
  }
  return info.si_pid == pid ? State::kEnded : State::kRunning;
}

// Writes what the pipe takes of `rest` without a SIGPIPE for this thread when the child has
// closed its end. False when no more can be written.
bool WriteSome(int fd, std::string_view* rest) {
  sigset_t pipeSignal, old, pending;
  ::sigemptyset(&pipeSignal);
  ::sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  ::sigpending(&pending);
  const bool wasPending = ::sigismember(&pending, SIGPIPE);
  const ssize_t n = ::write(fd, rest->data(), std::min(rest->size(), kChunk));
  const int error = errno;
  if (n < 0 && error == EPIPE && !wasPending) {
    const timespec now{};
    ::sigtimedwait(&pipeSignal, nullptr, &now);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (n > 0) rest->remove_prefix(static_cast<std::size_t>(n));
  return n >= 0 || error == EAGAIN || error == EINTR;
}

// Reads what is there, up to 1 MiB (a child that writes as fast as this reads must not keep
// the loop from its deadline); false at the end of the pipe or an error.
bool ReadSome(int fd, std::string* into, std::size_t keep, bool tail) {
  char buffer[kChunk];
  for (int round = 0; round < 16; ++round) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    const auto got = static_cast<std::size_t>(n);
    if (tail) {
      into->append(buffer, got);
      if (into->size() > 2 * keep) into->erase(0, into->size() - keep);
    } else if (into->size() < keep) {
      into->append(buffer, std::min(got, keep - into->size()));
    }
  }
  return true;
}

ChildResult NotStarted(std::string why) {
  ChildResult result;
  result.ending = Ending::kNotStarted;
  result.errors = std::move(why);
  return result;
}

// The parent's ends of the child's pipes, and a descriptor readable once it has ended.
struct Streams {
  Fd input, output, errors, ended;
};

// Feeds the child and drains it until it ends or passes a limit: the limit, if it did. `state`
// says whether it has ended.
std::optional<Ending> Supervise(pid_t pid, Streams& streams, std::string_view input, const Limits& limits,
                                ChildWatch& watch, ChildResult* result, State* state) {
  const auto started = Clock::now();
  const auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(std::clamp(limits.wallSeconds, 0.0, 1e7)));
  auto nextLook = started + kWatchEvery;
  if (input.empty()) streams.input.Close();
  while ((*state = Look(pid)) == State::kRunning) {
    const auto now = Clock::now();
    if (now >= deadline) return Ending::kWallLimit;
    if (now >= nextLook) {
      if (const auto passed = watch.Look()) return passed;
      nextLook = now + kWatchEvery;
    }
    pollfd fds[4];
    nfds_t count = 0;
    for (const auto& [fd, events] : {std::pair{&streams.input, POLLOUT}, std::pair{&streams.output, POLLIN},
                                     std::pair{&streams.errors, POLLIN}, std::pair{&streams.ended, POLLIN}}) {
      if (fd->open()) fds[count++] = pollfd{fd->get(), static_cast<short>(events), 0};
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(nextLook, deadline) - now);
    if (::poll(fds, count, static_cast<int>(std::max<std::int64_t>(wait.count(), 0))) <= 0) continue;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == streams.input.get()) {
        if (!WriteSome(streams.input.get(), &input) || input.empty()) streams.input.Close();
      } else if (fds[i].fd == streams.output.get()) {
        if (!ReadSome(streams.output.get(), &result->output, limits.outputBytes, false)) streams.output.Close();
      } else if (fds[i].fd == streams.errors.get()) {
        if (!ReadSome(streams.errors.get(), &result->errors, kErrorTail, true)) streams.errors.Close();
      }
    }
  }
  return std::nullopt;
}

}  // namespace

ChildResult RunLimited(const std::vector<std::string>& argv, std::string_view input, const Limits& limits) {
  if (argv.empty() || argv[0].empty()) return NotStarted("no program to run");
  Fd inRead, inWrite, outRead, outWrite, errRead, errWrite, failRead, failWrite;
  if (!MakePipe(&inRead, &inWrite) || !MakePipe(&outRead, &outWrite) || !MakePipe(&errRead, &errWrite) ||
      !MakePipe(&failRead, &failWrite)) {
    return NotStarted(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  ChildPlan plan = PlanChild(argv, limits);
  plan.input = inRead.get();
  plan.output = outWrite.get();
  plan.errors = errWrite.get();
  plan.failure = failWrite.get();

  // No handler of this process may run in the child before it has reset them all.
  sigset_t all, old;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0) StartChild(plan);
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) return NotStarted(std::string("cannot fork: ") + std::strerror(forkError));
  inRead.Close();
  outWrite.Close();
  errWrite.Close();
  failWrite.Close();

  StartFailure failure;
  ssize_t got;
  do {
    got = ::read(failRead.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof failure) && failure.step >= 1 && failure.step <= 5) {
    ::waitpid(pid, nullptr, 0);
    return NotStarted("cannot start " + argv[0] + ": " + kStepNames[failure.step] + ": " + std::strerror(failure.error));
  }
  failRead.Close();

  Streams streams{std::move(inWrite), std::move(outRead), std::move(errRead),
                  Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)))};
  for (const Fd* fd : {&streams.input, &streams.output, &streams.errors}) ::fcntl(fd->get(), F_SETFL, O_NONBLOCK);
  ChildResult result;
  ChildWatch watch(pid, limits);
  State state = State::kRunning;
  const std::optional<Ending> killedFor = Supervise(pid, streams, input, limits, watch, &result, &state);
  if (state == State::kLost) {
    result.ending = Ending::kSignalled;
    result.errors = "the child was reaped elsewhere in this process (SIGCHLD ignored?)";
    return result;
  }
  KillGroup(pid);  // whatever else of its group still runs, or the child itself at a limit
  if (streams.output.open()) ReadSome(streams.output.get(), &result.output, limits.outputBytes, false);
  if (streams.errors.open()) ReadSome(streams.errors.get(), &result.errors, kErrorTail, true);
  if (result.errors.size() > kErrorTail) result.errors.erase(0, result.errors.size() - kErrorTail);

  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (killedFor) {
    result.ending = *killedFor;
  } else if (WIFEXITED(status)) {
    result.ending = Ending::kExited;
    result.exitCode = WEXITSTATUS(status);
  } else {
    result.ending = watch.Classify(result.signal, usage, plan.cpuSeconds, plan.limitAddressSpace);
  }
  return result;
}

}  // namespace tipsnake::hall
