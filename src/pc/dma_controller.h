#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pc/memory.h"
#include "pc/port_bus.h"

namespace tipsnake {

// The first Intel 8237 DMA controller of the PC (8-bit channels 0 to 3) with its page registers.
inline constexpr std::uint16_t kPortDmaChannel1Address = 0x02;
inline constexpr std::uint16_t kPortDmaChannel1Count = 0x03;
inline constexpr std::uint16_t kPortDmaStatus = 0x08;
inline constexpr std::uint16_t kPortDmaSingleMask = 0x0A;
inline constexpr std::uint16_t kPortDmaMode = 0x0B;
inline constexpr std::uint16_t kPortDmaClearFlipFlop = 0x0C;
inline constexpr std::uint16_t kPortDmaMasterClear = 0x0D;
inline constexpr std::uint16_t kPortDmaClearMasks = 0x0E;
inline constexpr std::uint16_t kPortDmaWriteAllMasks = 0x0F;
inline constexpr std::uint16_t kPortDmaChannel1Page = 0x83;

// Channels 0..3 are programmed through their address and count ports (0x00..0x07), the mode,
// mask and flip-flop ports, and one page register each that gives the upper four bits of the
// 20-bit address. A device on a channel takes its bytes with TransferToDevice.
class DmaController : public PortDevice {
 public:
  explicit DmaController(const PhysicalMemory& memory) : memory_(memory) {}

  bool Decodes(std::uint16_t port) const override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t In(std::uint16_t port) override;

  // A device asks for up to `wanted` bytes from memory on `channel` and gets what the channel
  // gives: nothing while it is masked or not set up for a read transfer (memory to device),
  // else bytes until its count runs out.
  std::vector<std::uint8_t> TransferToDevice(int channel, std::size_t wanted);

  struct Channel {
    std::uint16_t baseAddress = 0, currentAddress = 0;
    std::uint16_t baseCount = 0, currentCount = 0;
    std::uint8_t page = 0;
    std::uint8_t mode = 0;
    bool masked = true;
    bool terminalCount = false;
  };
  const Channel& ChannelState(int channel) const { return channels_[channel]; }

 private:
  const PhysicalMemory& memory_;
  std::array<Channel, 4> channels_{};
  bool flipFlopHigh_ = false;  // the next address or count byte is the high byte
};

}  // namespace tipsnake
