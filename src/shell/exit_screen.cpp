#include "shell/exit_screen.h"

#include <algorithm>
#include <cmath>

#include "dos/services.h"
#include "graphics/palettes.h"
#include "graphics/picture_archive.h"
#include "graphics/sprite_set.h"
#include "graphics/vga_primitives.h"
#include "shell/start_up.h"
#include "sound/sound_bank.h"

namespace tipsnake {

namespace {

constexpr int kZoomedBlock = 5;  // the big stein of item kind 5
constexpr int kZoomedBlockWidth = 24;
// The zoom divides by these, not by the block's own 24 x 26.
constexpr double kZoomDivisorX = 12, kZoomDivisorY = 19;
constexpr std::uint32_t kZoomAreaBytes = 54000;

constexpr int kFirstZoomWidth = 5, kFirstZoomHeight = 6, kZoomStep = 2, kLastZoomHeight = 125;

constexpr std::uint16_t kExitPicture = 6;
// Pixels of these colours in the exit picture let the zoomed stein show through.
constexpr std::uint8_t kSeeThrough1 = 0, kSeeThrough2 = 254;
// The dissolve pauses after every 319 pixels, so the pauses drift along the rows.
constexpr int kPixelsBetweenPauses = 319;
constexpr std::uint32_t kPauseMs = 10;

// Anti-diagonals x + y = 0 .. 539; the last one through (319, 199) is number 518.
constexpr int kWipeLines = 540;

constexpr std::uint8_t kTextMode = 3;

struct ShowColour {
  std::uint8_t index, red, green, blue;
};
constexpr ShowColour kShowColours[] = {
    {1, 30, 0, 63}, {2, 30, 0, 30}, {3, 63, 0, 30}, {4, 63, 0, 63}, {5, 63, 63, 63}};

constexpr const char* kFarewell[] = {
    "Quorndelvik's Tipsnake 2.2",
    "Thanks for playing!",
    "Type tipsnake /H to read the manual.",
};

void CopyFrameToScreen(Machine& machine, const HeapBlock& frame) {
  CopyBufferToScreen(machine, frame);
}

// The stein grows from the top-left corner, one frame per retrace. The frame is cleared only
// over its first 54000 bytes, so what the last frames leave below row 168 stays there.
void ZoomTheStein(Program& program, const HeapBlock& frame) {
  Machine& machine = program.machine;
  for (int w = kFirstZoomWidth, h = kFirstZoomHeight; h <= kLastZoomHeight; w += kZoomStep, h += kZoomStep) {
    ZoomSprite(program, 1, 1, w, h, frame);
    WaitRetrace(machine);
    CopyFrameToScreen(machine, frame);
    ClearZoomArea(program, 0, frame);
  }
}

void LoadExitPicture(Program& program) {
  Machine& machine = program.machine;
  PictureBuffers& pictures = program.graphics.pictures;
  AllocWorkPicture(machine, pictures);
  SelectPicture(pictures, kExitPicture);
  LoadPicturePixels(machine, pictures, kPictureArchiveName);
  ShowWorkPicture(machine, pictures, PictureDestination::kBackgroundCopy);
  FreeWorkPicture(machine, pictures);
}

// The exit picture comes over the stein pixel by pixel, leaving the stein where the picture
// is black or in colour 254.
void DissolveExitPicture(Program& program, const HeapBlock& frame) {
  Machine& machine = program.machine;
  const auto picture = machine.Bytes(frame);
  const auto screen = machine.DisplayWindow();
  int sincePause = 0;
  for (std::uint32_t i = 0; i < kPicturePixelBytes; ++i) {
    const std::uint8_t c = picture[i];
    if (c != kSeeThrough1 && c != kSeeThrough2) screen[i] = c;
    if (++sincePause == kPixelsBetweenPauses) {
      sincePause = 0;
      DelayMs(machine, kPauseMs);
    }
  }
}

void WipeToBlack(Machine& machine) {
  const PixelTarget screen = ScreenTarget(machine);
  for (int i = 0; i < kWipeLines; ++i) {
    const auto d = static_cast<std::uint16_t>(i);
    DrawLine(screen, d, 0, 0, d, 0);
    WaitRetrace(machine);
  }
}

}  // namespace

void ShowExitScreen(Program& program) {
  Machine& machine = program.machine;
  PictureBuffers& pictures = program.graphics.pictures;
  FadeToBlack(machine, 1);
  ClearScreen(machine);
  SetGamePalette(machine);
  for (const ShowColour& c : kShowColours) SetPaletteEntry(machine, c.index, c.red, c.green, c.blue);

  // The menu's BackgroundCopy is the off-screen frame of the whole show.
  const HeapBlock frame = pictures.BackgroundCopy;
  {
    const auto picture = machine.Bytes(frame).first(kPicturePixelBytes);
    std::fill(picture.begin(), picture.end(), std::uint8_t{0});
  }
  ZoomTheStein(program, frame);
  LoadExitPicture(program);
  DissolveExitPicture(program, frame);

  // Keys pressed during the show do not count: a fresh one is needed.
  FlushKeys(machine);
  GetKey(machine);
  WipeToBlack(machine);

  SetVideoMode(machine, kTextMode);
  FreeBackgroundCopy(machine, pictures);
  FreeTrail(program);
  FreeSoundBank(machine, program.soundBank);

  ClearTextScreen(machine);
  SetTextColor(machine, 15);
  for (const char* line : kFarewell) {
    WriteText(machine, line);
    WriteLine(machine);
  }
  WriteLine(machine);
  SetTextColor(machine, 7);  // the prompt that follows shows in the usual light grey
  EndProgram(0);
}

void ZoomSprite(Program& program, double left, double top, double w, double h, const HeapBlock& target) {
  const PixelTarget frame = BufferTarget(program.machine, target);
  const double sx = w / kZoomDivisorX, sy = h / kZoomDivisorY;
  const int ex = static_cast<int>(std::round(sx)), ey = static_cast<int>(std::round(sy));
  double x = left, y = top;
  int column = 1;
  // Every pixel of the block becomes an (ex + 1) x (ey + 1) block; blocks may overlap, and the
  // later pixel wins. A space leaves its whole block as it was.
  for (const std::uint8_t pixel : program.graphics.sprites.Block(kZoomedBlock)) {
    const int px = static_cast<int>(std::round(x)), py = static_cast<int>(std::round(y));
    for (int r = 0; r <= ey; ++r) {
      for (int q = 0; q <= ex; ++q) {
        if (px + q < 320 && py + r < 200 && pixel != kSpriteTransparentPixel) {
          PutPixel(frame, static_cast<std::uint16_t>(px + q), static_cast<std::uint16_t>(py + r), pixel);
        }
      }
    }
    x += sx;
    if (++column > kZoomedBlockWidth) {
      y += sy;
      x = left;
      column = 1;
    }
  }
}

void ClearZoomArea(Program& program, std::uint8_t value, const HeapBlock& target) {
  const auto area = program.machine.Bytes(target).first(kZoomAreaBytes);
  std::fill(area.begin(), area.end(), value);
}

}  // namespace tipsnake
