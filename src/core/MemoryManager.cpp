// Stand-in routing of every label to the system heap, until the label allocators exist.
#include "core/MemoryManager.h"

#include <cstdlib>
#include <cstring>

void* MallocWithLabel(size_t size, MemoryLabel label, const char* file, int line) {
  return MallocAlignedWithLabel(size, 16, label, 0, file, line);
}

void* MallocAlignedWithLabel(size_t size, int align, MemoryLabel, int, const char*, int) {
  if (size == 0) return nullptr;
  if (align < 16) align = 16;
  void* p = nullptr;
  if (posix_memalign(&p, static_cast<size_t>(align), size) != 0) return nullptr;
  return p;
}

void* ReallocAlignedWithLabel(void* p, size_t size, int align, MemoryLabel, int, const char*, int) {
  if (align <= 16) return std::realloc(p, size);
  void* q = nullptr;
  if (posix_memalign(&q, static_cast<size_t>(align), size) != 0) return nullptr;
  if (p != nullptr) {
    // The stand-in does not know the old size; callers of aligned reallocation are rare.
    std::memcpy(q, p, size);
    std::free(p);
  }
  return q;
}

void FreeWithLabel(void* p, MemoryLabel) { std::free(p); }

void FreeWithLabelAt(void* p, MemoryLabel label, const char*, int) { FreeWithLabel(p, label); }

void MemoryManagerThreadInitialize(size_t) {}
void MemoryManagerThreadCleanup() {}
