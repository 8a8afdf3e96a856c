#include "core/ThreadCache.h"

#include <pthread.h>

#include <atomic>

#include "core/FutexLock.h"
#include "core/LowLevelAllocator.h"

namespace threadcache {

constinit
    __attribute__((tls_model("initial-exec"))) thread_local Cache t_Cache = {.lists = {},
                                                                             .slot = 0,
                                                                             .setUp = false,
                                                                             .finished = false,
                                                                             .ownMark = kNoOwnMark,
                                                                             .settling = false,
                                                                             .generation = 0};

QueuedFreeCount g_QueuedFreeCounts[kSlotCount];
QueuedFreeCount g_AllQueuedFrees;

namespace {

// Batches the pool keeps per class, each about 32 KiB of blocks; beyond that they go back to
// the heap.
constexpr int kPoolBatches = 16;

struct Batch {
  void* head;
  uint32_t count;
};

struct ClassPool {
  FutexLock lock;
  int batchCount = 0;
  Batch batches[kPoolBatches] = {};
};

// Constant-initialised, like the rest of the allocator state: usable before any constructor.
ClassPool g_Pools[kClassCount];

// The frees queued for a slot's thread: an open-addressing table by block, at most half full.
struct QueuedFrees {
  PendingFree* entries = nullptr;  // block null: an empty entry
  uint32_t capacity = 0;
  uint32_t count = 0;
};

struct alignas(64) Slot {
  FutexLock lock;
  bool owned = false;  // a thread holds the slot
  QueuedFrees queued;
};
Slot g_Slots[kSlotCount];

// Under the slot's lock.
void SetQueuedCount(Slot& slot, uint32_t count) {
  std::atomic<uint32_t>& own = g_QueuedFreeCounts[&slot - g_Slots].count;
  const uint32_t before = own.load(std::memory_order_relaxed);
  if (before == count) return;
  own.store(count, std::memory_order_relaxed);
  g_AllQueuedFrees.count.fetch_add(count - before, std::memory_order_relaxed);
}

uint32_t HashOf(const void* block, uint32_t capacity) {
  const uint64_t h = (reinterpret_cast<uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(h >> 32) & (capacity - 1);
}

PendingFree* FindQueued(QueuedFrees& queued, const void* block) {
  if (queued.capacity == 0) return nullptr;
  for (uint32_t i = HashOf(block, queued.capacity);; i = (i + 1) & (queued.capacity - 1)) {
    PendingFree& entry = queued.entries[i];
    if (entry.block == block || entry.block == nullptr) return &entry;
  }
}

// False when the table could not grow: the heap failed.
bool Queue(QueuedFrees& queued, const PendingFree& free) {
  if (2 * (queued.count + 1) > queued.capacity) {
    QueuedFrees grown;
    grown.capacity = queued.capacity == 0 ? 64 : 2 * queued.capacity;
    grown.entries =
        static_cast<PendingFree*>(LowLevelAllocator::Calloc(grown.capacity, sizeof(PendingFree)));
    if (grown.entries == nullptr) return false;
    for (uint32_t i = 0; i < queued.capacity; ++i)
      if (queued.entries[i].block != nullptr)
        *FindQueued(grown, queued.entries[i].block) = queued.entries[i];
    grown.count = queued.count;
    LowLevelAllocator::Free(queued.entries);
    queued = grown;
  }
  *FindQueued(queued, free.block) = free;
  ++queued.count;
  return true;
}

// Settles every queued free of the slot: the caller is the slot's thread. At exit under the
// slot's lock (the slot is given up in the same step), else after taking the table out of it.
void SettleQueued(QueuedFrees taken) {
  for (uint32_t i = 0; i < taken.capacity; ++i)
    if (taken.entries[i].block != nullptr) taken.entries[i].settleQueued(taken.entries[i]);
  LowLevelAllocator::Free(taken.entries);
}

void SettleQueuedFrees(int slotIndex) {
  if (t_Cache.settling) return;  // a settled free that reaches a slow path again
  Slot& slot = g_Slots[slotIndex];
  QueuedFrees taken;
  {
    FutexLockHolder hold(slot.lock);
    taken = slot.queued;
    slot.queued = QueuedFrees{};
    SetQueuedCount(slot, 0);
  }
  t_Cache.settling = true;
  SettleQueued(taken);
  t_Cache.settling = false;
}

inline bool HasQueuedFrees(int slotIndex) {
  return slotIndex != 0 && g_QueuedFreeCounts[slotIndex].count.load(std::memory_order_relaxed) != 0;
}

FutexLock g_SlotLock;
int g_FreeSlots[kSlotCount];
int g_FreeSlotCount = 0;
int g_NextSlot = 1;
bool g_ExitKeyCreated = false;
pthread_key_t g_ExitKey;

void FreeChain(void* head) {
  while (head != nullptr) {
    void* next = NextOf(head);
    LowLevelAllocator::Free(head);
    head = next;
  }
}

void GiveBatch(int sizeClass, void* head, uint32_t count) {
  if (head == nullptr) return;
  ClassPool& pool = g_Pools[sizeClass];
  {
    FutexLockHolder hold(pool.lock);
    if (pool.batchCount < kPoolBatches) {
      pool.batches[pool.batchCount++] = Batch{head, count};
      return;
    }
  }
  FreeChain(head);
}

void* NewBlock(int sizeClass) {
  void* block = LowLevelAllocator::Malloc(ClassSize(sizeClass));
  // Every class size is a multiple of 16 and the lists rely on the heap's 16-byte alignment.
  if (block != nullptr && (reinterpret_cast<uintptr_t>(block) & 15) != 0) {
    LowLevelAllocator::Free(block);
    return nullptr;
  }
  if (block != nullptr) static_cast<uint8_t*>(block)[kClassByte] = static_cast<uint8_t>(sizeClass);
  return block;
}

// The queued frees are settled and the slot let go in one step: from then on frees of the
// thread's blocks are settled under the slot's lock by whoever frees them.
void LetGoOfSlot() {
  Slot& slot = g_Slots[t_Cache.slot];
  FutexLockHolder hold(slot.lock);
  t_Cache.settling = true;
  SettleQueued(slot.queued);
  t_Cache.settling = false;
  slot.queued = QueuedFrees{};
  SetQueuedCount(slot, 0);
  slot.owned = false;
  t_Cache.ownMark = kNoOwnMark;
}

// The thread takes (back) its slot: frees of its blocks on other threads are queued for it again,
// and it frees them itself with plain stores.
void HoldSlot() {
  Slot& slot = g_Slots[t_Cache.slot];
  FutexLockHolder hold(slot.lock);
  slot.owned = true;
  t_Cache.ownMark = OwnerMark(t_Cache.slot);
}

// Runs when a thread that was set up exits, after its C++ thread-local destructors.
void ThreadExit(void*) {
  Cache& cache = t_Cache;
  if (cache.slot > 0) LetGoOfSlot();
  cache.finished = true;
  for (int sizeClass = 1; sizeClass < kClassCount; ++sizeClass) {
    FreeList& list = cache.lists[sizeClass];
    GiveBatch(sizeClass, list.head, ListLimit(sizeClass) - list.room);
    list.head = nullptr;
    list.room = 0;
  }
  const int slot = cache.slot;
  cache.slot = 0;  // whatever this thread still frees is counted in the shared slot
  if (slot > 0) {
    FutexLockHolder hold(g_SlotLock);
    g_FreeSlots[g_FreeSlotCount++] = slot;
  }
}

}  // namespace

int SetUpThread() {
  Cache& cache = t_Cache;
  if (cache.setUp) return cache.slot;
  int slot = 0;
  {
    FutexLockHolder hold(g_SlotLock);
    if (!g_ExitKeyCreated) g_ExitKeyCreated = pthread_key_create(&g_ExitKey, &ThreadExit) == 0;
    if (g_FreeSlotCount > 0)
      slot = g_FreeSlots[--g_FreeSlotCount];
    else if (g_NextSlot < kSlotCount)
      slot = g_NextSlot++;
  }
  cache.slot = slot;
  cache.setUp = true;
  if (slot > 0) {
    HoldSlot();
  } else {
    cache.finished = true;  // without a slot of its own the thread keeps no blocks
  }
  // The value only has to be non-null for the destructor to run.
  if (g_ExitKeyCreated) pthread_setspecific(g_ExitKey, &cache);
  return slot;
}

void ParkThread() {
  if (t_Cache.slot > 0 && !t_Cache.finished) LetGoOfSlot();
}

void UnparkThread() {
  if (t_Cache.slot > 0 && !t_Cache.finished) HoldSlot();
}

void* AllocateSlow(int sizeClass) {
  Cache& cache = t_Cache;
  if (!cache.setUp) SetUpThread();
  FreeList& list = cache.lists[sizeClass];
  if (cache.finished) return NewBlock(sizeClass);
  if (HasQueuedFrees(cache.slot)) {
    SettleQueuedFrees(cache.slot);
    if (void* block = TryAllocate(sizeClass)) return block;
  }
  Batch batch{nullptr, 0};
  ClassPool& pool = g_Pools[sizeClass];
  {
    FutexLockHolder hold(pool.lock);
    if (pool.batchCount > 0) batch = pool.batches[--pool.batchCount];
  }
  if (batch.head == nullptr) return NewBlock(sizeClass);
  void* block = batch.head;
  list.head = NextOf(block);
  list.room = ListLimit(sizeClass) - (batch.count - 1);
  return block;
}

void FreeSlow(void* block, int sizeClass) {
  Cache& cache = t_Cache;
  if (!cache.setUp) SetUpThread();  // so that the lists are handed over when it exits
  if (cache.finished) {
    LowLevelAllocator::Free(block);
    return;
  }
  if (HasQueuedFrees(cache.slot)) SettleQueuedFrees(cache.slot);
  FreeList& list = cache.lists[sizeClass];
  if (list.room == 0) {
    // A full list moves to the pool as it is (a list never used has no blocks yet); the freed
    // block starts the next one.
    if (list.head != nullptr) GiveBatch(sizeClass, list.head, ListLimit(sizeClass));
    list.head = nullptr;
    list.room = ListLimit(sizeClass);
  }
  SetNext(block, list.head);
  list.head = block;
  --list.room;
}

HandOver HandOverFree(const PendingFree& free, bool (*settleNow)(const PendingFree& free)) {
  Slot& slot = g_Slots[free.mark - OwnerMark(0)];
  FutexLockHolder hold(slot.lock);
  if (!slot.owned) return settleNow(free) ? HandOver::kSettled : HandOver::kNotSettled;
  PendingFree* queued = FindQueued(slot.queued, free.block);
  if (queued != nullptr && queued->block != nullptr) return HandOver::kAlreadyQueued;
  // Without room for the entry the block is left to its owner: lost, but nothing is corrupted.
  if (Queue(slot.queued, free)) SetQueuedCount(slot, slot.queued.count);
  return HandOver::kQueued;
}

bool IsFreeQueuedLocked(uint8_t mark, const void* block) {
  Slot& slot = g_Slots[mark - OwnerMark(0)];
  FutexLockHolder hold(slot.lock);
  const PendingFree* queued = FindQueued(slot.queued, block);
  return queued != nullptr && queued->block != nullptr;
}

void ForgetQueuedFrees(const void* allocator, size_t prefix) {
  for (Slot& slot : g_Slots) {
    FutexLockHolder hold(slot.lock);
    QueuedFrees& queued = slot.queued;
    QueuedFrees kept;
    for (uint32_t i = 0; i < queued.capacity; ++i) {
      PendingFree& entry = queued.entries[i];
      if (entry.block == nullptr) continue;
      if (entry.allocator == allocator)
        LowLevelAllocator::Free(static_cast<char*>(entry.block) - prefix);
      else if (!Queue(kept, entry))
        continue;  // the heap failed: the free is lost, its block with it
    }
    LowLevelAllocator::Free(queued.entries);
    queued = kept;
    SetQueuedCount(slot, queued.count);
  }
}

size_t GetPooledBlockCount(int sizeClass) {
  ClassPool& pool = g_Pools[sizeClass];
  FutexLockHolder hold(pool.lock);
  size_t blocks = 0;
  for (int i = 0; i < pool.batchCount; ++i) blocks += pool.batches[i].count;
  return blocks;
}

}  // namespace threadcache
