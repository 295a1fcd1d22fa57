#include "pc/dma_controller.h"

namespace tipsnake {

namespace {

// The page register of each channel sits at an odd place in the 0x80 block, as on the PC.
constexpr std::uint16_t kPagePorts[4] = {0x87, 0x83, 0x81, 0x82};

constexpr std::uint8_t kModeTransferMask = 0x0C;
constexpr std::uint8_t kModeReadTransfer = 0x08;  // memory to device
constexpr std::uint8_t kModeAutoInitialise = 0x10;
constexpr std::uint8_t kModeAddressDecrement = 0x20;

int ChannelOfPagePort(std::uint16_t port) {
  for (int c = 0; c < 4; ++c) {
    if (kPagePorts[c] == port) return c;
  }
  return -1;
}

// Sets the low or high byte of a 16-bit register.
void SetByte(std::uint16_t& reg, bool high, std::uint8_t value) {
  reg = high ? static_cast<std::uint16_t>((reg & 0x00FF) | (value << 8))
             : static_cast<std::uint16_t>((reg & 0xFF00) | value);
}

std::uint8_t ByteOf(std::uint16_t reg, bool high) {
  return static_cast<std::uint8_t>(high ? reg >> 8 : reg & 0xFF);
}

}  // namespace

bool DmaController::Decodes(std::uint16_t port) const { return port <= 0x0F || ChannelOfPagePort(port) >= 0; }

void DmaController::Out(std::uint16_t port, std::uint8_t value) {
  if (const int c = ChannelOfPagePort(port); c >= 0) {
    channels_[c].page = value & 0x0F;  // the PC's page registers keep four bits: a 1 MB address space
    return;
  }
  if (port <= 0x07) {
    // Address and count ports take two bytes in a row, low first, steered by the flip-flop;
    // writing one sets the base and the current register alike.
    Channel& ch = channels_[port / 2];
    if (port % 2 == 0) {
      SetByte(ch.baseAddress, flipFlopHigh_, value);
      ch.currentAddress = ch.baseAddress;
    } else {
      SetByte(ch.baseCount, flipFlopHigh_, value);
      ch.currentCount = ch.baseCount;
    }
    flipFlopHigh_ = !flipFlopHigh_;
    return;
  }
  switch (port) {
    case kPortDmaSingleMask: channels_[value & 3].masked = (value & 4) != 0; break;
    case kPortDmaMode: channels_[value & 3].mode = value; break;
    case kPortDmaClearFlipFlop: flipFlopHigh_ = false; break;
    case kPortDmaMasterClear:
      for (Channel& ch : channels_) {
        ch.masked = true;
        ch.terminalCount = false;
      }
      flipFlopHigh_ = false;
      break;
    case kPortDmaClearMasks:
      for (Channel& ch : channels_) ch.masked = false;
      break;
    case kPortDmaWriteAllMasks:
      for (int c = 0; c < 4; ++c) channels_[c].masked = (value >> c & 1) != 0;
      break;
    default: break;  // command, request and temporary registers: nothing the PC's devices need
  }
}

std::uint8_t DmaController::In(std::uint16_t port) {
  if (const int c = ChannelOfPagePort(port); c >= 0) return channels_[c].page;
  if (port <= 0x07) {
    // Reads give the current address or count, low byte then high byte.
    const Channel& ch = channels_[port / 2];
    const std::uint8_t value = ByteOf(port % 2 == 0 ? ch.currentAddress : ch.currentCount, flipFlopHigh_);
    flipFlopHigh_ = !flipFlopHigh_;
    return value;
  }
  if (port == kPortDmaStatus) {
    // Bits 0..3: the channel has reached its terminal count; reading the status clears them.
    std::uint8_t status = 0;
    for (int c = 0; c < 4; ++c) {
      if (channels_[c].terminalCount) status = static_cast<std::uint8_t>(status | 1 << c);
      channels_[c].terminalCount = false;
    }
    return status;
  }
  return 0xFF;
}

std::vector<std::uint8_t> DmaController::TransferToDevice(int channel, std::size_t wanted) {
  std::vector<std::uint8_t> bytes;
  if (channel < 0 || channel > 3) return bytes;
  Channel& ch = channels_[channel];
  if (ch.masked || (ch.mode & kModeTransferMask) != kModeReadTransfer) return bytes;
  bytes.reserve(wanted);
  while (bytes.size() < wanted) {
    // The 16-bit address counter wraps within its page: the page register does not count.
    bytes.push_back(memory_.Read(static_cast<std::uint32_t>(ch.page) << 16 | ch.currentAddress));
    ch.currentAddress = static_cast<std::uint16_t>(ch.mode & kModeAddressDecrement ? ch.currentAddress - 1
                                                                                   : ch.currentAddress + 1);
    // The count runs from count down past 0: count + 1 bytes in all.
    if (ch.currentCount-- == 0) {
      ch.terminalCount = true;
      if (ch.mode & kModeAutoInitialise) {
        ch.currentAddress = ch.baseAddress;
        ch.currentCount = ch.baseCount;
      } else {
        ch.masked = true;  // a single-cycle channel masks itself at its terminal count
        break;
      }
    }
  }
  return bytes;
}

}  // namespace tipsnake
