#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "hall/sandbox.h"

namespace tipsnake::hall {
namespace {

// One child that echoes a line, from fork to reaped: pipes, fork, the limits, exec, the
// program's start and exit. With `lockedDown`, the child also puts every layer of LockDown in
// place first (namespaces, Landlock, seccomp), as the hall's replaying child does.
void EchoChild(benchmark::State& state, bool lockedDown) {
  std::random_device device;
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("tipsnake-bench-" + std::to_string(device()));
  std::filesystem::create_directories(scratch);
  std::vector<std::string> argv = {TIPSNAKE_MISBEHAVING_CHILD, "echo"};
  if (lockedDown) argv = {TIPSNAKE_MISBEHAVING_CHILD, "locked-echo", scratch.string()};
  for (auto _ : state) {
    const ChildResult result = RunLimited(argv, "a line\n", Limits{});
    if (result.ending != ChildResult::Ending::kExited || result.output != "a line\n") {
      state.SkipWithError(("the child ended otherwise: " + result.errors).c_str());
      break;
    }
  }
  std::filesystem::remove_all(scratch);
}

BENCHMARK_CAPTURE(EchoChild, Plain, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(EchoChild, LockedDown, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tipsnake::hall
