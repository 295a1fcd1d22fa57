#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "monitor/dac_colours.h"
#include "monitor/present_geometry.h"

namespace tipsnake {

// Mixes two pixels: `weight` (0..256) parts of b, the rest of a.
constexpr std::uint32_t BlendXrgb(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const std::uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
  return redBlue | green;
}

// The picture (size.width * size.height palette indexes, row by row), each pixel repeated
// preScale.x times across and preScale.y times down, into `out` (rows `pitch` pixels apart). The
// palette's pixels are copied as they are, so they may be in any byte order.
void DrawPreScaled(const std::uint8_t* picture, PictureSize size, const PixelPalette& palette, PreScale preScale,
                   std::uint32_t* out, std::size_t pitch);

// The same for the picture pixels of `area` only, into `out` at the area's pre-scaled corner.
void DrawPreScaledRect(const std::uint8_t* picture, PictureSize size, const PixelPalette& palette, PreScale preScale,
                       const ScreenRect& area, std::uint32_t* out, std::size_t pitch);

// The picture scaled to the destination the taps were made for (SharpScaleTaps, across from
// size.width pixels, down from size.height), into `out`. `rows` is working space kept between frames.
void DrawSharpScaled(const std::uint8_t* picture, PictureSize size, const XrgbPalette& palette, const ScaleTaps& across,
                     const ScaleTaps& down, std::uint32_t* out, std::size_t pitch, std::vector<std::uint32_t>& rows);
// The same for destination rows firstRow..endRow - 1 only (`out` is still row 0).
void DrawSharpScaledRows(const std::uint8_t* picture, PictureSize size, const XrgbPalette& palette,
                         const ScaleTaps& across, const ScaleTaps& down, std::uint32_t* out, std::size_t pitch,
                         std::vector<std::uint32_t>& rows, std::size_t firstRow, std::size_t endRow);
// The same for the destination pixels of `area` only (`out` is still the destination's corner).
void DrawSharpScaledRect(const std::uint8_t* picture, PictureSize size, const XrgbPalette& palette,
                         const ScaleTaps& across, const ScaleTaps& down, std::uint32_t* out, std::size_t pitch,
                         std::vector<std::uint32_t>& rows, const ScreenRect& area);

}  // namespace tipsnake
