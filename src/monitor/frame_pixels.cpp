#include "monitor/frame_pixels.h"

#include <algorithm>
#include <cstring>

namespace tipsnake {

namespace {

template <int kCopies>
void RepeatRowAcross(const std::uint8_t* source, std::size_t width, const XrgbPalette& palette,
                     std::uint32_t* __restrict out) {
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t colour = palette[source[x]];
    for (int i = 0; i < kCopies; ++i) *out++ = colour;
  }
}

// Each source pixel as many destination pixels as its run says, or one blended with the next.
void WalkRunsAcross(const std::uint8_t* source, const XrgbPalette& palette, const ScaleTaps& across,
                    std::uint32_t* __restrict out) {
  const ScaleRun* run = across.runs.data();
  const ScaleRun* const end = run + across.runs.size();
  // Every run writes one pixel at least, so while 8 runs are left, 8 pixels from `out` are still
  // in the row: a run of up to 8 copies is written as 8 at once (two wide stores instead of a
  // loop), the pixels past its end written over by the runs after it.
  for (; end - run >= 8; ++run) {
    const std::uint32_t colour = palette[source[run->source]];
    if (run->weight != 0) {
      *out++ = BlendXrgb(colour, palette[source[run->source + 1]], run->weight);
      continue;
    }
    if (run->copies <= 8) {
      for (int i = 0; i < 8; ++i) out[i] = colour;
    } else {
      for (std::uint16_t i = 0; i < run->copies; ++i) out[i] = colour;
    }
    out += run->copies;
  }
  for (; run != end; ++run) {
    const std::uint32_t colour = palette[source[run->source]];
    if (run->weight != 0) {
      *out++ = BlendXrgb(colour, palette[source[run->source + 1]], run->weight);
    } else {
      for (std::uint16_t i = 0; i < run->copies; ++i) *out++ = colour;
    }
  }
}

// `width` source pixels, each `copies` times: the pre-scaling, and the sharp scaling to a whole
// multiple (the common window widths).
void RepeatRow(const std::uint8_t* source, std::size_t width, const XrgbPalette& palette, int copies,
               std::uint32_t* __restrict out) {
  switch (copies) {
    case 1: return RepeatRowAcross<1>(source, width, palette, out);
    case 2: return RepeatRowAcross<2>(source, width, palette, out);
    case 3: return RepeatRowAcross<3>(source, width, palette, out);
    case 4: return RepeatRowAcross<4>(source, width, palette, out);
    case 5: return RepeatRowAcross<5>(source, width, palette, out);
    case 6: return RepeatRowAcross<6>(source, width, palette, out);
    default: break;
  }
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t colour = palette[source[x]];
    for (int i = 0; i < copies; ++i) *out++ = colour;
  }
}

// Each pixel of `ownRow` blended byte by byte with the same of `nextRow` (the two may overlap),
// by the weights of its bytes; in 16-bit arithmetic, which the vectoriser turns into wide
// multiplies on any x86-64. The same as BlendXrgb pixel by pixel.
void BlendPixels(const std::uint32_t* ownRow, const std::uint32_t* nextRow, const std::uint16_t* weights,
                 std::uint32_t* targetRow, std::size_t width) {
  const auto* __restrict own = reinterpret_cast<const std::uint8_t*>(ownRow);
  const auto* __restrict next = reinterpret_cast<const std::uint8_t*>(nextRow);
  const std::uint16_t* __restrict weight = weights;
  auto* __restrict target = reinterpret_cast<std::uint8_t*>(targetRow);
  for (std::size_t i = 0; i < width * 4; ++i) {
    const auto w = weight[i], keep = static_cast<std::uint16_t>(256 - w);
    target[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(own[i] * keep + next[i] * w) >> 8);
  }
}

