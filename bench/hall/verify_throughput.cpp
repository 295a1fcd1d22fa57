// tipsnake-bench-hall-verify: how fast the hall verifies, through its own ReplayInChild (the
// limited, locked-down replay child a worker runs). W threads at once each replay the same
// session K times; for each W it prints the pace of a replay against the play it replays (times
// real time), the sessions verified a second in all, and that throughput over one worker's.
//   tipsnake-bench-hall-verify [--workers 1,2,4] [--replays K] [--pin CPU,CPU,...]
//                              [--data DIR] [--replayer PATH] [SESSION]
// SESSION defaults to the tests' ten minutes of hard games (run from the top folder); DIR to the
// data set beside the program's folder, PATH to tipsnake-hall beside the program. --pin puts
// worker i (and so its children) on the i-th listed processor.
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hall/budget.h"
#include "hall/commands.h"
#include "hall/session_check.h"
#include "hall/verifier.h"

namespace {

namespace hall = tipsnake::hall;
using Clock = std::chrono::steady_clock;

struct Options {
  std::vector<int> workers = {1, 2, 4};
  int replays = 5;
  std::vector<int> pin;  // empty: the threads go where the system puts them
  std::filesystem::path data = hall::DefaultDataFolder();
  std::filesystem::path replayer = hall::OwnProgram().parent_path() / "tipsnake-hall";
  std::filesystem::path session = "tests/session/sessions/ten_minutes_of_hard_games.session";
  std::shared_ptr<const hall::ReleasedData> released;  // the checksums of data's files
};

// "1,2,4" as numbers from `low` up; false for anything else.
bool NumberList(const std::string& text, int low, std::vector<int>* out) {
  std::vector<int> numbers;
  std::stringstream in(text);
  std::string one;
  while (std::getline(in, one, ',')) {
    if (one.empty() || one.find_first_not_of("0123456789") != std::string::npos || one.size() > 4) return false;
    numbers.push_back(std::stoi(one));
    if (numbers.back() < low) return false;
  }
  if (numbers.empty()) return false;
  *out = numbers;
  return true;
}

bool ReadOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    std::vector<int> one;
    if (a == "--workers" && more && NumberList(argv[i + 1], 1, &o->workers)) {
      ++i;
    } else if (a == "--replays" && more && NumberList(argv[i + 1], 1, &one) && one.size() == 1) {
      o->replays = one[0], ++i;
    } else if (a == "--pin" && more && NumberList(argv[i + 1], 0, &o->pin)) {
      ++i;
    } else if (a == "--data" && more) {
      o->data = argv[++i];
    } else if (a == "--replayer" && more) {
      o->replayer = argv[++i];
    } else if (a.rfind("--", 0) != 0) {
      o->session = a;
    } else {
      return false;
    }
  }
  const int most = *std::max_element(o->workers.begin(), o->workers.end());
  if (!o->pin.empty() && static_cast<int>(o->pin.size()) < most) {
    std::fprintf(stderr, "--pin lists %zu processors for up to %d workers\n", o->pin.size(), most);
    return false;
  }
  return true;
}

double ChildrenCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// One worker's replays: the wall time of each, and whether every verdict was an acceptance.
struct WorkerRun {
  std::vector<double> seconds;
  bool allAccepted = true;
  std::string refusal;
};

void RunWorker(const Options& o, const std::string& bytes, int index, WorkerRun* run) {
  if (!o.pin.empty()) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(o.pin[static_cast<std::size_t>(index)], &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);  // the children inherit it
  }
  hall::VerifierOptions v;
  v.data = o.data;
  v.released = o.released;
  v.replayer = o.replayer;
  v.worker = hall::WorkerName(index);
  for (int k = 0; k < o.replays; ++k) {
    const auto start = Clock::now();
    const hall::Verdict verdict = hall::ReplayInChild(v, bytes);
    run->seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (!verdict.accepted && run->allAccepted) {
      run->allAccepted = false;
      run->refusal = std::string(hall::RefusalWord(verdict.refusal)) + ": " + verdict.reason;
    }
  }
}

