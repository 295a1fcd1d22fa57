#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tipsnake::kit {

// The sizes of the desktop icon, in pixels, as icon themes file them.
inline constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// A picture with 8-bit red, green, blue and alpha per pixel, row-major.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// The game's icon in every size of kIconSizes, in that order: our snake, coiled on a rounded
// tile of the bar's night sky, drawn once large and shrunk, so the small sizes are smooth;
// outside the tile it is see-through.
std::vector<RgbaImage> DrawIcons();

// tipsnake-kit icons DIR: writes DIR/NxN/apps/tipsnake.png for every size above.
void IconsCommand(const std::filesystem::path& folder);

// The size of the icon the game's window carries itself (a window manager's title bar and task
// switcher scale it from there).
inline constexpr int kWindowIconSize = 64;

// tipsnake-kit window-icon FILE: writes FILE, a C++ source that defines WindowIcon() (declared in
// backends/sdl/window/window_icon.h) with the pixels of the icon of kWindowIconSize, so the game's
// window shows the same snake as the desktop entry, installed or not.
void WindowIconSourceCommand(const std::filesystem::path& file);

}  // namespace tipsnake::kit
