#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "core/DefaultAllocator.h"
#include "core/FutexLock.h"
#include "core/IphoneNewLabelAllocator.h"
#include "core/LowLevelAllocator.h"
#include "core/MemoryManager.h"
#include "core/RadixBitTable.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"

typedef KorvaDefaultAllocator<LowLevelAllocator> DefaultAllocator;

TEST(RadixBitTable, NodeSizesCover48BitAddresses) {
  // 516, 516, 132 and 260 bytes over bits 2-31 with 32-bit pointers; here four levels over bits
  // 2-47, so that blocks far apart in a 64-bit address space never share a bit.
  EXPECT_EQ(sizeof(RadixBitTable::Root), 2048 * 8 + 8u);
  EXPECT_EQ(sizeof(RadixBitTable::Level1), 1024 * 8 + 8u);
  EXPECT_EQ(sizeof(RadixBitTable::Level2), 1024 * 8 + 8u);
  EXPECT_EQ(sizeof(RadixBitTable::Leaf), 512 * 8 + 8u);

  RadixBitTable table;
  size_t bytes = 0;
  const uintptr_t low = 0x0000'5555'0000'1000, high = 0x0000'7fff'0000'1000;
  const uintptr_t aliasOf32Bits = high & 0xFFFF'FFFF;
  ASSERT_TRUE(table.Set(reinterpret_cast<void*>(low), &bytes));
  EXPECT_TRUE(table.Test(reinterpret_cast<void*>(low)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(high)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(aliasOf32Bits)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(low + 4)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(low + 1)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(low | (uintptr_t(1) << 48))));
  EXPECT_FALSE(table.Set(reinterpret_cast<void*>(uintptr_t(1) << 48), &bytes));
  table.Clear(reinterpret_cast<void*>(low), &bytes);
  EXPECT_EQ(bytes, 0u);
}

TEST(DefaultAllocator, AlignedBlockHeader) {
  DefaultAllocator allocator("test");
  char* p = static_cast<char*>(allocator.Allocate(1, 64));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(p - 8);
  const uint16_t word0 = h[0] | (h[1] << 8), sizeHigh = h[2] | (h[3] << 8);
  const uint16_t index = h[4] | (h[5] << 8), alignWord = h[6] | (h[7] << 8);
  EXPECT_EQ((word0 >> 1) | (size_t(sizeHigh) << 15), 1u);
  EXPECT_EQ(index, allocator.GetAllocatorIndex());
  EXPECT_EQ(alignWord & 0xF, 6);
  EXPECT_EQ((alignWord >> 4) & 0xFF, 0xDF);
  EXPECT_EQ(alignWord >> 12, 0);
  // The raw block starts 16 bytes after the system block; the header lies offset bytes after it.
  const size_t offset = DefaultAllocationHeader::Of(p)->GetOffset();
  EXPECT_EQ(word0 & 1, offset != 0 ? 1 : 0);
  EXPECT_EQ(LowLevelAllocator::GetSize(p - 8 - offset), 1 + 64 + 7u);
  EXPECT_TRUE(allocator.Contains(p));
  EXPECT_FALSE(allocator.Contains(p + 4));
  EXPECT_EQ(allocator.GetAllocationSize(p), 1u);
  EXPECT_EQ(allocator.GetAllocationHeader(p), p);
  allocator.Deallocate(p);
  EXPECT_FALSE(allocator.Contains(p));
}

TEST(DefaultAllocator, StatisticsAndTableNodesComeAndGo) {
  DefaultAllocator allocator("test");
  constexpr size_t kNodes = sizeof(RadixBitTable::Root) + sizeof(RadixBitTable::Level1) +
                            sizeof(RadixBitTable::Level2) + sizeof(RadixBitTable::Leaf);
  void* a = allocator.Allocate(100, 16);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 100u);
  EXPECT_EQ(allocator.GetOverheadBytes(), 16 + 7 + kNodes);  // the only pointer: all four nodes
  void* b = allocator.Allocate(50, 8);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 150u);
  EXPECT_EQ(allocator.GetPeakAllocatedBytes(), 150u);
  EXPECT_EQ(allocator.GetAllocationCount(), 2u);
  allocator.Deallocate(a);
  allocator.Deallocate(b);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
  EXPECT_EQ(allocator.GetOverheadBytes(), 0u);  // every node released
  EXPECT_EQ(allocator.GetPeakAllocatedBytes(), 150u);
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
  allocator.Deallocate(nullptr);
  EXPECT_EQ(allocator.Allocate(0, 16), nullptr);
  EXPECT_EQ(allocator.Allocate(16, 3), nullptr);  // not a power of two
}

