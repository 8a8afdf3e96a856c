/*
 * Allocates zeroed blocks, resizes blocks and reads their sizes, all through the header before
 * each block.
 */
#include "core/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

void* LowLevelAllocator::Calloc(size_t count, size_t size) {
  // Dividing keeps count * size + 16 from wrapping around; a zero size skips the division.
  if (size != 0 && count > (SIZE_MAX - kHeaderSize) / size) return nullptr;
  const size_t bytes = count * size;
  return StoreSize(std::calloc(1, bytes + kHeaderSize), bytes);
}

void* LowLevelAllocator::Realloc(void* p, size_t size) {
  if (p == nullptr) return Malloc(size);
  if (size > SIZE_MAX - kHeaderSize) return nullptr;
  // When realloc fails, the old block and its stored size stay as they were.
  return StoreSize(std::realloc(static_cast<char*>(p) - kHeaderSize, size + kHeaderSize), size);
}

size_t LowLevelAllocator::GetSize(const void* p) {
  return *reinterpret_cast<const size_t*>(static_cast<const char*>(p) - kHeaderSize);
}
