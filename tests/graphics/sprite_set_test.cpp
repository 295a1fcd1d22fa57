/*
 * Checks how a sprite file is split into eight numbered blocks and how item sprites are drawn from
 * them and taken off the screen again. Each test builds a file image in memory, and the fixture
 * writes it to a temporary folder and loads it through a headless machine. DrawItemSprite then
 * works on that machine's display window, which the tests read back pixel by pixel. Byte 32 is the
 * space, whose treatment depends on the item kind.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "backends/headless/headless_host.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "support/temp_folder.h"

namespace tipsnake {
namespace {

using testing::TempFolder;

constexpr std::size_t kSpriteFileBytes = 2420;

struct Sprites : ::testing::Test {
  TempFolder folder;
  HeadlessHost host;
  // Built from folder and host, so both must stay declared above it; members are initialised in
  // declaration order and destroyed in reverse.
  Machine machine{host, folder.path()};
  SpriteSet sprites;
  PictureBuffers pictures;

  // Where each block starts in the file.
  static std::size_t BlockStart(int number) {
    // Block numbers count from 1 while kSpriteBlocks counts from 0, so block 1 starts at 0 and
    // block 3 after the sizes at indexes 0 and 1.
    std::size_t start = 0;
    for (int b = 1; b < number; ++b) start += kSpriteBlocks[b - 1].bytes;
    return start;
  }
  void Load(const std::vector<std::uint8_t>& file) {
    folder.Write("zt22spr.dat", file);
    LoadSprites(machine, sprites);
  }
  int CountScreen(std::uint8_t colour) {
    auto w = machine.DisplayWindow();
    return static_cast<int>(std::count(w.begin(), w.end(), colour));
  }
};

TEST_F(Sprites, LoadingShowsItsProgressAndTakesEveryByteAsAPixel) {
  // Ten bytes more than the blocks take, so a file that is too long must still load. Steps of 13
  // modulo 256 repeat only after 256 bytes, which makes a block read from a slightly wrong offset
  // show up.
  std::vector<std::uint8_t> file(kSpriteFileBytes + 10);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = std::uint8_t(i * 13);
  file[3] = 10;
  file[4] = 13;
  file[5] = 26;
  Load(file);
  EXPECT_EQ(machine.console().RowText(1), "Sprites........OK");
  EXPECT_EQ(machine.console().CursorRow(), 2) << "the line is ended";
  for (int b = 1; b <= 8; ++b) {
    // Asserted, not just expected: the comparison below walks the file by the block's own size.
    ASSERT_EQ(sprites.Block(b).size(), kSpriteBlocks[b - 1].bytes);
    EXPECT_TRUE(std::equal(sprites.Block(b).begin(), sprites.Block(b).end(), file.begin() + BlockStart(b))) << b;
  }
  EXPECT_EQ(sprites.Block(1)[3], 10);
  EXPECT_EQ(sprites.Block(1)[4], 13);
  EXPECT_EQ(sprites.Block(1)[5], 26) << "a 26 inside the file does not end it";
  EXPECT_EQ(sprites.Block(1)[6], file[6]);
}

TEST_F(Sprites, AFileEndingInsideBlockSixReadsAs26PastItsEnd) {
  // Block 6 gets 100 real bytes; the other 446 of its 546, and all of blocks 7 and 8, lie past the
  // end of the file.
  const std::size_t length = BlockStart(6) + 100;
  Load(std::vector<std::uint8_t>(length, 7));
  EXPECT_EQ(machine.console().RowText(1), "Sprites........OK");
  EXPECT_EQ(std::count(sprites.Block(6).begin(), sprites.Block(6).end(), 7), 100);
  EXPECT_EQ(std::count(sprites.Block(6).begin(), sprites.Block(6).end(), 26), 446);
  for (int b : {7, 8}) {
    EXPECT_EQ(std::count(sprites.Block(b).begin(), sprites.Block(b).end(), 26), kSpriteBlocks[b - 1].bytes) << b;
  }
}

TEST_F(Sprites, OpaqueSpritesDrawTheirSpacesAndCoverTheirWholeRectangle) {
  std::vector<std::uint8_t> file(kSpriteFileBytes, 32);
  file[0] = 5;  // kind 1: one pixel of colour 5 at its top-left, the rest spaces
  Load(file);
  DrawItemSprite(machine, sprites, pictures, ItemKind::kBottle, 10, 20, 1);
  EXPECT_EQ(GetPixel(machine, 10, 20), 5);
  // The rectangle spans x 10 to 21 and y 20 to 38, 228 pixels, of which one has colour 5 and 227
  // remain.
  EXPECT_EQ(CountScreen(32), 12 * 19 - 1) << "spaces of kinds 1 to 4 are drawn in colour 32";
  EXPECT_EQ(GetPixel(machine, 21, 38), 32);
  EXPECT_EQ(GetPixel(machine, 22, 38), 0);
  EXPECT_EQ(GetPixel(machine, 21, 39), 0);
}

TEST_F(Sprites, EachKindCoversItsOwnRectangle) {
  struct Case {
    ItemKind kind;
    int width, height;
  };
  // Colour 9 is not a space, so the kinds that skip spaces fill their rectangles too.
  std::vector<std::uint8_t> file(kSpriteFileBytes, 9);
  Load(file);
  for (const Case& c : {Case{ItemKind::kBottle, 12, 19}, Case{ItemKind::kCocktail, 12, 19},
                       Case{ItemKind::kStein, 24, 26}, Case{ItemKind::kBurger, 16, 14}, Case{ItemKind::kHotDog, 19, 6}}) {
    // Wiped for each kind, or the count would include the previous sprite.
    std::fill(machine.DisplayWindow().begin(), machine.DisplayWindow().end(), std::uint8_t{0});
    DrawItemSprite(machine, sprites, pictures, c.kind, 100, 50, 1);
    EXPECT_EQ(CountScreen(9), c.width * c.height) << static_cast<int>(c.kind);
    EXPECT_EQ(GetPixel(machine, 100, 50), 9) << static_cast<int>(c.kind);
    EXPECT_EQ(GetPixel(machine, 100 + c.width - 1, 50 + c.height - 1), 9) << static_cast<int>(c.kind);
  }
}

TEST_F(Sprites, RestoringPutsBackTheBackgroundExceptUnderSpaces) {
  std::vector<std::uint8_t> file(kSpriteFileBytes, 3);
  const std::size_t five = BlockStart(5);
  file[five + 1] = 32;  // kind 5, pixel (1, 0) of the sprite is a space
  Load(file);
  AllocBackgroundCopy(machine, pictures);
  auto background = machine.Bytes(pictures.BackgroundCopy);
  // Values run from 40 to 239, so the background can never be mistaken for the sprite's 3 or an
  // untouched 0.
  for (std::size_t i = 0; i < background.size(); ++i) background[i] = std::uint8_t(i % 200 + 40);

  DrawItemSprite(machine, sprites, pictures, ItemKind::kStein, 30, 40, 1);
  EXPECT_EQ(GetPixel(machine, 30, 40), 3);
  EXPECT_EQ(GetPixel(machine, 31, 40), 0) << "a space is not drawn";
  // The background holds 71 at this pixel (offset 12831, 31 modulo 200, plus 40), so 99 surviving
  // proves that nothing was copied there.
  PutPixel(ScreenTarget(machine), 31, 40, 99);  // the screen changed under the space
  // Mode 1 draws; each of these other values must restore.
  for (int mode : {0, 2, -1, 7}) {
    // Drawn anew each time, so that every mode has a sprite to remove.
    DrawItemSprite(machine, sprites, pictures, ItemKind::kStein, 30, 40, 1);
    DrawItemSprite(machine, sprites, pictures, ItemKind::kStein, 30, 40, mode);
    EXPECT_EQ(GetPixel(machine, 30, 40), background[PixelOffset(30, 40)]) << mode;
    EXPECT_EQ(GetPixel(machine, 53, 65), background[PixelOffset(53, 65)]) << mode;
    EXPECT_EQ(GetPixel(machine, 31, 40), 99) << "restoring leaves the pixels under spaces as they are";
    EXPECT_EQ(GetPixel(machine, 54, 65), 0) << "nothing right of the sprite";
  }
  FreeBackgroundCopy(machine, pictures);
}

TEST_F(Sprites, DrawingKindSevenAtOneHundredFiftyCoversColumns100To118AndRows50To55) {
  std::vector<std::uint8_t> file(kSpriteFileBytes, 32);
  const std::size_t eight = BlockStart(8);
  // The 114 pixels get the distinct values 100 to 213, none of them a space, so a swapped row or
  // column is noticed.
  std::iota(file.begin() + eight, file.begin() + eight + 114, std::uint8_t{100});
  Load(file);
  DrawItemSprite(machine, sprites, pictures, ItemKind::kHotDog, 100, 50, 1);
  // One pixel beyond the sprite on every side, to catch drawing outside it.
  for (int y = 49; y <= 56; ++y) {
    for (int x = 99; x <= 119; ++x) {
      const bool inside = x >= 100 && x <= 118 && y >= 50 && y <= 55;
      // Rows are 19 bytes long: the last pixel, (118, 55), is 100 + 5 * 19 + 18 = 213.
      EXPECT_EQ(GetPixel(machine, x, y), inside ? 100 + (y - 50) * 19 + (x - 100) : 0) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace tipsnake
