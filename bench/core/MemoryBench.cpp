// The memory manager against the system heap and two other general-purpose allocators in the
// same run: alloc/free pairs on one and eight threads, temporary-label LIFO allocations and the
// ownership test. mimalloc and jemalloc are loaded with dlopen and called by their own names, so
// that neither replaces malloc for the rest of the program.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"

namespace {

struct ForeignHeap {
  void* (*allocate)(size_t) = nullptr;
  void (*release)(void*) = nullptr;
};

ForeignHeap LoadHeap(const char* library, const char* allocateName, const char* releaseName) {
  ForeignHeap heap;
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return heap;
  heap.allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(handle, allocateName));
  heap.release = reinterpret_cast<void (*)(void*)>(dlsym(handle, releaseName));
  return heap;
}

const ForeignHeap& Mimalloc() {
  static const ForeignHeap heap = LoadHeap("libmimalloc.so.2", "mi_malloc", "mi_free");
  return heap;
}

struct JemallocApi {
  void* (*mallocx)(size_t, int) = nullptr;
  void (*dallocx)(void*, int) = nullptr;
};
const JemallocApi& Jemalloc() {
  static const JemallocApi api = [] {
    JemallocApi a;
    if (void* handle = dlopen("libjemalloc.so.2", RTLD_NOW | RTLD_LOCAL)) {
      a.mallocx = reinterpret_cast<void* (*)(size_t, int)>(dlsym(handle, "mallocx"));
      a.dallocx = reinterpret_cast<void (*)(void*, int)>(dlsym(handle, "dallocx"));
    }
    return a;
  }();
  return api;
}
void* JeMalloc(size_t size) { return Jemalloc().mallocx(size, 0); }
void JeFree(void* p) { Jemalloc().dallocx(p, 0); }

void* OursMalloc(size_t size) { return MallocWithLabel(size, kMemDefault, __FILE__, __LINE__); }
void OursFree(void* p) { FreeWithLabel(p, kMemDefault); }
void* OursNew(size_t size) { return ::operator new(size); }
void OursDelete(void* p) { ::operator delete(p); }
void* MiMalloc(size_t size) { return Mimalloc().allocate(size); }
void MiFree(void* p) { Mimalloc().release(p); }

template <void* (*Allocate)(size_t), void (*Release)(void*)>
void AllocFreePairs(benchmark::State& state) {
  if ((Allocate == &MiMalloc && Mimalloc().allocate == nullptr) ||
      (Allocate == &JeMalloc && Jemalloc().mallocx == nullptr)) {
    state.SkipWithError("allocator library not available");
    return;
  }
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = Allocate(size);
    benchmark::DoNotOptimize(p);
    static_cast<char*>(p)[0] = 1;
    Release(p);
  }
}

// The same pairs once the process has had a second thread: a lock that skips its atomic
// exchange while the process is single-threaded pays for it from then on.
template <void* (*Allocate)(size_t), void (*Release)(void*)>
void AllocFreePairsAfterThreads(benchmark::State& state) {
  std::thread([] {}).join();
  AllocFreePairs<Allocate, Release>(state);
}

// Sixteen live blocks of mixed sizes, replaced one at a time: not every pair hits the same slot.
template <void* (*Allocate)(size_t), void (*Release)(void*)>
void AllocFreeMixed(benchmark::State& state) {
  if ((Allocate == &MiMalloc && Mimalloc().allocate == nullptr) ||
      (Allocate == &JeMalloc && Jemalloc().mallocx == nullptr)) {
    state.SkipWithError("allocator library not available");
    return;
  }
  constexpr int kLive = 16;
  void* live[kLive];
  size_t sizes[kLive];
  for (int i = 0; i < kLive; ++i) {
    sizes[i] = size_t(16) << (i % 9);  // 16 B to 4 KiB
    live[i] = Allocate(sizes[i]);
  }
  unsigned slot = 0;
  for (auto _ : state) {
    slot = (slot * 7 + 3) % kLive;
    Release(live[slot]);
    live[slot] = Allocate(sizes[slot]);
    benchmark::DoNotOptimize(live[slot]);
  }
  for (void* p : live) Release(p);
}

void TempLifoOurs(benchmark::State& state) {
  MemoryManagerThreadInitialize(MemoryManager::kMainThreadTempSize);
  const size_t size = static_cast<size_t>(state.range(0));
  void* blocks[8];
  for (auto _ : state) {
    for (void*& p : blocks) p = MallocWithLabel(size, kMemDefaultTemp, __FILE__, __LINE__);
    benchmark::DoNotOptimize(blocks);
    for (int i = 7; i >= 0; --i) FreeWithLabel(blocks[i], kMemDefaultTemp);
  }
  MemoryManagerThreadCleanup();
  state.SetItemsProcessed(state.iterations() * 8);
}

