// Allocator adaptor for standard containers and strings whose memory carries a memory label.
#pragma once

#include <cstddef>

#include "core/MemoryManager.h"

template <class T>
class StlAllocator {
 public:
  typedef T value_type;

  explicit StlAllocator(MemoryLabel label = kMemSTL) noexcept : m_Label(label) {}
  template <class U>
  StlAllocator(const StlAllocator<U>& other) noexcept : m_Label(other.GetLabel()) {}

  T* allocate(size_t count) {
    const int align = alignof(T) > 16 ? static_cast<int>(alignof(T)) : 16;
    return static_cast<T*>(MallocAlignedWithLabel(count * sizeof(T), align, m_Label, 0,
                                                  "Runtime/Allocator/STLAllocator", 54));
  }
  void deallocate(T* p, size_t) { FreeWithLabel(p, m_Label); }

  MemoryLabel GetLabel() const { return m_Label; }

  // Any instance frees what another allocated: the manager finds the owning allocator.
  template <class U>
  bool operator==(const StlAllocator<U>&) const noexcept {
    return true;
  }

 private:
  MemoryLabel m_Label;
};
