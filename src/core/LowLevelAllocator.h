// The system heap with each block's size remembered: every block is taken 16 bytes larger than
// asked, its first word holds the requested size, and the caller gets the block + 16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

class LowLevelAllocator {
 public:
  static constexpr size_t kHeaderSize = 16;

  static void* Malloc(size_t size) {  // null when the heap fails
    if (size > SIZE_MAX - kHeaderSize) return nullptr;
    return StoreSize(std::malloc(size + kHeaderSize), size);
  }
  static void* Calloc(size_t count, size_t size);  // zero-filled
  static void* Realloc(void* p, size_t size);
  static void Free(void* p) {  // null is ignored
    if (p != nullptr) std::free(static_cast<char*>(p) - kHeaderSize);
  }
  static size_t GetSize(const void* p);  // the size stored with the block

 private:
  static void* StoreSize(void* block, size_t size) {
    if (block == nullptr) return nullptr;
    *static_cast<size_t*>(block) = size;
    return static_cast<char*>(block) + kHeaderSize;
  }
};
