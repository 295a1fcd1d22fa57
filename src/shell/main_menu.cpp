#include "shell/main_menu.h"

#include <algorithm>

#include "dos/keys.h"
#include "dos/services.h"
#include "game/game_loop.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/vga_primitives.h"
#include "screens/high_score_screen.h"
#include "screens/info_screen.h"
#include "screens/options_screen.h"
#include "screens/result_screen.h"
#include "shell/exit_screen.h"

namespace tipsnake {

namespace {

constexpr std::uint16_t kMenuPicture = 4;
// The entries' texts are drawn in colours 60 to 63, one per entry.
constexpr std::uint8_t kFirstEntryColour = 60;
constexpr int kEntries = 4;
constexpr std::uint8_t kEntryGrey = 43, kEntryWhite = 63;
// The animated colours: 166..254, with the upper half mirrored in front of itself.
constexpr std::uint8_t kFirstRotatingColour = 166, kLastRotatingColour = 254;
// A full stop: no handler reacts to it, so a screen's last key does not act in the menu.
constexpr std::uint8_t kNoKey = 46;

enum MenuEntry { kPlay = 1, kOptions = 2, kInfo = 3, kExit = 4 };

void SetEntriesGrey(Machine& machine) {
  for (int i = 0; i < kEntries; ++i) {
    SetPaletteEntry(machine, static_cast<std::uint8_t>(kFirstEntryColour + i), kEntryGrey, kEntryGrey, kEntryGrey);
  }
}

void BuildMenu(Program& program, int& choice) {
  Machine& machine = program.machine;
  Graphics& graphics = program.graphics;
  PictureBuffers& pictures = graphics.pictures;
  choice = kPlay;
  AllocWorkPicture(machine, pictures);
  SelectPicture(pictures, kMenuPicture);
  LoadPicturePalette(machine, pictures, kPictureArchiveName);
  LoadPicturePixels(machine, pictures, kPictureArchiveName);
  SetEntriesGrey(machine);
  CopyDacToShadowPalette(machine, graphics.palettes);
  // Only the rotation's copy is mirrored; the DAC keeps the picture's own colours until the
  // first tick rotates them.
  Palette& shadow = graphics.palettes.ShadowPalette;
  for (int j = 0; j <= 43; ++j) shadow[166 + j] = GetPaletteEntry(machine, static_cast<std::uint8_t>(254 - j));
  SavePaletteA(machine, graphics.palettes);
  BlankPalette(machine);
  ShowWorkPicture(machine, pictures, PictureDestination::kScreen);
  FreeWorkPicture(machine, pictures);
  FadeInToA(machine, graphics.palettes, 1);
  // Held while the menu shows: a game takes it over, the exit screen draws its show in it.
  AllocBackgroundCopy(machine, pictures);
  CopyScreenToBuffer(machine, pictures.BackgroundCopy);
}

void PlayAGame(Program& program) {
  Machine& machine = program.machine;
  FadeToBlack(machine, 1);
  ClearScreen(machine);
  RunGame(program);
  FadeToBlack(machine, 1);
  ClearScreen(machine);
  ShowResultScreen(program);
  FadeToBlack(machine, 1);
  ClearScreen(machine);
  ShowHighScoreScreen(program);
  FadeToBlack(machine, 1);
  ClearScreen(machine);
  FlushKeys(machine);
  program.LastKey = kNoKey;
}

// The options are drawn over the menu's own screen, which comes back from BackgroundCopy.
void ShowOptions(Program& program) {
  Machine& machine = program.machine;
  Graphics& graphics = program.graphics;
  SavePaletteA(machine, graphics.palettes);  // the highlight and the rotation as they are now
  RunOptionsScreen(program);
  BlankPalette(machine);
  CopyBufferToScreen(machine, graphics.pictures.BackgroundCopy);
  FadeInToA(machine, graphics.palettes, 1);
  FlushKeys(machine);
  program.LastKey = kNoKey;
}

void ShowInfo(Program& program) {
  Machine& machine = program.machine;
  FadeToBlack(machine, 1);
  ShowInfoScreen(machine, program.graphics);
  BlankPalette(machine);
  FlushKeys(machine);
  program.LastKey = kNoKey;
  // The menu is built anew, with a BackgroundCopy of its own.
  FreeBackgroundCopy(machine, program.graphics.pictures);
}

}  // namespace

void RunMainMenu(Program& program) {
  Machine& machine = program.machine;
  int choice = kPlay;
  BuildMenu(program, choice);
  for (;;) {
    program.LastKey = kNoKey;
    SetEntriesGrey(machine);
    SetPaletteEntry(machine, static_cast<std::uint8_t>(kFirstEntryColour - 1 + choice), kEntryWhite, kEntryWhite,
                    kEntryWhite);
    // Only the last code of a tick counts: an arrow's 0 is followed by its scan code.
    while (KeyAvailable(machine)) program.LastKey = GetKey(machine);
    switch (program.LastKey) {
      case kKeyDown: ++choice; break;  // or a typed P
      case kKeyUp: --choice; break;  // or a typed H
      case kKeyEnter:
        switch (choice) {
          case kPlay:
            PlayAGame(program);
            BuildMenu(program, choice);
            break;
          case kOptions: ShowOptions(program); break;  // the menu goes on as it was
          case kInfo:
            ShowInfo(program);
            BuildMenu(program, choice);
            break;
          default: ShowExitScreen(program);
        }
        break;
      default: break;
    }
    choice = std::clamp(choice, 1, kEntries);
    RotatePalette(machine, program.graphics.palettes, kFirstRotatingColour, kLastRotatingColour);
    DelayMs(machine, 15);
    WaitRetrace(machine);
    if (program.LastKey == kKeyEscape) ShowExitScreen(program);
  }
}

}  // namespace tipsnake
