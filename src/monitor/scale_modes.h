#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/present_geometry.h"

namespace tipsnake {

// How the picture fills the window, the player's choice. Each mode is centred with black bars
// beside it, and scaled sharply. A mode is a value here, its placement below and its row of
// kScaleModeTable, which gives the modes' order (F11 cycles through them in it).
enum class ScaleMode { kAspect, kInteger, kSquare };

// Where each mode puts a picture of `size` in a window of the given size (neither of them empty).
namespace scale_placement {
// The largest 4:3 rectangle, as a VGA monitor shows every mode (LetterboxOf).
inline ScreenRect Aspect(int windowWidth, int windowHeight, PictureSize) { return LetterboxOf(windowWidth, windowHeight); }
// The largest whole multiple of the picture as the monitor showed it (320 by 240 for mode 0x13,
// each row 6/5 as tall; 720 by 540 for the text mode), or, when even one of those does not fit,
// of the picture's square pixels; the 4:3 rectangle when not even the square picture fits (a
// window smaller than the picture: scaled down as on the monitor).
inline ScreenRect Integer(int windowWidth, int windowHeight, PictureSize size) {
  // The picture as the 4:3 monitor showed it: as wide as its pixels, 3/4 of that tall.
  const int monitorHeight = (size.width * 3 + 2) / 4;
  ScreenRect r = LargestMultipleOf(windowWidth, windowHeight, size.width, monitorHeight);
  if (r.width == 0) r = LargestMultipleOf(windowWidth, windowHeight, size.width, size.height);
  return r.width != 0 ? r : LetterboxOf(windowWidth, windowHeight);
}
// The largest rectangle of the picture's own shape: square pixels, 16:10 for mode 0x13 (9:5 for
// the text mode).
inline ScreenRect Square(int windowWidth, int windowHeight, PictureSize size) {
  return LargestOfShape(windowWidth, windowHeight, size.width, size.height);
}
}  // namespace scale_placement

struct ScaleModeRow {
  ScaleMode mode;
  const char* name;  // as the command line and the settings file name it
  const char* help;  // what the command line's help says of it
  ScreenRect (*place)(int windowWidth, int windowHeight, PictureSize size);
};
inline constexpr ScaleModeRow kScaleModeTable[] = {
    {ScaleMode::kAspect, "aspect", "4:3, as on a VGA monitor", scale_placement::Aspect},
    {ScaleMode::kInteger, "integer", "whole multiples", scale_placement::Integer},
    {ScaleMode::kSquare, "square", "square pixels, 16:10", scale_placement::Square},
};

// Every mode, in the table's order.
inline constexpr auto kScaleModes = [] {
  std::array<ScaleMode, std::size(kScaleModeTable)> modes{};
  for (std::size_t i = 0; i < modes.size(); ++i) modes[i] = kScaleModeTable[i].mode;
  return modes;
}();

const char* NameOf(ScaleMode mode);  // "aspect", "integer", "square"
std::optional<ScaleMode> ScaleModeNamed(std::string_view name);
ScaleMode NextScaleMode(ScaleMode mode);
// The names of the modes for a message: "aspect, integer or square".
std::string ScaleModeChoices();
// The same with what each is: "aspect (4:3, as on a VGA monitor), integer (whole multiples) or ...".
std::string ScaleModeChoicesWithHelp();

// Where a picture of `size` goes in a window of the given size, in `mode`; empty when the window
// or the picture is.
ScreenRect PictureRectOf(ScaleMode mode, int windowWidth, int windowHeight, PictureSize size);

}  // namespace tipsnake
