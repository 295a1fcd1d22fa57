#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "game_text.h"

namespace tipsnake::kit {

// Ramps of consecutive palette entries that pictures shade with.
struct Ramp {
  int first = 0;
  int count = 1;
  std::uint8_t Pick(double t, int x, int y) const { return DitheredShade(t, x, y, first, count); }
  std::uint8_t Plain(double t) const {
    const double clamped = t < 0 ? 0 : (t > 1 ? 1 : t);
    return static_cast<std::uint8_t>(first + static_cast<int>(clamped * (count - 1) + 0.5));
  }
};

// Shades from dark to light that need not be consecutive entries (the game palette's greens,
// for instance).
struct Shades {
  std::vector<std::uint8_t> colours;
  Shades(Ramp ramp) {  // NOLINT: a ramp is a set of shades
    for (int i = 0; i < ramp.count; ++i) colours.push_back(static_cast<std::uint8_t>(ramp.first + i));
  }
  Shades(std::initializer_list<std::uint8_t> list) : colours(list) {}
  std::uint8_t Pick(double t, int x, int y) const;
  std::uint8_t Plain(double t) const;
};

// Text placed by its centre column.
int CentredX(const Mask& mask, int centre);

// A title: the mask filled with a vertical ramp (light at the top), a dark outline all round
// and a drop shadow `shadow` pixels down and right.
void DrawTitle(Canvas& canvas, const Mask& text, int x, int y, Ramp fill, std::uint8_t outline, std::uint8_t shadow,
               int shadowOffset = 2);

// A rectangle of smooth dithered gradient, top to bottom.
void VerticalGradient(Canvas& canvas, int x0, int y0, int x1, int y1, Ramp ramp, double top, double bottom);

}  // namespace tipsnake::kit
