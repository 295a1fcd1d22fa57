// tipsnake-headless: runs the game on the test machine in a folder, from a script of timed keys
// and typed lines, writing the console text and screen snapshots the script asks for; or plays a
// recorded session (--replay) as fast as it can.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "session/recording_host.h"
#include "session/replay_host.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"

namespace {

constexpr int kExitScriptEnded = 124;
// The menu and a game poll the keyboard without waiting for it: with the script's steps all
// done, a run that goes on this long (virtual milliseconds) ends as one waiting for a key.
constexpr double kIdleAfterScriptMs = 60000;
constexpr int kExitUsage = 125;
constexpr int kExitSessionRefused = 65;
constexpr int kExitReplayDiffers = 66;
// A snapshot, the console text or the session file could not be written: the run's output is
// not all there, whatever the game's own exit code was.
constexpr int kExitOutputFailed = 74;

// Goes to standard error even for --help, which nevertheless exits with 0.
void Usage() {
  std::cerr << "usage: tipsnake-headless [--folder DIR] [--output DIR] [--console FILE] [--record FILE] SCRIPT [-- ARGUMENTS...]\n"
               "       tipsnake-headless [--folder DIR] --replay FILE\n"
               "  Runs Tipsnake in DIR (default: the current directory) with the keys and typed lines\n"
               "  of SCRIPT (\"-\" for standard input). Snapshots and console dumps go to the output\n"
               "  folder (default: the current directory). At the end the console text is printed (or\n"
               "  written to FILE). The exit code is the program's, or 124 when the script ended first,\n"
               "  or 74 when a snapshot, the console text or the session file could not be written.\n"
               "  --record FILE writes the run as a session file; --replay FILE plays one with the data\n"
               "  files of DIR in a scratch folder and prints how it ended and how fast it ran\n"
               "  (exit code 65: the session was refused, 66: the replay differs from the recording).\n";
}

// The rows of the final high-score table (ten promilles, then ten names) that differ from the
// starting one.
void PrintScoreRows(const std::optional<std::string>& before, const std::optional<std::string>& after) {
  // Gives exactly 20 rows whatever the file holds: missing scores become 20 empty rows, a short
  // file is padded and a long one cut. The indexes up to row + 10 = 19 below rely on this. A
  // carriage return left by a DOS line end is dropped.
  const auto lines = [](const std::optional<std::string>& text) {
    std::vector<std::string> result;
    std::istringstream in(text.value_or(""));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      result.push_back(line);
    }
    result.resize(20);
    return result;
  };
  const auto old = lines(before), now = lines(after);
  int written = 0;
  for (std::size_t row = 0; row < 10; ++row) {
    // Row r's promille is in line r and its name in line r + 10, so a change of either one counts.
    // A new entry that pushes others down also prints the pushed rows whose text changed.
    if (old[row] == now[row] && old[row + 10] == now[row + 10]) continue;
    std::cout << "high-score row " << row + 1 << ": " << now[row] << " " << now[row + 10] << "\n";
    ++written;
  }
  if (written == 0) std::cout << "no high-score row written\n";
}

// Checks the session in three steps (readable, compatible with the folder, scratch folder
// prepared), each ending with kExitSessionRefused before the game starts. Then the game runs with
// the recorded arguments under a ReplayHost, and the results are printed only if the replay did
// not diverge. The exit code is then the game's own.
int Replay(const std::string& file, const std::filesystem::path& folder) {
  namespace session = tipsnake::session;
  std::string error;
  const auto recorded = session::ReadFile(file, &error);
  if (!recorded) {
    std::cerr << "tipsnake-headless: " << file << ": " << error << "\n";
    return kExitSessionRefused;
  }
  if (const std::string why = session::CheckCompatible(*recorded, folder); !why.empty()) {
    std::cerr << "tipsnake-headless: " << file << ": " << why << "\n";
    return kExitSessionRefused;
  }
  // Must be declared before the host and the machine and outlive them: scratch is a reference into
  // this object, and both are given that path. It must also still exist when the scores are read
  // at the end.
  const session::ScratchFolder scratchFolder;
  const std::filesystem::path& scratch = scratchFolder.Path();
  if (!session::PrepareScratchFolder(*recorded, folder, scratch, &error)) {
    std::cerr << "tipsnake-headless: " << error << "\n";
    return kExitSessionRefused;
  }

  tipsnake::HeadlessHost headless;
  headless.SetAudioAvailable(false);  // the card plays unheard; nothing of the game depends on it
  session::ReplayHost host(headless, *recorded, scratch, true);  // the virtual clock follows the recording
  tipsnake::Machine machine(host, scratch);
  // Started after the files are read and copied, so the speed printed below covers the game's run
  // alone.
  const auto started = std::chrono::steady_clock::now();
  int exitCode = 0;
  try {
    exitCode = tipsnake::RunTipsnake(machine, recorded->arguments);
    // Inside the try, so that a difference found only at the end is reported like one found during
    // the run.
    host.Finish(exitCode, scratch);
  } catch (const session::ReplayDiverged& diverged) {
    std::cerr << "tipsnake-headless: " << file << ": " << diverged.what() << "\n";
    return kExitReplayDiffers;
  }
  // Taken before the first result is printed, so output to a slow terminal does not count.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double virtualSeconds = static_cast<double>(headless.Now()) / static_cast<double>(tipsnake::kTicksPerSecond);
  std::cout << "replayed " << file << ": exit code " << exitCode << ", " << host.Retraces() << " retraces\n";
  for (std::size_t i = 0; i < host.GamesEnded().size(); ++i) {
    std::cout << "game " << i + 1 << ": " << host.GamesEnded()[i] << " promille\n";
  }
  // The starting table comes from the recording and the final one from the scratch folder, where
  // the replayed game ran.
  PrintScoreRows(recorded->scores, session::ReadScores(scratch));
  char speed[200];
  // With 1400 retraces and 20 virtual seconds in 0.5 wall seconds this prints 2800 frames a second
  // and 40 times real time. A wall time of zero prints 0 for both rates instead of dividing by it.
  std::snprintf(speed, sizeof speed, "%.1f virtual seconds in %.3f wall seconds: %.0f frames a second, %.0f times real time\n",
                virtualSeconds, wall, wall > 0 ? static_cast<double>(host.Retraces()) / wall : 0.0,
                wall > 0 ? virtualSeconds / wall : 0.0);
  std::cout << speed;
  return exitCode;
}

}  // namespace

