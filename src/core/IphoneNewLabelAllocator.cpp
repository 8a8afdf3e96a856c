/*
 * Bends the default heap to the rules operator new and delete need: a size of zero becomes one
 * byte, and a foreign pointer has size 0.
 */
#include "core/IphoneNewLabelAllocator.h"

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int align) {
  // realloc(p, 0) would free the block.
  return KorvaDefaultAllocator<LowLevelAllocator, false>::Reallocate(p, size == 0 ? 1 : size,
                                                                     align);
}

bool IphoneNewLabelAllocator::TryReallocate(void* p, size_t size, int align, void** result) {
  return KorvaDefaultAllocator<LowLevelAllocator, false>::TryReallocate(p, size == 0 ? 1 : size,
                                                                        align, result);
}

size_t IphoneNewLabelAllocator::GetAllocationSize(const void* p) {
  // Ownership is tested first, so the base class is asked only about blocks it holds.
  return Contains(p) ? KorvaDefaultAllocator<LowLevelAllocator, false>::GetAllocationSize(p) : 0;
}
