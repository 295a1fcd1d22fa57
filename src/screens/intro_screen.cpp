#include "screens/intro_screen.h"

#include <algorithm>

#include "platform/dos_files.h"
#include "platform/services.h"

namespace tipsnake {

namespace {

constexpr std::uint16_t kTitlePicture = 1;

void SetGrey(Pc& pc, std::uint8_t entry, int level) {
  const auto v = static_cast<std::uint8_t>(level);
  SetPaletteEntry(pc, entry, v, v, v);
}

void ShowLogo(Pc& pc, PictureBuffers& pictures) {
  AllocWorkPicture(pc, pictures);
  BinaryFileReader file(pc.files(), kLogoFileName, "ShowIntro");
  const auto logo = pc.Bytes(pictures.WorkPicture).first(kPicturePixelBytes);
  file.BlockRead(logo);
  file.Close();
  BlankPalette(pc);
  std::copy(logo.begin(), logo.end(), pc.DisplayWindow().begin());
  FreeWorkPicture(pc, pictures);

  // Only colours 253, 254 and 255 of the logo ever light up, always as greys.
  for (int i = 0; i <= 63; ++i) {
    SetGrey(pc, 255, i);
    SetGrey(pc, 253, i);
    WaitRetrace(pc);
  }
  DelayMs(pc, 400);
  for (int i = 0; i <= 63; ++i) {
    SetGrey(pc, 254, i);
    SetGrey(pc, 253, 63 - i);
    WaitRetrace(pc);
  }
  DelayMs(pc, 400);
  FadeToBlack(pc, 1);
  ClearScreen(pc);
}

}  // namespace

void ShowIntro(Pc& pc, Graphics& graphics) {
  PictureBuffers& pictures = graphics.pictures;
  ShowLogo(pc, pictures);
  FlushKeys(pc);  // keys pressed during the logo do not skip the title

  AllocWorkPicture(pc, pictures);
  SelectPicture(pictures, kTitlePicture);
  LoadPicturePalette(pc, pictures, kPictureArchiveName);
  LoadPicturePixels(pc, pictures, kPictureArchiveName);
  SavePaletteA(pc, graphics.palettes);
  BlankPalette(pc);
  ShowWorkPicture(pc, pictures, PictureDestination::kScreen);
  FreeWorkPicture(pc, pictures);
  FadeInToA(pc, graphics.palettes, 3);

  FlushKeys(pc);  // only a key pressed once the title is fully shown ends it
  GetKey(pc);
  FadeToBlack(pc, 5);
  ClearScreen(pc);
}

}  // namespace tipsnake
