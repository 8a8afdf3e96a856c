/*
 * Hands out fixed-size blocks cut from larger allocations, the bubbles. Free blocks form a linked
 * list whose links are stored in the blocks themselves: Allocate takes the head, Deallocate puts a
 * block back there, and an empty list makes AllocNewBubble thread a new bubble. Bubbles are freed
 * only together, by DeallocateAll.
 */
#include "containers/MemoryPool.h"

#include <cstdio>
#include <cstring>

#include "core/Logging.h"
#include "core/MemoryManager.h"

namespace {

// Free blocks need not be pointer-aligned (any block size is allowed), so the link is copied
// rather than dereferenced.
void* ReadLink(void* block) {
  void* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}

void WriteLink(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

}  // namespace

// A free block must be able to hold the list link, so smaller sizes are raised: with 8-byte
// pointers, 4 becomes 8 and a 4096-byte bubble gives 512 blocks. The block count is computed from
// m_BlockSize, so that member has to be declared first.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemoryLabel label)
    : m_BlockSize(blockSize < static_cast<int>(sizeof(void*)) ? static_cast<int>(sizeof(void*))
                                                              : blockSize),
      m_BubbleSize(bubbleSize),
      m_BlocksPerBubble(bubbleSize / m_BlockSize),
      m_Bubbles(label),
      m_Label(label) {}

MemoryPool::~MemoryPool() { DeallocateAll(); }

void* MemoryPool::Allocate(size_t amount) {
  if (amount > static_cast<size_t>(m_BlockSize)) {
    char text[128];
    snprintf(text, sizeof text,
             "requested larger amount than block size! requested: %d, blocksize: %d",
             static_cast<int>(amount), m_BlockSize);
    LogError(text);
    return nullptr;
  }
  if (m_HeadOfFreeList == nullptr) {
    AllocNewBubble();
    if (m_HeadOfFreeList == nullptr) return nullptr;
  }
  void* block = m_HeadOfFreeList;
  m_HeadOfFreeList = ReadLink(block);
  return block;
}

void MemoryPool::Deallocate(void* block) {
  if (block == nullptr) return;
  WriteLink(block, m_HeadOfFreeList);
  m_HeadOfFreeList = block;
}

void MemoryPool::AllocNewBubble() {
  if (!m_AllocateMemoryAutomatically) return;
  char* bubble = static_cast<char*>(MallocAlignedWithLabel(static_cast<size_t>(m_BubbleSize), 16,
                                                           m_Label, kAllocateOptionNone,
                                                           "Runtime/Utilities/MemoryPool", 81));
  if (bubble == nullptr) {
    LogError("out of memory!");
    return;
  }
  m_Bubbles.push_back(bubble);
  if (m_BlocksPerBubble == 0) return;
  // Thread the bubble's blocks in address order; the last one continues with the old free list.
  for (int i = 0; i + 1 < m_BlocksPerBubble; ++i)
    WriteLink(bubble + i * m_BlockSize, bubble + (i + 1) * m_BlockSize);
  WriteLink(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_HeadOfFreeList);
  m_HeadOfFreeList = bubble;
}

// Blocks still in use become invalid too, since they lie inside the bubbles. The pool itself stays
// usable: the next Allocate finds an empty list and asks for a new bubble.
void MemoryPool::DeallocateAll() {
  for (void* bubble : m_Bubbles) FreeWithLabel(bubble, m_Label);
  m_Bubbles.clear();
  m_HeadOfFreeList = nullptr;
}
