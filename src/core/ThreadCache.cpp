#include "core/ThreadCache.h"

#include <pthread.h>

#include "core/FutexLock.h"
#include "core/LowLevelAllocator.h"

namespace threadcache {

constinit __attribute__((tls_model("initial-exec"))) thread_local Cache t_Cache = {};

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

FutexLock g_SlotLock;
int g_FreeSlots[kSlotCount];
int g_FreeSlotCount = 0;
int g_NextSlot = 1;
bool g_ExitKeyCreated = false;
pthread_key_t g_ExitKey;

void FreeChain(void* head) {
  while (head != nullptr) {
    void* next = *static_cast<void**>(head);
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
  return block;
}

// Runs when a thread that was set up exits, after its C++ thread-local destructors.
void ThreadExit(void*) {
  Cache& cache = t_Cache;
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
  // The value only has to be non-null for the destructor to run.
  if (g_ExitKeyCreated) pthread_setspecific(g_ExitKey, &cache);
  return slot;
}

void* AllocateSlow(int sizeClass) {
  Cache& cache = t_Cache;
  if (!cache.setUp) SetUpThread();
  FreeList& list = cache.lists[sizeClass];
  if (cache.finished) return NewBlock(sizeClass);
  Batch batch{nullptr, 0};
  ClassPool& pool = g_Pools[sizeClass];
  {
    FutexLockHolder hold(pool.lock);
    if (pool.batchCount > 0) batch = pool.batches[--pool.batchCount];
  }
  if (batch.head == nullptr) return NewBlock(sizeClass);
  void* block = batch.head;
  list.head = *static_cast<void**>(block);
  list.room = ListLimit(sizeClass) - (batch.count - 1);
  return block;
}

void FreeSlow(void* block, int sizeClass) {
  Cache& cache = t_Cache;
  FreeList& list = cache.lists[sizeClass];
  if (cache.finished) {
    LowLevelAllocator::Free(block);
    return;
  }
  if (!cache.setUp) SetUpThread();  // so that the lists are handed over when it exits
  // A full list moves to the pool as it is (a list never used has no blocks yet); the freed
  // block starts the next one.
  if (list.head != nullptr) GiveBatch(sizeClass, list.head, ListLimit(sizeClass));
  *static_cast<void**>(block) = nullptr;
  list.head = block;
  list.room = ListLimit(sizeClass) - 1;
}

size_t GetPooledBlockCount(int sizeClass) {
  ClassPool& pool = g_Pools[sizeClass];
  FutexLockHolder hold(pool.lock);
  size_t blocks = 0;
  for (int i = 0; i < pool.batchCount; ++i) blocks += pool.batches[i].count;
  return blocks;
}

}  // namespace threadcache
