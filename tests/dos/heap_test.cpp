/*
 * Exercises Heap through its public calls: Allocate and AllocateWithinOnePage hand out blocks from
 * a simulated memory that begins at Heap::kStart, Release takes them back, and BytesInUse and
 * LargestFreeBlock show the state in between. Each test builds its own Heap, so the addresses
 * depend only on the calls made in that test.
 */
#include <gtest/gtest.h>

#include "dos/heap.h"
#include "dos/run_time_error.h"

namespace tipsnake {
namespace {

TEST(Heap, BlocksHaveParagraphAddressesAndAreCounted) {
  Heap heap;
  HeapBlock a = heap.Allocate(64001, "test");
  HeapBlock b = heap.Allocate(60000, "test");
  EXPECT_EQ(a.physical, Heap::kStart);
  EXPECT_EQ(a.Address().offset, 0);
  EXPECT_EQ(a.Address().segment, 0x2000);
  EXPECT_EQ(b.physical % 16, 0u);
  // 64001 bytes end inside a 16-byte paragraph, so b starts 64016 bytes on at the earliest, while
  // BytesInUse adds the sizes asked for: 64001 + 60000 = 124001.
  EXPECT_GE(b.physical, a.physical + 64001);
  EXPECT_EQ(heap.BytesInUse(), 124001u);
  heap.Release(a);
  EXPECT_FALSE(a.Allocated());
  EXPECT_EQ(heap.BytesInUse(), 60000u);
  // The freed space is used again first.
  HeapBlock c = heap.Allocate(1000, "test");
  EXPECT_EQ(c.physical, Heap::kStart);
}

TEST(Heap, ARequestThatCannotBeMetIsHeapOverflow) {
  Heap heap;
  std::vector<HeapBlock> blocks;
  // Eight blocks take 512128 bytes and leave 12160, so the ninth request has to throw.
  for (int i = 0; i < 8; ++i) blocks.push_back(heap.Allocate(64001, "test"));  // 8 x 64016 of 524288
  try {
    heap.Allocate(64001, "AllocWorkPicture");
    FAIL() << "the ninth picture buffer should not fit";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 203);
    EXPECT_EQ(e.location, "AllocWorkPicture");
  }
}

TEST(Heap, EverythingTheGameHoldsAtOnceFitsWithRoomToSpare) {
  Heap heap;
  heap.Allocate(60000, "TrailX");
  heap.Allocate(60000, "TrailY");
  for (std::uint32_t slot : {10384u, 6347u, 12238u, 7144u, 5687u, 11420u}) heap.AllocateWithinOnePage(slot, "sound");
  heap.Allocate(64001, "BackgroundCopy");
  heap.Allocate(64001, "WorkPicture");
  heap.Allocate(64000, "boss-key save buffer");
  EXPECT_GT(heap.LargestFreeBlock(), 64001u);
}

TEST(Heap, BlocksWithinOnePageNeverCrossA64KbBoundary) {
  Heap heap;
  heap.Allocate(0xF000, "filler");  // leaves 4 KB below the first page boundary
  // Only 4096 bytes remain before the boundary at 0x30000, too few for 7144, so the sample goes
  // above it; the gap stays free and takes the 1000-byte block at 0x2F000.
  HeapBlock sample = heap.AllocateWithinOnePage(7144, "sample");
  EXPECT_EQ(sample.physical >> 16, (sample.physical + 7143) >> 16);
  HeapBlock small = heap.AllocateWithinOnePage(1000, "sample");
  EXPECT_EQ(small.physical, Heap::kStart + 0xF000u) << "a block that fits below the boundary goes there";
}

TEST(Heap, ReleasingAnEmptyBlockDoesNothing) {
  Heap heap;
  HeapBlock none;
  heap.Release(none);
  EXPECT_EQ(heap.BytesInUse(), 0u);
}

}  // namespace
}  // namespace tipsnake
