#pragma once
#include <vector>

#include "canvas.h"
#include "picture_helpers.h"

namespace tipsnake::kit {

// The colours of our snake.
struct SnakeLook {
  Shades body;                 // dark to light
  Shades markings;             // the darker diamonds along its back, dark to light
  std::uint8_t outline = 0;
  std::uint8_t eyeWhite = 0, pupil = 0, tongue = 0, cheek = 0;
};

// A cartoon snake, a bit tipsy: a shaded tube along a smooth curve through `path` (from the
// head to the tip of the tail), thickest behind the head, with scales, back markings, sleepy
// eyes, a rosy cheek and a forked tongue. Later parts of the body lie over earlier ones.
void DrawSnake(Canvas& canvas, const std::vector<Point>& path, double radius, const SnakeLook& look);

}  // namespace tipsnake::kit
