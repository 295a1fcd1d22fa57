/*
 * Hands out address ranges by first fit, keeping only the used blocks; free space is the gaps
 * between them, so neighbouring free areas merge by themselves on release. `used_` holds rounded
 * lengths, while `bytesInUse_` counts the sizes asked for.
 */
#include "dos/heap.h"

#include <algorithm>

#include "dos/run_time_error.h"

namespace tipsnake {

HeapBlock Heap::Allocate(std::uint32_t size, const std::string& who) { return Place(size, false, who); }

HeapBlock Heap::AllocateWithinOnePage(std::uint32_t size, const std::string& who) {
  return Place(size, true, who);
}

HeapBlock Heap::Place(std::uint32_t size, bool withinOnePage, const std::string& who) {
  // Checked before rounding up, which keeps the sums below from overflowing.
  if (size == 0 || size > kEnd - kStart) RaiseRunTimeError(kErrorHeapOverflow, who);
  const std::uint32_t length = (size + kGranularity - 1) / kGranularity * kGranularity;
  // First fit: walk the gaps between used blocks from the bottom of the heap.
  std::uint32_t candidate = kStart;
  std::size_t insertAt = 0;
  for (;;) {
    // For example, 0x2000 bytes at 0x2F000 would end at 0x30FFF, so the candidate moves to
    // 0x30000.
    if (withinOnePage && (candidate >> 16) != ((candidate + size - 1) >> 16)) {
      candidate = (candidate + 0xFFFF) & ~0xFFFFu;  // the block would cross a page: try the next one
    }
    const std::uint32_t gapEnd = insertAt < used_.size() ? used_[insertAt].start : kEnd;
    if (candidate + length <= gapEnd && candidate + length <= kEnd) break;
    if (insertAt >= used_.size()) RaiseRunTimeError(kErrorHeapOverflow, who);
    // The page step may already have passed this block; max keeps the candidate from moving back.
    candidate = std::max(candidate, used_[insertAt].start + used_[insertAt].length);
    ++insertAt;
  }
  used_.insert(used_.begin() + static_cast<std::ptrdiff_t>(insertAt), Used{candidate, length});
  bytesInUse_ += size;
  return HeapBlock{candidate, size};
}

void Heap::Release(HeapBlock& block) {
  if (!block.Allocated()) return;
  auto it = std::find_if(used_.begin(), used_.end(), [&](const Used& u) { return u.start == block.physical; });
  if (it != used_.end()) {
    used_.erase(it);
    bytesInUse_ -= block.size;
  }
  block = HeapBlock{};
}

// Page borders are ignored, so AllocateWithinOnePage may fail for this size.
std::uint32_t Heap::LargestFreeBlock() const {
  std::uint32_t largest = 0;
  std::uint32_t from = kStart;
  for (const Used& u : used_) {
    largest = std::max(largest, u.start - from);
    from = u.start + u.length;
  }
  return std::max(largest, kEnd - from);
}

}  // namespace tipsnake
