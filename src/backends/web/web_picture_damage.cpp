#include "backends/web/web_picture_damage.h"

#include <algorithm>
#include <cstring>

namespace tipsnake {

PictureArea WebPictureDamage::Update(const std::uint8_t* picture, int width, int height, const RgbaColours& colours) {
  const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  if (!known_ || width != width_ || height != height_) {
    known_ = true;
    width_ = width;
    height_ = height;
    shown_.assign(picture, picture + count);
    shownColours_ = colours;
    return PictureArea{0, 0, width, height};
  }
  // The indexes whose colour changed; a pixel of one of them looks different even where its
  // index stayed.
  std::array<std::uint8_t, 256> recoloured{};
  bool anyRecoloured = false;
  for (std::size_t i = 0; i < recoloured.size(); ++i) {
    recoloured[i] = colours[i] != shownColours_[i];
    anyRecoloured = anyRecoloured || recoloured[i];
  }
  shownColours_ = colours;
  int left = width, right = -1, top = height, bottom = -1;
  const auto w = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* now = picture + static_cast<std::size_t>(y) * w;
    std::uint8_t* shown = shown_.data() + static_cast<std::size_t>(y) * w;
    // Most rows are unchanged: one comparison of the whole row says so, when no colour changed.
    if (!anyRecoloured && std::memcmp(now, shown, w) == 0) continue;
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
      if (now[x] != shown[x] || recoloured[now[x]]) {
        if (first < 0) first = x;
        last = x;
      }
    }
    std::memcpy(shown, now, w);
    if (first < 0) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return PictureArea{};
  return PictureArea{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace tipsnake