TEST(DefaultAllocator, ReallocateKeepsDataAcrossAlignmentChanges) {
  DefaultAllocator allocator("test");
  struct Step {
    size_t size;
    int align;
  } steps[] = {{40, 16}, {4000, 256}, {24, 8}, {100000, 4096}, {30, 1}, {0, 16}, {12, 32}};
  std::vector<unsigned char> expected;
  unsigned char* p = nullptr;
  size_t size = 0;
  for (const Step& s : steps) {
    unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, s.size, s.align));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % s.align, 0u);
    const size_t kept = std::min(size, s.size);
    EXPECT_EQ(std::memcmp(q, expected.data(), kept), 0) << s.size;
    expected.resize(s.size);
    for (size_t i = 0; i < s.size; ++i) expected[i] = q[i] = static_cast<unsigned char>(i * 7 + s.size);
    EXPECT_TRUE(allocator.Contains(q));
    if (p != q && p != nullptr) {
      EXPECT_FALSE(allocator.Contains(p));
    }
    EXPECT_EQ(allocator.GetAllocatedBytes(), s.size);
    EXPECT_EQ(allocator.GetAllocationCount(), 1u);
    p = q;
    size = s.size;
  }
  allocator.Deallocate(p);
  EXPECT_EQ(allocator.GetOverheadBytes(), 0u);
}

TEST(DefaultAllocator, ManyThreadsKeepConsistentCounts) {
  DefaultAllocator allocator("test");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      std::vector<void*> blocks;
      for (int i = 0; i < 2000; ++i) {
        blocks.push_back(allocator.Allocate(16 + i % 200, 16));
        if (i % 3 == 0) {
          allocator.Deallocate(blocks.back());
          blocks.pop_back();
        }
      }
      for (void* p : blocks) EXPECT_TRUE(allocator.Contains(p));
      for (void* p : blocks) allocator.Deallocate(p);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
  EXPECT_EQ(allocator.GetOverheadBytes(), 0u);
}

class StackAllocatorTest : public ::testing::Test {
 protected:
  StackAllocator stack{1024, "ALLOC_TEMP_THREAD"};
  static constexpr size_t kHeader = sizeof(StackAllocator::Header);  // 12 with 32-bit pointers
};

TEST_F(StackAllocatorTest, HeaderIs24BytesHere) { EXPECT_EQ(kHeader, 24u); }

TEST_F(StackAllocatorTest, DeferredFreesPopTogether) {
  EXPECT_EQ(stack.GetReservedBytes(), 1024u);
  char* first = static_cast<char*>(stack.Allocate(10, 16));
  char* second = static_cast<char*>(stack.Allocate(20, 16));
  char* third = static_cast<char*>(stack.Allocate(30, 16));
  EXPECT_EQ(first, stack.GetBlockStart() + 32);  // the header raised to the alignment
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
  EXPECT_GT(third, second);
  EXPECT_EQ(stack.GetAllocatedBytes(), 60u);
  EXPECT_EQ(stack.GetTotalUsedBytes(), 60u + 3 * kHeader);
  stack.Deallocate(second);
  stack.Deallocate(first);
  EXPECT_EQ(stack.GetAllocatedBytes(), 30u);
  EXPECT_EQ(stack.GetLastAllocation(), third);
  stack.Deallocate(third);
  EXPECT_EQ(stack.GetAllocatedBytes(), 0u);
  EXPECT_EQ(stack.GetLastAllocation(), nullptr);
  EXPECT_FALSE(stack.Contains(first));
  EXPECT_EQ(stack.Allocate(10, 16), first);  // starts at the block start again
}

TEST_F(StackAllocatorTest, OverflowGoesToTheHeap) {
  BaseAllocator* defaultHeap = GetMemoryManager().GetAllocator(kMemTempOverflow);
  const size_t heapBefore = defaultHeap->GetAllocatedBytes();
  char* inside = static_cast<char*>(stack.Allocate(900, 16));
  char* outside = static_cast<char*>(stack.Allocate(200, 16));
  ASSERT_NE(outside, nullptr);
  EXPECT_GT(defaultHeap->GetAllocatedBytes(), heapBefore);
  EXPECT_TRUE(defaultHeap->Contains(outside - 32));  // the overflow memory starts H before
  EXPECT_TRUE(stack.Contains(outside));
  EXPECT_TRUE(stack.Contains(inside));
  EXPECT_FALSE(stack.Contains(outside + 8));
  // Growing the overflow block moves it on the heap.
  std::memset(outside, 0x5A, 200);
  char* grown = static_cast<char*>(stack.Reallocate(outside, 5000, 16));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[199], 0x5A);
  EXPECT_TRUE(stack.Contains(grown));
  EXPECT_EQ(stack.GetAllocatedBytes(), 5900u);
  stack.Deallocate(grown);
  EXPECT_EQ(defaultHeap->GetAllocatedBytes(), heapBefore);
  stack.Deallocate(inside);
  EXPECT_EQ(stack.GetAllocatedBytes(), 0u);
}

