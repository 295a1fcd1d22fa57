// tipsnake-monkey: whole-program runs on the test machine with keys hit at random moments, from
// the banner to the farewell, each checked for what must hold after any input: an exit code the
// program allows, the heap given back, the same heap at every return to the menu, a high-score
// file that reads back as the game writes it, nothing written outside the text console.
//
//   tipsnake-monkey --seeds FIRST..LAST [--jobs N] [--budget SECONDS] [--data DIR] [--failures DIR]
//   tipsnake-monkey --print-script SEED
//   tipsnake-monkey --export SEED DIR     the run's folder, script and outcome, for the runner
//   tipsnake-monkey --script FILE...      runs kept scripts (regressions) with the same checks
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit_commands.h"
#include "monkey.h"

namespace {

namespace fs = std::filesystem;
namespace monkey = tipsnake::monkey;

// Returned when at least one run broke a check. The code below it covers bad arguments, a script
// that cannot be used and an exception caught in main, so a caller can tell a failed check from a
// command that could not be carried out.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void Usage() {
  std::cerr << "usage: tipsnake-monkey --seeds FIRST..LAST [--jobs N] [--budget SECONDS] [--data DIR] [--failures DIR]\n"
               "       tipsnake-monkey [--budget SECONDS] --print-script SEED\n"
               "       tipsnake-monkey [--budget SECONDS] [--data DIR] --export SEED DIR\n"
               "       tipsnake-monkey [--data DIR] --script FILE...\n"
               "  Runs the whole game headless once per seed with random keys and checks each run.\n"
               "  --budget: the longest time of random keys in a run (default 165 virtual seconds);\n"
               "  after it come the keys that lead to the exit, and 90 seconds later a run hangs.\n"
               "  DIR of --data holds the five data files (default: our data set, built by the kit).\n"
               "  A failing seed's folder, script and the command that replays it go under --failures\n"
               "  (default: monkey-failures in the current directory). Exit code 1 when a run failed.\n";
}

