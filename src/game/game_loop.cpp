#include "game/game_loop.h"

#include <algorithm>

#include "dos/services.h"
#include "game/boss_key_screen.h"
#include "game/drunken_drift.h"
#include "game/items.h"
#include "game/trail.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/small_font.h"
#include "graphics/vga_primitives.h"
#include "sound/sound_bank.h"

namespace tipsnake {

namespace {

constexpr std::uint8_t kFirstRampColour = 199, kLastRampColour = 219;
constexpr std::uint8_t kHintColour = 100;
constexpr std::uint16_t kDecayPeriod = 500;
constexpr int kGameOverEffect = 3;

bool IsDirection(std::uint8_t code) {
  return code == kKeyUp || code == kKeyDown || code == kKeyLeft || code == kKeyRight;
}

std::uint8_t Opposite(std::uint8_t direction) {
  switch (direction) {
    case kKeyUp: return kKeyDown;
    case kKeyDown: return kKeyUp;
    case kKeyLeft: return kKeyRight;
    case kKeyRight: return kKeyLeft;
    default: return 0;
  }
}

bool OnScreen(std::int16_t x, std::int16_t y) { return x >= 0 && x < 320 && y >= 0 && y < 200; }

void ReadKeys(Program& program) {
  while (KeyAvailable(program.machine)) program.LastKey = UpperCaseKey(GetKey(program.machine));
}

void Steer(Program& program) {
  GameState& g = program.game;
  if (IsDirection(program.LastKey) && program.LastKey != Opposite(g.Direction)) g.Direction = program.LastKey;
}

void Move(GameState& g) {
  switch (g.Direction) {
    case kKeyDown: ++g.HeadY; break;
    case kKeyUp: --g.HeadY; break;
    case kKeyRight: ++g.HeadX; break;
    case kKeyLeft: --g.HeadX; break;
    default: break;
  }
}

// The screen pixel under the head decides: deadly, an item, or nothing. A head that has left
// the screen (a playfield without a closed wall) is as dead as one on a wall.
void TestCollision(Program& program) {
  GameState& g = program.game;
  if (!OnScreen(g.HeadX, g.HeadY)) {
    g.Dead = 1;
    return;
  }
  const std::uint8_t c =
      GetPixel(program.machine, static_cast<std::uint16_t>(g.HeadX), static_cast<std::uint16_t>(g.HeadY));
  if (c >= kFirstRampColour) {
    g.Dead = 1;  // the tick still runs to its end
  } else if ((c >= 1 && c <= 31) || c == 94) {
    EatItem(program);
  }
}

void DrawHeadAndWipeTail(Program& program) {
  GameState& g = program.game;
  ++g.TrailCount;
  if (OnScreen(g.HeadX, g.HeadY)) {
    PutPixel(ScreenTarget(program.machine), static_cast<std::uint16_t>(g.HeadX), static_cast<std::uint16_t>(g.HeadY),
             g.TrailColor);
  }
  StoreNewestTrailPosition(program, {g.HeadX, g.HeadY});
  if (g.TrailCount == g.TrailLength) {
    --g.TrailCount;
    // The tail pixel is put back from the playfield as it was after the fade-in.
    const TrailPoint tail = TrailPosition(program, 1);
    if (OnScreen(tail.x, tail.y)) {
      const auto x = static_cast<std::uint16_t>(tail.x), y = static_cast<std::uint16_t>(tail.y);
      const std::uint8_t background = program.machine.Bytes(program.graphics.pictures.BackgroundCopy)[y * 320u + x];
      PutPixel(ScreenTarget(program.machine), x, y, background);
    }
    DropOldestTrailPosition(program);
  }
}

}  // namespace

void SetUpGame(Program& program) {
  Machine& machine = program.machine;
  Graphics& graphics = program.graphics;
  PictureBuffers& pictures = graphics.pictures;
  AllocWorkPicture(machine, pictures);
  SelectPicture(pictures, kPlayfieldPicture);
  LoadPicturePalette(machine, pictures, kPictureArchiveName);
  LoadPicturePixels(machine, pictures, kPictureArchiveName);

  SetPaletteEntry(machine, kHintColour, 63, 63, 63);
  SetPaletteEntry(machine, 94, 63, 41, 31);
  SetGamePalette(machine);

  SavePaletteA(machine, graphics.palettes);
  BlankPalette(machine);
  ShowWorkPicture(machine, pictures, PictureDestination::kScreen);
  FreeWorkPicture(machine, pictures);
  FadeInToA(machine, graphics.palettes, 3);
  // Held until the end of the game, for the boss key screen.
  AllocWorkPicture(machine, pictures);

  // The plain playfield, before the hint lines and the readout are drawn on it.
  CopyScreenToBuffer(machine, pictures.BackgroundCopy);

  SmallTextPen& pen = graphics.smallPen;
  SetSmallTextPos(pen, 130, 67);
  SetSmallTextColor(pen, kHintColour);
  DrawSmallText(machine, pen, "Press a key");
  SetSmallTextPos(pen, 110, 165);
  SetSmallTextColor(pen, kHintColour);
  DrawSmallText(machine, pen, "Enter - pause/bosskey");

  CopyDacToShadowPalette(machine, graphics.palettes);
  SetUpGameState(program.game);
  program.LastKey = kKeyUp;
  ShowPromille(program);

  // Any key starts the game and its code is dropped; an arrow's scan code stays waiting for the
  // first tick, so the key that starts the game also steers.
  FlushKeys(machine);
  GetKey(machine);
}

bool RunGameTick(Program& program) {
  Machine& machine = program.machine;
  GameState& g = program.game;
  ReadKeys(program);
  if (program.LastKey == kKeyEnter) {
    BossKeyScreen(program);
    program.LastKey = g.Direction;  // the Enter is used up; the snake keeps its course
  }
  Steer(program);
  Move(g);
  g.DriftTick = static_cast<std::uint8_t>(1 - g.DriftTick);
  ApplyDrift(program);
  g.PreviousDirection = g.Direction;
  TestCollision(program);
  DrawHeadAndWipeTail(program);
  RotatePalette(machine, program.graphics.palettes, kFirstRampColour, kLastRampColour);
  g.TrailColor = g.TrailColor == kLastRampColour ? kFirstRampColour : static_cast<std::uint8_t>(g.TrailColor + 1);
  if (g.HintFade > 0) {
    --g.HintFade;
    SetPaletteEntry(machine, kHintColour, g.HintFade, g.HintFade, g.HintFade);
  }
  if (g.SteadyTicks > 0) --g.SteadyTicks;
  WaitRetrace(machine);
  // Only a decay resets the counter: at 0.0 promille it runs past 500 and wraps first.
  if (program.settings.Difficulty == GameSettings::kHard && g.DecayTicks == kDecayPeriod && g.Promille > 0) {
    ChangePromilleByTenths(g, -1);
    g.DecayTicks = 0;
    ShowPromille(program);
  }
  ++g.DecayTicks;
  if (g.ItemPresent == 0) {
    g.ItemPresent = 1;
    PlaceItem(program);
  }
  return program.LastKey == kKeyEscape || g.Dead == 1;
}

void EndGame(Program& program) {
  Machine& machine = program.machine;
  machine.host().GameOver(program.game.Promille, program.settings.Difficulty == GameSettings::kHard);
  DelayMs(machine, 100);
  PlayEffect(machine, program.soundBlaster, program.soundBank, program.settings.EffectsAudible(), kGameOverEffect);
  DelayMs(machine, 1000);
  FadeToBlack(machine, 5);
  FreeWorkPicture(machine, program.graphics.pictures);
  FreeBackgroundCopy(machine, program.graphics.pictures);
  ClearScreen(machine);
}

void RunGame(Program& program) {
  SetUpGame(program);
  while (!RunGameTick(program)) {
  }
  EndGame(program);
}

}  // namespace tipsnake
