#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tipsnake {

// A real-mode address.
struct SegmentOffset {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  constexpr std::uint32_t Physical() const { return segment * 16u + offset; }
};

inline constexpr std::uint32_t kPhysicalMemorySize = 0x100000;  // the first megabyte
inline constexpr std::uint32_t kDisplayWindowAddress = 0xA0000;  // segment 0xA000
inline constexpr std::uint32_t kDisplayWindowSize = 0x10000;

// The PC's first megabyte of memory: conventional memory, then the display window at 0xA0000.
class PhysicalMemory {
 public:
  PhysicalMemory() : bytes_(kPhysicalMemorySize, 0) {}
  std::span<std::uint8_t> Range(std::uint32_t address, std::uint32_t size);
  std::span<const std::uint8_t> Range(std::uint32_t address, std::uint32_t size) const;
  std::uint8_t Read(std::uint32_t address) const { return bytes_[address % kPhysicalMemorySize]; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tipsnake