// Destination columns first..end - 1 of a row, for taps with byteWeights: each pixel's own source
// pixel, and the one it blends in, into working space `own` (2 * (end - first) + 1 pixels), then
// the two blended. Pixel by pixel without branches, this beats runs of one or two pixels.
void BlendRowAcross(const std::uint8_t* source, const XrgbPalette& palette, const ScaleTaps& across,
                    std::size_t first, std::size_t end, std::uint32_t* __restrict own, std::uint32_t* __restrict out) {
  const std::uint16_t* taps = across.first.data() + first;
  const std::size_t width = end - first;
  std::size_t d = 0;
  for (; d + 4 <= width; d += 4) {  // unrolled: the loop's own instructions cost as much as a pixel's
    own[d] = palette[source[taps[d]]];
    own[d + 1] = palette[source[taps[d + 1]]];
    own[d + 2] = palette[source[taps[d + 2]]];
    own[d + 3] = palette[source[taps[d + 3]]];
  }
  for (; d < width; ++d) own[d] = palette[source[taps[d]]];
  const std::uint16_t* weights = across.byteWeights.data() + 4 * first;
  if (across.nextStartsAtBlended) {
    // The pixel blended in is the next one's own; after the last pixel, its own, or past the
    // row's end (where no pixel blends) any.
    own[width] = end < across.first.size() ? palette[source[taps[width]]] : own[width - 1];
    return BlendPixels(own, own + 1, weights, out, width);
  }
  std::uint32_t* const blendedIn = own + width + 1;
  const std::uint16_t* weight = across.weight.data() + first;
  for (d = 0; d < width; ++d) blendedIn[d] = palette[source[taps[d] + (weight[d] != 0 ? 1 : 0)]];
  BlendPixels(own, blendedIn, weights, out, width);
}

// One source row scaled across, into `out`; `own` is working space of twice the destination's
// width and one.
void ScaleRowAcross(const std::uint8_t* source, std::size_t width, const XrgbPalette& palette, const ScaleTaps& across,
                    std::uint32_t* __restrict own, std::uint32_t* __restrict out) {
  if (across.uniformCopies != 0) return RepeatRow(source, width, palette, across.uniformCopies, out);
  if (!across.byteWeights.empty()) return BlendRowAcross(source, palette, across, 0, across.first.size(), own, out);
  WalkRunsAcross(source, palette, across, out);
}

}  // namespace

void DrawPreScaled(const std::uint8_t* picture, PictureSize size, const PixelPalette& palette, PreScale preScale,
                   std::uint32_t* out, std::size_t pitch) {
  if (size.width <= 0 || size.height <= 0) return;
  const auto pictureWidth = static_cast<std::size_t>(size.width);
  const std::size_t width = pictureWidth * static_cast<std::size_t>(preScale.x);
  for (int y = 0; y < size.height; ++y) {
    const std::uint8_t* source = picture + static_cast<std::size_t>(y) * pictureWidth;
    std::uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(preScale.y) * pitch;
    RepeatRow(source, pictureWidth, palette, preScale.x, row);
    for (int i = 1; i < preScale.y; ++i) std::memcpy(row + static_cast<std::size_t>(i) * pitch, row, width * 4);
  }
}

void DrawPreScaledRect(const std::uint8_t* picture, PictureSize size, const PixelPalette& palette, PreScale preScale,
                       const ScreenRect& area, std::uint32_t* out, std::size_t pitch) {
  const int left = std::max(area.x, 0), right = std::min(area.x + area.width, size.width);
  const int top = std::max(area.y, 0), bottom = std::min(area.y + area.height, size.height);
  if (left >= right || top >= bottom) return;
  const auto across = static_cast<std::size_t>(preScale.x), down = static_cast<std::size_t>(preScale.y);
  const std::size_t width = static_cast<std::size_t>(right - left) * across;
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* source = picture + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width);
    std::uint32_t* row = out + static_cast<std::size_t>(y - top) * down * pitch;
    RepeatRow(source + left, static_cast<std::size_t>(right - left), palette, preScale.x, row);
    for (std::size_t i = 1; i < down; ++i) std::memcpy(row + i * pitch, row, width * 4);
  }
}

