// A PNG file of any bytes, as `pack` reads the pictures, logo and sprites a user edited:
// ReadIndexedPng gives either an indexed image whose pixels all name one of its colours, or no
// image and a reason; an image it gives, written and read again, is the same image.
#include "backends/png/indexed_png.h"
#include "fuzz_support.h"

using namespace tipsnake;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& folder = fuzzing::Scratch();
  folder.Write("in.png", data, size);
  std::string error;
  const auto image = ReadIndexedPng(folder.path() / "in.png", &error);
  if (!image) {
    FUZZ_REQUIRE(!error.empty());
    return 0;
  }
  FUZZ_REQUIRE(image->width > 0 && image->height > 0);
  FUZZ_REQUIRE(image->pixels.size() == static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
  FUZZ_REQUIRE(!image->palette.empty() && image->palette.size() <= 256);
  for (const std::uint8_t pixel : image->pixels) FUZZ_REQUIRE(pixel < image->palette.size());
  FUZZ_REQUIRE(WriteIndexedPng(folder.path() / "again.png", *image, &error));
  const auto again = ReadIndexedPng(folder.path() / "again.png", &error);
  FUZZ_REQUIRE(again.has_value());
  FUZZ_REQUIRE(again->width == image->width && again->height == image->height);
  FUZZ_REQUIRE(again->pixels == image->pixels && again->palette == image->palette);
  return 0;
}
