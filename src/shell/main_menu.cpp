#include "shell/main_menu.h"

#include <algorithm>

#include "game/game_loop.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/vga_primitives.h"
#include "platform/services.h"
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

void SetEntriesGrey(Pc& pc) {
  for (int i = 0; i < kEntries; ++i) {
    SetPaletteEntry(pc, static_cast<std::uint8_t>(kFirstEntryColour + i), kEntryGrey, kEntryGrey, kEntryGrey);
  }
}

void BuildMenu(Program& program, int& choice) {
  Pc& pc = program.pc;
  Graphics& graphics = program.graphics;
  PictureBuffers& pictures = graphics.pictures;
  choice = kPlay;
  AllocWorkPicture(pc, pictures);
  SelectPicture(pictures, kMenuPicture);
  LoadPicturePalette(pc, pictures, kPictureArchiveName);
  LoadPicturePixels(pc, pictures, kPictureArchiveName);
  SetEntriesGrey(pc);
  CopyDacToShadowPalette(pc, graphics.palettes);
  // Only the rotation's copy is mirrored; the DAC keeps the picture's own colours until the
  // first tick rotates them.
  Palette& shadow = graphics.palettes.ShadowPalette;
  for (int j = 0; j <= 43; ++j) shadow[166 + j] = GetPaletteEntry(pc, static_cast<std::uint8_t>(254 - j));
  SavePaletteA(pc, graphics.palettes);
  BlankPalette(pc);
  ShowWorkPicture(pc, pictures, PictureDestination::kScreen);
  FreeWorkPicture(pc, pictures);
  FadeInToA(pc, graphics.palettes, 1);
  // Held while the menu shows: a game takes it over, the exit screen draws its show in it.
  AllocBackgroundCopy(pc, pictures);
  CopyScreenToBuffer(pc, pictures.BackgroundCopy);
}

void PlayAGame(Program& program) {
  Pc& pc = program.pc;
  FadeToBlack(pc, 1);
  ClearScreen(pc);
  RunGame(program);
  FadeToBlack(pc, 1);
  ClearScreen(pc);
  ShowResultScreen(program);
  FadeToBlack(pc, 1);
  ClearScreen(pc);
  ShowHighScoreScreen(program);
  FadeToBlack(pc, 1);
  ClearScreen(pc);
  FlushKeys(pc);
  program.LastKey = kNoKey;
}

// The options are drawn over the menu's own screen, which comes back from BackgroundCopy.
void ShowOptions(Program& program) {
  Pc& pc = program.pc;
  Graphics& graphics = program.graphics;
  SavePaletteA(pc, graphics.palettes);  // the highlight and the rotation as they are now
  RunOptionsScreen(program);
  BlankPalette(pc);
  CopyBufferToScreen(pc, graphics.pictures.BackgroundCopy);
  FadeInToA(pc, graphics.palettes, 1);
  FlushKeys(pc);
  program.LastKey = kNoKey;
}

void ShowInfo(Program& program) {
  Pc& pc = program.pc;
  FadeToBlack(pc, 1);
  ShowInfoScreen(pc, program.graphics);
  BlankPalette(pc);
  FlushKeys(pc);
  program.LastKey = kNoKey;
  // The menu is built anew, with a BackgroundCopy of its own.
  FreeBackgroundCopy(pc, program.graphics.pictures);
}

}  // namespace

void RunMainMenu(Program& program) {
  Pc& pc = program.pc;
  int choice = kPlay;
  BuildMenu(program, choice);
  for (;;) {
    program.LastKey = kNoKey;
    SetEntriesGrey(pc);
    SetPaletteEntry(pc, static_cast<std::uint8_t>(kFirstEntryColour - 1 + choice), kEntryWhite, kEntryWhite,
                    kEntryWhite);
    // Only the last code of a tick counts: an arrow's 0 is followed by its scan code.
    while (KeyAvailable(pc)) program.LastKey = GetKey(pc);
    switch (program.LastKey) {
      case 80: ++choice; break;  // Down, or a typed P
      case 72: --choice; break;  // Up, or a typed H
      case 13:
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
    RotatePalette(pc, program.graphics.palettes, kFirstRotatingColour, kLastRotatingColour);
    DelayMs(pc, 15);
    WaitRetrace(pc);
    if (program.LastKey == 27) ShowExitScreen(program);
  }
}

}  // namespace tipsnake
