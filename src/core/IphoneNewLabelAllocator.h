// The allocator behind operator new and delete: the system heap itself, with a lock-free bit
// table of the blocks it handed out so that it can answer Contains for any pointer safely.
#pragma once

#include "core/BaseAllocator.h"
#include "core/RadixBitTable.h"

class IphoneNewLabelAllocator final : public BaseAllocator {
 public:
  explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

  void* Allocate(size_t size, int align) override;
  void* Reallocate(void* p, size_t size, int align) override;
  void Deallocate(void* p) override;
  bool Contains(const void* p) override { return m_Blocks.Test(p); }
  bool TryDeallocate(void* p) override;
  size_t GetAllocationSize(const void* p) override;

 private:
  AtomicRadixByteTable m_Blocks;
};
