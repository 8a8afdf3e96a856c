// The allocator behind operator new and delete: the system heap itself, with a lock-free bit
// table of the blocks it handed out so that it can answer Contains for any pointer safely.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/BaseAllocator.h"
#include "core/RadixBitTable.h"

class IphoneNewLabelAllocator final : public BaseAllocator {
 public:
  explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

  // The common case, a 16-aligned malloc block, is inline: operator new lands here directly.
  void* Allocate(size_t size, int align) override {
    if (__builtin_expect(align <= kMallocAlignment, 1)) {
      void* p = std::malloc(size);
      if (__builtin_expect(p != nullptr && (reinterpret_cast<uintptr_t>(p) & (kMallocAlignment - 1)) == 0, 1)) {
        if (__builtin_expect(m_Blocks.Set(p), 1)) return p;
        std::free(p);
        return nullptr;
      }
      return AllocateUnusual(p, size, align);
    }
    return AllocateUnusual(nullptr, size, align);
  }
  void* Reallocate(void* p, size_t size, int align) override;
  void Deallocate(void* p) override;
  bool Contains(const void* p) override { return m_Blocks.Test(p); }
  bool TryDeallocate(void* p) override {
    if (!m_Blocks.TestAndClear(p)) return false;
    std::free(p);
    return true;
  }
  size_t GetAllocationSize(const void* p) override;

 private:
  // What glibc's malloc guarantees here and what the block table needs.
  static constexpr int kMallocAlignment = 16;

  // Allocate once malloc gave p (null, or not 16-aligned as a sanitizer's heap may be), or for
  // a larger alignment (p null).
  void* AllocateUnusual(void* p, size_t size, int align);

  AtomicRadixByteTable m_Blocks;
};
