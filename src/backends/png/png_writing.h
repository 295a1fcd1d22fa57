#pragma once
// The writing of a PNG file that the indexed and the RGB images share (within this folder only).
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/png/indexed_png.h"

namespace tipsnake::png_writing {

struct Layout {
  int width = 0, height = 0;
  int colourType = PNG_COLOR_TYPE_PALETTE;
  std::vector<png_color> palette;  // for PNG_COLOR_TYPE_PALETTE
};

// Writes the rows that `row(y)` gives (each in the layout's pixel format); false (and a reason)
// when the file cannot be created or written. With PngWrite::kNewFile an existing file is left as
// it is and the write fails.
bool Write(const std::filesystem::path& path, const Layout& layout, PngWrite mode,
           const std::function<const std::uint8_t*(int)>& row, std::string* error);

void SetError(std::string* error, std::string text);

}  // namespace tipsnake::png_writing
