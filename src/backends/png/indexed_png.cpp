/*
 * Converts between palette images in memory and indexed PNG files. Writing checks the image and
 * lends its rows in place to the shared PNG writer; reading drives libpng itself, in the order
 * libpng needs: header, conversion settings, palette, rows, end. Either direction reports failure
 * by its return value and puts the reason in the caller's string.
 */
#include "backends/png/indexed_png.h"

#include "backends/png/png_writing.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace tipsnake {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
using png_writing::SetError;

}  // namespace

bool WriteIndexedPng(const std::filesystem::path& path, const IndexedImage& image, std::string* error, PngWrite mode) {
  // The row callback hands out bare pointers, so the pixel count must match exactly: 320 by 200
  // needs 64000 bytes. The signs are checked first, because a negative size would turn huge in the
  // casts.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) ||
      image.palette.empty() || image.palette.size() > 256) {
    SetError(error, "not a valid indexed image");
    return false;
  }
  png_writing::Layout layout{image.width, image.height, PNG_COLOR_TYPE_PALETTE, {}};
  for (const auto& c : image.palette) layout.palette.push_back(png_color{c[0], c[1], c[2]});
  return png_writing::Write(path, layout, mode, [&image](int y) {
    return image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
  }, error);
}

std::optional<IndexedImage> ReadIndexedPng(const std::filesystem::path& path, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    SetError(error, "cannot open " + path.string());
    return std::nullopt;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetError(error, "out of memory");
    return std::nullopt;
  }
  IndexedImage image;
  // An error in any libpng call below jumps back here. The file was opened before this point, so
  // its owner still closes it on return.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetError(error, "broken PNG file " + path.string());
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    SetError(error, path.string() + " is not an indexed (palette) PNG");
    return std::nullopt;
  }
  // Depths of 1, 2 and 4 bits are spread to one index per byte, so a 4-bit row 320 pixels wide
  // fills 320 bytes, not 160, and fits the row stride below. The update call after it puts this
  // into effect before rows are read.
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                 nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace tipsnake
