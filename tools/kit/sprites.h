#pragma once
#include <array>
#include <string_view>

#include "canvas.h"
#include "data_set.h"

namespace tipsnake::kit {

// The eight sprite blocks, drawn from the text tables of sprite_art.cpp.
std::array<Bytes, kSpriteCount> BuildSprites();
// One block as a canvas (block 1..8).
Canvas SpriteCanvas(const std::array<Bytes, kSpriteCount>& sprites, int block);
// Draws block 1..8 onto a canvas, leaving out its background (0 for opaque blocks, 32 for the others).
void DrawSprite(Canvas& canvas, const std::array<Bytes, kSpriteCount>& sprites, int block, int x, int y);

// The text table of each block (rows top to bottom) and the meaning of its letters.
std::array<std::string_view, kSpriteCount> SpriteArt();
// The palette index a letter of the tables stands for; '.' is the block's background.
std::uint8_t SpriteArtColour(char letter, bool transparentBlock);

}  // namespace tipsnake::kit
