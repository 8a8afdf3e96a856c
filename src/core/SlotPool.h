// A pool of fixed-size slots carved from large chunks of the heap, reused last freed first.
// Objects made from it in great numbers lie together on few pages however fragmented the heap
// was when they were made: walking thousands of them then costs few address translations.
// Chunks are kept for the life of the pool. Thread-safe.
#pragma once

#include <cstddef>
#include <vector>

#include "core/FutexLock.h"
#include "core/MemoryLabel.h"

class SlotPool {
 public:
  // slotSize is rounded up to 16; every slot is 16-aligned. Chunks are taken under label.
  SlotPool(size_t slotSize, size_t slotsPerChunk, MemoryLabel label);
  ~SlotPool();
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  // Null when the heap cannot give a new chunk.
  void* Allocate();
  // p must be a slot of this pool that is in use.
  void Free(void* p);

  size_t GetSlotSize() const { return m_SlotSize; }
  // Whether p is the start of a slot of this pool (used or not).
  bool Contains(const void* p);
  size_t CountChunks();

 private:
  bool AddChunk();

  const size_t m_SlotSize;
  const size_t m_SlotsPerChunk;
  const MemoryLabel m_Label;
  FutexLock m_Lock;
  std::vector<char*> m_Chunks;
  std::vector<void*> m_Free;  // the free slots; the last one is handed out first
};
