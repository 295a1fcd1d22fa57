// tipsnake in the browser: the program on the page's machine (web_host.h). The page has put the
// data files into the game's folder, /game, and the high-score file kept in the browser's
// storage beside them before this starts. Arguments come from the page's address (?args=/H,
// --sound-card N, --scale MODE: web_arguments.h); `--replay FILE NAME` (the page's ?replay=NAME,
// its bytes put into FILE) plays a recorded session in a scratch copy of the folder
// and checks every frame against it, as the desktop's replay does, telling the page how far it is
// and how it ended. Every other run is recorded as the desktop's --record records it, and the
// page keeps it (web_run_keeper.h).
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "backends/web/web_arguments.h"
#include "backends/web/web_host.h"
#include "backends/web/web_watched_replay.h"
#include "backends/web/web_run_keeper.h"
#include "backends/web/web_stop.h"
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
constexpr int kExitUsage = 64;
const std::filesystem::path kGameFolder = "/game";

// The program stops before its end for `reason`: said on the page's console and to the player.
void Stop(const std::string& reason) {
  std::cerr << "tipsnake: " << reason << std::endl;
  web_program_stopped(reason.c_str());
}

// `file` holds the session the page was asked for as `name`, which the messages say.
int Replay(tipsnake::WebHost& host, const std::string& file, const std::string& name) {
  std::string error;
  const auto recorded = session::ReadFile(file, &error);
  if (!recorded) {
    std::cerr << "tipsnake: " << name << ": " << error << std::endl;
    tipsnake::TellWatchVerdict(tipsnake::WatchVerdict::kRefused, error);
    return kExitSessionRefused;
  }
  if (const std::string why = session::CheckCompatible(*recorded, kGameFolder); !why.empty()) {
    std::cerr << "tipsnake: " << name << ": " << why << std::endl;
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
    std::cout << "replayed " << name << ": the same frames as recorded, " << replay.Retraces() << " retraces"
              << std::endl;
    tipsnake::TellWatchVerdict(tipsnake::WatchVerdict::kSameFrames, "the same frames as recorded");
    host.Finish(exitCode);
    return exitCode;
  } catch (const session::ReplayDiverged& diverged) {
    std::cerr << "tipsnake: " << name << ": " << diverged.what() << std::endl;
    tipsnake::TellWatchVerdict(tipsnake::WatchVerdict::kDiffers, diverged.what());
    host.Finish(kExitReplayDiffers);
    return kExitReplayDiffers;
  } catch (const std::exception& e) {
    Stop(e.what());
    host.Finish(kExitInternalError);
    return kExitInternalError;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tipsnake::WebHost host;
  if (arguments.size() == 3 && arguments[0] == "--replay") {
    const int exitCode = Replay(host, arguments[1], arguments[2]);
    if (exitCode == kExitSessionRefused) host.Finish(exitCode);
    return exitCode;
  }
  const tipsnake::WebArguments parsed = tipsnake::ParseWebArguments(arguments);
  if (!parsed.error.empty()) {
    Stop("the address's ?args= cannot be used: " + parsed.error);
    host.Finish(kExitUsage);
    return kExitUsage;
  }
  if (parsed.soundCard) host.AnswerFirstTypedLine(*parsed.soundCard);
  session::Session recorded = session::Begin(kGameFolder, parsed.gameArguments);
  tipsnake::WebRunKeeper keeper(host, recorded, kGameFolder);
  session::RecordingHost recorder(keeper, recorded);
  keeper.Follow(recorder);
  tipsnake::Machine machine(recorder, kGameFolder);
  int exitCode = kExitInternalError;
  try {
    exitCode = tipsnake::RunTipsnake(machine, parsed.gameArguments);
    recorder.Finish(exitCode, kGameFolder);
    keeper.Ended();
  } catch (const std::exception& e) {
    Stop(e.what());
  }
  host.Finish(exitCode);
  return exitCode;
}
