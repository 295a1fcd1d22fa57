#pragma once
#include <cstdint>

namespace tipsnake {

// The game's icon for its window: the desktop entry's snake, drawn by the kit at build time.
struct WindowIconPixels {
  int width = 0, height = 0;
  const std::uint8_t* rgba = nullptr;  // width * height pixels of red, green, blue, alpha, row by row
};
WindowIconPixels WindowIcon();

}  // namespace tipsnake
