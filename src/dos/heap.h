#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/memory.h"

namespace tipsnake {

// One block taken from the heap: its physical address and its size in bytes. An empty block
// (size 0) is one that is not allocated.
struct HeapBlock {
  std::uint32_t physical = 0;
  std::uint32_t size = 0;
  bool Allocated() const { return size != 0; }
  // The normalised real-mode pointer to the block: offset below 16.
  SegmentOffset Address() const {
    return {static_cast<std::uint16_t>(physical >> 4), static_cast<std::uint16_t>(physical & 15)};
  }
};

// The program's heap: the conventional memory from physical 0x20000 up to the display window,
// 512 KB, what a 640 KB DOS machine leaves free above DOS, its drivers and the program's own code
// and data. Blocks start on 16-byte paragraphs, so each has the segment:offset of a DOS pointer.
// A request that cannot be met stops the program with run-time error 203 (heap overflow).
class Heap {
 public:
  static constexpr std::uint32_t kStart = 0x20000;
  static constexpr std::uint32_t kEnd = kDisplayWindowAddress;
  static constexpr std::uint32_t kGranularity = 16;

  // `who` names the caller in the run-time error report.
  HeapBlock Allocate(std::uint32_t size, const std::string& who);
  // As Allocate, but the block never crosses a 64 KB physical page, so the DMA controller,
  // whose page register is written once per transfer, can read all of it.
  HeapBlock AllocateWithinOnePage(std::uint32_t size, const std::string& who);
  // Gives the block back and marks it empty. Releasing an empty block does nothing.
  void Release(HeapBlock& block);

  std::uint32_t BytesInUse() const { return bytesInUse_; }
  std::uint32_t BlocksInUse() const { return static_cast<std::uint32_t>(used_.size()); }
  std::uint32_t LargestFreeBlock() const;

 private:
  HeapBlock Place(std::uint32_t size, bool withinOnePage, const std::string& who);
  struct Used {
    std::uint32_t start;
    std::uint32_t length;  // rounded up to the granularity
  };
  std::vector<Used> used_;  // sorted by start
  std::uint32_t bytesInUse_ = 0;
};

}  // namespace tipsnake
