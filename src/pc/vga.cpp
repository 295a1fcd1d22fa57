#include "pc/vga.h"

namespace tipsnake {

namespace {

DacPalette BuildDefaultPaletteOfMode13() {
  DacPalette p{};
  // 0..15: the sixteen CGA colours.
  static constexpr std::uint8_t kCga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) p[i] = {kCga[i][0], kCga[i][1], kCga[i][2]};
  // 16..31: a grey ramp from black to white.
  static constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) p[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  // 32..247: a 24-hue colour wheel (blue, magenta, red, yellow, green, cyan, back to blue) in
  // three intensities, each in three saturations. Each wheel is given by its low and high value
  // and the three steps between them.
  struct Wheel {
    std::uint8_t steps[5];  // low, three intermediate steps, high
  };
  static constexpr Wheel kWheels[9] = {
      {{0, 16, 31, 47, 63}},  {{31, 39, 47, 55, 63}}, {{45, 49, 54, 58, 63}},   // high intensity
      {{0, 7, 14, 21, 28}},   {{14, 17, 21, 24, 28}}, {{20, 22, 24, 26, 28}},   // medium intensity
      {{0, 4, 8, 12, 16}},    {{8, 10, 12, 14, 16}},  {{11, 12, 13, 15, 16}}};  // low intensity
  int index = 32;
  for (const Wheel& w : kWheels) {
    const std::uint8_t* s = w.steps;
    const std::uint8_t lo = s[0], hi = s[4];
    for (int hue = 0; hue < 24; ++hue) {
      const int phase = hue / 4, step = hue % 4;
      std::uint8_t r = lo, g = lo, b = lo;
      switch (phase) {
        case 0: r = s[step]; b = hi; break;      // blue to magenta: red rises
        case 1: r = hi; b = s[4 - step]; break;  // magenta to red: blue falls
        case 2: r = hi; g = s[step]; break;      // red to yellow: green rises
        case 3: g = hi; r = s[4 - step]; break;  // yellow to green: red falls
        case 4: g = hi; b = s[step]; break;      // green to cyan: blue rises
        default: b = hi; g = s[4 - step]; break; // cyan to blue: green falls
      }
      p[index++] = {r, g, b};
    }
  }
  // 248..255 stay black.
  return p;
}

}  // namespace

const DacPalette& DefaultPaletteOfMode13() {
  static const DacPalette palette = BuildDefaultPaletteOfMode13();
  return palette;
}

const DacPalette& DefaultPaletteOfMode3() {
  static const DacPalette palette = [] {
    DacPalette p{};
    for (int i = 0; i < 64; ++i) {
      auto level = [i](int bright, int dim) {
        return static_cast<std::uint8_t>((i >> bright & 1) * 42 + (i >> dim & 1) * 21);
      };
      p[static_cast<std::size_t>(i)] = {level(2, 5), level(1, 4), level(0, 3)};
    }
    return p;
  }();
  return palette;
}

std::uint8_t DacIndexOfTextColour(int colour) {
  static constexpr std::uint8_t kPaletteRegisters[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  return kPaletteRegisters[colour & 15];
}

bool Vga::Decodes(std::uint16_t port) const {
  return port == kPortSequencerIndex || port == kPortSequencerData || port == kPortDacReadIndex ||
         port == kPortDacWriteIndex || port == kPortDacData || port == kPortInputStatus1;
}

void Vga::Out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kPortSequencerIndex: sequencerIndex_ = value; break;
    case kPortSequencerData:
      if (sequencerIndex_ == 2) mapMask_ = value & 0x0F;
      break;
    case kPortDacWriteIndex:  // sets the write index and starts a new red, green, blue triple
      writeIndex_ = value;
      writeComponent_ = 0;
      break;
    case kPortDacReadIndex:  // sets the read index and starts a new triple
      readIndex_ = value;
      readComponent_ = 0;
      break;
    case kPortDacData:
      // The DAC keeps six bits per component and commits an entry after its third write;
      // the write index then moves on by itself.
      writeLatch_[writeComponent_++] = value & 0x3F;
      if (writeComponent_ == 3) {
        DacEntry entry{writeLatch_[0], writeLatch_[1], writeLatch_[2]};
        if (!(dac_[writeIndex_] == entry)) {
          dac_[writeIndex_] = entry;
          ++dacGeneration_;
        }
        ++writeIndex_;
        writeComponent_ = 0;
      }
      break;
    default: break;
  }
}

std::uint8_t Vga::In(std::uint16_t port) {
  switch (port) {
    case kPortSequencerIndex: return sequencerIndex_;
    case kPortSequencerData: return sequencerIndex_ == 2 ? mapMask_ : 0;
    case kPortDacData: {
      // Reads return red, green and blue of the read entry, then the read index moves on.
      const DacEntry& e = dac_[readIndex_];
      const std::uint8_t v = readComponent_ == 0 ? e.red : readComponent_ == 1 ? e.green : e.blue;
      if (++readComponent_ == 3) {
        readComponent_ = 0;
        ++readIndex_;
      }
      return v;
    }
    case kPortInputStatus1: {
      // Bit 3: vertical retrace in progress. Bit 0: display disabled (also set during retrace).
      return InRetrace(clock_()) ? 0x09 : 0x00;
    }
    default: return 0xFF;
  }
}

void Vga::SetMode(std::uint8_t mode) {
  mode_ = mode;
  dac_ = mode == 0x13 ? DefaultPaletteOfMode13() : DefaultPaletteOfMode3();
  ++dacGeneration_;
  writeComponent_ = readComponent_ = 0;
}

}  // namespace tipsnake
