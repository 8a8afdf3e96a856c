#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "core/AddressSanitizer.h"
#include "core/AtomicRadixByteTable.h"
#include "core/DefaultAllocator.h"
#include "core/FutexLock.h"
#include "core/IphoneNewLabelAllocator.h"
#include "core/LowLevelAllocator.h"
#include "core/MemoryManager.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"
#include "core/ThreadCache.h"

typedef KorvaDefaultAllocator<LowLevelAllocator> DefaultAllocator;

TEST(AtomicRadixByteTable, MarksEvery16BytesOf48BitAddresses) {
  AtomicRadixByteTable table;
  const uintptr_t low = 0x0000'5555'0000'1000, high = 0x0000'7fff'0000'1000;
  const uintptr_t aliasOf32Bits = high & 0xFFFF'FFFF;
  ASSERT_TRUE(table.Set(reinterpret_cast<void*>(low)));
  EXPECT_TRUE(table.Test(reinterpret_cast<void*>(low)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(high)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(aliasOf32Bits)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(low + 16)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(low + 8)));  // not covered: no granule start
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(low | (uintptr_t(1) << 48))));
  EXPECT_FALSE(table.Set(reinterpret_cast<void*>(uintptr_t(1) << 48)));
  EXPECT_EQ(table.GetNodeBytes(),
            sizeof(AtomicRadixByteTable::Root) + sizeof(AtomicRadixByteTable::Level1) +
                sizeof(AtomicRadixByteTable::Level2) + sizeof(AtomicRadixByteTable::Leaf));
  EXPECT_TRUE(table.TestAndClear(reinterpret_cast<void*>(low)));
  EXPECT_FALSE(table.TestAndClear(reinterpret_cast<void*>(low)));
  EXPECT_FALSE(table.Test(reinterpret_cast<void*>(low)));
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

TEST(DefaultAllocator, StatisticsAndTableNodes) {
  DefaultAllocator allocator("test");
  constexpr size_t kNodes =
      sizeof(AtomicRadixByteTable::Root) + sizeof(AtomicRadixByteTable::Level1) +
      sizeof(AtomicRadixByteTable::Level2) + sizeof(AtomicRadixByteTable::Leaf);
  void* a = allocator.Allocate(100, 16);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 100u);
  EXPECT_EQ(allocator.GetOverheadBytes(), 16 + 7 + kNodes);  // the first pointer: all four nodes
  void* b = allocator.Allocate(50, 8);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 150u);
  EXPECT_EQ(allocator.GetPeakAllocatedBytes(), 150u);
  EXPECT_EQ(allocator.GetAllocationCount(), 2u);
  const size_t nodes = allocator.GetOverheadBytes() - (16 + 7) - (8 + 7);
  EXPECT_EQ(nodes % sizeof(AtomicRadixByteTable::Leaf), 0u);
  allocator.Deallocate(a);
  allocator.Deallocate(b);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
  EXPECT_EQ(allocator.GetOverheadBytes(), nodes);  // the table keeps its nodes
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
    if (kept != 0) {  // memcmp takes no null pointer, even for no bytes
      EXPECT_EQ(std::memcmp(q, expected.data(), kept), 0) << s.size;
    }
    expected.resize(s.size);
    for (size_t i = 0; i < s.size; ++i)
      expected[i] = q[i] = static_cast<unsigned char>(i * 7 + s.size);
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
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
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
  EXPECT_EQ(allocator.GetOverheadBytes() % sizeof(AtomicRadixByteTable::Leaf),
            0u);  // only nodes left
}

