// dynamic_array appends against std::vector, and MemoryPool blocks against glibc malloc.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "containers/MemoryPool.h"
#include "containers/dynamic_array.h"

namespace {

void BM_PushBack_Ours(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Constructed inside the timed loop, so every iteration starts from an empty array and the
    // time includes growth and destruction, not just the appends.
    dynamic_array<int> array;
    for (int i = 0; i < count; ++i) array.push_back(i);
    benchmark::DoNotOptimize(array.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_PushBack_Vector(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int> array;
    for (int i = 0; i < count; ++i) array.push_back(i);
    benchmark::DoNotOptimize(array.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

constexpr int kBlocks = 4096;

// Allocates kBlocks blocks, touches each, frees them in reverse order.
void BM_FixedBlocks_Ours(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  // Built once before the loop, so the pool's construction is not timed and all iterations share
  // one pool.
  MemoryPool pool(false, "bench pool", size, 64 * 1024);
  std::vector<void*> blocks(kBlocks);
  for (auto _ : state) {
    // Iterating by reference stores each pointer in the vector, where the freeing loop finds it
    // again.
    for (void*& block : blocks) {
      block = pool.Allocate();
      *static_cast<char*>(block) = 1;
    }
    // The index must stay signed: an unsigned one would never fail i >= 0.
    for (int i = kBlocks - 1; i >= 0; --i) pool.Deallocate(blocks[i]);
    benchmark::ClobberMemory();
  }
  // One item is a full allocate, touch and free cycle of one block.
  state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_FixedBlocks_Malloc(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<void*> blocks(kBlocks);
  for (auto _ : state) {
    for (void*& block : blocks) {
      block = std::malloc(size);
      *static_cast<char*>(block) = 1;
    }
    for (int i = kBlocks - 1; i >= 0; --i) std::free(blocks[i]);
    // Makes the compiler treat memory as observed here, so pending writes are not carried past the
    // iteration.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
}

}  // namespace

BENCHMARK(BM_PushBack_Ours)->Name("BM_PushBack/ours")->Arg(1000)->Arg(100000)->MinTime(0.05);
BENCHMARK(BM_PushBack_Vector)
    ->Name("BM_PushBack/std_vector")
    ->Arg(1000)
    ->Arg(100000)
    ->MinTime(0.05);
// At 16 bytes the 4096 live blocks total 64 KiB, equal to the pool's last constructor argument; at
// 64 bytes they total 256 KiB.
BENCHMARK(BM_FixedBlocks_Ours)->Name("BM_FixedBlocks/ours")->Arg(16)->Arg(64)->MinTime(0.05);
BENCHMARK(BM_FixedBlocks_Malloc)->Name("BM_FixedBlocks/glibc")->Arg(16)->Arg(64)->MinTime(0.05);

BENCHMARK_MAIN();
