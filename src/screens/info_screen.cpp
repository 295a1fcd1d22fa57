#include "screens/info_screen.h"

#include "dos/services.h"

namespace tipsnake {

namespace {

constexpr std::uint16_t kInfoPicture = 7;

}  // namespace

void ShowInfoScreen(Machine& machine, Graphics& graphics) {
  PictureBuffers& pictures = graphics.pictures;
  ClearScreen(machine);
  SelectPicture(pictures, kInfoPicture);
  LoadPicturePalette(machine, pictures, kPictureArchiveName);
  // The info picture's palette replaces whatever SavedPaletteB held.
  SavePaletteB(machine, graphics.palettes);
  BlankPalette(machine);

  AllocWorkPicture(machine, pictures);
  LoadPicturePixels(machine, pictures, kPictureArchiveName);
  ShowWorkPicture(machine, pictures, PictureDestination::kScreen);
  FreeWorkPicture(machine, pictures);
  FadeInToB(machine, graphics.palettes, 1);

  // A key already waiting ends the screen at once: the keyboard is flushed only afterwards.
  GetKey(machine);
  FlushKeys(machine);
  FadeToBlack(machine, 1);
  ClearScreen(machine);
}

}  // namespace tipsnake