// Threads allocate mixed sizes and alignments, free some of their own blocks and hand others to
// the next thread, which frees them. Each thread checks the ownership answers against its model
// of the blocks it holds: its own live blocks are owned, a pointer into one is not, and a block
// it freed answers "not owned" until the allocator hands it out again (only to this thread, from
// its own cache, or after it moved to the shared pool, to any thread). The counts end at zero.
TEST(DefaultAllocator, ThreadsChurningMixedSizesAgreeWithAModelOfOwnership) {
  DefaultAllocator allocator("test");
  constexpr int kThreads = 6, kSteps = 3000;
  std::mutex handOffMutex;
  std::vector<std::vector<char*>> handOff(kThreads);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<std::pair<char*, size_t>> live;
      uint32_t random = 777u + static_cast<uint32_t>(t);
      auto next = [&] { return random = random * 1664525u + 1013904223u; };
      for (int step = 0; step < kSteps; ++step) {
        const uint32_t r = next();
        if (r % 3 != 0 || live.empty()) {
          const size_t size = 1 + (next() >> 8) % ((r >> 4) % 8 == 0 ? 20000 : 600);
          const int align = 1 << ((next() >> 12) % 8);  // 1 to 128
          char* p = static_cast<char*>(allocator.Allocate(size, align));
          if (p == nullptr || reinterpret_cast<uintptr_t>(p) % align != 0) ++mismatches;
          std::memset(p, t, size);
          live.emplace_back(p, size);
        } else {
          const size_t i = (r >> 8) % live.size();
          auto [p, size] = live[i];
          live[i] = live.back();
          live.pop_back();
          for (size_t b = 0; b < size; b += 61)
            if (p[b] != static_cast<char>(t)) ++mismatches;  // nobody else wrote into it
          if ((r >> 5) % 2 == 0) {
            if (!allocator.TryDeallocate(p)) ++mismatches;
            if (allocator.Contains(p))
              ++mismatches;  // not handed out again yet: no allocation since
          } else {
            std::lock_guard<std::mutex> lock(handOffMutex);
            handOff[(t + 1) % kThreads].push_back(p);
          }
        }
        for (const auto& [p, size] : live) {
          if (!allocator.Contains(p)) ++mismatches;
          if (size > 16 && allocator.Contains(p + 16)) ++mismatches;
        }
        std::vector<char*> mine;
        {
          std::lock_guard<std::mutex> lock(handOffMutex);
          mine.swap(handOff[t]);
        }
        for (char* p : mine)
          if (!allocator.TryDeallocate(p)) ++mismatches;
      }
      for (const auto& block : live) allocator.Deallocate(block.first);
    });
  for (std::thread& thread : threads) thread.join();
  for (auto& blocks : handOff)
    for (char* p : blocks) EXPECT_TRUE(allocator.TryDeallocate(p));
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
}

// Of two threads freeing the same blocks at once exactly one frees each; the other is told the
// block is not the allocator's (the memory manager then reports it) and nothing is corrupted.
TEST(DefaultAllocator, RacingDoubleFreesFreeEachBlockOnce) {
  DefaultAllocator allocator("test");
  constexpr int kBlocks = 4000;
  std::vector<void*> blocks;
  for (int i = 0; i < kBlocks; ++i) blocks.push_back(allocator.Allocate(16 + i % 100, 16));
  std::atomic<int> freed{0};
  std::atomic<bool> go{false};
  auto freeAll = [&] {
    while (!go.load()) std::this_thread::yield();
    for (void* p : blocks) freed += allocator.TryDeallocate(p) ? 1 : 0;
  };
  std::thread a(freeAll), b(freeAll);
  go = true;
  a.join();
  b.join();
  EXPECT_EQ(freed.load(), kBlocks);
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
  // The freed blocks serve new allocations, each once.
  std::vector<void*> again;
  for (int i = 0; i < kBlocks; ++i) again.push_back(allocator.Allocate(16 + i % 100, 16));
  std::sort(again.begin(), again.end());
  EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
  for (void* p : again) allocator.Deallocate(p);
}

