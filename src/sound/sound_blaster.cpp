#include "sound/sound_blaster.h"

#include "dos/services.h"
#include "pc/dma_controller.h"
#include "pc/sound_blaster_protocol.h"

namespace tipsnake {

namespace {


constexpr std::uint8_t kDmaMaskChannel1 = 0x05;
constexpr std::uint8_t kDmaUnmaskChannel1 = 0x01;
// Single transfer, address increment, no auto-initialisation, read (memory to device), channel 1.
constexpr std::uint8_t kDmaModeSingleReadChannel1 = 0x49;

// The busy bit clears within microseconds on a working card; after this many reads the byte is
// sent anyway, so a card that hangs cannot hang the game.
constexpr int kMostBusyPolls = 65536;

std::uint8_t LowByte(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t HighByte(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }

}  // namespace

bool DetectSoundBlaster(Machine& machine, SoundBlasterDriver& driver, std::uint8_t choice) {
  const auto base = static_cast<std::uint16_t>(0x200 + 16 * choice);
  driver.ResetPort = static_cast<std::uint16_t>(base + dsp::kResetOffset);
  driver.ReadDataPort = static_cast<std::uint16_t>(base + dsp::kReadDataOffset);
  driver.WritePort = static_cast<std::uint16_t>(base + dsp::kWriteOffset);
  driver.WriteStatusPort = static_cast<std::uint16_t>(base + dsp::kWriteOffset);
  driver.ReadStatusPort = static_cast<std::uint16_t>(base + dsp::kReadStatusOffset);

  PortBus& ports = machine.ports();
  ports.Out(driver.ResetPort, 1);
  DelayMs(machine, 10);
  ports.Out(driver.ResetPort, 0);
  DelayMs(machine, 10);
  // One read of each port decides: no retry.
  if ((ports.In(driver.ReadStatusPort) & 0x80) == 0) return false;
  if (ports.In(driver.ReadDataPort) != dsp::kResetAnswer) return false;
  driver.Detected = true;
  return true;
}

void WriteDsp(Machine& machine, const SoundBlasterDriver& driver, std::uint8_t value) {
  if (!driver.Detected) return;
  PortBus& ports = machine.ports();
  for (int polls = 0; polls < kMostBusyPolls && (ports.In(driver.WriteStatusPort) & 0x80) != 0; ++polls) {
  }
  ports.Out(driver.WritePort, value);
}

void SpeakerOn(Machine& machine, const SoundBlasterDriver& driver) { WriteDsp(machine, driver, dsp::kSpeakerOn); }

void SpeakerOff(Machine& machine, const SoundBlasterDriver& driver) { WriteDsp(machine, driver, dsp::kSpeakerOff); }

void PlaySample(Machine& machine, const SoundBlasterDriver& driver, SegmentOffset address, std::uint16_t length,
                std::uint16_t rate) {
  if (!driver.Detected || rate == 0) return;  // no time constant exists for a rate of 0
  SpeakerOn(machine, driver);
  // The DMA controller and the DSP are both given one less than the number of bytes.
  const auto count = static_cast<std::uint16_t>(length - 1);
  const auto dmaAddress = static_cast<std::uint16_t>((address.segment * 16u + address.offset) & 0xFFFF);
  const auto page = static_cast<std::uint8_t>((address.segment + address.offset / 16u) / 4096u);

  PortBus& ports = machine.ports();
  ports.Out(kPortDmaSingleMask, kDmaMaskChannel1);
  ports.Out(kPortDmaClearFlipFlop, 0x00);
  ports.Out(kPortDmaMode, kDmaModeSingleReadChannel1);
  ports.Out(kPortDmaChannel1Address, LowByte(dmaAddress));
  ports.Out(kPortDmaChannel1Address, HighByte(dmaAddress));
  ports.Out(kPortDmaChannel1Page, page);
  ports.Out(kPortDmaChannel1Count, LowByte(count));
  ports.Out(kPortDmaChannel1Count, HighByte(count));
  ports.Out(kPortDmaSingleMask, kDmaUnmaskChannel1);

  // Only the low byte of the time constant is sent (12500 Hz gives 256 - 80 = 176).
  const auto timeConstant = static_cast<std::uint8_t>((256 - 1000000 / rate) & 0xFF);
  WriteDsp(machine, driver, dsp::kSetTimeConstant);
  WriteDsp(machine, driver, timeConstant);
  WriteDsp(machine, driver, dsp::kSingleCycleDmaOutput);
  WriteDsp(machine, driver, LowByte(count));
  WriteDsp(machine, driver, HighByte(count));
}

}  // namespace tipsnake
