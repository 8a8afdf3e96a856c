/*
 * Hands out equal slots cut from heap chunks and keeps the free ones in a vector outside the
 * slots, so a free slot's own memory is not used for bookkeeping. Allocate pops the vector's end,
 * adding a chunk first when it is empty, and Free pushes onto that end. With the address sanitizer
 * on, a slot is accessible only between those two calls. One lock guards both vectors; AddChunk
 * relies on Allocate holding it.
 */
#include "core/SlotPool.h"

#include "core/AddressSanitizer.h"
#include "core/MemoryManager.h"

#if KORVA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define KORVA_POISON(p, n) __asan_poison_memory_region((p), (n))
#define KORVA_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define KORVA_POISON(p, n) ((void)(p), (void)(n))
#define KORVA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
// A slot of 64 bytes or more starts on a cache line when its size is a multiple of 64.
constexpr int kChunkAlignment = 64;
}  // namespace

// A slotSize of 40 becomes 48. At least one slot per chunk means a successful AddChunk always
// leaves Allocate something to pop.
SlotPool::SlotPool(size_t slotSize, size_t slotsPerChunk, MemoryLabel label)
    : m_SlotSize((slotSize + 15) & ~size_t(15)),
      m_SlotsPerChunk(slotsPerChunk > 0 ? slotsPerChunk : 1),
      m_Label(label) {}

SlotPool::~SlotPool() {
  for (char* chunk : m_Chunks) {
    // Free slots are still poisoned here, and that must not outlast the pool's ownership of the
    // memory.
    KORVA_UNPOISON(chunk, m_SlotSize * m_SlotsPerChunk);
    FreeWithLabel(chunk, m_Label);
  }
}

bool SlotPool::AddChunk() {
  const size_t bytes = m_SlotSize * m_SlotsPerChunk;
  char* chunk = static_cast<char*>(MallocAlignedWithLabel(
      bytes, kChunkAlignment, m_Label, kAllocateOptionMayFail, __FILE__, __LINE__));
  if (chunk == nullptr) return false;
  m_Chunks.push_back(chunk);
  m_Free.reserve(m_Free.size() + m_SlotsPerChunk);
  // Backwards, so that a new chunk is handed out in address order.
  for (size_t i = m_SlotsPerChunk; i > 0; --i) m_Free.push_back(chunk + (i - 1) * m_SlotSize);
  KORVA_POISON(chunk, bytes);
  return true;
}

void* SlotPool::Allocate() {
  FutexLockHolder hold(m_Lock);
  if (m_Free.empty() && !AddChunk()) return nullptr;
  void* slot = m_Free.back();
  m_Free.pop_back();
  KORVA_UNPOISON(slot, m_SlotSize);
  return slot;
}

void SlotPool::Free(void* p) {
  FutexLockHolder hold(m_Lock);
  KORVA_POISON(p, m_SlotSize);
  m_Free.push_back(p);
}

bool SlotPool::Contains(const void* p) {
  FutexLockHolder hold(m_Lock);
  const char* at = static_cast<const char*>(p);
  for (const char* chunk : m_Chunks) {
    // With 48-byte slots, offset 96 is the start of the third slot, while offset 100 lies inside
    // it and gives false.
    if (at >= chunk && at < chunk + m_SlotSize * m_SlotsPerChunk)
      return static_cast<size_t>(at - chunk) % m_SlotSize == 0;
  }
  return false;
}

size_t SlotPool::CountChunks() {
  FutexLockHolder hold(m_Lock);
  return m_Chunks.size();
}
