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

  // The common cases, a bump inside the block and a free of the last allocation, are inline.
  void* Allocate(size_t size, int align) override {
    if (void* p = AllocateInBlock(size, align)) return p;
    return AllocateOutside(size, align);
  }
  // A bump inside the block; null when the allocation does not fit there.
  void* AllocateInBlock(size_t size, int align) {
    const size_t a = EffectiveAlign(align);
    const uintptr_t start = (m_Top + a - 1) & ~(a - 1);
    const size_t headerSpace = (sizeof(Header) + a - 1) & ~(a - 1);
    const size_t total = (size + headerSpace + a - 1) & ~(a - 1);
    // start inside the block and total less than the bytes left after it; an overflow allocation
    // on top puts start outside, and the offset then wraps past the block size.
    const uintptr_t offset = start - reinterpret_cast<uintptr_t>(m_Block);
    if (__builtin_expect((align & (align - 1)) == 0 && size <= kMaxSize && offset < m_BlockSize &&
                             total < m_BlockSize - offset,
                         1))
      return Place(reinterpret_cast<char*>(start), headerSpace, size);
    return nullptr;
  }
  void Deallocate(void* pointer) override {
    if (pointer == nullptr) return;
    char* p = static_cast<char*>(pointer);
    Header* header = HeaderOf(p);
    if ((header->sizeTimesTwo & 1) == 0)
      RegisterDeallocation(header->sizeTimesTwo >> 1, sizeof(Header));
    if (p != m_Last) {
      header->sizeTimesTwo |= 1;  // released once everything above it is gone
      return;
    }
    Pop(header);
  }
  // Deallocate(p) for the last allocation, the common case, which needs no Contains: the last
  // allocation is always this allocator's. False, doing nothing, for any other pointer.
  bool DeallocateLast(const void* p) {
    if (p != m_Last || p == nullptr) return false;
    Header* header = HeaderOf(p);
    RegisterDeallocation(header->sizeTimesTwo >> 1,
                         sizeof(Header));  // the last is never marked freed
    Pop(header);
    return true;
  }
  bool Contains(const void* p) override {
    if (m_Last == nullptr) return false;
    if (InBlock(p)) return true;
    return OverflowContains(p);
  }
  void* Reallocate(void* p, size_t size, int align) override;
  size_t GetAllocationSize(const void* p) override { return HeaderOf(p)->sizeTimesTwo >> 1; }
  void* GetAllocationHeader(const void* p) override { return HeaderOf(p); }

  const char* GetBlockStart() const { return m_Block; }
  void* GetLastAllocation() const { return m_Last; }

  static Header* HeaderOf(const void* p) {
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) -
                                     sizeof(Header));
  }

 private:
  static constexpr size_t kMaxSize = SIZE_MAX >> 2;

  // The header holds pointers, so no allocation is aligned to less than they need.
  static size_t EffectiveAlign(int align) {
    const size_t a = align > 0 ? static_cast<size_t>(align) : 1;
    return a < alignof(Header) ? alignof(Header) : a;
  }
  char* Place(char* memory, size_t headerSpace, size_t size) {
    char* p = memory + headerSpace;
    Header* header = HeaderOf(p);
    header->sizeTimesTwo = size << 1;
    header->previous = m_Last;
    header->memory = memory;
    m_Last = p;
    m_Top = reinterpret_cast<uintptr_t>(p) + size;
    RegisterAllocation(size, sizeof(Header));
    return p;
  }
  void* AllocateOutside(size_t size, int align);
  bool OverflowContains(const void* p) const;
  bool InBlock(const void* p) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Block);
    return a >= start && a < start + m_BlockSize;
  }
  // Takes the last allocation off.
  void Pop(Header* header) {
    SetLast(header->previous);
    if (!InBlock(header->memory) ||
        (m_Last != nullptr && (HeaderOf(m_Last)->sizeTimesTwo & 1) != 0))
      FinishPop(header->memory);
  }
  // The last allocation and, kept with it, its end: where the next one is placed from.
  void SetLast(char* last) {
    m_Last = last;
    m_Top = last != nullptr
                ? reinterpret_cast<uintptr_t>(last) + (HeaderOf(last)->sizeTimesTwo >> 1)
                : reinterpret_cast<uintptr_t>(m_Block);
  }
  // After the last allocation was taken off: returns its overflow memory, then pops every
  // already-freed allocation below it.
  void FinishPop(char* memory);

  char* m_Block;
  size_t m_BlockSize;
  char* m_Last = nullptr;
  uintptr_t m_Top;  // end of the last allocation, the block start when there is none
};
