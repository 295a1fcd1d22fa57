#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>

#include "hall/sandbox.h"

// The parent's watch over a running child: its resident set, address space and CPU time as
// /proc/PID/stat has them, and what a child that died by a signal ran into (the rules are in
// sandbox.h, at RunLimited).
namespace tipsnake::hall {

class ChildWatch {
 public:
  ChildWatch(pid_t pid, const Limits& limits);
  // Reads the child's figures: the limit it has passed, if any.
  std::optional<ChildResult::Ending> Look();
  // `cpuLimit`: the RLIMIT_CPU it had; `addressLimited`: whether RLIMIT_AS was set.
  ChildResult::Ending Classify(int signal, const rusage& usage, rlim_t cpuLimit, bool addressLimited) const;

 private:
  pid_t pid_;
  double cpuSeconds_;
  std::size_t memoryBytes_;
  std::size_t peakAddressBytes_ = 0;
  double ticksPerSecond_;
  std::size_t pageBytes_;
};

}  // namespace tipsnake::hall
