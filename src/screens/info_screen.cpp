#include "screens/info_screen.h"

#include "platform/services.h"

namespace tipsnake {

namespace {

constexpr std::uint16_t kInfoPicture = 7;

}  // namespace

void ShowInfoScreen(Pc& pc, Graphics& graphics) {
  PictureBuffers& pictures = graphics.pictures;
  ClearScreen(pc);
  SelectPicture(pictures, kInfoPicture);
  LoadPicturePalette(pc, pictures, kPictureArchiveName);
  // The info picture's palette replaces whatever SavedPaletteB held.
  SavePaletteB(pc, graphics.palettes);
  BlankPalette(pc);

  AllocWorkPicture(pc, pictures);
  LoadPicturePixels(pc, pictures, kPictureArchiveName);
  ShowWorkPicture(pc, pictures, PictureDestination::kScreen);
  FreeWorkPicture(pc, pictures);
  FadeInToB(pc, graphics.palettes, 1);

  // A key already waiting ends the screen at once: the keyboard is flushed only afterwards.
  GetKey(pc);
  FlushKeys(pc);
  FadeToBlack(pc, 1);
  ClearScreen(pc);
}

}  // namespace tipsnake
