#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

// Whether the window, once open, has started SDL's game controller support (and so opens every
// controller attached): only when the options let it.
TEST(DesktopGamepadOption, TheWindowOpensControllersOnlyWhenAllowed) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const bool allowed : {false, true}) {
    testing::TempFolder folder;
    DesktopHost::Options options;
    options.gamepad = allowed;
    options.presentPath = PresentPath::kSurface;
    DesktopHost host(options);
    Machine machine(host, folder.path());
    host.VideoModeSet(0x13);
    if (!host.Window()) GTEST_SKIP() << "no window with the dummy video driver";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0, allowed) << "gamepad = " << allowed;
    host.Shutdown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "given back with the window";
  }
}

}  // namespace
}  // namespace tipsnake
