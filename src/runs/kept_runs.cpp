/*
 * Builds the listing of kept runs from the files in one folder, and answers which run a player
 * means and which is best to send. Listing also writes: a run cut off in mid-play is replayed, its
 * file replaced and perhaps renamed. ListKeptRuns gathers and sorts the names, then ReadRun parses
 * each file and hands an unfinished one to CompleteInPlace. A file that cannot be used becomes a
 * line in the listing's problems and does not stop the rest. FindKeptRun and BestUnsent work on
 * the finished listing alone and rely on its order.
 */
#include "runs/kept_runs.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "runs/run_completion.h"
#include "runs/run_files.h"
#include "runs/run_names.h"
#include "runs/sent_marks.h"
#include "scores/high_scores.h"
#include "session/promille_text.h"
#include "session/session_file.h"

namespace tipsnake::runs {

namespace {

constexpr std::size_t kLargestFolderNote = 4096;

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// The game's folder a run was played in, as its note says; empty without a usable note.
std::filesystem::path NotedFolder(const std::filesystem::path& folder, const std::string& run) {
  std::string why, bytes;
  const OpenFile note = OpenPlainFile(folder / (run + std::string(kFolderNoteSuffix)), &why);
  if (!note.IsOpen() || !ReadAll(note, kLargestFolderNote, bytes, &why)) return {};
  // The emptiness test must come first, since back() and bytes[0] need a byte. A note counts only
  // as an absolute path ended by a newline, so one cut off in writing is ignored; "/games/a\n"
  // gives "/games/a".
  if (bytes.empty() || bytes.back() != '\n' || bytes[0] != '/' || bytes.find('\0') != std::string::npos) return {};
  bytes.pop_back();
  return bytes;
}

int CountGames(const session::Session& s) {
  return static_cast<int>(std::count_if(s.events.begin(), s.events.end(),
                                        [](const session::Event& e) { return e.kind == session::Event::Kind::kGame; }));
}

// Completes the unfinished run `run`'s file in place (its lock held by the caller) and renames
// it for its best Hard game; false with `why` when it cannot be.
bool CompleteInPlace(const std::filesystem::path& folder, const session::Session& unfinished, KeptRun& run,
                     const RunName& name, const std::filesystem::path& fallbackData, std::string* why) {
  std::string error;
  // The noted folder stands first, so the fallback serves only when the run's own folder is empty
  // here or does not match the run.
  const auto completed = CompleteRun(unfinished, {NotedFolder(folder, name.run), fallbackData}, &error);
  if (!completed) return *why = "cannot be completed: " + error, false;
  if (!ReplaceFile(run.path, session::Format(completed->session), &error)) return *why = "cannot be completed: " + error, false;
  run.games = CountGames(completed->session);
  run.enteredTable = EnteredTable(completed->session);
  run.bestHard = completed->bestHard;
  if (!completed->bestHard) return true;
  const std::string renamed = RunFileName(name.run, session::PromilleText(*completed->bestHard));
  std::error_code ec;
  // An existing file of the new name is left alone, as rename would replace it. Then, or when the
  // rename fails, the completed run stays listed under its old name.
  if (renamed != run.name && !std::filesystem::exists(folder / renamed, ec)) {
    std::filesystem::rename(run.path, folder / renamed, ec);
    if (!ec) run.name = renamed, run.path = folder / renamed;
  }
  return true;
}

// Reads one run's file (completing it when a killed game left it); false with `why` when it is
// skipped.
bool ReadRun(const std::filesystem::path& folder, const RunName& name, const std::filesystem::path& fallbackData,
             KeptRun& run, std::string* why) {
  run.path = folder / run.name;
  run.date = RunDate(name.run);
  // The session does not tell Hard games from Easy ones, so the best Hard promille comes from the
  // file's name until a completion works it out anew.
  run.bestHard = name.bestHard;
  const OpenFile file = OpenPlainFile(run.path, why);
  std::string bytes;
  if (!file.IsOpen() || !ReadAll(file, session::kMaxFileBytes, bytes, why)) return false;
  // A lock that cannot be had means a game is still writing. Once taken, it has to last through
  // CompleteInPlace, so `file` stays open until this function returns.
  run.playing = !TryLock(file);
  std::string error;
  if (const auto whole = session::Parse(bytes, &error)) {
    run.games = CountGames(*whole);
    run.enteredTable = EnteredTable(*whole);
    return true;
  }
  // No error is asked for here: a file that fails both parses is reported with the reason from the
  // full parse.
  const auto unfinished = session::ParseUnfinished(bytes, nullptr);
  if (run.playing) {  // a live game's file, read as far as it has come
    if (unfinished) run.games = CountGames(*unfinished);
    return true;
  }
  if (!unfinished) return *why = error, false;
  return CompleteInPlace(folder, *unfinished, run, name, fallbackData, why);
}

// Whether a file of the folder is the folder's own and no run: the sent marks, a run's note, a
// temporary file being written.
bool IsFoldersOwn(const std::string& name) {
  if (name.empty() || name[0] == '.' || name == kSentFile) return true;
  // The min keeps the subtraction from wrapping when the name is shorter than the suffix; the
  // whole name is then compared and does not match.
  const std::size_t note = name.size() - std::min(name.size(), kFolderNoteSuffix.size());
  return name.substr(note) == kFolderNoteSuffix && IsRun(name.substr(0, note));
}

}  // namespace

bool EnteredTable(const session::Session& finished) {
  std::string started;
  if (finished.scores) {
    started = *finished.scores;
  } else {
    HighScoreTable table;
    FillDefaultHighScores(table);
    started = HighScoreFileText(table);
  }
  // A run without a final table counts as having entered nothing.
  return finished.finalScores && *finished.finalScores != started;
}

std::filesystem::path KeptRunsFolder(const char* xdgStateHome, const char* home) {
  // A relative path is treated like an unset one, so XDG_STATE_HOME=state falls through to HOME.
  if (IsAbsolute(xdgStateHome)) return std::filesystem::path(xdgStateHome) / "tipsnake" / "sessions";
  if (IsAbsolute(home)) return std::filesystem::path(home) / ".local" / "state" / "tipsnake" / "sessions";
  return {};
}

Listing ListKeptRuns(const std::filesystem::path& folder) { return ListKeptRuns(folder, {}); }

Listing ListKeptRuns(const std::filesystem::path& folder, const std::filesystem::path& fallbackData) {
  Listing listing;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::exists(folder, ec)) return listing;
  // All names are collected before any run is read, because completing a run can rename files in
  // the folder being walked.
  std::vector<std::pair<RunName, std::string>> names;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) listing.problems.push_back(folder.string() + ": cannot be read (" + ec.message() + ")");
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsFoldersOwn(name)) continue;
    if (auto parsed = ParseRunFileName(name)) {
      names.emplace_back(std::move(*parsed), name);
    } else {
      listing.problems.push_back(name + ": not a kept run (its name is not one of a run's)");
    }
  }
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return RunBefore(a.first.run, b.first.run); });
  const auto marks = ReadSentMarks(folder, listing.problems);
  for (const auto& [name, fileName] : names) {
    KeptRun run;
    run.name = fileName;
    std::string why;
    if (!ReadRun(folder, name, fallbackData, run, &why)) {
      listing.problems.push_back(fileName + ": " + why);
      // A skipped run takes no number: if the second of three files fails, the third becomes run
      // 2.
      continue;
    }
    // Marks are looked up by the run's own name, not the file name, so they still match after a
    // rename.
    run.sent = marks.count(name.run) > 0;
    listing.runs.push_back(std::move(run));
  }
  return listing;
}

std::optional<KeptRun> FindKeptRun(const Listing& listing, const std::string& nameOrNumber) {
  const std::string& n = nameOrNumber;
  // Nine digits at most keep stoul within range. Such a number is never tried as a file name, so 0
  // or one past the end finds nothing.
  if (!n.empty() && n.size() <= 9 && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const std::size_t number = std::stoul(n);
    if (number >= 1 && number <= listing.runs.size()) return listing.runs[number - 1];
    return std::nullopt;
  }
  for (const KeptRun& run : listing.runs) {
    if (run.name == n || run.name == n + std::string(kSessionSuffix)) return run;
  }
  return std::nullopt;
}

std::optional<KeptRun> BestUnsent(const Listing& listing) {
  std::optional<KeptRun> best;
  for (const KeptRun& run : listing.runs) {
    if (run.sent || run.playing || !run.bestHard) continue;
    // Only a strictly better promille replaces the choice, so of 1.2, 1.5 and 1.5 the second,
    // earlier run wins.
    if (!best || *run.bestHard > *best->bestHard) best = run;
  }
  return best;
}

}  // namespace tipsnake::runs
