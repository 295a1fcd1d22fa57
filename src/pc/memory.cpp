/*
 * Hands out bounds-checked views straight into the memory, so a write through a span shows up in
 * later reads.
 */
#include "pc/memory.h"

namespace tipsnake {

std::span<std::uint8_t> PhysicalMemory::Range(std::uint32_t address, std::uint32_t size) {
  // Subtracting rather than adding keeps a huge size from wrapping round and passing.
  if (address > kPhysicalMemorySize || size > kPhysicalMemorySize - address) return {};
  return {bytes_.data() + address, size};
}

std::span<const std::uint8_t> PhysicalMemory::Range(std::uint32_t address, std::uint32_t size) const {
  if (address > kPhysicalMemorySize || size > kPhysicalMemorySize - address) return {};
  return {bytes_.data() + address, size};
}

}  // namespace tipsnake
