#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "containers/PoolNodeAllocator.h"

namespace {

bool Aligned16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

TEST(NodePool, SingleNodesComeFromThePoolAndEverythingElseFromTheHeap) {
  static constinit NodePool pool("test nodes", 4096);
  EXPECT_EQ(pool.GetBlockSize(), 0);
  // Before the first single node there is no pool: an array is the heap's.
  void* early = pool.Allocate(24, 4);
  ASSERT_NE(early, nullptr);
  EXPECT_TRUE(Aligned16(early));
  pool.Free(early, 24, 4);

  char* first = static_cast<char*>(pool.Allocate(24, 1));
  EXPECT_EQ(pool.GetBlockSize(), 24);
  EXPECT_EQ(pool.Allocate(24, 1), first + 24);

  // A larger node and an array leave the pool's blocks alone.
  void* larger = pool.Allocate(40, 1);
  void* array = pool.Allocate(24, 2);
  EXPECT_TRUE(Aligned16(larger));
  EXPECT_TRUE(Aligned16(array));
  EXPECT_EQ(pool.Allocate(24, 1), first + 48);
  pool.Free(larger, 40, 1);
  pool.Free(array, 24, 2);

  // A freed node goes back to the pool and is the next one handed out.
  pool.Free(first, 24, 1);
  EXPECT_EQ(pool.Allocate(24, 1), first);
}

struct TestSetNodes {
  static NodePool& Get() {
    static constinit NodePool pool("test set", 4096);
    return pool;
  }
};

TEST(NodePool, AContainerRebindsTheAllocatorOntoItsOwnPool) {
  std::set<int, std::less<int>, PoolNodeAllocator<int, TestSetNodes>> set;
  for (int i = 0; i < 300; ++i) set.insert((i * 37) % 300);  // more than one bubble of nodes
  EXPECT_EQ(set.size(), 300u);
  EXPECT_EQ(*set.begin(), 0);
  EXPECT_EQ(*set.rbegin(), 299);
  EXPECT_GE(TestSetNodes::Get().GetBlockSize(), static_cast<int>(sizeof(int) + 3 * sizeof(void*)));
  set.clear();
  set.insert(5);
  EXPECT_EQ(set.count(5), 1u);
}

}  // namespace
