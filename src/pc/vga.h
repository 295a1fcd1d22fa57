#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "pc/clock.h"
#include "pc/port_bus.h"

namespace tipsnake {

struct DacEntry {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const DacEntry&) const = default;
};
using DacPalette = std::array<DacEntry, 256>;

inline constexpr std::uint16_t kPortSequencerIndex = 0x3C4;
inline constexpr std::uint16_t kPortSequencerData = 0x3C5;
inline constexpr std::uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kPortDacData = 0x3C9;
inline constexpr std::uint16_t kPortInputStatus1 = 0x3DA;

// The palette the BIOS loads into the DAC when it sets mode 0x13.
const DacPalette& DefaultPaletteOfMode13();
// The palette the BIOS loads when it sets text mode 3: the EGA's 64 colours in entries 0..63
// (bits 0..2 blue, green, red at two thirds of full intensity, bits 3..5 the same at one third),
// the other entries black. The DOS prompt the program starts from has it too.
const DacPalette& DefaultPaletteOfMode3();
// The DAC entry text colour 0..15 is shown in: the attribute controller's palette registers as
// the BIOS sets them for mode 3 (brown is entry 0x14, the bright colours 0x38..0x3F).
std::uint8_t DacIndexOfTextColour(int colour);

// The VGA registers the program touches: the DAC (256 entries of 6-bit red, green, blue), the
// sequencer's map mask and input status register 1, plus the current BIOS video mode.
class Vga : public PortDevice {
 public:
  explicit Vga(std::function<Ticks()> clock) : clock_(std::move(clock)) {}

  bool Decodes(std::uint16_t port) const override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t In(std::uint16_t port) override;

  // What the BIOS does on a mode set: remember the mode and load the mode's palette.
  void SetMode(std::uint8_t mode);
  std::uint8_t Mode() const { return mode_; }

  const DacPalette& Dac() const { return dac_; }
  DacPalette& DacForInspection() { return dac_; }
  std::uint8_t MapMask() const { return mapMask_; }
  // Counts every change of a DAC entry, so a presenter can tell when the palette changed.
  std::uint64_t DacGeneration() const { return dacGeneration_; }

 private:
  std::function<Ticks()> clock_;
  DacPalette dac_ = DefaultPaletteOfMode3();
  std::uint8_t mode_ = 3;
  std::uint8_t writeIndex_ = 0, writeComponent_ = 0;
  std::array<std::uint8_t, 3> writeLatch_{};
  std::uint8_t readIndex_ = 0, readComponent_ = 0;
  std::uint8_t sequencerIndex_ = 0, mapMask_ = 0x0F;
  std::uint64_t dacGeneration_ = 0;
};

}  // namespace tipsnake
