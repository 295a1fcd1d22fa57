/*
 * Writes a true-colour image as PNG by repacking each 32-bit pixel into three bytes, one row at a
 * time, as the shared writer asks for it.
 */
#include "backends/png/rgb_png.h"

#include "backends/png/png_writing.h"

namespace tipsnake {

bool WriteRgbPng(const std::filesystem::path& path, const RgbImage& image, std::string* error, PngWrite mode) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    png_writing::SetError(error, "not a valid RGB image");
    return false;
  }
  // One row buffer serves the whole image: each callback overwrites it, which works because the
  // writer passes a row to libpng before asking for the next.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(image.width) * 3);
  return png_writing::Write(path, png_writing::Layout{image.width, image.height, PNG_COLOR_TYPE_RGB, {}}, mode,
                            [&](int y) {
                              // bytes.size() / 3 is the width: at 320 pixels, row 2 starts at 2 *
                              // 960 / 3 = 640.
                              const std::uint32_t* in = image.pixels.data() + static_cast<std::size_t>(y) * bytes.size() / 3;
                              for (std::size_t x = 0; x < bytes.size() / 3; ++x) {
                                // 0x00123456 becomes 0x12, 0x34, 0x56; the casts drop the higher
                                // bits.
                                bytes[3 * x] = static_cast<std::uint8_t>(in[x] >> 16);
                                bytes[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
                                bytes[3 * x + 2] = static_cast<std::uint8_t>(in[x]);
                              }
                              return bytes.data();
                            },
                            error);
}

}  // namespace tipsnake
