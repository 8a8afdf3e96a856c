// The allocator behind operator new and delete: the default heap's blocks, caches and lock-free
// ownership table under a name of its own, without statistics and with the system heap's rules
// for reallocation (a size of 0 keeps a block).
#pragma once

#include "core/DefaultAllocator.h"

class IphoneNewLabelAllocator final : public KorvaDefaultAllocator<LowLevelAllocator, false> {
 public:
  explicit IphoneNewLabelAllocator(const char* name)
      : KorvaDefaultAllocator<LowLevelAllocator, false>(name) {}

  void* Reallocate(void* p, size_t size, int align) override;
  bool TryReallocate(void* p, size_t size, int align, void** result) override;
  // 0 for a pointer that is not one of its blocks.
  size_t GetAllocationSize(const void* p) override;
};
