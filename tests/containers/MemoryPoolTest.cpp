/*
 * Checks a pool that carves fixed-size blocks out of larger bubbles: how block sizes are raised,
 * in which order blocks are handed out, and when a new bubble is made. Expected addresses are
 * computed from the first block, so the layout inside a bubble is checked too.
 */
#include <gtest/gtest.h>

#include <set>

#include "LogCapture.h"
#include "containers/MemoryPool.h"

TEST(MemoryPool, SmallBlocksAreRaisedToHoldTheLink) {
  // A free block keeps the free-list link in its first bytes: on this 64-bit host a pointer.
  MemoryPool pool(false, "test pool", 2, 64, kMemPoolAlloc);
  // The 2 bytes asked for become 8, so a 64-byte bubble holds 8 blocks, not 32.
  EXPECT_EQ(pool.GetBlockSize(), 8);
  EXPECT_EQ(pool.GetBlocksPerBubble(), 8);
  LogCapture log;
  EXPECT_NE(pool.Allocate(8), nullptr);
  EXPECT_EQ(pool.Allocate(9), nullptr);
  ASSERT_EQ(log.Records().size(), 1u);
  const LogRecord record = log.Records()[0];
  EXPECT_EQ(record.message, "requested larger amount than block size! requested: 9, blocksize: 8");
  EXPECT_EQ(record.mode, kLogModeError);
  EXPECT_NE(record.file.find("MemoryPool.cpp"), std::string::npos);
}

TEST(MemoryPool, BubblesAreThreadedInOrderAndFreedBlocksComeBackFirst) {
  MemoryPool pool(false, "test pool", 16, 64, kMemPoolAlloc);
  char* first = static_cast<char*>(pool.Allocate());
  // 64 / 16 = 4 blocks use up the first bubble, so the fifth request opens a second.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(pool.Allocate(), first + 16 * i);
  EXPECT_EQ(pool.GetBubbleCount(), 1u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);

  // The second bubble's blocks, then the freed ones in reverse order of release.
  void* fifth = pool.Allocate();
  EXPECT_EQ(pool.GetBubbleCount(), 2u);
  // Freed blocks return last in, first out, ahead of the second bubble's unused ones; the null
  // adds nothing.
  pool.Deallocate(first + 32);
  pool.Deallocate(first);
  pool.Deallocate(nullptr);
  pool.Deallocate(fifth);
  EXPECT_EQ(pool.Allocate(), fifth);
  EXPECT_EQ(pool.Allocate(), first);
  EXPECT_EQ(pool.Allocate(), first + 32);
}

TEST(MemoryPool, ManualPoolDoesNotGrowAndDeallocateAllEmpties) {
  MemoryPool pool(false, "test pool", 24, 100, kMemPoolAlloc);
  // 100 / 24 gives 4 blocks with 4 bytes over, so the 12 allocations below fill exactly 3 bubbles.
  EXPECT_EQ(pool.GetBlocksPerBubble(), 4);  // the tail of the bubble stays unused
  std::set<void*> blocks;
  for (int i = 0; i < 12; ++i) blocks.insert(pool.Allocate(24));
  EXPECT_EQ(blocks.size(), 12u);
  EXPECT_EQ(pool.GetBubbleCount(), 3u);
  pool.DeallocateAll();
  EXPECT_EQ(pool.GetBubbleCount(), 0u);
  pool.SetAllocateMemoryAutomatically(false);
  // With no bubble left and growth off, the pool answers null.
  EXPECT_EQ(pool.Allocate(), nullptr);
  pool.SetAllocateMemoryAutomatically(true);
  pool.AllocNewBubble();
  EXPECT_EQ(pool.GetBubbleCount(), 1u);
  EXPECT_NE(pool.Allocate(), nullptr);
}
