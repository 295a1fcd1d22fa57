#include "monitor/frame_damage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tipsnake {

namespace {

// Changed rows at most this many rows apart, and spans this many pixels apart, join one area: a
// few unchanged pixels in between cost less to draw than another area costs to upload.
constexpr int kRowGap = 2, kColumnGap = 8;
// An area may take in unchanged pixels up to as many as it has changed ones, plus this many, so a
// diagonal line becomes a chain of small areas rather than one that covers the screen.
constexpr long kSlack = 256;

using ColourSet = std::array<std::uint64_t, 4>;

ColourSet ColoursOf(const std::uint8_t* pixels, std::size_t count) {
  ColourSet used{};
  for (std::size_t x = 0; x < count; ++x) used[pixels[x] / 64] |= std::uint64_t{1} << (pixels[x] % 64);
  return used;
}

bool Meet(const ColourSet& a, const ColourSet& b) {
  return ((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3])) != 0;
}

struct Area {
  int left, top, right, bottom;  // inclusive
  long changed;                  // pixels of the spans it took in
};

long SizeOf(int left, int top, int right, int bottom) {
  return static_cast<long>(right - left + 1) * static_cast<long>(bottom - top + 1);
}

long SizeWith(const Area& a, int y, int first, int last) {
  return SizeOf(std::min(a.left, first), a.top, std::max(a.right, last), y);
}

}  // namespace

void FrameDamage::StartAnew(const std::uint8_t* picture, PictureSize size, const PixelPalette& palette) {
  const auto width = static_cast<std::size_t>(size.width), height = static_cast<std::size_t>(size.height);
  if (size != size_) {  // the arrays are sized here only, not per frame
    size_ = size;
    blocks_ = (width + kBlock - 1) / kBlock;
    shownPicture_.resize(width * height);
    coloursOfRow_.resize(height);
    coloursOfBlock_.resize(height * blocks_);
    blockDiffers_.resize(blocks_);
    blockMarked_.resize(blocks_);
  }
  std::memcpy(shownPicture_.data(), picture, width * height);
  shownPalette_ = palette;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* source = picture + y * width;
    coloursOfRow_[y] = ColoursOf(source, width);
    for (std::size_t b = 0; b < blocks_; ++b) {
      coloursOfBlock_[y * blocks_ + b] = ColoursOf(source + b * kBlock, std::min(kBlock, width - b * kBlock));
    }
  }
  known_ = true;
  areas_.push_back(ScreenRect{0, 0, size.width, size.height});
}

