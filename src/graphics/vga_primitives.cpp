/*
 * Gives the graphics code its lowest layer: pixels, lines, whole-screen copies, DAC access and
 * retrace timing. Drawing goes through a PixelTarget, so the same pixel and line code serves the
 * screen and off-screen buffers, with WriteAt as the shared bounds check. Palette work goes
 * through the DAC ports instead and affects pixels already on the screen.
 */
#include "graphics/vga_primitives.h"

#include <algorithm>

#include "pc/vga.h"

namespace tipsnake {

PixelTarget ScreenTarget(Machine& machine) { return PixelTarget{machine.DisplayWindow()}; }

PixelTarget BufferTarget(Machine& machine, const HeapBlock& buffer) { return PixelTarget{machine.Bytes(buffer)}; }

namespace {

void WriteAt(PixelTarget target, std::uint16_t offset, std::uint8_t colour) {
  // The offset has already wrapped at 65536, so (0, 205) gives 65600 - 65536 = 64 and lands in the
  // top row; only offsets beyond a shorter buffer are dropped.
  if (offset < target.bytes.size()) target.bytes[offset] = colour;
}

}  // namespace

void PutPixel(PixelTarget target, std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  WriteAt(target, PixelOffset(x, y), colour);
}

std::uint8_t GetPixel(Machine& machine, std::uint16_t x, std::uint16_t y) { return machine.DisplayWindow()[PixelOffset(x, y)]; }

void ClearScreen(Machine& machine) {
  // The word write puts 2, the map mask's index, in the index port and 0x0F in the data port after
  // it.
  machine.ports().OutWord(kPortSequencerIndex, 0x0F02);
  auto window = machine.DisplayWindow();
  std::fill(window.begin(), window.begin() + 16383 * 4, std::uint8_t{0});
}

void FillScreen(Machine& machine, std::uint8_t colour) {
  auto window = machine.DisplayWindow();
  std::fill(window.begin(), window.begin() + 64000, colour);
}

void DrawLine(PixelTarget target, std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
              std::uint8_t colour) {
  std::uint16_t dx = static_cast<std::uint16_t>(x2 - x1), dy = static_cast<std::uint16_t>(y2 - y1);
  std::uint16_t sx = 1, sy = 320;
  // A step of -1 is stored as 65535; adding it in 16 bits moves the offset back by one.
  if (x2 < x1) dx = static_cast<std::uint16_t>(x1 - x2), sx = static_cast<std::uint16_t>(-1);
  if (y2 < y1) dy = static_cast<std::uint16_t>(y1 - y2), sy = static_cast<std::uint16_t>(-320);
  std::uint16_t p = PixelOffset(x1, y1);
  const bool yMajor = dy > dx;
  const std::uint16_t major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
  const std::uint16_t majorStep = yMajor ? sy : sx, minorStep = yMajor ? sx : sy;
  // Counts both end points, in 32 bits because a major distance of 65535 would make a 16-bit count
  // wrap to 0.
  std::uint32_t n = static_cast<std::uint32_t>(major) + 1;
  // The error term decides when to step along the minor axis as well. From (0, 0) to (4, 2), e
  // starts at 2 and alternates between 0 and 2, giving (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
  std::int32_t e = major / 2;
  while (n-- > 0) {
    WriteAt(target, p, colour);
    p = static_cast<std::uint16_t>(p + majorStep);
    if (e < minor) {
      e = e - minor + major;
      p = static_cast<std::uint16_t>(p + minorStep);
    } else {
      e -= minor;
    }
  }
}

void SetPaletteEntry(Machine& machine, std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The DAC takes the index first and then three data bytes as red, green, blue; another DAC
  // access in between would upset the sequence.
  machine.ports().Out(kPortDacWriteIndex, index);
  machine.ports().Out(kPortDacData, red);
  machine.ports().Out(kPortDacData, green);
  machine.ports().Out(kPortDacData, blue);
}

Rgb GetPaletteEntry(Machine& machine, std::uint8_t index) {
  // Reading has its own index port, and the three reads stay separate statements to fix their
  // order.
  machine.ports().Out(kPortDacReadIndex, index);
  Rgb rgb;
  rgb.red = machine.ports().In(kPortDacData);
  rgb.green = machine.ports().In(kPortDacData);
  rgb.blue = machine.ports().In(kPortDacData);
  return rgb;
}

void SetVideoMode(Machine& machine, std::uint8_t mode) { machine.SetVideoMode(mode); }

void WaitRetrace(Machine& machine) {
  // Polling bit 3 of input status register 1 (first while set, then while clear) ends at the
  // start of the next retrace; the clock tells when that is, so the wait is a sleep.
  machine.host().WaitUntil(NextRetraceStart(machine.Now()));
  machine.host().RetraceBegan();
}

constexpr std::size_t kVisiblePixels = 64000;

void CopyScreenToBuffer(Machine& machine, const HeapBlock& buffer) {
  const auto screen = machine.DisplayWindow().first(kVisiblePixels);
  // The buffer must hold at least 64000 bytes, as the copy does not check its length.
  std::copy(screen.begin(), screen.end(), machine.Bytes(buffer).begin());
}

void CopyBufferToScreen(Machine& machine, const HeapBlock& buffer) {
  const auto pixels = machine.Bytes(buffer).first(kVisiblePixels);
  std::copy(pixels.begin(), pixels.end(), machine.DisplayWindow().begin());
}

void BlankPalette(Machine& machine) {
  // Waiting first starts the blanking in the retrace, when no picture lines are being drawn.
  WaitRetrace(machine);
  for (int i = 0; i < 256; ++i) SetPaletteEntry(machine, static_cast<std::uint8_t>(i), 0, 0, 0);
}

}  // namespace tipsnake
