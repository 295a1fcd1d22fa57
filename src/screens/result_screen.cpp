#include "screens/result_screen.h"

#include <array>
#include <cmath>
#include <string>

#include "dos/keys.h"
#include "dos/services.h"
#include "graphics/large_font.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "scores/high_scores.h"

namespace tipsnake {

namespace {

constexpr std::uint16_t kResultPicture = 0;
constexpr std::uint8_t kFirstFlashColour = 50, kLastFlashColour = 67, kLastBannerColour = 68;
constexpr std::uint8_t kPromilleTextColour = 255;
constexpr std::uint32_t kFlashStepMs = 70;
constexpr std::uint8_t kNameColour = 1, kEraseColour = 0;
constexpr int kNameCells = static_cast<int>(kHighScoreNameLength);
constexpr std::int16_t kNameCellX = 120, kNameCellWidth = 8, kNameRowY = 165;
constexpr int kOrbitSprites = 4;  // the first four drinks
constexpr ItemKind OrbitKind(int n) { return static_cast<ItemKind>(static_cast<int>(ItemKind::kBottle) + n); }
constexpr double kOrbitCentreX = 140, kOrbitCentreY = 75, kOrbitHalfWidth = 110, kOrbitHalfHeight = 30;
constexpr double kOrbitStep = 0.05, kOrbitSpacing = 1.5;

// Picture 0 without its palette, the banner colours dark and the text colour lit, then the
// promille; BackgroundCopy (taken here) keeps the picture without the text.
void BuildResultPicture(Program& program) {
  Machine& machine = program.machine;
  Graphics& graphics = program.graphics;
  PictureBuffers& pictures = graphics.pictures;
  AllocWorkPicture(machine, pictures);
  SelectPicture(pictures, kResultPicture);
  SetGamePalette(machine);
  LoadPicturePixels(machine, pictures, kPictureArchiveName);
  for (int i = kFirstFlashColour; i <= kLastBannerColour; ++i) {
    SetPaletteEntry(machine, static_cast<std::uint8_t>(i), 0, 0, 0);
  }
  SetPaletteEntry(machine, kPromilleTextColour, 60, 30, 63);

  SavePaletteA(machine, graphics.palettes);
  BlankPalette(machine);
  ShowWorkPicture(machine, pictures, PictureDestination::kScreen);
  AllocBackgroundCopy(machine, pictures);
  ShowWorkPicture(machine, pictures, PictureDestination::kBackgroundCopy);

  LargeTextPen& pen = graphics.largePen;
  SetLargeTextPos(pen, 70, 80);
  SetLargeTextColor(pen, kPromilleTextColour);
  DrawLargeText(machine, pen, "Your promilles: ");
  DrawLargeText(machine, pen, FormatFixed(program.game.Promille, 6, 1));

  FreeWorkPicture(machine, pictures);
  FadeInToA(machine, graphics.palettes, 1);
  FlushKeys(machine);
}

// The banner's parts turn white one after the other.
void Flash(Machine& machine) {
  for (int i = kFirstFlashColour; i <= kLastFlashColour; ++i) {
    SetPaletteEntry(machine, static_cast<std::uint8_t>(i), 63, 63, 63);
    DelayMs(machine, kFlashStepMs);
  }
}

std::uint16_t OrbitCoordinate(double centre, double halfAxis, double wave) {
  // std::round takes halves away from zero, as the game's reals are rounded.
  return static_cast<std::uint16_t>(static_cast<int>(centre) + static_cast<int>(std::round(halfAxis * wave)));
}

// Where character j (1..8) of the name is drawn.
std::int16_t NameCellX(int j) { return static_cast<std::int16_t>(kNameCellX + kNameCellWidth * j); }

// Up to eight characters typed under the four item sprites circling above the text. One key is
// taken per frame; the entry ends on Escape or Enter (in LastKey, which may still hold the key
// that ended the game) or with the eighth character.
std::string EnterName(Program& program) {
  Machine& machine = program.machine;
  const SpriteSet& sprites = program.graphics.sprites;
  const PictureBuffers& pictures = program.graphics.pictures;
  LargeTextPen& pen = program.graphics.largePen;
  SetLargeTextColor(pen, kNameColour);
  std::string name(kHighScoreNameLength, ' ');
  int k = 0;
  std::array<double, kOrbitSprites> angle = {0.0, 2.0, 1.4, 1.6};
  for (;;) {
    std::array<std::uint16_t, kOrbitSprites> x{}, y{};
    for (int n = 0; n < kOrbitSprites; ++n) {
      x[n] = OrbitCoordinate(kOrbitCentreX, kOrbitHalfWidth, std::cos(angle[n]));
      y[n] = OrbitCoordinate(kOrbitCentreY, kOrbitHalfHeight, std::sin(angle[n]));
    }
    for (int n = 0; n < kOrbitSprites; ++n) DrawItemSprite(machine, sprites, pictures, OrbitKind(n), x[n], y[n], 1);
    WaitRetrace(machine);
    // Each rectangle is put back from BackgroundCopy.
    for (int n = 0; n < kOrbitSprites; ++n) DrawItemSprite(machine, sprites, pictures, OrbitKind(n), x[n], y[n], 0);
    angle[0] += kOrbitStep;
    for (int n = 1; n < kOrbitSprites; ++n) angle[n] = angle[0] + kOrbitSpacing * n;

    if (KeyAvailable(machine)) {
      program.LastKey = GetKey(machine);
      const std::uint8_t c = program.LastKey;
      if (c == kKeyEscape || c == kKeyEnter) {
        // Ends the entry below.
      } else if (c == kKeyBackspace) {
        if (k > 0) {
          SetLargeTextColor(pen, kEraseColour);
          SetLargeTextPos(pen, NameCellX(k), kNameRowY);
          DrawLargeText(machine, pen, "_");
          name[static_cast<std::size_t>(k - 1)] = ' ';
          --k;
          SetLargeTextColor(pen, kNameColour);
        }
      } else {
        // Any other code takes a cell, whether the font has a glyph for it or not.
        ++k;
        name[static_cast<std::size_t>(k - 1)] = static_cast<char>(c);
        SetLargeTextPos(pen, NameCellX(k), kNameRowY);
        DrawLargeText(machine, pen, std::string_view(&name[static_cast<std::size_t>(k - 1)], 1));
      }
    }
    if (program.LastKey == kKeyEscape || program.LastKey == kKeyEnter || k == kNameCells) return name;
  }
}

}  // namespace

void ShowResultScreen(Program& program) {
  Machine& machine = program.machine;
  const double promille = program.game.Promille;
  program.LastRank = 0;
  ReadHighScores(machine, program.highScores);
  program.LastRank = FindHighScoreRank(program.highScores, promille);

  BuildResultPicture(program);

  if (program.LastRank > 0) {
    Flash(machine);
    if (program.settings.Difficulty == GameSettings::kHard) {
      SetPaletteEntry(machine, kLastBannerColour, 63, 63, 63);
      const std::string name = EnterName(program);
      InsertHighScore(program.highScores, program.LastRank, promille, name);
      WriteHighScores(machine, program.highScores);
    } else {
      program.LastRank = 0;  // Easy: no name, nothing written
    }
  }
  if (program.LastRank == 0) GetKey(machine);  // the code is dropped

  FreeBackgroundCopy(machine, program.graphics.pictures);
}

}  // namespace tipsnake
