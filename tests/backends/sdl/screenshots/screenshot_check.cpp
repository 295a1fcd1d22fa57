// screenshot-check PICTURE SCALED REFERENCE WINDOW-WIDTH WINDOW-HEIGHT [--same-palette]: checks a
// screenshot of the window against the screen it shows.
//   - PICTURE is an indexed PNG with the DAC's 256 colours, of REFERENCE's size, showing the same
//     palette indexes as REFERENCE (a snapshot of the headless machine or a golden picture), the
//     text cursor's cell aside (it blinks); with --same-palette its colours are REFERENCE's too.
//   - SCALED is an RGB PNG as large as the picture in a window of that size (4:3, bars left out),
//     and shows PICTURE's colours: at the centre of each pixel that has its own colour all round.
// Prints what differs; exit code 0 when nothing does, 1 otherwise, 2 when a file cannot be read.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "backends/png/indexed_png.h"
#include "monitor/present_geometry.h"

namespace {

struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bytes;  // 3 per pixel
};

std::optional<Rgb> ReadRgb(const char* path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return std::nullopt;
  if ((image.format & PNG_FORMAT_FLAG_COLORMAP) || !(image.format & PNG_FORMAT_FLAG_COLOR)) {
    png_image_free(&image);
    return std::nullopt;  // not a true-colour PNG
  }
  image.format = PNG_FORMAT_RGB;
  Rgb rgb{static_cast<int>(image.width), static_cast<int>(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, rgb.bytes.data(), 0, nullptr)) return std::nullopt;
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: screenshot-check PICTURE SCALED REFERENCE WINDOW-WIDTH WINDOW-HEIGHT [--same-palette]\n");
    return 2;
  }
  const bool samePalette = argc > 6 && std::strcmp(argv[6], "--same-palette") == 0;
  std::string error;
  const auto picture = tipsnake::ReadIndexedPng(argv[1], &error);
  const auto reference = tipsnake::ReadIndexedPng(argv[3], &error);
  const auto scaled = ReadRgb(argv[2]);
  if (!picture || !reference || !scaled) {
    std::printf("cannot read the pictures: %s%s\n", error.c_str(), scaled ? "" : " (or the scaled copy)");
    return 2;
  }
  int problems = 0;
  if (picture->palette.size() != 256) ++problems, std::printf("the palette has %zu colours\n", picture->palette.size());
  if (picture->width != reference->width || picture->height != reference->height) {
    std::printf("the picture is %dx%d, the screen %dx%d\n", picture->width, picture->height, reference->width,
                reference->height);
    return 1;
  }
  std::size_t differing = 0;
  for (std::size_t i = 0; i < picture->pixels.size(); ++i) differing += picture->pixels[i] != reference->pixels[i];
  // The text cursor's underline: 2 scan lines of a 9-pixel cell.
  if (differing > 18) ++problems, std::printf("%zu pixels show other palette indexes than the screen\n", differing);
  if (samePalette && picture->palette != reference->palette) ++problems, std::printf("the colours differ\n");

  const tipsnake::ScreenRect shown = tipsnake::LetterboxOf(std::atoi(argv[4]), std::atoi(argv[5]));
  if (scaled->width != shown.width || scaled->height != shown.height) {
    std::printf("the scaled copy is %dx%d, the window's picture %dx%d\n", scaled->width, scaled->height, shown.width,
                shown.height);
    return 1;
  }
  std::size_t looked = 0, wrong = 0;
  const int w = picture->width, h = picture->height;
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      const std::uint8_t index = picture->pixels[static_cast<std::size_t>(y) * w + x];
      bool alike = true;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) alike = alike && picture->pixels[static_cast<std::size_t>(y + dy) * w + x + dx] == index;
      }
      if (!alike) continue;
      const int sx = static_cast<int>((x + 0.5) * scaled->width / w), sy = static_cast<int>((y + 0.5) * scaled->height / h);
      const std::uint8_t* p = &scaled->bytes[(static_cast<std::size_t>(sy) * scaled->width + sx) * 3];
      ++looked;
      wrong += p[0] != picture->palette[index][0] || p[1] != picture->palette[index][1] || p[2] != picture->palette[index][2];
    }
  }
  if (looked == 0 || wrong > 0) ++problems, std::printf("%zu of %zu pixels of the scaled copy show another colour\n", wrong, looked);
  if (problems == 0) std::printf("the screenshot shows the screen: %zu differing pixels, %zu looked at in the copy\n", differing, looked);
  return problems == 0 ? 0 : 1;
}
