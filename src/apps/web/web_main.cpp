// tipsnake in the browser: the program on the page's machine (web_host.h). The page has put the
// data files into the game's folder, /game, and the high-score file kept in the browser's
// storage beside them before this starts. Arguments come from the page's address (?args=/H);
// `--replay FILE` (the page's ?replay=) plays a recorded session in a scratch copy of the folder
// and checks every frame against it, as the desktop's replay does, telling the page how far it is
// and how it ended. Every other run is recorded as the desktop's --record records it, and the
// page keeps it (web_run_keeper.h).
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "backends/web/web_host.h"
#include "backends/web/web_watched_replay.h"
#include "backends/web/web_run_keeper.h"
#include "dos/machine.h"
#include "session/recording_host.h"
#include "session/replay_host.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"

namespace {

namespace session = tipsnake::session;

constexpr int kExitInternalError = 70;
constexpr int kExitSessionRefused = 65;
constexpr int kExitReplayDiffers = 66;
const std::filesystem::path kGameFolder = "/game";

int Replay(tipsnake::WebHost& host, const std::string& file) {
  std::string error;
  const auto recorded = session::ReadFile(file, &error);
  if (!recorded) {
    std::cerr << "tipsnake: " << file << ": " << error << std::endl;
    tipsnake::TellWatchVerdict(tipsnake::WatchVerdict::kRefused, error);
    return kExitSessionRefused;
  }
  if (const std::string why = session::CheckCompatible(*recorded, kGameFolder); !why.empty()) {
    std::cerr << "tipsnake: " << file << ": " << why << std::endl;
    tipsnake::TellWatchVerdict(tipsnake::WatchVerdict::kRefused, why);
    return kExitSessionRefused;
  }
  const session::ScratchFolder scratchFolder;
  const std::filesystem::path& scratch = scratchFolder.Path();
  if (!session::PrepareScratchFolder(*recorded, kGameFolder, scratch, &error)) {
    std::cerr << "tipsnake: " << error << std::endl;
    tipsnake::TellWatchVerdict(tipsnake::WatchVerdict::kRefused, error);
    return kExitSessionRefused;
  }
  tipsnake::WatchedReplay replay(host, *recorded, scratch);
  tipsnake::Machine machine(replay, scratch);
  try {
    const int exitCode = tipsnake::RunTipsnake(machine, recorded->arguments);
    replay.Finish(exitCode, scratch);
    std::cout << "replayed " << file << ": the same frames as recorded, " << replay.Retraces() << " retraces"
              << std::endl;
    tipsnake::TellWatchVerdict(tipsnake::WatchVerdict::kSameFrames, "the same frames as recorded");
    host.Finish(exitCode);
    return exitCode;
  } catch (const session::ReplayDiverged& diverged) {
    std::cerr << "tipsnake: " << file << ": " << diverged.what() << std::endl;
    tipsnake::TellWatchVerdict(tipsnake::WatchVerdict::kDiffers, diverged.what());
    host.Finish(kExitReplayDiffers);
    return kExitReplayDiffers;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tipsnake::WebHost host;
  if (arguments.size() == 2 && arguments[0] == "--replay") {
    const int exitCode = Replay(host, arguments[1]);
    if (exitCode == kExitSessionRefused) host.Finish(exitCode);
    return exitCode;
  }
  session::Session recorded = session::Begin(kGameFolder, arguments);
  tipsnake::WebRunKeeper keeper(host, recorded, kGameFolder);
  session::RecordingHost recorder(keeper, recorded);
  keeper.Follow(recorder);
  tipsnake::Machine machine(recorder, kGameFolder);
  int exitCode = kExitInternalError;
  try {
    exitCode = tipsnake::RunTipsnake(machine, arguments);
    recorder.Finish(exitCode, kGameFolder);
    keeper.Ended();
  } catch (const std::exception& e) {
    std::cerr << "tipsnake: " << e.what() << std::endl;
  }
  host.Finish(exitCode);
  return exitCode;
}
