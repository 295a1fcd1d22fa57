/*
 * Turns the letter tables into palette bytes, one per letter, and wraps a finished block as a
 * canvas for drawing.
 */
#include "sprites.h"

#include <string>

namespace tipsnake::kit {

std::array<Bytes, kSpriteCount> BuildSprites() {
  std::array<Bytes, kSpriteCount> sprites;
  const auto art = SpriteArt();
  for (std::size_t block = 0; block < kSpriteCount; ++block) {
    const SpriteShape& shape = kSpriteShapes[block];
    // The loop below would take a table of any length, so a lost or extra letter is stopped here:
    // a 12 x 19 block needs 228.
    if (art[block].size() != shape.Bytes()) {
      throw KitError("the table of sprite block " + std::to_string(block + 1) + " is not " +
                     std::to_string(shape.width) + " x " + std::to_string(shape.height));
    }
    for (char letter : art[block]) sprites[block].push_back(SpriteArtColour(letter, shape.transparent));
  }
  return sprites;
}

Canvas SpriteCanvas(const std::array<Bytes, kSpriteCount>& sprites, int block) {
  // Blocks count from 1 and the arrays from 0, so block must be 1..8.
  const SpriteShape& shape = kSpriteShapes[static_cast<std::size_t>(block - 1)];
  return Canvas::FromPixels(shape.width, shape.height, sprites[static_cast<std::size_t>(block - 1)]);
}

void DrawSprite(Canvas& canvas, const std::array<Bytes, kSpriteCount>& sprites, int block, int x, int y) {
  const SpriteShape& shape = kSpriteShapes[static_cast<std::size_t>(block - 1)];
  // The skipped value must equal what SpriteArtColour gives for '.', or the background would be
  // painted too.
  canvas.Blit(SpriteCanvas(sprites, block), x, y,
              shape.transparent ? kSpriteTransparentByte : static_cast<std::uint8_t>(0));
}

}  // namespace tipsnake::kit
