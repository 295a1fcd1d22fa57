#include "screens/result_screen.h"

#include <array>
#include <cmath>
#include <string>

#include "graphics/large_font.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "platform/services.h"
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
constexpr std::uint8_t kEscape = 27, kEnter = 13, kBackspace = 8;
constexpr int kOrbitSprites = 4;  // item kinds 1 to 4
constexpr double kOrbitCentreX = 140, kOrbitCentreY = 75, kOrbitHalfWidth = 110, kOrbitHalfHeight = 30;
constexpr double kOrbitStep = 0.05, kOrbitSpacing = 1.5;

// Picture 0 without its palette, the banner colours dark and the text colour lit, then the
// promille; BackgroundCopy (taken here) keeps the picture without the text.
void BuildResultPicture(Program& program) {
  Pc& pc = program.pc;
  Graphics& graphics = program.graphics;
  PictureBuffers& pictures = graphics.pictures;
  AllocWorkPicture(pc, pictures);
  SelectPicture(pictures, kResultPicture);
  SetGamePalette(pc);
  LoadPicturePixels(pc, pictures, kPictureArchiveName);
  for (int i = kFirstFlashColour; i <= kLastBannerColour; ++i) {
    SetPaletteEntry(pc, static_cast<std::uint8_t>(i), 0, 0, 0);
  }
  SetPaletteEntry(pc, kPromilleTextColour, 60, 30, 63);

  SavePaletteA(pc, graphics.palettes);
  BlankPalette(pc);
  ShowWorkPicture(pc, pictures, PictureDestination::kScreen);
  AllocBackgroundCopy(pc, pictures);
  ShowWorkPicture(pc, pictures, PictureDestination::kBackgroundCopy);

  LargeTextPen& pen = graphics.largePen;
  SetLargeTextPos(pen, 70, 80);
  SetLargeTextColor(pen, kPromilleTextColour);
  DrawLargeText(pc, pen, "Your promilles: ");
  DrawLargeText(pc, pen, FormatFixed(program.game.Promille, 6, 1));

  FreeWorkPicture(pc, pictures);
  FadeInToA(pc, graphics.palettes, 1);
  FlushKeys(pc);
}

// The banner's parts turn white one after the other.
void Flash(Pc& pc) {
  for (int i = kFirstFlashColour; i <= kLastFlashColour; ++i) {
    SetPaletteEntry(pc, static_cast<std::uint8_t>(i), 63, 63, 63);
    DelayMs(pc, kFlashStepMs);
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
  Pc& pc = program.pc;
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
    for (int n = 0; n < kOrbitSprites; ++n) DrawItemSprite(pc, sprites, pictures, n + 1, x[n], y[n], 1);
    WaitRetrace(pc);
    // Each rectangle is put back from BackgroundCopy.
    for (int n = 0; n < kOrbitSprites; ++n) DrawItemSprite(pc, sprites, pictures, n + 1, x[n], y[n], 0);
    angle[0] += kOrbitStep;
    for (int n = 1; n < kOrbitSprites; ++n) angle[n] = angle[0] + kOrbitSpacing * n;

    if (KeyAvailable(pc)) {
      program.LastKey = GetKey(pc);
      const std::uint8_t c = program.LastKey;
      if (c == kEscape || c == kEnter) {
        // Ends the entry below.
      } else if (c == kBackspace) {
        if (k > 0) {
          SetLargeTextColor(pen, kEraseColour);
          SetLargeTextPos(pen, NameCellX(k), kNameRowY);
          DrawLargeText(pc, pen, "_");
          name[static_cast<std::size_t>(k - 1)] = ' ';
          --k;
          SetLargeTextColor(pen, kNameColour);
        }
      } else {
        // Any other code takes a cell, whether the font has a glyph for it or not.
        ++k;
        name[static_cast<std::size_t>(k - 1)] = static_cast<char>(c);
        SetLargeTextPos(pen, NameCellX(k), kNameRowY);
        DrawLargeText(pc, pen, std::string_view(&name[static_cast<std::size_t>(k - 1)], 1));
      }
    }
    if (program.LastKey == kEscape || program.LastKey == kEnter || k == kNameCells) return name;
  }
}

}  // namespace

void ShowResultScreen(Program& program) {
  Pc& pc = program.pc;
  const double promille = program.game.Promille;
  program.LastRank = 0;
  ReadHighScores(pc, program.highScores);
  program.LastRank = FindHighScoreRank(program.highScores, promille);

  BuildResultPicture(program);

  if (program.LastRank > 0) {
    Flash(pc);
    if (program.settings.Difficulty == GameSettings::kHard) {
      SetPaletteEntry(pc, kLastBannerColour, 63, 63, 63);
      const std::string name = EnterName(program);
      InsertHighScore(program.highScores, program.LastRank, promille, name);
      WriteHighScores(pc, program.highScores);
    } else {
      program.LastRank = 0;  // Easy: no name, nothing written
    }
  }
  if (program.LastRank == 0) GetKey(pc);  // the code is dropped

  FreeBackgroundCopy(pc, program.graphics.pictures);
}

}  // namespace tipsnake
