// tipsnake-test-locked-replay DATA SCRATCH: what the hall's replaying child does, for the
// sandbox's tests: reads a session from its standard input, fills SCRATCH with the data files
// of DATA, locks itself down to SCRATCH and replays the session there with the headless host.
// Prints "replayed as recorded: exit code N, R retraces" or why not.
#include <iostream>
#include <iterator>
#include <string>

#include "backends/headless/headless_host.h"
#include "dos/machine.h"
#include "hall/sandbox.h"
#include "session/replay_host.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"

int main(int argc, char** argv) {
  namespace session = tipsnake::session;
  if (argc != 3) return 2;
  const std::filesystem::path data = argv[1], scratch = argv[2];
  const std::string text(std::istreambuf_iterator<char>(std::cin), {});
  std::string error;
  const auto recorded = session::Parse(text, &error);
  if (!recorded) {
    std::cout << "not a session: " << error << "\n";
    return 1;
  }
  if (!session::CheckCompatible(*recorded, data).empty() ||
      !session::PrepareScratchFolder(*recorded, data, scratch, &error)) {
    std::cout << "cannot replay here: " << error << "\n";
    return 1;
  }
  if (!tipsnake::hall::LockDown(scratch, &error)) {
    std::cout << "lockdown failed: " << error << "\n";
    return 1;
  }
  tipsnake::HeadlessHost headless;
  headless.SetAudioAvailable(false);
  session::ReplayHost host(headless, *recorded, scratch, true);
  tipsnake::Machine machine(host, scratch);
  try {
    const int exitCode = tipsnake::RunTipsnake(machine, recorded->arguments);
    host.Finish(exitCode, scratch);
    std::cout << "replayed as recorded: exit code " << exitCode << ", " << host.Retraces() << " retraces\n";
  } catch (const session::ReplayDiverged& diverged) {
    std::cout << "diverged: " << diverged.what() << "\n";
    return 1;
  }
  return 0;
}
