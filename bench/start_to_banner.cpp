// tipsnake-bench-start: the time from starting a program to the first bytes of its output (the
// banner), as the median and the worst of several runs.
//   tipsnake-bench-start [--runs N] PROGRAM [ARGS...]
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Runs the program one start at a time: each child gets fresh pipes as stdin and stdout, is timed
// until its first output byte, then ended and reaped before the next start. One run without output
// ends the whole measurement with exit code 1.
int main(int argc, char** argv) {
  int runs = 20, first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--runs") == 0) runs = std::stoi(argv[2]), first = 3;
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [--runs N] PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) return 1;
    // Taken before fork, so the time includes the fork and the exec.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(in[0], STDIN_FILENO);
      close(out[0]);
      // Leaves the parent holding the only write end: the child's stdin stays open and empty
      // instead of reporting end of file.
      close(in[1]);
      execvp(argv[first], argv + first);
      _exit(127);
    }
    // While the parent held this write end, the read below would block for ever on a child that
    // exits silently, as after a failed execvp.
    close(out[1]);
    close(in[0]);
    char byte;
    const bool got = read(out[0], &byte, 1) == 1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    kill(child, SIGTERM);
    close(out[0]);
    close(in[1]);
    waitpid(child, nullptr, 0);
    if (!got) {
      std::fprintf(stderr, "no output from %s\n", argv[first]);
      return 1;
    }
    times.push_back(ms);
  }
  // Sorting puts the best first and the worst last; with 20 runs the median is element 10, the
  // upper of the two middle times.
  std::sort(times.begin(), times.end());
  std::printf("start to first output over %d runs: median %.2f ms, best %.2f ms, worst %.2f ms\n", runs,
              times[times.size() / 2], times.front(), times.back());
  return 0;
}
