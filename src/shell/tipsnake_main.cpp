// tipsnake: the game on the desktop. The text console is the terminal it was started from; the
// 320 by 200 mode opens a window. The game's folder is the current directory.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/sdl/desktop_host.h"
#include "shell/program.h"

namespace {

constexpr int kExitInternalError = 70;

// TIPSNAKE_PRESENT=texture or =surface picks how frames reach the window (for measuring both
// ways); without it the machine decides.
std::optional<tipsnake::PresentPath> PresentPathAsked() {
  const char* asked = std::getenv("TIPSNAKE_PRESENT");
  if (!asked) return std::nullopt;
  if (std::strcmp(asked, "texture") == 0) return tipsnake::PresentPath::kTexture;
  if (std::strcmp(asked, "surface") == 0) return tipsnake::PresentPath::kSurface;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    tipsnake::DesktopHost host(tipsnake::DesktopHost::Options{PresentPathAsked()});
    tipsnake::Pc pc(host, std::filesystem::current_path());
    const int exitCode = tipsnake::RunTipsnake(pc, arguments);
    host.Shutdown();
    return exitCode;
  } catch (const std::exception& e) {
    // The host is gone by now, so the terminal is already itself again.
    std::cerr << "tipsnake: " << e.what() << std::endl;
    return kExitInternalError;
  }
}
