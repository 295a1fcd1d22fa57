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

}  // namespace tipsnake::kit
