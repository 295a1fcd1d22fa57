#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tipsnake::monkey {

// One run of the whole program with keys at random moments, made from a seed: the script the
// headless runner reads, the command-line arguments and the high-score file the run starts with.
struct Plan {
  std::uint64_t seed = 0;
  std::string script;                     // tipsnake-headless script text, integer milliseconds
  std::vector<std::string> arguments;     // {"/H"} for a run of the manual viewer
  std::optional<std::string> startScores;  // zlgr22.hip at the start; nullopt: none
  std::string startScoresName;             // "none", "default", "ladder" or "below zero"
  std::set<int> allowedExitCodes;          // what the program may end with on this input
  double budgetMs = 0;     // random keys up to here; after it the keys that lead to the exit
  double hardLimitMs = 0;  // a run still going here hangs
};

// `longestBudgetMs` bounds the random keys of a game run: its budget is drawn from a tenth of it
// (at least 3 s) up to it.
inline constexpr double kLongestBudgetMs = 165000;
Plan MakePlan(std::uint64_t seed, double longestBudgetMs = kLongestBudgetMs);
// A plan from a script the monkey wrote (kept as a regression, say): its header comments give the
// arguments, the starting high-score file and the exit code.
std::optional<Plan> PlanFromScript(const std::string& text, std::string* error);

// How one run went.
struct Outcome {
  std::optional<int> exitCode;  // nullopt: the run did not end (see failures)
  std::vector<std::string> failures;
  std::set<std::string> screens;  // the screens the run showed
  std::string console;            // the text console at the end
  std::optional<std::string> finalScores;  // zlgr22.hip at the end
  double virtualSeconds = 0;
  int menuReturns = 0;
};

// The data files a run needs, read once from a folder (the game's five files).
struct DataFiles {
  std::map<std::string, std::string> files;  // name to bytes
  static DataFiles Read(const std::filesystem::path& folder);
  void WriteInto(const std::filesystem::path& folder) const;
};

// Runs the plan in `folder` (emptied of everything but the data files first) with every check.
Outcome Run(const Plan& plan, const DataFiles& data, const std::filesystem::path& folder);

// The command that runs the plan's script on the headless runner `runner` in `gameFolder`.
std::string HeadlessCommand(const Plan& plan, const std::filesystem::path& runner, const std::filesystem::path& gameFolder,
                            const std::filesystem::path& scriptFile);

}  // namespace tipsnake::monkey
