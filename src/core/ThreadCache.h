// Per-thread caches of free heap blocks by size class, in front of the low-level heap: a block
// freed on any thread goes to that thread's list and serves its next allocation of the class,
// with no lock and no atomic operation. Lists that grow past their limit move to a shared pool
// as one batch, and a thread whose list is empty takes a batch from there before it asks the
// heap; a thread's lists go to the pool when it exits. Every thread also gets a slot of its own
// while it lives: its statistics (AllocatorCounters) and the ownership of the blocks it
// allocates. A thread frees the blocks it owns with plain stores; a free of another slot's block
// is handed to that slot's thread (queued under the slot's lock, settled by the owner on its next
// slow path), or settled under the slot's lock when no thread holds the slot. So no free needs
// an atomic exchange, and of two frees of one block only one takes effect.
#pragma once

#include <atomic>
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
  // The thread has exited, or found no slot: its blocks go straight to the heap.
  bool finished;
  // OwnerMark(slot) while the thread holds a slot, else kNoOwnMark: the mark of the blocks this
  // thread may free with plain stores.
  uint8_t ownMark;
  bool settling;        // the thread settles the frees queued for it
  uint32_t generation;  // counts the thread's cached allocations
};
// A cached block's owner in the ownership tables: the slot whose thread allocated it.
constexpr uint8_t OwnerMark(int slot) { return static_cast<uint8_t>(2 + slot); }
constexpr uint8_t kNoOwnMark = 0xFF;  // matches no mark
static_assert(OwnerMark(kSlotCount - 1) < kNoOwnMark);

// Initial-exec: the engine links statically into its programs, and the default TLS model of
// position-independent code would make every access a call.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local Cache t_Cache;

// Out of line: setting up the thread, refilling an empty list, handing a full one over.
void* AllocateSlow(int sizeClass);
void FreeSlow(void* block, int sizeClass);
int SetUpThread();  // returns the thread's slot

// A block's bytes 0-7 are its user's, but for byte 4: the block's class, written when the block
// is taken from the heap. While a block is free its second word links the next free block. The
// link is read and written as an atomic word: a thread that frees another slot's block reads
// the header there (a plain word on this machine).
constexpr size_t kClassByte = 4;
constexpr size_t kLinkOffset = 8;
inline int ClassOfBlock(const void* block) {
  return static_cast<const uint8_t*>(block)[kClassByte];
}
inline void* NextOf(void* block) {
  return __atomic_load_n(reinterpret_cast<void**>(static_cast<char*>(block) + kLinkOffset),
                         __ATOMIC_RELAXED);
}
inline void SetNext(void* block, void* next) {
  __atomic_store_n(reinterpret_cast<void**>(static_cast<char*>(block) + kLinkOffset), next,
                   __ATOMIC_RELAXED);
}

// A block from the thread's list of the class, null when the list is empty.
inline void* TryAllocate(int sizeClass) {
  FreeList& list = t_Cache.lists[sizeClass];
  void* block = list.head;
  if (__builtin_expect(block != nullptr, 1)) {
    list.head = NextOf(block);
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
    SetNext(block, list.head);
    list.head = block;
    --list.room;
    return;
  }
  FreeSlow(block, sizeClass);
}

// A thread about to block (a semaphore wait) lets go of its blocks: frees of them on other
// threads are then settled at once instead of being queued until the thread runs again, so that
// a thread parked for long (the loading thread between loads) does not keep another thread's
// frees from reuse. Unpark takes the blocks back. A parked thread may still allocate and free;
// its own blocks then take the slower path of other threads'.
void ParkThread();
void UnparkThread();

// The calling thread's statistics slot; 0 also before the thread is set up (IsSetUp).
inline int CurrentSlot() { return t_Cache.slot; }
inline bool IsSetUp() { return t_Cache.setUp; }
// The mark a block allocated now takes: the calling thread's slot is its owner.
inline uint8_t AllocationMark() { return OwnerMark(t_Cache.slot); }
inline uint8_t OwnMark() { return t_Cache.ownMark; }
inline uint32_t NextGeneration() { return ++t_Cache.generation; }

// A free of a block owned by another slot than the freeing thread's, as the freeing thread saw
// the block: its mark, its generation (which changes with every allocation of the block), and
// what the statistics counted for it.
struct PendingFree {
  void* block;  // the user pointer
  void* allocator;
  // Run by the owner's thread, under no lock: frees the block, or reports a second free of it.
  void (*settleQueued)(const PendingFree& free);
  uint32_t generation;
  uint32_t size;
  uint8_t mark;
  uint8_t alignLog2;
};
enum class HandOver { kQueued, kAlreadyQueued, kSettled, kNotSettled };
// Hands the free to the thread holding the mark's slot (kQueued; kAlreadyQueued when the block's
// free is queued already), or when no thread holds the slot, runs settleNow under the slot's lock
// (kSettled when it freed the block).
HandOver HandOverFree(const PendingFree& free, bool (*settleNow)(const PendingFree& free));
// How many frees are queued for each slot, read without the slot's lock.
struct alignas(64) QueuedFreeCount {
  std::atomic<uint32_t> count;
};
extern QueuedFreeCount g_QueuedFreeCounts[kSlotCount];
extern QueuedFreeCount g_AllQueuedFrees;  // of every slot, so that one load tells of none
bool IsFreeQueuedLocked(uint8_t mark, const void* block);
// Whether a free of the block is queued for the mark's slot.
inline bool IsFreeQueued(uint8_t mark, const void* block) {
  return g_AllQueuedFrees.count.load(std::memory_order_relaxed) != 0 &&
         g_QueuedFreeCounts[mark - OwnerMark(0)].count.load(std::memory_order_relaxed) != 0 &&
         IsFreeQueuedLocked(mark, block);
}
// Drops the queued frees of an allocator that goes away; their blocks (prefix bytes before the
// user pointer) go back to the heap.
void ForgetQueuedFrees(const void* allocator, size_t prefix);

// Blocks held by the shared pool, for statistics and tests.
size_t GetPooledBlockCount(int sizeClass);

}  // namespace threadcache
