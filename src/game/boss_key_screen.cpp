#include "game/boss_key_screen.h"

#include <algorithm>

#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/vga_primitives.h"
#include "platform/services.h"

namespace tipsnake {

namespace {

constexpr std::uint32_t kSavedScreenBytes = 64000;

}  // namespace

void BossKeyScreen(Program& program) {
  Pc& pc = program.pc;
  Graphics& graphics = program.graphics;
  HeapBlock savedScreen = pc.heap().Allocate(kSavedScreenBytes, "BossKeyScreen");
  SavePaletteA(pc, graphics.palettes);  // the snake ramp at its current rotation included
  CopyScreenToBuffer(pc, savedScreen);
  FadeToBlack(pc, 1);
  FillScreen(pc, 0);

  SelectPicture(graphics.pictures, kBossPicture);
  LoadPicturePalette(pc, graphics.pictures, kPictureArchiveName);
  // Kept after the call: the options screen shows its text in these colours from now on.
  SavePaletteB(pc, graphics.palettes);
  BlankPalette(pc);
  LoadPicturePixels(pc, graphics.pictures, kPictureArchiveName);
  ShowWorkPicture(pc, graphics.pictures, PictureDestination::kScreen);
  FadeInToB(pc, graphics.palettes, 1);

  // The key that brings the game back is used up whole: an arrow's scan code does not steer.
  FlushKeys(pc);
  GetKey(pc);
  FlushKeys(pc);

  FadeToBlack(pc, 1);
  FillScreen(pc, 0);
  CopyBufferToScreen(pc, savedScreen);
  FadeInToA(pc, graphics.palettes, 1);
  pc.heap().Release(savedScreen);
}

}  // namespace tipsnake