// A block freed on another thread than its owner's is handed to the owner: it stops being the
// allocator's at once, a second free of it is refused, and the owner's next slow path frees it
// for reuse. A block whose owner has exited is freed at once, by whoever frees it.
TEST(DefaultAllocator, FreesOfAnotherThreadsBlocksGoThroughItsOwner) {
  DefaultAllocator allocator("test");
  char* owned = static_cast<char*>(allocator.Allocate(200, 16));
  std::memset(owned, 7, 200);
  char* moved = static_cast<char*>(allocator.Allocate(48, 16));
  std::memcpy(moved, "kept over the move", 19);
  char* ofExited = nullptr;
  std::thread([&] { ofExited = static_cast<char*>(allocator.Allocate(300, 16)); }).join();
  std::thread([&] {
    EXPECT_TRUE(allocator.Contains(owned));
    EXPECT_TRUE(allocator.TryDeallocate(owned));
    EXPECT_FALSE(allocator.Contains(owned));
    EXPECT_FALSE(allocator.TryDeallocate(owned));  // queued already
    void* grown = nullptr;
    ASSERT_TRUE(allocator.TryReallocate(moved, 5000, 16, &grown));
    EXPECT_STREQ(static_cast<char*>(grown), "kept over the move");
    EXPECT_FALSE(allocator.Contains(moved));
    moved = static_cast<char*>(grown);
    EXPECT_TRUE(allocator.TryDeallocate(ofExited));
    EXPECT_FALSE(allocator.TryDeallocate(ofExited));
    EXPECT_FALSE(allocator.Contains(ofExited));
  }).join();
  EXPECT_FALSE(allocator.Contains(owned));
  EXPECT_EQ(allocator.GetAllocatedBytes(), 5000u);
  EXPECT_EQ(allocator.GetAllocationCount(), 1u);
  // The owner takes blocks of the class until its list runs dry and it settles the queued free.
  // (Without the caches, under AddressSanitizer, the block went straight back to the heap.)
  std::vector<void*> again;
  bool reused = false;
  for (int i = 0; i < 300 && !reused; ++i) {
    again.push_back(allocator.Allocate(200, 16));
    reused = again.back() == owned;
  }
  EXPECT_TRUE(reused || KORVA_ADDRESS_SANITIZER);
  for (void* p : again) allocator.Deallocate(p);
  allocator.Deallocate(moved);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
}

// A parked thread (one blocked in a wait) lets go of its blocks: another thread's free of one
// takes effect at once and the block serves that thread's next allocation, instead of waiting
// in a queue for the owner to run again. The parked thread's own frees still work, a second
// free is still refused, and once it is unparked frees of its blocks are handed to it again.
TEST(ThreadCache, AParkedThreadsBlocksAreFreedAtOnceByOthers) {
  if (KORVA_ADDRESS_SANITIZER) GTEST_SKIP() << "the caches are off under AddressSanitizer";
  DefaultAllocator allocator("test");
  void* theirs[2] = {};
  void* later = nullptr;
  int slot = 0;
  std::atomic<int> step{0};  // 1 parked, 2 freed, 3 unparked, 4 done
  auto waitFor = [&](int value) {
    while (step.load() < value) std::this_thread::yield();
  };
  std::thread owner([&] {
    for (void*& p : theirs) p = allocator.Allocate(208, 16);
    slot = threadcache::CurrentSlot();
    threadcache::ParkThread();
    step = 1;
    waitFor(2);
    EXPECT_TRUE(allocator.TryDeallocate(theirs[1]));  // its own block, while parked
    EXPECT_FALSE(allocator.TryDeallocate(theirs[1]));
    threadcache::UnparkThread();
    later = allocator.Allocate(208, 16);
    step = 3;
    waitFor(4);
  });
  waitFor(1);
  ASSERT_GT(slot, 0);
  EXPECT_TRUE(allocator.TryDeallocate(theirs[0]));
  EXPECT_FALSE(allocator.TryDeallocate(theirs[0]));
  EXPECT_EQ(threadcache::g_QueuedFreeCounts[slot].count.load(), 0u);
  void* mine = allocator.Allocate(208, 16);
  EXPECT_EQ(mine, theirs[0]);  // the freed block heads this thread's list
  step = 2;
  waitFor(3);
  EXPECT_TRUE(allocator.TryDeallocate(later));
  EXPECT_EQ(threadcache::g_QueuedFreeCounts[slot].count.load(), 1u);
  step = 4;
  owner.join();  // settles the queued free as it exits
  allocator.Deallocate(mine);
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
}

