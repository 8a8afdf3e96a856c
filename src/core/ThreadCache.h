// Per-thread caches of free heap blocks by size class, in front of the low-level heap: a block
// freed on any thread goes to that thread's list and serves its next allocation of the class,
// with no lock and no atomic operation. Lists that grow past their limit move to a shared pool
// as one batch, and a thread whose list is empty takes a batch from there before it asks the
// heap; a thread's lists go to the pool when it exits. Every thread also gets a statistics slot
// of its own while it lives (AllocatorCounters).
#pragma once

#include <cstddef>
#include <cstdint>

namespace threadcache {

// Block sizes of the classes: 16-byte steps up to 256, then four steps per power of two.
constexpr size_t kMaxBlockSize = 8192;
constexpr int kClassCount = 37;  // class 0 is unused; 1 holds 16 bytes, 36 holds 8192
// Statistics slots: 0 is shared (atomic updates) by threads that found every other slot taken
// or have already been cleaned up.
constexpr int kSlotCount = 128;

constexpr int SizeClass(size_t size) {  // 1 <= size <= kMaxBlockSize
  if (size <= 256) return static_cast<int>((size + 15) >> 4);
  const int log2 = 63 - __builtin_clzll(size - 1);  // size in (2^log2, 2^(log2+1)]
  return 13 + (log2 - 8) * 4 + static_cast<int>((size - 1) >> (log2 - 2));
}
constexpr size_t ComputeClassSize(int sizeClass) {
  if (sizeClass <= 16) return static_cast<size_t>(sizeClass) << 4;
  const int step = sizeClass - 17;
  const int log2 = 8 + step / 4;
  return (size_t(1) << log2) + static_cast<size_t>(step % 4 + 1) * (size_t(1) << (log2 - 2));
}
// The limit of a class's list: about 32 KiB of blocks, at least 4 and at most 128.
constexpr uint32_t ComputeListLimit(int sizeClass) {
  const size_t blocks = sizeClass == 0 ? 0 : 32768 / ComputeClassSize(sizeClass);
  return blocks < 4 ? 4 : blocks > 128 ? 128 : static_cast<uint32_t>(blocks);
}
struct ClassTables {
  size_t sizes[kClassCount];
  uint32_t limits[kClassCount];
  uint8_t ofGranules[kMaxBlockSize / 16 + 1];  // the class of each size rounded up to 16 bytes
  constexpr ClassTables() : sizes(), limits(), ofGranules() {
    for (int c = 0; c < kClassCount; ++c) {
      sizes[c] = ComputeClassSize(c);
      limits[c] = ComputeListLimit(c);
    }
    for (size_t g = 1; g <= kMaxBlockSize / 16; ++g)
      ofGranules[g] = static_cast<uint8_t>(SizeClass(g * 16));
  }
};
inline constexpr ClassTables kClassTables{};
static_assert(ComputeClassSize(kClassCount - 1) == kMaxBlockSize);

inline size_t ClassSize(int sizeClass) { return kClassTables.sizes[sizeClass]; }
// SizeClass by table, for the allocation paths.
inline int ClassOf(size_t size) { return kClassTables.ofGranules[(size + 15) >> 4]; }
inline uint32_t ListLimit(int sizeClass) { return kClassTables.limits[sizeClass]; }

struct FreeList {
  void* head;  // each free block's first word links the next
  // Blocks the list may still take before it moves to the pool: its limit less its length. 0 on
  // a list that was never used (the first free sets it up) and on an exited thread's lists.
  uint32_t room;
};

struct Cache {
  FreeList lists[kClassCount];
  int slot;  // 0 (the shared slot) until the thread is set up
  bool setUp;
  bool finished;  // the thread has exited: its blocks go straight to the heap
};

// Initial-exec: the engine links statically into its programs, and the default TLS model of
// position-independent code would make every access a call.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local Cache t_Cache;

// Out of line: setting up the thread, refilling an empty list, handing a full one over.
void* AllocateSlow(int sizeClass);
void FreeSlow(void* block, int sizeClass);
int SetUpThread();  // returns the thread's slot

// A block from the thread's list of the class, null when the list is empty.
inline void* TryAllocate(int sizeClass) {
  FreeList& list = t_Cache.lists[sizeClass];
  void* block = list.head;
  if (__builtin_expect(block != nullptr, 1)) {
    list.head = *static_cast<void**>(block);
    ++list.room;
  }
  return block;
}

// A block of ClassSize(sizeClass) bytes, 16-aligned; null when the heap fails.
inline void* Allocate(int sizeClass) {
  if (void* block = TryAllocate(sizeClass)) return block;
  return AllocateSlow(sizeClass);
}

inline void Free(void* block, int sizeClass) {
  FreeList& list = t_Cache.lists[sizeClass];
  if (__builtin_expect(list.room != 0, 1)) {
    *static_cast<void**>(block) = list.head;
    list.head = block;
    --list.room;
    return;
  }
  FreeSlow(block, sizeClass);
}

// The calling thread's statistics slot; 0 also before the thread is set up (IsSetUp).
inline int CurrentSlot() { return t_Cache.slot; }
inline bool IsSetUp() { return t_Cache.setUp; }

// Blocks held by the shared pool, for statistics and tests.
size_t GetPooledBlockCount(int sizeClass);

}  // namespace threadcache