// A folder of our own under the system's temporary folder, removed at the end.
struct ScratchFolder {
  // Two random numbers in the name keep monkeys that run at the same time out of each other's
  // folders, since create_directories does not complain when the folder is already there.
  ScratchFolder() {
    std::random_device device;
    path = fs::temp_directory_path() / ("tipsnake-monkey-" + std::to_string(device()) + std::to_string(device()));
    fs::create_directories(path);
  }
  ~ScratchFolder() {
    // The overload with an error code reports a failed removal instead of throwing; an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// With no folder given, the data set is built under the scratch folder and read back, so the
// callers get the same in-memory files either way. The scratch folder has to outlive this call
// only.
monkey::DataFiles LoadData(const std::string& dataFolder, const fs::path& scratch) {
  if (!dataFolder.empty()) return monkey::DataFiles::Read(dataFolder);
  const fs::path built = scratch / "data";
  tipsnake::kit::BuildCommand(built);
  return monkey::DataFiles::Read(built);
}

std::string Join(const std::vector<std::string>& parts, const std::string& between) {
  std::string text;
  // The separator goes in front of a part once there is text before it: {"a", "b"} with "; " gives
  // "a; b", and an empty list gives an empty string.
  for (const std::string& p : parts) text += (text.empty() ? "" : between) + p;
  return text;
}

// Writes what replays a run on the headless runner: DIR/game (the data files and the starting
// high-score file), DIR/script.txt, and returns the command.
// The headless runner beside this program (both are built into bin/), else the one on the PATH.
fs::path Runner() {
  std::error_code ec;
  const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / "tipsnake-headless";
  // Without the test of ec a failed read_symlink would leave an empty parent path, and the check
  // would look for the runner in the current directory. The bare name leaves the search to the
  // PATH.
  return !ec && fs::exists(beside) ? beside : fs::path("tipsnake-headless");
}

std::string WriteReplayFolder(const monkey::Plan& plan, const monkey::DataFiles& data, const fs::path& dir) {
  // Whatever dir held is deleted first, so nothing of an earlier failure of the same seed mixes
  // with this one. Callers must add their own files after this call.
  fs::remove_all(dir);
  data.WriteInto(dir / "game");
  // The temporary stream closes at the end of the statement, so the bytes are on their way to the
  // file before the command is returned. A plan without starting scores writes no file here.
  if (plan.startScores) std::ofstream(dir / "game" / "zlgr22.hip", std::ios::binary) << *plan.startScores;
  std::ofstream(dir / "script.txt", std::ios::binary) << plan.script;
  return monkey::HeadlessCommand(plan, Runner(), dir / "game", dir / "script.txt");
}

// Totals over many runs. It takes no lock itself: RunSeeds calls Add under its mutex and Print
// after the workers have joined.
struct Summary {
  std::uint64_t runs = 0, failed = 0;
  double virtualSeconds = 0;
  std::map<std::string, std::uint64_t> exitCodes;
  std::map<std::string, std::uint64_t> screens;
  std::uint64_t menuReturns = 0;
  void Add(const monkey::Outcome& o) {
    ++runs;
    // The comparison adds 0 or 1, so a run that broke several checks still counts as one failed
    // run, and runs - failed in Print cannot go below zero.
    failed += !o.failures.empty();
    virtualSeconds += o.virtualSeconds;
    // A run that did not end has no code and is counted under a key of its own. The keys are text,
    // so 10 is listed before 2.
    ++exitCodes[o.exitCode ? std::to_string(*o.exitCode) : "none (hang)"];
    // The screens of an outcome are a set, so a screen adds one for a run however often that run
    // showed it.
    for (const std::string& s : o.screens) ++screens[s];
    menuReturns += static_cast<std::uint64_t>(o.menuReturns);
  }
  void Print(const std::string& what, int jobs, double wallSeconds) const {
    char line[300];
    std::snprintf(line, sizeof line, "tipsnake-monkey: %s, %d job%s: %llu runs in %.1f s, %llu failed\n", what.c_str(), jobs,
                  jobs == 1 ? "" : "s", static_cast<unsigned long long>(runs), wallSeconds, static_cast<unsigned long long>(failed));
    std::cout << line;
    // The average is guarded against zero runs. As an example, 7200 virtual seconds over 40 runs
    // print as 2.0 hours and 180 s a run.
    std::snprintf(line, sizeof line, "virtual time: %.1f hours (%.0f s a run on average), %llu returns to the menu\n",
                  virtualSeconds / 3600, runs ? virtualSeconds / static_cast<double>(runs) : 0.0,
                  static_cast<unsigned long long>(menuReturns));
    std::cout << line;
    std::cout << "exit codes:";
    for (const auto& [code, n] : exitCodes) std::cout << " " << code << " x" << n;
    std::cout << "\nscreens reached (runs):";
    bool first = true;
    for (const auto& [name, n] : screens) std::cout << (first ? " " : ", ") << name << " " << n, first = false;
    std::cout << "\n";
    // The closing line ctest and CI read.
    std::cout << runs - failed << " passed, " << failed << " failed" << std::endl;
  }
};

// Spreads the seeds over the worker threads and reports each failure as it happens. A plan depends
// on the seed and the budget, not on the thread, so the number of jobs changes the order of the
// reports and not the plans.
int RunSeeds(std::uint64_t first, std::uint64_t last, int jobs, double budgetMs, const monkey::DataFiles& data,
             const fs::path& scratch, const fs::path& failures, const std::string& rerunPrefix) {
  // The workers draw seeds from this shared counter instead of getting fixed shares, so one long
  // run does not hold back the seeds behind it.
  std::atomic<std::uint64_t> next{first};
  std::mutex lock;
  Summary summary;
  int scriptsPrinted = 0;
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int job = 0; job < jobs; ++job) {
    workers.emplace_back([&, job] {
      // Run empties its folder before it starts, so two jobs in one folder would delete each
      // other's files.
      const fs::path folder = scratch / ("job-" + std::to_string(job));
      // The atomic increment hands a seed to one worker only. For 5..7 with two jobs the numbers
      // 5, 6 and 7 are run, then each worker draws a number above 7 and stops.
      for (std::uint64_t seed = next++; seed <= last; seed = next++) {
        const monkey::Plan plan = monkey::MakePlan(seed, budgetMs);
        const monkey::Outcome outcome = monkey::Run(plan, data, folder);
        // Taken after the run, so the games play in parallel while the summary, the script
        // counter, the replay folder and the console output are used by one thread at a time. The
        // guard is released at the end of each pass, also by the continue below.
        std::lock_guard guard(lock);
        summary.Add(outcome);
        if (outcome.failures.empty()) continue;
        const fs::path dir = failures / ("seed-" + std::to_string(seed));
        const std::string command = WriteReplayFolder(plan, data, dir);
        std::cout << "FAILED seed " << seed << ": " << Join(outcome.failures, "; ") << "\n"
                  << "  rerun:    " << rerunPrefix << " --seeds " << seed << ".." << seed << "\n"
                  << "  replay:   " << command << "\n";
        // Only the first three failures print their whole script, which keeps the log readable;
        // the others have theirs in script.txt of the replay folder.
        if (scriptsPrinted++ < 3) std::cout << "  script:\n" << plan.script;
        std::cout << std::flush;
      }
    });
  }
  // The workers hold references to the locals of this function, so they must have ended before the
  // summary is read without the lock and before the function returns.
  for (std::thread& w : workers) w.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  summary.Print("seeds " + std::to_string(first) + ".." + std::to_string(last), jobs, wall);
  return summary.failed ? kExitFailed : 0;
}

// Plays the scripts one after another in a single folder, which Run empties each time. The first
// file that cannot be used ends the whole command with the usage code and without a summary.
int RunScripts(const std::vector<std::string>& files, const monkey::DataFiles& data, const fs::path& scratch) {
  Summary summary;
  const auto started = std::chrono::steady_clock::now();
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto plan = monkey::PlanFromScript(text.str(), &error);
    // Copying the buffer into text leaves the state of in alone, so a false in means that the file
    // did not open. Otherwise PlanFromScript refused the text and its reason is in error.
    if (!in || !plan) {
      std::cerr << "tipsnake-monkey: " << file << ": " << (in ? error : "cannot read it") << "\n";
      return kExitUsage;
    }
    const monkey::Outcome outcome = monkey::Run(*plan, data, scratch / "script");
    summary.Add(outcome);
    std::cout << (outcome.failures.empty() ? "ok     " : "FAILED ") << file;
    if (!outcome.failures.empty()) std::cout << ": " << Join(outcome.failures, "; ");
    std::cout << "\n";
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  summary.Print(std::to_string(files.size()) + " scripts", 1, wall);
  return summary.failed ? kExitFailed : 0;
}

// The run of one seed as files: the replay folder and script, and what the monkey's run gave
// (exit code, console text, final high-score file), so the runner's replay can be compared.
int Export(std::uint64_t seed, double budgetMs, const fs::path& dir, const monkey::DataFiles& data, const fs::path& scratch) {
  const monkey::Plan plan = monkey::MakePlan(seed, budgetMs);
  // Comes before the run's results are written because it empties dir. The run itself plays under
  // scratch, so dir/game keeps the starting state that a replay needs.
  const std::string command = WriteReplayFolder(plan, data, dir);
  const monkey::Outcome outcome = monkey::Run(plan, data, scratch / "export");
  std::ofstream(dir / "arguments.txt") << Join(plan.arguments, " ") << "\n";
  std::ofstream(dir / "expected-exit.txt") << (outcome.exitCode ? std::to_string(*outcome.exitCode) : "none") << "\n";
  std::ofstream(dir / "expected-console.txt", std::ios::binary) << outcome.console;
  // No file is written when the run left no high scores, so a missing file is itself the expected
  // result.
  if (outcome.finalScores) std::ofstream(dir / "expected-scores.hip", std::ios::binary) << *outcome.finalScores;
  std::cout << command << "\n";
  return outcome.failures.empty() ? 0 : kExitFailed;
}

// Reads "7" as 7..7 and "3..9" as a range with both ends included. On false the two numbers may
// already have changed, so callers must not use them.
bool ParseSeeds(const std::string& text, std::uint64_t& first, std::uint64_t& last) {
  const std::size_t dots = text.find("..");
  try {
    std::size_t used = 0;
    if (dots == std::string::npos) {
      first = last = std::stoull(text, &used);
      return used == text.size();
    }
    first = std::stoull(text.substr(0, dots), &used);
    // stoull stops at the first character that is no digit, so the count it used must match the
    // length: "3x..9" uses 1 of 2 characters and is refused.
    if (used != dots) return false;
    const std::string rest = text.substr(dots + 2);
    last = std::stoull(rest, &used);
    return used == rest.size() && first <= last;
  } catch (const std::exception&) {
    // stoull throws when there is no number at all, as in "..5", and when the number does not fit.
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string seeds, dataFolder, failures = "monkey-failures", printSeed, exportSeed, exportDir;
  std::vector<std::string> scripts;
  int jobs = 1;
  double budgetMs = monkey::kLongestBudgetMs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that comes last without its value matches no branch that needs one and ends in the
    // usage text.
    const bool hasValue = i + 1 < argc;
    if (a == "--seeds" && hasValue) {
      seeds = argv[++i];
    } else if (a == "--jobs" && hasValue) {
      jobs = std::atoi(argv[++i]);
    } else if (a == "--budget" && hasValue) {
      budgetMs = 1000 * std::atof(argv[++i]);
    } else if (a == "--data" && hasValue) {
      dataFolder = argv[++i];
    } else if (a == "--failures" && hasValue) {
      failures = argv[++i];
    } else if (a == "--print-script" && hasValue) {
      printSeed = argv[++i];
    } else if (a == "--export" && i + 2 < argc) {
      exportSeed = argv[++i];
      exportDir = argv[++i];
    } else if (a == "--script") {
      while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) scripts.emplace_back(argv[++i]);
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      Usage();
      return kExitUsage;
    }
  }
  std::uint64_t first = 0, last = 0;
  // Each empty() counts as 1, so a sum of 3 means that exactly one of the four modes was asked
  // for. Text that is no number becomes 0 in atoi and atof and is caught by the lower bounds; 3000
  // is the 3 s floor of a game run's budget.
  if (jobs < 1 || budgetMs < 3000 || (seeds.empty() + printSeed.empty() + exportSeed.empty() + scripts.empty()) != 3) {
    Usage();
    return kExitUsage;
  }
  // Printing needs only the plan, so it is done before a scratch folder is made or data files are
  // loaded.
  if (!printSeed.empty()) {
    if (!ParseSeeds(printSeed, first, last) || first != last) return Usage(), kExitUsage;
    std::cout << monkey::MakePlan(first, budgetMs).script;
    return 0;
  }
  try {
    // Lives inside the try block, so its destructor removes the folder on every return below and
    // also when an exception is caught.
    const ScratchFolder scratch;
    const monkey::DataFiles data = LoadData(dataFolder, scratch.path);
    if (!exportSeed.empty()) {
      if (!ParseSeeds(exportSeed, first, last) || first != last) return Usage(), kExitUsage;
      return Export(first, budgetMs, exportDir, data, scratch.path);
    }
    if (!scripts.empty()) return RunScripts(scripts, data, scratch.path);
    if (!ParseSeeds(seeds, first, last)) return Usage(), kExitUsage;
    std::string rerun = argv[0];
    if (!dataFolder.empty()) rerun += " --data " + dataFolder;
    // The budget shapes the plan along with the seed, so a rerun must repeat it when it is not the
    // default: 60000 ms becomes --budget 60. The job count and the failures folder do not enter
    // the plan and are left out.
    if (budgetMs != monkey::kLongestBudgetMs) rerun += " --budget " + std::to_string(static_cast<long long>(budgetMs / 1000));
    // An absolute folder keeps the paths in the printed replay command independent of the current
    // directory.
    return RunSeeds(first, last, jobs, budgetMs, data, scratch.path, fs::absolute(failures), rerun);
  } catch (const std::exception& e) {
    std::cerr << "tipsnake-monkey: " << e.what() << "\n";
    return kExitUsage;
  }
}