struct Round {
  double sessionsPerSecond = 0;
  double slowestPace = 0, meanPace = 0;  // times real time: the slowest worker's, and the mean
  double medianSeconds = 0, worstSeconds = 0;
  double cpuPerReplay = 0;               // the children's user and system time
  bool allAccepted = true;
};

Round RunRound(const Options& o, const std::string& bytes, double playSeconds, int workers) {
  std::vector<WorkerRun> runs(static_cast<std::size_t>(workers));
  const double cpuBefore = ChildrenCpuSeconds();
  const auto start = Clock::now();
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < workers; ++i) threads.emplace_back(RunWorker, std::cref(o), std::cref(bytes), i, &runs[static_cast<std::size_t>(i)]);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  Round r;
  r.sessionsPerSecond = workers * o.replays / wall;
  r.cpuPerReplay = (ChildrenCpuSeconds() - cpuBefore) / (workers * o.replays);
  std::vector<double> all;
  r.slowestPace = 1e18;
  for (const WorkerRun& run : runs) {
    double sum = 0;
    for (const double s : run.seconds) sum += s;
    const double pace = playSeconds * static_cast<double>(run.seconds.size()) / sum;
    r.slowestPace = std::min(r.slowestPace, pace);
    r.meanPace += pace / workers;
    all.insert(all.end(), run.seconds.begin(), run.seconds.end());
    if (!run.allAccepted) {
      r.allAccepted = false;
      std::fprintf(stderr, "a replay was not accepted: %s\n", run.refusal.c_str());
    }
  }
  std::sort(all.begin(), all.end());
  r.medianSeconds = all[all.size() / 2];
  r.worstSeconds = all.back();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ReadOptions(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: %s [--workers 1,2,4] [--replays K] [--pin CPU,CPU,...] [--data DIR] [--replayer PATH] [SESSION]\n",
                 argv[0]);
    return hall::kExitUsage;
  }
  o.released = std::make_shared<const hall::ReleasedData>(o.data);
  std::ifstream file(o.session, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  hall::Verdict refused;
  const auto session = file ? hall::ReadSubmission(bytes, *o.released, &refused) : std::nullopt;
  if (!session) {
    std::fprintf(stderr, "%s: not a session this hall replays with %s: %s\n", o.session.c_str(), o.data.c_str(),
                 refused.reason.c_str());
    return 1;
  }
  const double play = hall::ClaimedPlaySeconds(*session);
  std::printf("%s: %.0f s of play, %llu retraces; replayer %s, data %s\n", o.session.filename().c_str(), play,
              static_cast<unsigned long long>(session->retraces), o.replayer.c_str(), o.data.c_str());
  RunRound(o, bytes, play, 1);  // the files into the page cache, the program into memory

  double one = 0;
  bool accepted = true, paceMet = true;
  double ratioAtFour = 0;
  for (const int w : o.workers) {
    const Round r = RunRound(o, bytes, play, w);
    accepted = accepted && r.allAccepted;
    if (one == 0) one = w == 1 ? r.sessionsPerSecond : 0;
    paceMet = paceMet && r.slowestPace >= 1000;
    std::printf("%d worker%s x %d replays: per worker %.0f times real time (slowest %.0f); a replay median %.3f s, "
                "worst %.3f s, %.3f s of CPU; %.2f sessions/s in all",
                w, w == 1 ? " " : "s", o.replays, r.meanPace, r.slowestPace, r.medianSeconds, r.worstSeconds,
                r.cpuPerReplay, r.sessionsPerSecond);
    if (one > 0) {
      std::printf(", %.2f x one worker", r.sessionsPerSecond / one);
      if (w == 4) ratioAtFour = r.sessionsPerSecond / one;
    }
    std::printf("\n");
  }
  std::printf("goal, 1000 times real time per worker or faster: %s\n", paceMet ? "met" : "NOT met");
  if (ratioAtFour > 0) std::printf("goal, 4 workers at least 3 x one: %s\n", ratioAtFour >= 3 ? "met" : "NOT met");
  if (!accepted) std::printf("some replays were not accepted: the figures do not count\n");
  return accepted ? 0 : 1;
}