void TempLifoGlibc(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  void* blocks[8];
  for (auto _ : state) {
    for (void*& p : blocks) p = std::malloc(size);
    benchmark::DoNotOptimize(blocks);
    for (int i = 7; i >= 0; --i) std::free(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * 8);
}

// The ownership test over many live blocks against reading glibc's size word of a malloc block.
constexpr int kContainsBlocks = 4096;

void ContainsOurs(benchmark::State& state) {
  BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemDefault);
  std::vector<void*> blocks;
  for (int i = 0; i < kContainsBlocks; ++i) blocks.push_back(OursMalloc(16 + (i % 64) * 16));
  size_t i = 0, found = 0;
  for (auto _ : state) {
    found += heap->Contains(blocks[i]);
    i = (i + 1) & (kContainsBlocks - 1);
  }
  benchmark::DoNotOptimize(found);
  for (void* p : blocks) OursFree(p);
}

void ContainsGlibcUsableSize(benchmark::State& state) {
  std::vector<void*> blocks;
  for (int i = 0; i < kContainsBlocks; ++i) blocks.push_back(std::malloc(16 + (i % 64) * 16));
  size_t i = 0, total = 0;
  for (auto _ : state) {
    total += malloc_usable_size(blocks[i]);
    i = (i + 1) & (kContainsBlocks - 1);
  }
  benchmark::DoNotOptimize(total);
  for (void* p : blocks) std::free(p);
}

template <class B>
void Sizes(B* b) {
  for (int size : {16, 64, 256, 1024, 4096}) b->Arg(size);
}

}  // namespace

#define KORVA_ALLOC_PAIR(name, variant, allocate, release)                                         \
  BENCHMARK(AllocFreePairs<allocate, release>)                                                     \
      ->Name("BM_AllocFree/" variant)                                                              \
      ->Apply(Sizes)                                                                               \
      ->MinTime(0.05);                                                                             \
  BENCHMARK(AllocFreePairs<allocate, release>)                                                     \
      ->Name("BM_AllocFree8T/" variant)                                                            \
      ->Apply(Sizes)                                                                               \
      ->Threads(8)                                                                                 \
      ->UseRealTime()                                                                              \
      ->MinTime(0.05);                                                                             \
  BENCHMARK(AllocFreeMixed<allocate, release>)->Name("BM_AllocFreeMixed/" variant)->MinTime(0.05); \
  BENCHMARK(AllocFreeMixed<allocate, release>)                                                     \
      ->Name("BM_AllocFreeMixed8T/" variant)                                                       \
      ->Threads(8)                                                                                 \
      ->UseRealTime()                                                                              \
      ->MinTime(0.05);

KORVA_ALLOC_PAIR(ours, "ours", OursMalloc, OursFree)
KORVA_ALLOC_PAIR(glibc, "glibc", std::malloc, std::free)
KORVA_ALLOC_PAIR(mimalloc, "mimalloc", MiMalloc, MiFree)
KORVA_ALLOC_PAIR(jemalloc, "jemalloc", JeMalloc, JeFree)

// operator new and delete (the NewDelete label) against the system heap they sit on.
BENCHMARK(AllocFreePairs<OursNew, OursDelete>)
    ->Name("BM_NewDelete/ours")
    ->Apply(Sizes)
    ->MinTime(0.05);
BENCHMARK(AllocFreePairs<std::malloc, std::free>)
    ->Name("BM_NewDelete/glibc")
    ->Apply(Sizes)
    ->MinTime(0.05);
BENCHMARK(AllocFreePairs<OursNew, OursDelete>)
    ->Name("BM_NewDelete8T/ours")
    ->Arg(64)
    ->Threads(8)
    ->UseRealTime()
    ->MinTime(0.05);
BENCHMARK(AllocFreePairs<std::malloc, std::free>)
    ->Name("BM_NewDelete8T/glibc")
    ->Arg(64)
    ->Threads(8)
    ->UseRealTime()
    ->MinTime(0.05);

BENCHMARK(AllocFreePairsAfterThreads<OursMalloc, OursFree>)
    ->Name("BM_AllocFreeAfterThreads/ours")
    ->Arg(16)
    ->Arg(1024)
    ->MinTime(0.05);
BENCHMARK(AllocFreePairsAfterThreads<std::malloc, std::free>)
    ->Name("BM_AllocFreeAfterThreads/glibc")
    ->Arg(16)
    ->Arg(1024)
    ->MinTime(0.05);

BENCHMARK(TempLifoOurs)->Name("BM_TempLifo/ours")->Arg(64)->Arg(1024)->MinTime(0.05);
BENCHMARK(TempLifoGlibc)->Name("BM_TempLifo/glibc")->Arg(64)->Arg(1024)->MinTime(0.05);

BENCHMARK(ContainsOurs)->Name("BM_Contains/ours")->MinTime(0.05);
BENCHMARK(ContainsGlibcUsableSize)->Name("BM_Contains/glibc_usable_size")->MinTime(0.05);

// jemalloc's thread-local state uses the static TLS model, which a library opened with dlopen
// gets only from the loader's spare space; the loader sizes that at start, so the benchmark
// starts itself once more with a larger spare.
int main(int argc, char** argv) {
  if (getenv("KORVA_BENCH_STATIC_TLS") == nullptr) {
    setenv("KORVA_BENCH_STATIC_TLS", "1", 1);
    std::string tunables = "glibc.rtld.optional_static_tls=65536";
    if (const char* existing = getenv("GLIBC_TUNABLES"))
      tunables = std::string(existing) + ":" + tunables;
    setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    execv("/proc/self/exe", argv);  // only returns on failure: run without jemalloc then
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
