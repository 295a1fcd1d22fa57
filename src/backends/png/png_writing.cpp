/*
 * Writes a PNG file from a layout and a callback that supplies each row, so different pixel
 * formats share one path through libpng. The header goes out first, then the rows from top to
 * bottom, and success is reported only after the file has closed without error.
 */
#include "backends/png/png_writing.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace tipsnake::png_writing {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

bool Write(const std::filesystem::path& path, const Layout& layout, PngWrite mode,
           const std::function<const std::uint8_t*(int)>& row, std::string* error) {
  // "x": the file is made new or not at all, so a picture already there is never overwritten.
  std::FILE* opened = std::fopen(path.c_str(), mode == PngWrite::kNewFile ? "wbx" : "wb");
  if (!opened) {
    SetError(error, "cannot create " + path.string());
    return false;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, std::fclose);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    SetError(error, "out of memory");
    return false;
  }
  // Errors in the libpng calls below land here, where its structures are freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    SetError(error, "cannot write " + path.string());
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height), 8,
               layout.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  }
  png_write_info(png, info);
  for (int y = 0; y < layout.height; ++y) png_write_row(png, row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes can still fail to be written here, so both results count. release() keeps the
  // file from being closed twice; if the flush fails, the close is skipped and the unique_ptr does
  // it on return.
  if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0) {
    SetError(error, "cannot write " + path.string());
    return false;
  }
  return true;
}

}  // namespace tipsnake::png_writing
