#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "core/SlotPool.h"

namespace {

// Generated runs of allocations and frees: every slot handed out is 16-aligned, in the pool,
// apart from every other slot in use (each keeps the bytes written into it), the last freed is
// the next handed out, and the pool takes no more chunks than its peak use needs.
TEST(SlotPool, HandsOutDistinctSlotsAndReusesTheLastFreedFirst) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SlotPool pool(300, 16, kMemBaseObject);  // slots of 304 bytes
    ASSERT_EQ(pool.GetSlotSize(), 304u);
    std::mt19937 random(seed);
    std::map<char*, uint8_t> used;  // slot -> the byte it was filled with
    size_t peak = 0;
    char* lastFreed = nullptr;
    for (int step = 0; step < 3000; ++step) {
      if (used.empty() || random() % 5 < 3) {
        char* slot = static_cast<char*>(pool.Allocate());
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slot) % 16, 0u);
        EXPECT_TRUE(pool.Contains(slot));
        if (lastFreed != nullptr) EXPECT_EQ(slot, lastFreed);
        lastFreed = nullptr;
        ASSERT_EQ(used.count(slot), 0u);
        auto next = used.upper_bound(slot);
        if (next != used.end()) EXPECT_GE(next->first - slot, 304);
        if (next != used.begin()) EXPECT_GE(slot - std::prev(next)->first, 304);
        const uint8_t fill = static_cast<uint8_t>(random());
        std::memset(slot, fill, 304);
        used[slot] = fill;
        peak = std::max(peak, used.size());
      } else {
        auto victim = used.begin();
        std::advance(victim, random() % used.size());
        for (int i = 0; i < 304; ++i)
          ASSERT_EQ(static_cast<uint8_t>(victim->first[i]), victim->second);
        lastFreed = victim->first;
        pool.Free(victim->first);
        used.erase(victim);
      }
    }
    EXPECT_EQ(pool.CountChunks(), (peak + 15) / 16) << "seed " << seed;
    for (auto& entry : used) pool.Free(entry.first);
  }
}

TEST(SlotPool, ContainsOnlyTheStartsOfItsSlots) {
  SlotPool pool(64, 4, kMemBaseObject);
  char* first = static_cast<char*>(pool.Allocate());
  EXPECT_TRUE(pool.Contains(first + 64));  // a free slot of the same chunk
  EXPECT_FALSE(pool.Contains(first + 8));
  EXPECT_FALSE(pool.Contains(first + 4 * 64));  // past the chunk
  int local = 0;
  EXPECT_FALSE(pool.Contains(&local));
  // A new chunk's slots come in address order.
  char* second = static_cast<char*>(pool.Allocate());
  EXPECT_EQ(second, first + 64);
  pool.Free(second);
  pool.Free(first);
}

TEST(SlotPool, ThreadsAllocateAndFreeTogether) {
  SlotPool pool(48, 32, kMemBaseObject);
  std::vector<std::thread> threads;
  std::vector<std::vector<void*>> kept(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool, &kept, t] {
      for (int i = 0; i < 2000; ++i) {
        void* slot = pool.Allocate();
        std::memset(slot, t, 48);
        if (i % 3 == 0)
          kept[t].push_back(slot);
        else
          pool.Free(slot);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<void*> all;
  for (int t = 0; t < 4; ++t) {
    for (void* slot : kept[t]) EXPECT_EQ(*static_cast<unsigned char*>(slot), t);
    all.insert(all.end(), kept[t].begin(), kept[t].end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  for (void* slot : all) pool.Free(slot);
}

}  // namespace
