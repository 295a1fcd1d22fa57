#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Running an untrusted replay: the parent starts a child program with limits on its CPU time,
// memory, file size and processes and kills it at a wall-clock deadline; the child, once it has
// its scratch folder ready, locks itself down to that folder with no network.
namespace tipsnake::hall {

struct Limits {
  double cpuSeconds = 10;
  double wallSeconds = 20;
  std::size_t memoryBytes = 256u << 20;  // resident set; the address space too where it can be
  std::size_t fileBytes = 1u << 20;      // the largest file it may write
  std::size_t outputBytes = 64u << 10;   // what is read of its standard output
};

struct ChildResult {
  enum class Ending { kExited, kSignalled, kCpuLimit, kMemoryLimit, kWallLimit, kNotStarted };
  Ending ending = Ending::kNotStarted;
  int exitCode = 0;   // kExited
  int signal = 0;     // kSignalled
  std::string output; // its standard output, at most outputBytes
  std::string errors; // the end of its standard error, at most 4 KiB
};

// Runs argv[0] (a path) with `input` on its standard input. Returns when it has ended or was
// killed; never leaves a process behind.
ChildResult RunLimited(const std::vector<std::string>& argv, std::string_view input, const Limits& limits);

// In the child: from here on it can write only inside `scratch`, read nothing outside it, open
// no socket and start no process. False with `error` when a layer the kernel offers could not
// be put in place.
bool LockDown(const std::filesystem::path& scratch, std::string* error);

}  // namespace tipsnake::hall
