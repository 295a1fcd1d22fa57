#include "screens/intro_screen.h"

#include <algorithm>

#include "dos/dos_files.h"
#include "dos/services.h"

namespace tipsnake {

namespace {

constexpr std::uint16_t kTitlePicture = 1;

void SetGrey(Machine& machine, std::uint8_t entry, int level) {
  const auto v = static_cast<std::uint8_t>(level);
  SetPaletteEntry(machine, entry, v, v, v);
}

void ShowLogo(Machine& machine, PictureBuffers& pictures) {
  AllocWorkPicture(machine, pictures);
  BinaryFileReader file(machine.files(), kLogoFileName, "ShowIntro");
  const auto logo = machine.Bytes(pictures.WorkPicture).first(kPicturePixelBytes);
  file.BlockRead(logo);
  file.Close();
  BlankPalette(machine);
  std::copy(logo.begin(), logo.end(), machine.DisplayWindow().begin());
  FreeWorkPicture(machine, pictures);

  // Only colours 253, 254 and 255 of the logo ever light up, always as greys.
  for (int i = 0; i <= 63; ++i) {
    SetGrey(machine, 255, i);
    SetGrey(machine, 253, i);
    WaitRetrace(machine);
  }
  DelayMs(machine, 400);
  for (int i = 0; i <= 63; ++i) {
    SetGrey(machine, 254, i);
    SetGrey(machine, 253, 63 - i);
    WaitRetrace(machine);
  }
  DelayMs(machine, 400);
  FadeToBlack(machine, 1);
  ClearScreen(machine);
}

}  // namespace

void ShowIntro(Machine& machine, Graphics& graphics) {
  PictureBuffers& pictures = graphics.pictures;
  ShowLogo(machine, pictures);
  FlushKeys(machine);  // keys pressed during the logo do not skip the title

  AllocWorkPicture(machine, pictures);
  SelectPicture(pictures, kTitlePicture);
  LoadPicturePalette(machine, pictures, kPictureArchiveName);
  LoadPicturePixels(machine, pictures, kPictureArchiveName);
  SavePaletteA(machine, graphics.palettes);
  BlankPalette(machine);
  ShowWorkPicture(machine, pictures, PictureDestination::kScreen);
  FreeWorkPicture(machine, pictures);
  FadeInToA(machine, graphics.palettes, 3);

  FlushKeys(machine);  // only a key pressed once the title is fully shown ends it
  GetKey(machine);
  FadeToBlack(machine, 5);
  ClearScreen(machine);
}

}  // namespace tipsnake
