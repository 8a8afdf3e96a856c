// The system heap with each block's size remembered: every block is taken 16 bytes larger than
// asked, its first word holds the requested size, and the caller gets the block + 16.
#pragma once

#include <cstddef>

class LowLevelAllocator {
 public:
  static constexpr size_t kHeaderSize = 16;

  static void* Malloc(size_t size);                // null when the heap fails
  static void* Calloc(size_t count, size_t size);  // zero-filled
  static void* Realloc(void* p, size_t size);
  static void Free(void* p);                       // null is ignored
  static size_t GetSize(const void* p);            // the size stored with the block
};
