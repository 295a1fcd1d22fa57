/*
 * Draws the icon set once, checks the pixels in memory, then has the command write the same sizes
 * to a temporary folder and reads the PNG headers back. The pixel tests share one lazily built
 * list, whose order must match kIconSizes because images and sizes are paired by index. The file
 * test needs no PNG decoder: the fields it checks sit at fixed places in the first 26 bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "icons.h"
#include "support/temp_folder.h"

namespace tipsnake::kit {
namespace {

using testing::TempFolder;

struct Pixel {
  int red, green, blue, alpha;
};

// Drawn once for all the tests here.
const std::vector<RgbaImage>& Icons() {
  static const std::vector<RgbaImage> icons = DrawIcons();
  return icons;
}

Pixel At(const RgbaImage& image, int x, int y) {
  // Rows run top to bottom with four bytes a pixel and no padding: in a 16-pixel icon, (15, 15)
  // starts at byte 1020 of 1024. The coordinates must lie inside the image.
  const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
  return {p[0], p[1], p[2], p[3]};
}

TEST(Icons, EverySizeIsSeeThroughOutsideTheTileAndSolidInside) {
  // Must stop here on a mismatch, since the loop indexes both lists with the same n.
  ASSERT_EQ(Icons().size(), kIconSizes.size());
  for (std::size_t n = 0; n < kIconSizes.size(); ++n) {
    const int size = kIconSizes[n];
    const RgbaImage& icon = Icons()[n];
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(size * size * 4));
    for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
      // The rounded corner leaves the corner pixel (nearly) empty: at 16 pixels it still grazes it.
      EXPECT_LE(At(icon, x, y).alpha, 4) << size << " corner " << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{size / 2, 0}, {size / 2, size - 1}, {0, size / 2}, {size / 2, size / 2}}) {
      EXPECT_EQ(At(icon, x, y).alpha, 255) << size << " at " << x << "," << y;
    }
  }
}

TEST(Icons, TheSnakeIsTheGreenestThingOnTheTile) {
  // Our snake's greens cover a good part of the tile at every size.
  for (const RgbaImage& icon : Icons()) {
    const int size = icon.width;
    int green = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const Pixel p = At(icon, x, y);
        if (p.alpha == 255 && p.green > p.red + 20 && p.green > p.blue + 20) ++green;
      }
    // At size 16 this demands more than 32 and fewer than 128 green pixels out of 256.
    EXPECT_GT(green, size * size / 8) << size;
    EXPECT_LT(green, size * size / 2) << size;
  }
}

TEST(Icons, TheCommandWritesOnePngPerSizeInTheIconThemesLayout) {
  TempFolder folder;
  IconsCommand(folder.path());
  for (const int size : kIconSizes) {
    const std::filesystem::path file =
        folder.path() / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "tipsnake.png";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    // Zeroed first, so a file that ends early fails the checks below instead of comparing leftover
    // memory.
    unsigned char header[26] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 1), 3), "PNG") << file;
    // PNG stores numbers with the high byte first: 0, 0, 0, 48 gives 48.
    const auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    EXPECT_EQ(be32(16), size) << file;  // IHDR width
    EXPECT_EQ(be32(20), size) << file;  // IHDR height
    EXPECT_EQ(header[24], 8) << file;   // bit depth
    EXPECT_EQ(header[25], 6) << file;   // colour type: RGB with alpha
  }
}


}  // namespace
}  // namespace tipsnake::kit
