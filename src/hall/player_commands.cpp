// `tipsnake-hall runs` and `send`: the runs the desktop game keeps, listed and sent to a hall.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "hall/client_http.h"
#include "hall/commands.h"
#include "hall/replay_child.h"
#include "hall/sha256.h"
#include "runs/kept_runs.h"
#include "session/promille_text.h"

namespace tipsnake::hall {

namespace {

// getenv gives null for a variable that is not set, and KeptRunsFolder gets it as it is. Both
// callers take an empty path to mean that there is no folder.
std::filesystem::path Folder() { return runs::KeptRunsFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

// The folder's runs; a run a killed game left unfinished is completed with the released data set
// when its own game's folder is gone.
runs::Listing List(const std::filesystem::path& folder) { return runs::ListKeptRuns(folder, DefaultDataFolder()); }

// Text already as long as `width` is kept whole, so a long value pushes its line's later columns
// right instead of being cut.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// "run 3 (2027-01-04 20:22, 2 games, best Hard 2.3 promille)".
std::string Named(std::size_t number, const runs::KeptRun& run) {
  const std::string best = run.bestHard ? "best Hard " + session::PromilleText(*run.bestHard) + " promille" : "no Hard game";
  return "run " + std::to_string(number) + " (" + Printable(run.date) + ", " + std::to_string(run.games) +
         (run.games == 1 ? " game, " : " games, ") + best + ")";
}

// The place counts from 1, as Runs prints it, so that Send can name a run by its number even when
// it was asked for by name. 0 means that the run is not in the listing.
std::size_t NumberOf(const runs::Listing& listing, const runs::KeptRun& run) {
  for (std::size_t i = 0; i < listing.runs.size(); ++i) {
    if (listing.runs[i].name == run.name) return i + 1;
  }
  return 0;
}

// The empty string does not count as a number.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A session file's bytes, at most what the hall takes; nullopt after a line saying why not.
std::optional<std::string> ReadSession(const std::filesystem::path& file, const std::string& what) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Two failures share this line: a stream that went bad gets the plain message, and one that read
  // well but gave too many bytes gets the size added.
  if (!in || bytes.str().size() > kMaxSubmissionBytes) {
    std::cerr << "tipsnake-hall: cannot read " << what << (in ? " (it is larger than 4 MiB)" : "") << "\n";
    return std::nullopt;
  }
  return bytes.str();
}

}  // namespace

int Runs() {
  const std::filesystem::path folder = Folder();
  if (folder.empty()) {
    std::cout << "No runs are kept: neither XDG_STATE_HOME nor HOME names a folder for them.\n";
    return 0;
  }
  const runs::Listing listing = List(folder);
  // Problems go to standard error, so the list on standard output holds nothing but runs.
  for (const std::string& problem : listing.problems) std::cerr << "tipsnake-hall: skipped " << Printable(problem) << "\n";
  const std::string where = Printable(folder.string());
  if (listing.runs.empty()) {
    std::cout << "No runs are kept in " << where << " yet: each game of tipsnake is kept there as it is played.\n";
    return 0;
  }
  std::cout << "The runs kept in " << where << ":\n";
  for (std::size_t i = 0; i < listing.runs.size(); ++i) {
    const runs::KeptRun& run = listing.runs[i];
    const std::string number = std::to_string(i + 1) + ".";
    const std::string games = std::to_string(run.games) + (run.games == 1 ? " game" : " games");
    const std::string best = run.bestHard ? "best Hard " + session::PromilleText(*run.bestHard) + " promille" : "no Hard game";
    // Numbers are set flush right in four columns: "7." gets two spaces and "12." one. The
    // comparison comes first because the sizes are unsigned, and 4 minus 5 would wrap to a huge
    // count.
    std::cout << std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') << number << " " << Padded(Printable(run.date), 16)
              << "  " << Padded(games, 9) << "  " << Padded(best, 26) << "  " << (run.sent ? "sent" : "not sent")
              << (run.playing ? ", still playing" : "") << "\n";
  }
  return 0;
}

// Settles the hall, then the run, then its bytes, and only then goes to the network. The folder is
// listed anew here, so a number means the run's place in the listing at this moment.
int Send(const std::string& run, const ClientOptions& options) {
  const auto hall = ChooseHall(options.hall, "--to");
  if (!hall) return kExitUsage;
  const std::filesystem::path folder = Folder();
  runs::Listing listing;
  std::optional<runs::KeptRun> kept;
  // A name with a slash is a file's path; otherwise a kept run's number or name comes first.
  if (!folder.empty() && run.find('/') == std::string::npos) listing = List(folder);
  // With no run named, the choice falls to BestUnsent. Finding none is no error and exits with 0.
  if (run.empty()) {
    kept = runs::BestUnsent(listing);
    if (!kept) {
      std::cout << (listing.runs.empty() ? "No runs are kept yet, so there is none to send.\n"
                                         : "Every kept run with a Hard game is sent already (tipsnake-hall runs lists them).\n");
      return 0;
    }
  } else if (run.find('/') == std::string::npos) {
    kept = runs::FindKeptRun(listing, run);
    // A word that matches no kept run is tried as a file's path further down, but digits alone are
    // taken as a mistyped run number. A file called 12 in the current folder can still be sent as
    // ./12.
    if (!kept && AllDigits(run)) {
      std::cerr << "tipsnake-hall: there is no kept run " << Printable(run) << " (tipsnake-hall runs lists them)\n";
      return kExitUsage;
    }
  }
  const std::size_t number = kept ? NumberOf(listing, *kept) : 0;
  const std::string what = kept ? "run " + std::to_string(number) : Printable(run);
  if (kept && kept->playing) {
    std::cerr << "tipsnake-hall: " << what << " is still being played; send it when its game has ended\n";
    return kExitUsage;
  }
  const auto bytes = ReadSession(kept ? kept->path : std::filesystem::path(run), what);
  if (!bytes) return kExitUsage;
  // Flushed so that the line shows before the wait for the hall begins.
  std::cout << "Sending " << (kept ? Named(number, *kept) : what) << " to " << Printable(hall->url) << "\n" << std::flush;
  const Sent sent = SendSession(*bytes, what, *hall, options.timeoutSeconds);
  // The mark is made only once there is a verdict, and it carries the hash of the very bytes that
  // were sent. If marking fails, that is reported, but the exit code remains that of the sending.
  if (kept && sent.verdict) {
    std::string error;
    if (runs::MarkSent(folder, *kept, hall->url, Sha256Hex(*bytes), &error)) {
      std::cout << "Run " << number << " is marked as sent.\n";
    } else {
      std::cerr << "tipsnake-hall: " << what << " is not marked as sent: " << Printable(error) << "\n";
    }
  }
  return sent.exitCode;
}

}  // namespace tipsnake::hall