TEST_F(StackAllocatorTest, ReallocateOfAnOverflowBlockBelowTheTopRelinksIt) {
  char* inside = static_cast<char*>(stack.Allocate(900, 16));
  char* lower = static_cast<char*>(stack.Allocate(200, 16));
  char* upper = static_cast<char*>(stack.Allocate(300, 16));
  LogCapture capture;
  char* moved = static_cast<char*>(stack.Reallocate(lower, 9000, 16));
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(capture.Records().empty());
  EXPECT_EQ(StackAllocator::HeaderOf(upper)->previous, moved);
  EXPECT_TRUE(stack.Contains(moved));
  stack.Deallocate(moved);  // deferred
  stack.Deallocate(upper);  // pops both overflow blocks
  EXPECT_EQ(stack.GetLastAllocation(), inside);
  stack.Deallocate(inside);
}

TEST_F(StackAllocatorTest, GrowingTheLastAllocationStaysInPlace) {
  char* a = static_cast<char*>(stack.Allocate(10, 16));
  char* b = static_cast<char*>(stack.Allocate(16, 16));
  std::memcpy(b, "0123456789abcde", 16);
  EXPECT_EQ(stack.Reallocate(b, 300, 16), b);
  EXPECT_EQ(stack.GetAllocatedBytes(), 310u);
  // Not the last one: moved to a new place above, data kept.
  char* a2 = static_cast<char*>(stack.Reallocate(a, 20, 16));
  EXPECT_GT(a2, b);
  stack.Deallocate(a2);
  stack.Deallocate(b);
  EXPECT_EQ(stack.GetAllocatedBytes(), 0u);
  EXPECT_EQ(stack.GetLastAllocation(), nullptr);
}

TEST(TLSAllocator, ForwardsToTheThreadsOwnAllocator) {
  TLSAllocator<StackAllocator> tls("ALLOC_TEMP_THREAD");
  int local = 0;
  EXPECT_FALSE(tls.Contains(&local));
  EXPECT_EQ(tls.GetReservedBytes(), 0u);
  EXPECT_EQ(tls.Allocate(16, 16), nullptr);
  StackAllocator own(4096, "own");
  tls.SetCurrentAllocator(&own);
  void* p = tls.Allocate(16, 16);
  EXPECT_TRUE(own.Contains(p));
  EXPECT_EQ(tls.GetReservedBytes(), 4096u);
  std::thread([&] {
    EXPECT_FALSE(tls.Contains(p));
    EXPECT_EQ(tls.GetReservedBytes(), 0u);
  }).join();
  tls.Deallocate(p);
  EXPECT_EQ(own.GetAllocatedBytes(), 0u);
  tls.SetCurrentAllocator(nullptr);
}

TEST(IphoneNewLabelAllocator, TracksItsBlocksWithoutTouchingOthers) {
  IphoneNewLabelAllocator allocator("test");
  char* p = static_cast<char*>(allocator.Allocate(100, 16));
  EXPECT_TRUE(allocator.Contains(p));
  EXPECT_FALSE(allocator.Contains(p + 16));
  int local = 0;
  EXPECT_FALSE(allocator.Contains(&local));
  EXPECT_EQ(allocator.GetAllocationSize(&local), 0u);
  std::memcpy(p, "kept", 5);
  char* q = static_cast<char*>(allocator.Reallocate(p, 100000, 16));
  EXPECT_STREQ(q, "kept");
  EXPECT_TRUE(allocator.Contains(q));
  if (q != p) {
    EXPECT_FALSE(allocator.Contains(p));
  }
  allocator.Deallocate(q);
  EXPECT_FALSE(allocator.Contains(q));
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
}