namespace {

// Byte by byte in 16-bit arithmetic, which the vectoriser turns into wide multiplies on any x86-64.
void BlendRows(const std::uint32_t* upperRow, const std::uint32_t* lowerRow, std::uint32_t weight,
               std::uint32_t* targetRow, std::size_t width) {
  const auto* __restrict upper = reinterpret_cast<const std::uint8_t*>(upperRow);
  const auto* __restrict lower = reinterpret_cast<const std::uint8_t*>(lowerRow);
  auto* __restrict target = reinterpret_cast<std::uint8_t*>(targetRow);
  const auto w = static_cast<std::uint16_t>(weight), keep = static_cast<std::uint16_t>(256 - weight);
  for (std::size_t i = 0; i < width * 4; ++i) {
    target[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(upper[i] * keep + lower[i] * w) >> 8);
  }
}

}  // namespace

void DrawSharpScaled(const std::uint8_t* picture, PictureSize size, const XrgbPalette& palette, const ScaleTaps& across,
                     const ScaleTaps& down, std::uint32_t* out, std::size_t pitch, std::vector<std::uint32_t>& rows) {
  DrawSharpScaledRows(picture, size, palette, across, down, out, pitch, rows, 0, down.first.size());
}

namespace {

// Destination columns first..end - 1 of a row in which each source pixel becomes kCopies pixels.
template <std::size_t kCopies>
void RepeatRowPartAcross(const std::uint8_t* source, const XrgbPalette& palette, std::size_t first, std::size_t end,
                         std::uint32_t* __restrict out) {
  std::size_t d = first;
  for (; d < end && d % kCopies != 0; ++d) *out++ = palette[source[d / kCopies]];  // cut by the left edge
  for (; d + kCopies <= end; d += kCopies) {
    const std::uint32_t colour = palette[source[d / kCopies]];
    for (std::size_t i = 0; i < kCopies; ++i) *out++ = colour;
  }
  for (; d < end; ++d) *out++ = palette[source[d / kCopies]];  // cut by the right edge
}

// Destination columns firstColumn..endColumn - 1 of one source row scaled across.
void ScaleRowPartAcross(const std::uint8_t* source, const XrgbPalette& palette, const ScaleTaps& across,
                        std::size_t firstColumn, std::size_t endColumn, std::uint32_t* __restrict own,
                        std::uint32_t* __restrict out) {
  switch (across.uniformCopies) {
    case 1: return RepeatRowPartAcross<1>(source, palette, firstColumn, endColumn, out);
    case 2: return RepeatRowPartAcross<2>(source, palette, firstColumn, endColumn, out);
    case 3: return RepeatRowPartAcross<3>(source, palette, firstColumn, endColumn, out);
    case 4: return RepeatRowPartAcross<4>(source, palette, firstColumn, endColumn, out);
    case 5: return RepeatRowPartAcross<5>(source, palette, firstColumn, endColumn, out);
    case 6: return RepeatRowPartAcross<6>(source, palette, firstColumn, endColumn, out);
    default: break;
  }
  if (!across.byteWeights.empty()) return BlendRowAcross(source, palette, across, firstColumn, endColumn, own, out);
  for (std::size_t d = firstColumn; d < endColumn; ++d) {
    const std::uint16_t s = across.first[d], w = across.weight[d];
    const std::uint32_t colour = palette[source[s]];
    *out++ = w == 0 ? colour : BlendXrgb(colour, palette[source[s + 1]], w);
  }
}

// Destination rows firstRow..endRow - 1, columns firstColumn..endColumn - 1: each row either one
// scaled source row or two blended, the source rows scaled across once each.
void DrawSharpScaledPart(const std::uint8_t* picture, PictureSize size, const XrgbPalette& palette,
                         const ScaleTaps& across, const ScaleTaps& down, std::uint32_t* out, std::size_t pitch,
                         std::vector<std::uint32_t>& rows, std::size_t firstRow, std::size_t endRow,
                         std::size_t firstColumn, std::size_t endColumn) {
  if (size.width <= 0 || size.height <= 0) return;
  const auto pictureWidth = static_cast<std::size_t>(size.width);
  endColumn = std::min(endColumn, across.first.size());
  if (firstColumn >= endColumn) return;
  const std::size_t width = endColumn - firstColumn;
  const bool wholeRows = width == across.first.size();
  rows.resize(4 * width + 1);  // two scaled rows, and the working space of scaling one
  std::uint32_t* const own = rows.data() + 2 * width;
  // The two source rows scaled across most recently, and where each is: in a half of `rows`, or
  // in a window row above that shows it unblended (scaled straight there, so a row that only
  // repeats is written once and copied, not written into `rows` first).
  int held[2] = {-1, -1};
  const std::uint32_t* heldAt[2] = {nullptr, nullptr};
  auto scaleInto = [&](int sourceRow, std::uint32_t* target) {
    const std::uint8_t* source = picture + static_cast<std::size_t>(sourceRow) * pictureWidth;
    if (wholeRows) {
      ScaleRowAcross(source, pictureWidth, palette, across, own, target);
    } else {
      ScaleRowPartAcross(source, palette, across, firstColumn, endColumn, own, target);
    }
  };
  // The slot of `sourceRow` scaled across: found held, or scaled into `directTarget` when given,
  // else into the half of `rows` of the slot it takes over.
  auto rowScaled = [&](int sourceRow, std::uint32_t* directTarget) -> const std::uint32_t* {
    for (int i = 0; i < 2; ++i) {
      if (held[i] == sourceRow) return heldAt[i];
    }
    const int slot = held[0] < held[1] ? 0 : 1;  // the rows only go down: replace the upper one
    std::uint32_t* target = directTarget ? directTarget : rows.data() + static_cast<std::size_t>(slot) * width;
    scaleInto(sourceRow, target);
    held[slot] = sourceRow;
    heldAt[slot] = target;
    return target;
  };
  for (std::size_t y = firstRow; y < std::min(endRow, down.first.size()); ++y) {
    const int s = down.first[y];
    const std::uint16_t w = down.weight[y];
    std::uint32_t* target = out + y * pitch + firstColumn;
    if (w == 0) {
      const std::uint32_t* upper = rowScaled(s, target);
      if (upper != target) std::memcpy(target, upper, width * 4);
      continue;
    }
    const std::uint32_t* lower = rowScaled(s + 1, nullptr);
    const std::uint32_t* upper = rowScaled(s, nullptr);  // still held: the two slots hold s and s + 1
    BlendRows(upper, lower, w, target, width);
  }
}

}  // namespace

void DrawSharpScaledRows(const std::uint8_t* picture, PictureSize size, const XrgbPalette& palette,
                         const ScaleTaps& across, const ScaleTaps& down, std::uint32_t* out, std::size_t pitch,
                         std::vector<std::uint32_t>& rows, std::size_t firstRow, std::size_t endRow) {
  DrawSharpScaledPart(picture, size, palette, across, down, out, pitch, rows, firstRow, endRow, 0, across.first.size());
}

void DrawSharpScaledRect(const std::uint8_t* picture, PictureSize size, const XrgbPalette& palette,
                         const ScaleTaps& across, const ScaleTaps& down, std::uint32_t* out, std::size_t pitch,
                         std::vector<std::uint32_t>& rows, const ScreenRect& area) {
  if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0) return;
  DrawSharpScaledPart(picture, size, palette, across, down, out, pitch, rows, static_cast<std::size_t>(area.y),
                      static_cast<std::size_t>(area.y + area.height), static_cast<std::size_t>(area.x),
                      static_cast<std::size_t>(area.x + area.width));
}

}  // namespace tipsnake
