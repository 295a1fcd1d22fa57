#pragma once
#include <cstdint>
#include <span>

#include "dos/heap.h"
#include "dos/machine.h"

namespace tipsnake {

// Where pixels go: the display window (65536 bytes) or an off-screen buffer with the screen's
// layout. Offsets are x + 320 * y in 16-bit arithmetic; an offset past the end of a buffer
// shorter than 65536 bytes is dropped, so nothing is ever written outside the buffer.
struct PixelTarget {
  std::span<std::uint8_t> bytes;
};

PixelTarget ScreenTarget(Machine& machine);
PixelTarget BufferTarget(Machine& machine, const HeapBlock& buffer);

inline constexpr std::uint16_t PixelOffset(std::uint16_t x, std::uint16_t y) {
  return static_cast<std::uint16_t>(x + 320 * y);
}

void PutPixel(PixelTarget target, std::uint16_t x, std::uint16_t y, std::uint8_t colour);
// PutPixel for the fonts' signed pen coordinates: they become 16-bit values, so text past the
// right edge goes on at the left of the next row, as the screen's addressing makes it.
inline void PutPixelAtPen(PixelTarget target, int x, int y, std::uint8_t colour) {
  PutPixel(target, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), colour);
}
// Reads the pixel from the screen, never from an off-screen buffer.
std::uint8_t GetPixel(Machine& machine, std::uint16_t x, std::uint16_t y);
// The 64000 visible pixels, from the screen into a buffer of the screen's layout and back.
void CopyScreenToBuffer(Machine& machine, const HeapBlock& buffer);
void CopyBufferToScreen(Machine& machine, const HeapBlock& buffer);
// Sets the map mask to all four planes and clears bytes 0..65531 of the display window; the last
// four bytes are left as they are.
void ClearScreen(Machine& machine);
void FillScreen(Machine& machine, std::uint8_t colour);
// A Bresenham line from (x1, y1) to (x2, y2), both ends included.
void DrawLine(PixelTarget target, std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
              std::uint8_t colour);

void SetPaletteEntry(Machine& machine, std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb GetPaletteEntry(Machine& machine, std::uint8_t index);

void SetVideoMode(Machine& machine, std::uint8_t mode);
// Returns at the start of the next vertical retrace.
void WaitRetrace(Machine& machine);
// One retrace wait, then all 256 entries black.
void BlankPalette(Machine& machine);

}  // namespace tipsnake
