// The first benchmark pair, proving the ratio mechanism: std::copy against memcpy of 64 MiB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBytes = 64u << 20;

void BM_Copy64MiB_Ours(benchmark::State& state) {
  // Both buffers are filled before the loop starts, so the timed copies work on memory that has
  // been written to already.
  std::vector<char> from(kBytes, 1), to(kBytes);
  for (auto _ : state) {
    std::copy(from.begin(), from.end(), to.begin());
    // Handing out the pointer and then clobbering memory makes the compiler treat the copied bytes
    // as read. Without the pair it could drop a copy whose result is not used.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Copy64MiB_Memcpy(benchmark::State& state) {
  std::vector<char> from(kBytes, 1), to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

}  // namespace

BENCHMARK(BM_Copy64MiB_Ours)->Name("BM_Copy64MiB/ours");
BENCHMARK(BM_Copy64MiB_Memcpy)->Name("BM_Copy64MiB/memcpy");

BENCHMARK_MAIN();
