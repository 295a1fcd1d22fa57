#include "game/boss_key_screen.h"

#include <algorithm>

#include "dos/services.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/vga_primitives.h"

namespace tipsnake {

namespace {

constexpr std::uint32_t kSavedScreenBytes = 64000;

}  // namespace

void BossKeyScreen(Program& program) {
  Machine& machine = program.machine;
  Graphics& graphics = program.graphics;
  HeapBlock savedScreen = machine.heap().Allocate(kSavedScreenBytes, "BossKeyScreen");
  SavePaletteA(machine, graphics.palettes);  // the snake ramp at its current rotation included
  CopyScreenToBuffer(machine, savedScreen);
  FadeToBlack(machine, 1);
  FillScreen(machine, 0);

  SelectPicture(graphics.pictures, kBossPicture);
  LoadPicturePalette(machine, graphics.pictures, kPictureArchiveName);
  // Kept after the call: the options screen shows its text in these colours from now on.
  SavePaletteB(machine, graphics.palettes);
  BlankPalette(machine);
  LoadPicturePixels(machine, graphics.pictures, kPictureArchiveName);
  ShowWorkPicture(machine, graphics.pictures, PictureDestination::kScreen);
  FadeInToB(machine, graphics.palettes, 1);

  // The key that brings the game back is used up whole: an arrow's scan code does not steer.
  FlushKeys(machine);
  GetKey(machine);
  FlushKeys(machine);

  FadeToBlack(machine, 1);
  FillScreen(machine, 0);
  CopyBufferToScreen(machine, savedScreen);
  FadeInToA(machine, graphics.palettes, 1);
  machine.heap().Release(savedScreen);
}

}  // namespace tipsnake
