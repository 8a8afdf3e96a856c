// A last-in-first-out allocator for short-lived temporary memory: allocations are pointer bumps
// inside one preallocated block, frees out of order are deferred by a bit, and what does not fit
// is served from the heap under the "TempOverflow" label. One per thread, without a lock.
#pragma once

#include "core/BaseAllocator.h"

class StackAllocator final : public BaseAllocator {
 public:
  // Right before every user pointer. The pointers make it 24 bytes here.
  struct Header {
    size_t sizeTimesTwo;  // size x 2; bit 0: freed
    char* previous;       // user pointer of the allocation below, null for the first
    char* memory;         // where the allocation's memory starts: inside the block, or overflow
  };

  StackAllocator(size_t blockSize, const char* name);
  ~StackAllocator() override;

  void* Allocate(size_t size, int align) override;
  void* Reallocate(void* p, size_t size, int align) override;
  void Deallocate(void* p) override;
  bool Contains(const void* p) override;
  size_t GetAllocationSize(const void* p) override { return HeaderOf(p)->sizeTimesTwo >> 1; }
  void* GetAllocationHeader(const void* p) override { return HeaderOf(p); }

  const char* GetBlockStart() const { return m_Block; }
  void* GetLastAllocation() const { return m_Last; }

  static Header* HeaderOf(const void* p) {
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
  }

 private:
  bool InBlock(const void* p) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Block);
    return a >= start && a < start + m_BlockSize;
  }
  void Pop(char* p);

  char* m_Block;
  size_t m_BlockSize;
  char* m_Last = nullptr;
};
