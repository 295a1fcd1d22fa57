#include "graphics/sprite_set.h"

#include "dos/dos_files.h"
#include "dos/services.h"
#include "graphics/vga_primitives.h"

namespace tipsnake {

int SpriteBlockOfItemKind(ItemKind kind) {
  const int value = static_cast<int>(kind);
  return IsDrink(kind) ? value : value + 1;
}

void LoadSprites(Machine& machine, SpriteSet& sprites) {
  WriteText(machine, "Sprites");
  // Read as a text file: bytes 10 and 13 are pixels like any other, and every read past the end
  // of a short file gives 26.
  TextFileReader file(machine.files(), kSpriteFileName, "LoadSprites");
  for (std::size_t b = 0; b < kSpriteBlocks.size(); ++b) {
    std::vector<std::uint8_t>& block = sprites.blocks[b];
    block.resize(kSpriteBlocks[b].bytes);
    for (std::uint8_t& pixel : block) pixel = file.ReadCharacter();
    WriteText(machine, ".");
  }
  WriteLine(machine, "OK");
  file.Close();
}

void DrawItemSprite(Machine& machine, const SpriteSet& sprites, const PictureBuffers& pictures, ItemKind kind, std::uint16_t x,
                    std::uint16_t y, int mode) {
  if (kind < ItemKind::kBottle || kind > ItemKind::kHotDog) return;
  const int number = SpriteBlockOfItemKind(kind);
  const SpriteBlockShape& shape = kSpriteBlocks[number - 1];
  const std::span<const std::uint8_t> block = sprites.Block(number);
  const PixelTarget screen = ScreenTarget(machine);
  std::uint16_t cx = x, cy = y;
  for (const std::uint8_t b : block) {
    if (!(shape.transparent && b == kSpriteTransparentPixel)) {
      // Restoring reads BackgroundCopy at the same 16-bit offset as the screen pixel.
      const std::uint8_t colour =
          mode == 1 ? b : machine.memory().Read(pictures.BackgroundCopy.physical + PixelOffset(cx, cy));
      PutPixel(screen, cx, cy, colour);
    }
    ++cx;
    if (cx > x + shape.width - 1) {
      cx = x;
      ++cy;
    }
  }
}

}  // namespace tipsnake
