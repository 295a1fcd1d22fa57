/*
 * Draws the high-score table over its picture and holds it until a key. The picture goes up and
 * the rows are drawn while the palette is black, and the finished screen is then faded in as a
 * whole. The highlighted row comes from program.LastRank, which the result screen leaves behind.
 */
#include "screens/high_score_screen.h"

#include "dos/services.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/small_font.h"
#include "graphics/vga_primitives.h"
#include "scores/high_scores.h"

namespace tipsnake {

namespace {

constexpr std::uint16_t kHighScorePicture = 3;
constexpr std::uint8_t kHighlightColour = 10, kRowColour = 254;
constexpr std::int16_t kNameX = 130, kPromilleX = 170, kFirstRowY = 40, kRowHeight = 10;

}  // namespace

void ShowHighScoreScreen(Program& program) {
  Machine& machine = program.machine;
  Graphics& graphics = program.graphics;
  PictureBuffers& pictures = graphics.pictures;
  AllocWorkPicture(machine, pictures);
  SelectPicture(pictures, kHighScorePicture);
  LoadPicturePalette(machine, pictures, kPictureArchiveName);
  SetPaletteEntry(machine, 255, 63, 63, 63);
  LoadPicturePixels(machine, pictures, kPictureArchiveName);
  SetPaletteEntry(machine, kHighlightColour, 63, 0, 63);
  SetPaletteEntry(machine, kRowColour, 10, 15, 63);
  SetPaletteEntry(machine, 253, 20, 23, 26);

  // The saved palette is what the fade climbs to, so the text colours must be set before this
  // line; blanking afterwards hides the picture and the rows while they are drawn.
  SavePaletteA(machine, graphics.palettes);
  BlankPalette(machine);
  ShowWorkPicture(machine, pictures, PictureDestination::kScreen);
  FreeWorkPicture(machine, pictures);

  ReadHighScores(machine, program.highScores);
  SmallTextPen& pen = graphics.smallPen;
  // Rows count from 1: row 1 stands at y 40 + 10 * 1 = 50, and a LastRank of 0 highlights none.
  for (int i = 1; i <= kHighScoreRows; ++i) {
    const auto y = static_cast<std::int16_t>(kFirstRowY + kRowHeight * i);
    const std::uint8_t colour = i == program.LastRank ? kHighlightColour : kRowColour;
    SetSmallTextPos(pen, kNameX, y);
    SetSmallTextColor(pen, colour);
    DrawSmallText(machine, pen, program.highScores[i].name);
    SetSmallTextPos(pen, kPromilleX, y);
    SetSmallTextColor(pen, colour);
    DrawSmallText(machine, pen, FormatFixed(program.highScores[i].promille, 6, 2));
  }

  FadeInToA(machine, graphics.palettes, 1);
  // Not flushed first: a key already waiting ends the screen at once.
  GetKey(machine);
  FadeToBlack(machine, 1);
  ClearScreen(machine);
}

}  // namespace tipsnake
