// A pool of equal-sized blocks carved out of larger allocations ("bubbles"), so that many small
// objects cost one heap allocation per bubble and a pointer pop per object. Not locked: one
// thread at a time, or callers lock around it.
#pragma once

#include <cstddef>

#include "containers/dynamic_array.h"
#include "core/MemoryLabel.h"

class MemoryPool {
 public:
  // threadCheck and name (e.g. "Remapper pool") are accepted for the callers' sake and not
  // stored. blockSize is raised to the size of a pointer, the free-list link a free block holds.
  // bubbleSize: bytes allocated at a time.
  MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize,
             MemoryLabel label = kMemPoolAlloc);
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // A block of the pool's block size; amount above it is refused (logged, null).
  void* Allocate(size_t amount);
  void* Allocate() { return Allocate(static_cast<size_t>(m_BlockSize)); }
  void Deallocate(void* block);  // null is ignored; the block comes back first on the next Allocate
  void AllocNewBubble();
  void DeallocateAll();  // frees every bubble; all blocks become invalid

  // Whether an empty pool may add a bubble on Allocate (default true).
  void SetAllocateMemoryAutomatically(bool enabled) { m_AllocateMemoryAutomatically = enabled; }
  bool GetAllocateMemoryAutomatically() const { return m_AllocateMemoryAutomatically; }

  int GetBlockSize() const { return m_BlockSize; }
  int GetBubbleSize() const { return m_BubbleSize; }
  int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
  size_t GetBubbleCount() const { return m_Bubbles.size(); }

 private:
  int m_BlockSize;
  int m_BubbleSize;
  int m_BlocksPerBubble;
  dynamic_array<void*> m_Bubbles;
  void* m_HeadOfFreeList = nullptr;
  bool m_AllocateMemoryAutomatically = true;
  MemoryLabel m_Label;
};
