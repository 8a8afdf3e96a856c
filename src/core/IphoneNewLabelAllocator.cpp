#include "core/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

// Larger alignments than malloc's, and heaps that align less (a sanitizer's), go through
// posix_memalign.
constexpr int kMallocAlignment = 16;

inline bool IsMallocAligned(const void* p) {
  return (reinterpret_cast<uintptr_t>(p) & (kMallocAlignment - 1)) == 0;
}

}  // namespace

void* IphoneNewLabelAllocator::AllocateUnusual(void* p, size_t size, int align) {
  if (align <= kMallocAlignment) {
    if (p != nullptr && !IsMallocAligned(p)) {
      std::free(p);
      p = nullptr;
      align = kMallocAlignment;
    }
  }
  if (p == nullptr && align >= kMallocAlignment) {
    if (posix_memalign(&p, static_cast<size_t>(align), size) != 0) return nullptr;
  }
  if (p == nullptr) return nullptr;
  if (!m_Blocks.Set(p)) {
    std::free(p);
    return nullptr;
  }
  return p;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int align) {
  if (p == nullptr) return Allocate(size, align);
  if (size == 0) size = 1;  // realloc(p, 0) would free the block
  if (align > kMallocAlignment) {
    // realloc keeps only malloc's alignment.
    void* q = Allocate(size, align);
    if (q == nullptr) return nullptr;
    const size_t old = malloc_usable_size(p);
    std::memcpy(q, p, old < size ? old : size);
    Deallocate(p);
    return q;
  }
  // The mark goes before the heap can hand the address to another thread.
  m_Blocks.Clear(p);
  void* q = std::realloc(p, size);
  if (q == nullptr) {
    m_Blocks.Set(p);
    return nullptr;
  }
  if (!IsMallocAligned(q)) {
    void* aligned = Allocate(size, kMallocAlignment);
    if (aligned != nullptr) std::memcpy(aligned, q, size);
    std::free(q);
    return aligned;
  }
  if (!m_Blocks.Set(q)) {
    std::free(q);
    return nullptr;
  }
  return q;
}

void IphoneNewLabelAllocator::Deallocate(void* p) {
  if (p == nullptr) return;
  m_Blocks.Clear(p);
  std::free(p);
}

size_t IphoneNewLabelAllocator::GetAllocationSize(const void* p) {
  return m_Blocks.Test(p) ? malloc_usable_size(const_cast<void*>(p)) : 0;
}
