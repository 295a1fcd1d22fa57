// tipsnake: the game on the desktop. The 320 by 200 mode opens a window; the text console is
// the terminal it was started from, or the window itself. The game's folder is the current
// directory.
// Its options are in command_line.cpp (`tipsnake --help`). Without --console, the console is on
// the terminal when standard input is a terminal, a pipe or a file, and in the window when
// standard input is the null device or closed (as when a desktop starts the program).
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/command_line.h"
#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "runs/kept_runs.h"
#include "runs/run_journal.h"
#include "runs/run_pruning.h"
#include "session/recording_host.h"
#include "session/replay_host.h"
#include "session/session_folders.h"
#include "settings/settings_file.h"
#include "shell/run_tipsnake.h"

namespace {

namespace session = tipsnake::session;

constexpr int kExitInternalError = 70;
constexpr int kExitUsage = 64;
constexpr int kExitSessionRefused = 65;
constexpr int kExitReplayDiffers = 66;

// TIPSNAKE_PRESENT=texture or =surface picks how frames reach the window (for measuring both
// ways); without it the machine decides.
std::optional<tipsnake::PresentPath> PresentPathAsked() {
  const char* asked = std::getenv("TIPSNAKE_PRESENT");
  if (!asked) return std::nullopt;
  if (std::strcmp(asked, "texture") == 0) return tipsnake::PresentPath::kTexture;
  if (std::strcmp(asked, "surface") == 0) return tipsnake::PresentPath::kSurface;
  return std::nullopt;
}

using HostOptions = tipsnake::DesktopHost::Options;

// Said at the end, on the terminal given back: where the game's folder held names that differ
// only in case, which file was used and which ignored.
void SayNameChoices(tipsnake::Machine& machine) {
  for (const std::string& line : machine.files().NameChoices()) std::cerr << "tipsnake: " << line << std::endl;
}

// The window as the settings file has it, then as the command line asks for this run. The file
// is never a reason not to start: what cannot be used of it is named on stderr and left out.
void TakeWindowSettings(const tipsnake::CommandLine& line, HostOptions& options) {
  const std::filesystem::path file = tipsnake::SettingsFileOf(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  tipsnake::SettingsRead read;
  if (!file.empty()) read = tipsnake::ReadSettingsFile(file);
  for (const std::string& problem : read.problems) std::cerr << "tipsnake: " << problem << std::endl;
  const tipsnake::DesktopSettings& stored = read.settings;
  tipsnake::WindowStart& window = options.window;
  if (stored.window) window.width = stored.window->width, window.height = stored.window->height;
  if (stored.position) window.position = tipsnake::WindowStart::Position{stored.position->x, stored.position->y};
  window.fullScreen = stored.fullscreen.value_or(false);
  window.scale = stored.scale.value_or(tipsnake::ScaleMode::kAspect);
  if (line.window) {  // a window of that size, unless full screen is asked for as well
    window.width = line.window->width, window.height = line.window->height;
    window.fullScreen = false;
  }
  if (line.fullscreen) window.fullScreen = true;
  if (line.scale) window.scale = *line.scale;
  options.gamepad = stored.gamepad.value_or(true);  // "gamepad = no" opens no controller
  options.settingsFile = file;
  options.storedSettings = stored;
}

int Play(const HostOptions& options, const std::vector<std::string>& arguments) {
  tipsnake::DesktopHost host(options);
  tipsnake::Machine machine(host, std::filesystem::current_path());
  const int exitCode = tipsnake::RunTipsnake(machine, arguments);
  host.HoldTextScreen();
  host.Shutdown();
  SayNameChoices(machine);
  return exitCode;
}

// The run as the kept-runs folder gets it. At the end, once the window is gone (so the start
// waits for nothing), unfinished runs that killed games left there are completed and the runs
// kept no longer are removed.
class KeptRunRecording {
 public:
  explicit KeptRunRecording(const std::filesystem::path& gameFolder)
      : folder_(tipsnake::runs::KeptRunsFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"))),
        gameFolder_(gameFolder) {
    if (folder_.empty()) {
      problem_ = "the run was not kept: neither XDG_STATE_HOME nor HOME is an absolute path";
      return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    journal_.emplace(folder_, gameFolder, local);
  }
  session::RecordingObserver* Observer() { return journal_ ? &*journal_ : nullptr; }
  // After the run: said once, on the terminal given back, when the run could not be kept.
  void End() {
    if (journal_) {
      problem_ = journal_->Problem();
      tipsnake::runs::ListKeptRuns(folder_, gameFolder_);
      tipsnake::runs::PruneKeptRuns(folder_);
    }
    if (!problem_.empty()) std::cerr << "tipsnake: " << problem_ << std::endl;
  }

 private:
  std::filesystem::path folder_, gameFolder_;
  std::optional<tipsnake::runs::RunJournal> journal_;
  std::string problem_;
};

// Plays the run recorded: into `file` when one is given, into the kept runs unless `keep` is
// false.
int Record(const HostOptions& options, const std::optional<std::string>& file, bool keep,
           const std::vector<std::string>& arguments) {
  const std::filesystem::path folder = std::filesystem::current_path();
  std::optional<KeptRunRecording> kept;
  if (keep) kept.emplace(folder);
  session::Session recorded = session::Begin(folder, arguments);
  int exitCode = kExitInternalError;
  {
    tipsnake::DesktopHost host(options);
    session::RecordingHost recorder(host, recorded, kept ? kept->Observer() : nullptr);
    tipsnake::Machine machine(recorder, folder);
    exitCode = tipsnake::RunTipsnake(machine, arguments);
    recorder.Finish(exitCode, folder);
    host.HoldTextScreen();
    host.Shutdown();
    SayNameChoices(machine);
  }
  if (kept) kept->End();
  std::string error;
  if (file && !session::WriteFile(*file, recorded, &error)) {
    std::cerr << "tipsnake: " << error << std::endl;
    return kExitInternalError;
  }
  return exitCode;
}

int Replay(const HostOptions& options, const std::string& file) {
  const std::filesystem::path folder = std::filesystem::current_path();
  std::string error;
  const auto recorded = session::ReadFile(file, &error);
  if (!recorded) {
    std::cerr << "tipsnake: " << file << ": " << error << std::endl;
    return kExitSessionRefused;
  }
  if (const std::string why = session::CheckCompatible(*recorded, folder); !why.empty()) {
    std::cerr << "tipsnake: " << file << ": " << why << std::endl;
    return kExitSessionRefused;
  }
  // The replay writes its high scores into a scratch copy of the folder.
  const session::ScratchFolder scratchFolder;
  const std::filesystem::path& scratch = scratchFolder.Path();
  if (!session::PrepareScratchFolder(*recorded, folder, scratch, &error)) {
    std::cerr << "tipsnake: " << error << std::endl;
    return kExitSessionRefused;
  }
  tipsnake::DesktopHost host(options);
  session::ReplayHost replay(host, *recorded, scratch, true);
  tipsnake::Machine machine(replay, scratch);
  try {
    const int exitCode = tipsnake::RunTipsnake(machine, recorded->arguments);
    replay.Finish(exitCode, scratch);
    host.Shutdown();  // a replay ends by itself, its last screen not held
    return replay.Interrupted() ? exitCode : recorded->exitCode;
  } catch (const session::ReplayDiverged& diverged) {
    host.Shutdown();
    std::cerr << "tipsnake: " << file << ": " << diverged.what() << std::endl;
    return kExitReplayDiffers;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const tipsnake::CommandLine line = tipsnake::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    const std::string help = tipsnake::CommandLineHelp();
    std::cerr << "tipsnake: " << line.error << "\n" << help.substr(0, help.find('\n')) << std::endl;
    return kExitUsage;
  }
  if (line.help) {
    std::cout << tipsnake::CommandLineHelp() << std::flush;
    return 0;
  }
  if (line.version) {
    std::cout << session::kProgramVersion << std::endl;
    return 0;
  }
  HostOptions options;
  options.presentPath = PresentPathAsked();
  // Decided before anything opens the standard streams anew.
  options.console = tipsnake::StandardInputIsNullOrClosed() ? tipsnake::ConsolePlace::kWindow
                                                            : tipsnake::ConsolePlace::kTerminal;
  if (line.console == tipsnake::CommandLine::Console::kWindow) options.console = tipsnake::ConsolePlace::kWindow;
  if (line.console == tipsnake::CommandLine::Console::kTerminal) options.console = tipsnake::ConsolePlace::kTerminal;
  TakeWindowSettings(line, options);
  options.firstTypedLine = line.soundCard;
  options.verbose = line.verbose;
  try {
    if (line.replay) return Replay(options, *line.replay);
    if (!line.record && line.noKeep) return Play(options, line.gameArguments);
    return Record(options, line.record, !line.noKeep, line.gameArguments);
  } catch (const std::exception& e) {
    // The host is gone by now, so the terminal is already itself again.
    std::cerr << "tipsnake: " << e.what() << std::endl;
    return kExitInternalError;
  }
}
