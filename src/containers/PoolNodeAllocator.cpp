/*
 * Sends each request to a lazily made pool or to the heap by size and count, and a release repeats
 * the same test to find where the node came from.
 */
#include "containers/PoolNodeAllocator.h"

#include "containers/MemoryPool.h"
#include "core/MemoryManager.h"

void* NodePool::Allocate(size_t size, size_t count) {
  if (count == 1) {
    // Never deleted: see the class comment.
    if (m_Pool == nullptr)
      m_Pool = new MemoryPool(false, m_Name, static_cast<int>(size), m_BubbleSize, kMemPoolAlloc);
    if (Holds(size, count)) return m_Pool->Allocate(size);
  }
  return MallocAlignedWithLabel(size * count, 16, kMemPoolAlloc, 0, __FILE__, __LINE__);
}

void NodePool::Free(void* node, size_t size, size_t count) {
  if (Holds(size, count))
    m_Pool->Deallocate(node);
  else
    FreeWithLabel(node, kMemPoolAlloc);
}

bool NodePool::Holds(size_t size, size_t count) const {
  // The first single node fixes the block size before this is asked, so allocation and release
  // agree.
  return count == 1 && m_Pool != nullptr && static_cast<size_t>(m_Pool->GetBlockSize()) >= size;
}

int NodePool::GetBlockSize() const { return m_Pool != nullptr ? m_Pool->GetBlockSize() : 0; }