// Reads the options, then either hands over to Replay or runs the game from a script. The scripted
// run always goes through the same closing steps, whether the game returned or an exception ended
// it: name choices, session file, console text. An output that cannot be written replaces the exit
// code found so far.
int main(int argc, char** argv) {
  std::string folder = ".", output = ".", scriptFile, consoleFile, recordFile, replayFile;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (a == "--console" && i + 1 < argc) {
      consoleFile = argv[++i];
    } else if (a == "--record" && i + 1 < argc) {
      recordFile = argv[++i];
    } else if (a == "--replay" && i + 1 < argc) {
      replayFile = argv[++i];
    } else if (a == "--") {
      // All that follows goes to the game untouched, even words that look like our options, so
      // ours must stand before the "--".
      arguments.assign(argv + i + 1, argv + argc);
      break;
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (scriptFile.empty()) {
      scriptFile = a;
    } else {
      Usage();
      return kExitUsage;
    }
  }
  if (!replayFile.empty()) {
    // A replay takes its keys and arguments from the session file, so a script or a second
    // recording has no place beside it.
    if (!scriptFile.empty() || !recordFile.empty()) {
      Usage();
      return kExitUsage;
    }
    return Replay(replayFile, folder);
  }
  if (scriptFile.empty()) {
    Usage();
    return kExitUsage;
  }
  std::stringstream text;
  if (scriptFile == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(scriptFile, std::ios::binary);
    if (!in) {
      std::cerr << "tipsnake-headless: cannot read " << scriptFile << "\n";
      return kExitUsage;
    }
    // An empty file only sets the fail state of text; str() still gives an empty string, and Parse
    // decides what to make of it.
    text << in.rdbuf();
  }
  std::string error;
  auto script = tipsnake::HeadlessScript::Parse(text.str(), &error);
  if (!script) {
    std::cerr << "tipsnake-headless: " << scriptFile << ": " << error << "\n";
    return kExitUsage;
  }

  tipsnake::HeadlessHost headless(*script);
  headless.outputFolder = output;
  headless.idleLimit = tipsnake::MillisecondsToTicks(kIdleAfterScriptMs);
  // Begin is given the folder before the game has run in it; Finish gets the same folder
  // afterwards.
  tipsnake::session::Session recorded = tipsnake::session::Begin(folder, arguments);
  tipsnake::session::RecordingHost recorder(headless, recorded);
  // The recorder is always built but stands between game and host only with --record. The cast
  // gives both sides of the choice a common type; without it the two unrelated host classes would
  // not compile here.
  tipsnake::Host& host = recordFile.empty() ? static_cast<tipsnake::Host&>(headless) : recorder;
  // Declared outside the try, because its console and files are still read after an exception has
  // ended the run.
  tipsnake::Machine machine(host, folder);
  int exitCode = 0;
  try {
    exitCode = tipsnake::RunTipsnake(machine, arguments);
  } catch (const tipsnake::ScriptEnded& ended) {
    std::cerr << "tipsnake-headless: the script ended at " << tipsnake::TicksToMilliseconds(ended.at)
              << " ms while the program waited for " << ended.waitingFor << "\n";
    exitCode = kExitScriptEnded;
  } catch (const tipsnake::OutputFailed& failed) {
    std::cerr << "tipsnake-headless: " << failed.what << "; the run stopped there\n";
    exitCode = kExitOutputFailed;
  }
  for (const std::string& line : machine.files().NameChoices()) std::cerr << "tipsnake-headless: " << line << "\n";
  if (!recordFile.empty()) {
    // Finish must come before WriteFile, as it gives the session its end: the exit code and the
    // folder as the run left it.
    recorder.Finish(exitCode, folder);
    if (!tipsnake::session::WriteFile(recordFile, recorded, &error)) {
      std::cerr << "tipsnake-headless: " << error << "\n";
      exitCode = kExitOutputFailed;
    }
  }

  const std::string screen = machine.console().ScreenText();
  if (consoleFile.empty()) {
    std::cout << screen;
  } else {
    std::ofstream out(consoleFile, std::ios::binary);
    out << screen;
    // The stream buffers what it is given, so without the flush a full disk would show only when
    // out is destroyed, too late for the check. That one check also covers a file that could not
    // be opened.
    out.flush();
    if (!out) {
      std::cerr << "tipsnake-headless: cannot write " << consoleFile << "\n";
      exitCode = kExitOutputFailed;
    }
  }
  return exitCode;
}
