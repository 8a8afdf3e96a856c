#include "core/BaseAllocator.h"

#include <atomic>

namespace {
// Every allocator ever created takes the next index; the default allocator's block headers
// record it.
std::atomic<int> g_NextAllocatorIndex{0};
}  // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIndex(g_NextAllocatorIndex.fetch_add(1)) {}

void* BaseAllocator::Reallocate(void*, size_t, int) { return nullptr; }

bool BaseAllocator::TryDeallocate(void* p) {
  if (!Contains(p)) return false;
  Deallocate(p);
  return true;
}

bool BaseAllocator::TryReallocate(void* p, size_t size, int align, void** result) {
  if (!Contains(p)) return false;
  *result = Reallocate(p, size, align);
  return true;
}