const std::vector<ScreenRect>& FrameDamage::Update(const std::uint8_t* picture, PictureSize size,
                                                   const PixelPalette& palette) {
  areas_.clear();
  if (size.width <= 0 || size.height <= 0) return areas_;
  if (!known_ || size != size_) {
    StartAnew(picture, size, palette);
    return areas_;
  }
  const auto width = static_cast<std::size_t>(size.width);
  // Blocks 0..fullBlocks - 1 are kBlock pixels long; a last one after them, tail pixels.
  const std::size_t fullBlocks = width / kBlock, tail = width % kBlock;

  ColourSet changedColours{};
  std::array<bool, 256> colourChanged{};
  bool anyColour = false;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] == shownPalette_[i]) continue;
    changedColours[i / 64] |= std::uint64_t{1} << (i % 64);
    colourChanged[i] = anyColour = true;
  }
  shownPalette_ = palette;

  std::array<Area, FrameDamage::kMostAreas> built{};
  std::size_t count = 0;
  // The areas that the rows being gone through can still join, most recent last.
  std::array<std::size_t, FrameDamage::kMostAreas> open{};
  std::size_t openCount = 0;
  auto addSpan = [&](int y, int first, int last) {
    const long length = last - first + 1;
    Area* into = nullptr;
    for (std::size_t k = openCount; k-- > 0 && !into;) {
      Area& a = built[open[k]];
      if (first <= a.right + kColumnGap && last >= a.left - kColumnGap &&
          SizeWith(a, y, first, last) <= 2 * (a.changed + length) + kSlack) {
        into = &a;
      }
    }
    if (!into && count == built.size()) {  // no room for another: the one it enlarges least
      long leastGrowth = 0;
      for (std::size_t i = 0; i < count; ++i) {
        Area& a = built[i];
        const long growth = SizeWith(a, std::max(y, a.bottom), first, last) - SizeOf(a.left, a.top, a.right, a.bottom);
        if (!into || growth < leastGrowth) into = &a, leastGrowth = growth;
      }
    }
    if (!into) {
      open[openCount++] = count;
      built[count++] = Area{first, y, last, y, length};
      return;
    }
    if (into->bottom < y - kRowGap) {  // taken up again: open once more
      const auto index = static_cast<std::size_t>(into - built.data());
      if (std::find(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(openCount), index) ==
          open.begin() + static_cast<std::ptrdiff_t>(openCount)) {
        open[openCount++] = index;
      }
    }
    into->left = std::min(into->left, first);
    into->right = std::max(into->right, last);
    into->bottom = std::max(into->bottom, y);
    into->changed += length;
  };
  auto closeAreasAbove = [&](int y) {  // areas more than kRowGap rows above y can join no more rows
    std::size_t kept = 0;
    for (std::size_t k = 0; k < openCount; ++k) {
      if (built[open[k]].bottom >= y - kRowGap) open[kept++] = open[k];
    }
    openCount = kept;
  };

  std::uint8_t* const differs = blockDiffers_.data();
  std::uint8_t* const marked = blockMarked_.data();
  for (int y = 0; y < size.height; ++y) {
    const auto row = static_cast<std::size_t>(y);
    const std::uint8_t* source = picture + row * width;
    std::uint8_t* shown = shownPicture_.data() + row * width;
    ColourSet* const coloursOfBlock = coloursOfBlock_.data() + row * blocks_;
    const bool pixelsChanged = std::memcmp(source, shown, width) != 0;
    const bool coloursChanged = anyColour && Meet(coloursOfRow_[row], changedColours);
    if (!pixelsChanged && !coloursChanged) continue;
    closeAreasAbove(y);
    // The blocks of the row that look different; then each run of them, narrowed to the pixels
    // that do, becomes a span. Blocks apart are spans apart, so the menu's glasses on either side
    // of a row do not make one span across the picture.
    // (The whole blocks and the short one apart, so a whole block's compare has a constant length
    // and takes a few wide instructions instead of a call.)
    auto mark = [&](std::size_t b, std::size_t length) {
      differs[b] = pixelsChanged && std::memcmp(source + b * kBlock, shown + b * kBlock, length) != 0;
      marked[b] = differs[b] || (coloursChanged && Meet(coloursOfBlock[b], changedColours));
    };
    for (std::size_t b = 0; b < fullBlocks; ++b) mark(b, kBlock);
    if (tail != 0) mark(fullBlocks, tail);
    // Bit i: pixel i of the block looks different (of the short last block, bits 0..tail - 1).
    // Without early exits, so without mispredicted branches: a block is a handful of instructions
    // per pixel.
    auto differentIn = [&](std::size_t b) {
      const std::uint8_t* s = source + b * kBlock;
      const std::uint8_t* o = shown + b * kBlock;
      std::uint32_t bits = 0;
      if (b < fullBlocks) {
        for (std::size_t i = 0; i < kBlock; ++i) {
          bits |= static_cast<std::uint32_t>((s[i] != o[i]) | colourChanged[s[i]]) << i;
        }
        return bits;
      }
      for (std::size_t i = 0; i < tail; ++i)
        bits |= static_cast<std::uint32_t>((s[i] != o[i]) | colourChanged[s[i]]) << i;
      return bits;
    };
    for (std::size_t b = 0; b < blocks_;) {
      if (!marked[b]) {
        ++b;
        continue;
      }
      std::size_t end = b;
      while (end < blocks_ && marked[end]) ++end;
      const std::uint32_t left = differentIn(b), right = end - 1 == b ? left : differentIn(end - 1);
      // The bits past a short block's end are clear, so counting from bit 31 down finds its last
      // pixel as it finds a whole block's.
      const std::size_t first = b * kBlock + (left ? static_cast<std::size_t>(std::countr_zero(left)) : 0);
      const std::size_t last = right ? end * kBlock - 1 - static_cast<std::size_t>(std::countl_zero(right))
                                     : std::min(end * kBlock, width) - 1;
      addSpan(y, static_cast<int>(first), static_cast<int>(last));
      b = end;
    }
    if (!pixelsChanged) continue;
    ColourSet used{};
    auto take = [&](std::size_t b, std::size_t length) {
      if (differs[b]) {
        std::memcpy(shown + b * kBlock, source + b * kBlock, length);
        coloursOfBlock[b] = ColoursOf(source + b * kBlock, length);
      }
      for (std::size_t i = 0; i < used.size(); ++i) used[i] |= coloursOfBlock[b][i];
    };
    for (std::size_t b = 0; b < fullBlocks; ++b) take(b, kBlock);
    if (tail != 0) take(fullBlocks, tail);
    coloursOfRow_[row] = used;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Area& a = built[i];
    areas_.push_back(ScreenRect{a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1});
  }
  return areas_;
}

ScaleReach ReachOf(const ScaleTaps& taps, int sourceSize) {
  ScaleReach reach;
  const auto size = static_cast<std::size_t>(std::max(sourceSize, 0));
  reach.lowest.assign(size, -1);
  reach.highest.assign(size, -1);
  auto touch = [&](std::size_t s, int d) {
    if (s >= size) return;
    if (reach.lowest[s] < 0) reach.lowest[s] = d;
    reach.highest[s] = d;
  };
  for (std::size_t d = 0; d < taps.first.size(); ++d) {
    touch(taps.first[d], static_cast<int>(d));
    if (taps.weight[d] != 0) touch(taps.first[d] + 1u, static_cast<int>(d));
  }
  // A source pixel that no destination pixel samples (a picture shrunk below its size) is not
  // seen; it takes its neighbour's reach so an area that holds only it is still well formed.
  for (std::size_t s = 0; s < size; ++s) {
    if (reach.lowest[s] >= 0) continue;
    const int near = s > 0 ? reach.highest[s - 1] : 0;
    reach.lowest[s] = reach.highest[s] = std::max(near, 0);
  }
  return reach;
}

ScreenRect DestinationOf(const ScreenRect& area, const ScaleReach& across, const ScaleReach& down) {
  if (area.width <= 0 || area.height <= 0 || across.lowest.empty() || down.lowest.empty()) return {};
  auto clampTo = [](int v, const std::vector<int>& axis) {
    return static_cast<std::size_t>(std::clamp(v, 0, static_cast<int>(axis.size()) - 1));
  };
  const int left = across.lowest[clampTo(area.x, across.lowest)];
  const int right = across.highest[clampTo(area.x + area.width - 1, across.highest)];
  const int top = down.lowest[clampTo(area.y, down.lowest)];
  const int bottom = down.highest[clampTo(area.y + area.height - 1, down.highest)];
  return ScreenRect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace tipsnake