// The owner and another thread free the same blocks at once. Each block is freed once: the other
// free is refused at once or, when both saw the block allocated, reported when the owner settles
// the queued one; the counts end at zero and no block is handed out twice.
TEST(DefaultAllocator, OwnerAndAnotherThreadRacingToFreeABlockFreeItOnce) {
  DefaultAllocator allocator("test");
  constexpr int kBlocks = 3000;
  std::vector<void*> blocks;
  for (int i = 0; i < kBlocks; ++i) blocks.push_back(allocator.Allocate(16 + i % 100, 16));
  LogCapture capture;
  std::atomic<int> freed{0};
  std::atomic<bool> go{false};
  std::thread other([&] {
    while (!go.load()) std::this_thread::yield();
    for (void* p : blocks) freed += allocator.TryDeallocate(p) ? 1 : 0;
  });
  go = true;
  for (void* p : blocks) freed += allocator.TryDeallocate(p) ? 1 : 0;
  other.join();
  std::vector<void*> again;
  for (int i = 0; i < kBlocks; ++i) again.push_back(allocator.Allocate(16 + i % 100, 16));
  const int reported = capture.Count(
      "Freeing memory that no allocator owns (freed again on another thread); it is left alone");
  EXPECT_EQ(freed.load() - reported, kBlocks);
  std::sort(again.begin(), again.end());
  EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
  for (void* p : again) allocator.Deallocate(p);
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
  EXPECT_EQ(allocator.GetAllocatedBytes(), 0u);
}

// A thread's cached blocks go to the shared pool when it exits, where other threads find them.
TEST(ThreadCache, AnExitingThreadHandsItsBlocksToThePool) {
  if (KORVA_ADDRESS_SANITIZER) GTEST_SKIP() << "the caches are off under AddressSanitizer";
  DefaultAllocator allocator("test");
  const int sizeClass = threadcache::SizeClass(6000 + 16);
  std::vector<void*> held;  // empties the pool of the class first
  while (threadcache::GetPooledBlockCount(sizeClass) > 0)
    held.push_back(allocator.Allocate(6000, 16));
  std::thread([&] {
    void* blocks[3];
    for (void*& p : blocks) p = allocator.Allocate(6000, 16);
    for (void* p : blocks) allocator.Deallocate(p);
  }).join();
  EXPECT_EQ(threadcache::GetPooledBlockCount(sizeClass), 3u);
  std::thread([&] {
    void* p = allocator.Allocate(6000, 16);  // a new thread's list is empty: a pooled block
    EXPECT_EQ(threadcache::GetPooledBlockCount(sizeClass), 0u);
    allocator.Deallocate(p);
  }).join();
  for (void* p : held) allocator.Deallocate(p);
}

TEST(ThreadCache, SizeClassesCoverEverySizeOnce) {
  int previous = 0;
  for (size_t size = 1; size <= threadcache::kMaxBlockSize; ++size) {
    const int sizeClass = threadcache::SizeClass(size);
    ASSERT_GE(threadcache::ClassSize(sizeClass), size);
    ASSERT_TRUE(sizeClass == previous || sizeClass == previous + 1) << size;
    if (sizeClass > 1) {
      ASSERT_LT(threadcache::ClassSize(sizeClass - 1), size) << size;
    }
    EXPECT_EQ(threadcache::ClassSize(sizeClass) % 16, 0u);
    previous = sizeClass;
  }
  EXPECT_EQ(previous, threadcache::kClassCount - 1);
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
