#pragma once
#include <algorithm>
#include <span>

namespace tipsnake {

// A rectangle of pixels: of a picture (the part a frame changed), or of a window (where the
// picture goes in it).
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const ScreenRect&) const = default;
};

// The smallest rectangle that holds every one of `rects` (the empty ones add nothing); empty
// when all are.
inline ScreenRect BoundsOf(std::span<const ScreenRect> rects) {
  ScreenRect bounds;
  for (const ScreenRect& r : rects) {
    if (r.Empty()) continue;
    if (bounds.Empty()) {
      bounds = r;
      continue;
    }
    const int right = std::max(bounds.x + bounds.width, r.x + r.width);
    const int bottom = std::max(bounds.y + bounds.height, r.y + r.height);
    bounds.x = std::min(bounds.x, r.x);
    bounds.y = std::min(bounds.y, r.y);
    bounds.width = right - bounds.x;
    bounds.height = bottom - bounds.y;
  }
  return bounds;
}

}  // namespace tipsnake
