/*
 * Starts real child processes through RunLimited and checks from outside how each one ended, what
 * was kept of its output and errors, and what the lock-down let it do. Most tests go through
 * RunChild, where the first argument picks how the helper program behaves, and a ChildResult
 * brings back ending, exit code, signal and both texts. The ending is checked first, since the
 * other fields mean little if the child ended another way, and Describe puts the whole result into
 * a failure message. In the lock-down tests the child prints a line for each thing it tries, so
 * its output is the evidence.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hall/sandbox.h"
#include "support/temp_folder.h"

namespace tipsnake::hall {
namespace {

using Ending = ChildResult::Ending;
using testing::TempFolder;

const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::kExited: return "exited";
    case Ending::kSignalled: return "signalled";
    case Ending::kCpuLimit: return "CPU limit";
    case Ending::kMemoryLimit: return "memory limit";
    case Ending::kWallLimit: return "wall limit";
    case Ending::kNotStarted: return "not started";
  }
  // Reached only by a value that matches no case. With no default above, a compiler's switch
  // warning can name an enumerator missing here.
  return "?";
}

std::string Describe(const ChildResult& r) {
  std::ostringstream text;
  // The output is given by its size alone, as some tests here get megabytes back.
  text << EndingName(r.ending) << ", exit code " << r.exitCode << ", signal " << r.signal << ", " << r.output.size()
       << " bytes of output; its errors: " << r.errors;
  return text.str();
}

ChildResult RunChild(std::vector<std::string> arguments, std::string_view input, const Limits& limits) {
  // The program goes in front, so {"exit", "3"} becomes the helper's path, "exit", "3". The vector
  // is a copy, which leaves a test case's own arguments unchanged.
  arguments.insert(arguments.begin(), TIPSNAKE_MISBEHAVING_CHILD);
  return RunLimited(arguments, input, limits);
}

// For the children that are to meet a limit: the limit is how long the test takes.
Limits Quick() {
  Limits limits;
  limits.cpuSeconds = 1;
  limits.wallSeconds = 1;
  return limits;
}

// ---- how a child ends ----

struct EndingCase {
  const char* name;
  std::vector<std::string> arguments;
  Limits limits;
  Ending ending;
  // Compared in every case, so a child stopped by a limit is expected to report 0 too.
  int exitCode = 0;
};

// Named by its name alone in the test list.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

// Starts from Quick, so a case states only the limits it is about. The parameter is a plain
// function pointer: a lambda given here cannot capture anything.
Limits With(void (*change)(Limits&)) {
  Limits limits = Quick();
  change(limits);
  return limits;
}

class SandboxEndings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(SandboxEndings, EndAsLimited) {
  const EndingCase& c = GetParam();
  const ChildResult r = RunChild(c.arguments, "", c.limits);
  ASSERT_EQ(r.ending, c.ending) << Describe(r);
  EXPECT_EQ(r.exitCode, c.exitCode) << Describe(r);
  // The endless flood must be ended by the wall limit and not by its output: past the cap the
  // child goes on, and exactly 1000 bytes are kept.
  if (c.arguments[0] == "flood") {
    EXPECT_EQ(r.output, std::string(c.limits.outputBytes, 'x'));
  }
}

// Spin and Allocate move the wall limit out to 10 seconds, or it could come before the limit they
// are to meet. Sleep and FloodForEver keep the 1 second, as that is what must end them. The last
// argument names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Children, SandboxEndings,
    ::testing::Values(
        EndingCase{"Spin", {"spin"}, With([](Limits& l) { l.wallSeconds = 10; }), Ending::kCpuLimit},
        EndingCase{"Sleep", {"sleep"}, Quick(), Ending::kWallLimit},
        EndingCase{"Allocate", {"allocate"}, With([](Limits& l) { l.memoryBytes = 64u << 20; l.wallSeconds = 10; }),
                   Ending::kMemoryLimit},
        EndingCase{"FloodForEver", {"flood"}, With([](Limits& l) { l.outputBytes = 1000; }), Ending::kWallLimit},
        EndingCase{"Exit3", {"exit", "3"}, Limits{}, Ending::kExited, 3}),
    [](const ::testing::TestParamInfo<EndingCase>& param) { return std::string(param.param.name); });

TEST(SandboxRun, GivesTheInputAndTakesTheOutput) {
  std::string input(3 << 20, '\0');  // more than both pipes hold: written and read side by side
  // The pattern repeats every 251 bytes. That is a prime, so blocks of a power-of-two size that
  // were swapped or doubled cannot look right by chance.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>(i * 7 % 251);
  Limits limits;
  limits.outputBytes = input.size();
  const ChildResult r = RunChild({"echo"}, input, limits);
  ASSERT_EQ(r.ending, Ending::kExited) << Describe(r);
  EXPECT_EQ(r.exitCode, 0);
  // Compared inside EXPECT_TRUE, so a failure prints two sizes and not 3 MiB of bytes.
  EXPECT_TRUE(r.output == input) << r.output.size() << " bytes back of " << input.size();
}

TEST(SandboxRun, CapsTheOutputWithoutBlockingTheChild) {
  // If reading stopped at the cap, the pipe would fill and the child would hang in a write until a
  // limit ended it. Exiting by itself shows that the rest was read and dropped.
  Limits limits;
  limits.outputBytes = 1000;
  const ChildResult r = RunChild({"flood", "64"}, "", limits);
  ASSERT_EQ(r.ending, Ending::kExited) << Describe(r);  // all 64 MiB written, 1000 bytes kept
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, std::string(1000, 'x'));
}

TEST(SandboxRun, KeepsTheEndOfTheErrors) {
  const ChildResult r = RunChild({"errors", "1000"}, "", Limits{});
  ASSERT_EQ(r.ending, Ending::kExited) << Describe(r);
  EXPECT_EQ(r.errors.size(), 4096u);
  EXPECT_TRUE(r.errors.ends_with("line 998\nline 999\n")) << r.errors;
}

TEST(SandboxRun, StopsAFileAtItsLimit) {
  const TempFolder folder;
  Limits limits;
  limits.fileBytes = 1u << 20;
  const ChildResult r = RunChild({"file", (folder / "big").string(), "2"}, "", limits);
  EXPECT_EQ(r.ending, Ending::kSignalled) << Describe(r);
  EXPECT_EQ(r.signal, SIGXFSZ);
  // What was written up to the limit stays: SIGXFSZ comes with the attempt to go past it.
  EXPECT_EQ(std::filesystem::file_size(folder / "big"), 1u << 20);
  EXPECT_EQ(RunChild({"file", (folder / "big").string(), "1"}, "", limits).ending, Ending::kExited);
}

TEST(SandboxRun, SaysWhyAProgramDidNotStart) {
  const ChildResult r = RunLimited({"/nonexistent/tipsnake-hall", "replay-child"}, "", Limits{});
  EXPECT_EQ(r.ending, Ending::kNotStarted) << Describe(r);
  EXPECT_NE(r.errors.find("No such file"), std::string::npos) << r.errors;
  // An empty list names no program at all, and is reported as an ending like any other failed
  // start.
  EXPECT_EQ(RunLimited({}, "", Limits{}).ending, Ending::kNotStarted);
}

// The child that left a grandchild behind, holding its output open: RunLimited returns when
// the child has ended and kills the rest of its group.
TEST(SandboxRun, LeavesNoProcessBehind) {
  const ChildResult r = RunChild({"orphan"}, "", Limits{});
  ASSERT_EQ(r.ending, Ending::kExited) << Describe(r);
  const std::string stat = "/proc/" + std::to_string(std::atoi(r.output.c_str())) + "/stat";
  // A killed process can stay listed for a moment until it is reaped, so its state is polled, for
  // 10 seconds at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool gone = false;
  while (!gone && std::chrono::steady_clock::now() < deadline) {
    // Opened anew in each round to see the current state. The line looks like "812 (name) Z 1
    // ...", with the state letter after the closing parenthesis; for a reaped process there is no
    // file and getline fails.
    std::ifstream in(stat);
    std::string line;
    gone = !std::getline(in, line) || line.find(") Z ") != std::string::npos;  // reaped, or dead and unreaped
    if (!gone) std::this_thread::yield();
  }
  EXPECT_TRUE(gone) << "the grandchild " << r.output << " still runs";
}

// Four threads at once, each with its own child and input: no child holds another's pipe.
TEST(SandboxRun, RunsChildrenFromSeveralThreads) {
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock.
  std::vector<ChildResult> results(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&results, t] {
      const std::string input(100000, static_cast<char>('a' + t));
      Limits limits;
      limits.outputBytes = input.size();
      for (int round = 0; round < 3; ++round) {
        results[t] = RunChild({"echo"}, input, limits);
        // Returning here keeps the failed result in its element, where the next round would
        // overwrite it; the checks follow after the join.
        if (results[t].ending != Ending::kExited || results[t].output != input) return;  // the first that failed
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < results.size(); ++t) {
    EXPECT_EQ(results[t].ending, Ending::kExited) << t << ": " << Describe(results[t]);
    EXPECT_TRUE(results[t].output == std::string(100000, static_cast<char>('a' + t)))
        << t << ": " << results[t].output.size() << " bytes, the first " << results[t].output.substr(0, 1);
  }
}

// ---- the lock-down ----

struct LockedChild {
  // Both folders live as long as the result, so a test can look into them after the child has
  // ended.
  TempFolder dir, elsewhere;
  ChildResult result;
  explicit LockedChild(const std::string& last) {
    result = RunChild({"lockdown", dir.path().string(), (elsewhere / "x").string(), last}, "", Limits{});
  }
  // Matches whole lines only. The newline put in front lets the first line match too, and a last
  // line without its newline does not count.
  bool Said(const std::string& line) const { return ("\n" + result.output).find("\n" + line + "\n") != std::string::npos; }
  // Only an explicit "landlock-abi 0" counts as absent. Output without that line leads to the
  // checks and not to the skip.
  bool Landlock() const { return result.output.find("landlock-abi 0\n") == std::string::npos; }
};

TEST(SandboxLockDown, KeepsTheChildInItsScratchFolder) {
  const LockedChild child("");
  ASSERT_EQ(child.result.ending, Ending::kExited) << Describe(child.result) << "\n" << child.result.output;
  EXPECT_EQ(child.result.exitCode, 0);
  ASSERT_TRUE(child.Said("lockdown ok")) << child.result.output;
  EXPECT_TRUE(child.Said("write-inside ok")) << child.result.output;
  EXPECT_TRUE(child.Said("work-inside ok")) << child.result.output;
  EXPECT_EQ(child.dir.Read("inside.txt"), "inside");
  EXPECT_TRUE(child.Said("signal-parent refused Operation not permitted")) << child.result.output;
  // The skip returns from the test, so whatever must hold without Landlock is checked above it.
  if (!child.Landlock()) GTEST_SKIP() << "this kernel has no Landlock: files outside are not checked";
  EXPECT_TRUE(child.Said("read-outside refused Permission denied")) << child.result.output;
  EXPECT_TRUE(child.Said("write-outside refused Permission denied")) << child.result.output;
  EXPECT_FALSE(child.elsewhere.Exists("x"));
}

TEST(SandboxLockDown, KillsTheChildThatOpensASocket) {
  const LockedChild child("socket");
  // SIGSYS is the signal of a seccomp filter that kills. The signal-parent line shows that the
  // child had come past the earlier, merely refused call before it was killed.
  EXPECT_EQ(child.result.ending, Ending::kSignalled) << Describe(child.result);
  EXPECT_EQ(child.result.signal, SIGSYS) << child.result.output;
  EXPECT_TRUE(child.Said("signal-parent refused Operation not permitted")) << child.result.output;
}

TEST(SandboxLockDown, KillsTheChildThatForks) {
  const LockedChild child("fork");
  EXPECT_EQ(child.result.ending, Ending::kSignalled) << Describe(child.result);
  EXPECT_EQ(child.result.signal, SIGSYS) << child.result.output;
}

TEST(SandboxLockDown, KillsTheChildThatRunsAProgram) {
  const LockedChild child("exec");
  EXPECT_EQ(child.result.ending, Ending::kSignalled) << Describe(child.result);
  EXPECT_EQ(child.result.signal, SIGSYS) << child.result.output;
}

// Each layer would hold for the calling thread only.
TEST(SandboxLockDown, RefusesAProcessOfSeveralThreads) {
  const TempFolder dir;
  const ChildResult r = RunChild({"threaded-lockdown", dir.path().string()}, "", Limits{});
  EXPECT_EQ(r.ending, Ending::kExited) << Describe(r);
  EXPECT_EQ(r.exitCode, 1);
  // The exact text checks the count as well: the main thread and one more.
  EXPECT_EQ(r.output, "lockdown failed: the process has 2 threads: the layers would hold for one\n");
}

// A sanitizer build's report still comes out of a locked-down child, without symbols (it may
// neither read its own memory map nor start the symbolizer).
TEST(SandboxLockDown, LetsTheAddressSanitizerReport) {
  if (!kAddressSanitizer) GTEST_SKIP() << "not built with AddressSanitizer";
  const TempFolder dir;
  const ChildResult r = RunChild({"overflow", dir.path().string()}, "", Limits{});
  // The sanitizer ends the process itself after reporting, hence an exit and not a signal. If the
  // filter killed a call that the report needs, the ending would be kSignalled.
  EXPECT_EQ(r.ending, Ending::kExited) << Describe(r);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.errors.find("SUMMARY: AddressSanitizer: heap-buffer-overflow"), std::string::npos) << r.errors;
}

// The real work under the lock-down: a recorded session replayed in its scratch folder, where
// its game writes the high-score file.
TEST(SandboxLockDown, ReplaysASessionLockedDown) {
  const char* source = std::getenv("TIPSNAKE_SOURCE_DIR");
  // Asserted before use, since a path cannot be built from a null pointer.
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::filesystem::path(source) / "tests/session/sessions/desktop_every_screen.session", std::ios::binary);
  const std::string session(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(session.empty());
  const TempFolder scratch;
  const ChildResult r =
      RunLimited({TIPSNAKE_LOCKED_REPLAY, TIPSNAKE_GAME_FOLDER, scratch.path().string()}, session, Limits{});
  ASSERT_EQ(r.ending, Ending::kExited) << Describe(r) << "\n" << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output << r.errors;
  // The count of retraces is part of the match, so a replay that stopped early fails even with
  // exit code 0.
  EXPECT_EQ(r.output, "replayed as recorded: exit code 0, 934 retraces\n") << r.errors;
}

}  // namespace
}  // namespace tipsnake::hall
