#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The names of the kept-runs folder. A run's file is RUN.session, renamed as the run goes to
// RUN_hard-PROMILLE.session for the best Hard game so far; RUN is when it began, local time,
// "2027-01-04_20-22-15", with "-2", "-3"... when a run began in the same second. RUN stays
// through the renames, so what is noted about a run is noted under it: RUN.folder, the game's
// folder it was played in, and its lines in the file `sent`.
namespace tipsnake::runs {

inline constexpr std::string_view kSessionSuffix = ".session";
inline constexpr std::string_view kFolderNoteSuffix = ".folder";
inline constexpr std::string_view kSentFile = "sent";
inline constexpr int kMostRunsInASecond = 9999;

struct RunName {
  std::string run;                   // "2027-01-04_20-22-15" or "2027-01-04_20-22-15-2"
  std::optional<std::string> bestHardText;  // as the session file writes a promille
  std::optional<double> bestHard;
};

// RUN for a run that began at `local`; `number` 1 for the first in its second.
std::string RunOf(const std::tm& local, int number);
bool IsRun(std::string_view run);
// RUN.session, or RUN_hard-PROMILLE.session.
std::string RunFileName(const std::string& run, const std::optional<std::string>& bestHardText);
// nullopt for a name that is not a run's file.
std::optional<RunName> ParseRunFileName(std::string_view fileName);
// When the run began, as the listing shows it: "2027-01-04 20:22".
std::string RunDate(std::string_view run);
// Whether run `a` began before run `b` (by their time, then their number).
bool RunBefore(std::string_view a, std::string_view b);

}  // namespace tipsnake::runs
