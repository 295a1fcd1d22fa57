// ChildWatch: the child's figures from /proc, and the endings told apart by them.
#include "hall/sandbox_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tipsnake::hall {
namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The CPU of a SIGKILL sent by the kernel at RLIMIT_CPU, as wait4 reports it, can fall a
// little short of the limit: the two clocks are sampled apart.
constexpr double kCpuSlack = 0.1;

}  // namespace

ChildWatch::ChildWatch(pid_t pid, const Limits& limits)
    : pid_(pid),
      cpuSeconds_(limits.cpuSeconds),
      memoryBytes_(limits.memoryBytes),
      ticksPerSecond_(static_cast<double>(::sysconf(_SC_CLK_TCK))),
      pageBytes_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {}

std::optional<ChildResult::Ending> ChildWatch::Look() {
  const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[1024];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  // The name in parentheses may hold anything; the fields after it are numbers, the state first
  // (field 3), utime and stime fields 14 and 15, vsize (bytes) 23 and rss (pages) 24.
  const std::string_view line(text, static_cast<std::size_t>(n));
  const std::size_t close = line.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  const char* at = text + close + 1;
  unsigned long long fields[25] = {};
  for (int field = 3; field <= 24; ++field) {
    while (*at == ' ') ++at;
    if (field == 3) {
      if (*at == '\0') return std::nullopt;
      ++at;  // the state, a letter
      continue;
    }
    char* end = nullptr;
    fields[field] = std::strtoull(at, &end, 10);
    if (end == at) return std::nullopt;
    at = end;
  }
  const double cpu = static_cast<double>(fields[14] + fields[15]) / ticksPerSecond_;
  const auto address = static_cast<std::size_t>(fields[23]);
  const auto resident = static_cast<std::size_t>(fields[24]) * pageBytes_;
  if (address > peakAddressBytes_) peakAddressBytes_ = address;
  if (resident > memoryBytes_) return ChildResult::Ending::kMemoryLimit;
  if (cpu >= cpuSeconds_) return ChildResult::Ending::kCpuLimit;
  return std::nullopt;
}

ChildResult::Ending ChildWatch::Classify(int signal, const rusage& usage, rlim_t cpuLimit, bool addressLimited) const {
  const double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  if (signal == SIGXCPU) return ChildResult::Ending::kCpuLimit;
  if (signal == SIGKILL && cpu >= static_cast<double>(cpuLimit) - kCpuSlack) return ChildResult::Ending::kCpuLimit;
  if (addressLimited && (signal == SIGABRT || signal == SIGSEGV || signal == SIGBUS)) {
    const auto peakResident = static_cast<std::size_t>(usage.ru_maxrss) * 1024;  // KiB
    if (2 * peakResident >= memoryBytes_ || 2 * peakAddressBytes_ >= memoryBytes_) return ChildResult::Ending::kMemoryLimit;
  }
  return ChildResult::Ending::kSignalled;
}

}  // namespace tipsnake::hall