// The table against a model: random sets and clears over addresses that share leaves, level-2,
// level-1 and root nodes in every combination. After each step every address answers as the
// model does, and the node bytes are exactly the nodes that have a pointer below them, however
// the table keeps its emptied nodes.
TEST(RadixBitTable, MatchesAModelOfSetsAndNodes) {
  const uintptr_t bases[] = {0x0000'5555'0000'0000, 0x0000'5555'0000'8000, 0x0000'5555'0002'0000,
                             0x0000'5555'0800'0000, 0x0000'5565'0000'0000, 0x0000'7fff'f000'0000};
  std::vector<uintptr_t> addresses;
  for (uintptr_t base : bases)
    for (uintptr_t offset : {0x0, 0x4, 0x100, 0x1FFFC}) addresses.push_back(base + offset);

  RadixBitTable table;
  std::vector<bool> model(addresses.size(), false);
  size_t bytes = 0;
  uint32_t random = 12345;
  for (int step = 0; step < 4000; ++step) {
    random = random * 1664525u + 1013904223u;
    const size_t i = (random >> 8) % addresses.size();
    const void* p = reinterpret_cast<const void*>(addresses[i]);
    if ((random >> 4) & 1) {
      ASSERT_TRUE(table.Set(p, &bytes));
      model[i] = true;
    } else {
      EXPECT_EQ(table.Clear(p, &bytes), model[i]);
      model[i] = false;
    }
    std::vector<uintptr_t> leaves, level2s, level1s;
    for (size_t j = 0; j < addresses.size(); ++j) {
      ASSERT_EQ(table.Test(reinterpret_cast<const void*>(addresses[j])), model[j]) << step << " " << j;
      if (!model[j]) continue;
      leaves.push_back(addresses[j] >> radix::kLevel2Shift);
      level2s.push_back(addresses[j] >> radix::kLevel1Shift);
      level1s.push_back(addresses[j] >> radix::kRootShift);
    }
    auto distinct = [](std::vector<uintptr_t>& keys) {
      std::sort(keys.begin(), keys.end());
      return size_t(std::unique(keys.begin(), keys.end()) - keys.begin());
    };
    const size_t expected = distinct(leaves) * sizeof(RadixBitTable::Leaf) +
                            distinct(level2s) * sizeof(RadixBitTable::Level2) +
                            distinct(level1s) * sizeof(RadixBitTable::Level1) +
                            (leaves.empty() ? 0 : sizeof(RadixBitTable::Root));
    ASSERT_EQ(bytes, expected) << step;
  }
}

// Set never calls the heap itself: it asks for the nodes it lacks and leaves the table unchanged
// until it has them.
TEST(RadixBitTable, TrySetAsksForMissingNodes) {
  RadixBitTable table;
  size_t bytes = 0;
  const void* p = reinterpret_cast<const void*>(uintptr_t(0x0000'5555'0000'1000));
  unsigned missing = 0;
  ASSERT_EQ(table.TrySet(p, &bytes, &missing), RadixBitTable::SetResult::kNeedsNodes);
  EXPECT_EQ(missing, 0xFu);
  EXPECT_EQ(bytes, 0u);
  EXPECT_FALSE(table.Test(p));
  RadixBitTable::Nodes nodes;
  ASSERT_TRUE(RadixBitTable::CreateNodes(missing, &nodes));
  table.AddSpares(&nodes);
  EXPECT_TRUE(nodes.Empty());
  ASSERT_EQ(table.TrySet(p, &bytes, &missing), RadixBitTable::SetResult::kSet);
  EXPECT_TRUE(table.Test(p));
  EXPECT_EQ(bytes, sizeof(RadixBitTable::Root) + sizeof(RadixBitTable::Level1) + sizeof(RadixBitTable::Level2) +
                       sizeof(RadixBitTable::Leaf));
  EXPECT_EQ(table.TrySet(reinterpret_cast<const void*>(uintptr_t(1) << 48), &bytes, &missing),
            RadixBitTable::SetResult::kNotCovered);
  RadixBitTable::Nodes released;
  EXPECT_TRUE(table.Clear(p, &bytes, &released));
  RadixBitTable::FreeNodes(&released);
  EXPECT_EQ(bytes, 0u);
}

// The allocators' lock excludes: a plain counter bumped under it from several threads ends exact,
// with the threads contending enough to sleep on it and be woken.
TEST(FutexLock, ExcludesAcrossThreads) {
  FutexLock lock;
  uint64_t counter = 0;
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        FutexLockHolder hold(lock);
        const uint64_t seen = counter;
        if (i % 64 == 0) std::this_thread::yield();  // hold it long enough for others to wait
        counter = seen + 1;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, uint64_t(kThreads) * kRounds);
}
