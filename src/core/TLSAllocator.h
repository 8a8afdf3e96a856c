// Forwards every operation to the calling thread's own allocator, found through a thread key.
// A thread without one has nothing to forward to: allocation gives null, Contains false and the
// byte counts 0 (the memory manager tells such threads apart by a zero reserved size).
#pragma once

#include "core/BaseAllocator.h"
#include "core/ThreadSpecificValue.h"

template <class Inner>
class TLSAllocator final : public BaseAllocator {
 public:
  explicit TLSAllocator(const char* name) : BaseAllocator(name) { m_Slot.SetValue(nullptr); }
  ~TLSAllocator() override { m_Slot.SetValue(nullptr); }

  Inner* GetCurrentAllocator() const { return static_cast<Inner*>(m_Slot.GetValue()); }
  void SetCurrentAllocator(Inner* allocator) { m_Slot.SetValue(allocator); }

  void* Allocate(size_t size, int align) override {
    Inner* a = GetCurrentAllocator();
    return a != nullptr ? a->Allocate(size, align) : nullptr;
  }
  void* Reallocate(void* p, size_t size, int align) override {
    Inner* a = GetCurrentAllocator();
    return a != nullptr ? a->Reallocate(p, size, align) : nullptr;
  }
  void Deallocate(void* p) override {
    if (Inner* a = GetCurrentAllocator()) a->Deallocate(p);
  }
  bool Contains(const void* p) override {
    Inner* a = GetCurrentAllocator();
    return a != nullptr && a->Contains(p);
  }
  bool TryDeallocate(void* p) override {
    Inner* a = GetCurrentAllocator();
    if (a == nullptr || !a->Contains(p)) return false;
    a->Deallocate(p);
    return true;
  }
  size_t GetAllocatedBytes() override {
    Inner* a = GetCurrentAllocator();
    return a != nullptr ? a->GetAllocatedBytes() : 0;
  }
  size_t GetTotalUsedBytes() override {
    Inner* a = GetCurrentAllocator();
    return a != nullptr ? a->GetTotalUsedBytes() : 0;
  }
  size_t GetReservedBytes() override {
    Inner* a = GetCurrentAllocator();
    return a != nullptr ? a->GetReservedBytes() : 0;
  }
  size_t GetAllocationSize(const void* p) override {
    Inner* a = GetCurrentAllocator();
    return a != nullptr ? a->GetAllocationSize(p) : 0;
  }
  void* GetAllocationHeader(const void* p) override {
    Inner* a = GetCurrentAllocator();
    return a != nullptr ? a->GetAllocationHeader(p) : nullptr;
  }

 private:
  ThreadSpecificValue m_Slot;
};
