#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dos/item_kind.h"
#include "dos/machine.h"
#include "graphics/picture_archive.h"

namespace tipsnake {

inline constexpr std::string_view kSpriteFileName = "zt22spr.dat";

// The eight pixel blocks of the sprite file, in file order. Block 6 is read only so that blocks
// 7 and 8 come from the right place; nothing draws it.
struct SpriteBlockShape {
  std::uint16_t bytes;
  std::uint16_t width;   // 0 for the block that is never drawn
  bool transparent;      // pixels of value 32 (a space) are skipped
};
inline constexpr std::array<SpriteBlockShape, 8> kSpriteBlocks = {{
    {228, 12, false},
    {228, 12, false},
    {228, 12, false},
    {228, 12, false},
    {624, 24, true},
    {546, 0, false},
    {224, 16, true},
    {114, 19, true},
}};
inline constexpr std::uint8_t kSpriteTransparentPixel = 32;

// The item sprites, loaded once at start-up and kept for the whole run.
struct SpriteSet {
  std::array<std::vector<std::uint8_t>, 8> blocks;
  // Block 1..8 of the file.
  std::span<const std::uint8_t> Block(int number) const { return blocks[number - 1]; }
};

// The block an item kind is drawn from: the drinks (kinds 1 to 5) use blocks 1 to 5, the burger
// (kind 6) block 7, the hot dog (kind 7) block 8.
int SpriteBlockOfItemKind(ItemKind kind);

// Reads the sprite file as a text file, one character at a time, and shows its progress on the
// console: "Sprites", a full stop per block, "OK".
void LoadSprites(Machine& machine, SpriteSet& sprites);

// Mode 1 draws the sprite of the item kind with its top-left pixel at (x, y); any other mode puts
// back the pixels of BackgroundCopy under it. Transparent sprites touch only their non-space
// pixels, in both modes. Nothing is clipped.
void DrawItemSprite(Machine& machine, const SpriteSet& sprites, const PictureBuffers& pictures, ItemKind kind, std::uint16_t x,
                    std::uint16_t y, int mode);

}  // namespace tipsnake
