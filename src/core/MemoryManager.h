// The allocation functions every engine area uses: each block is allocated and freed under a
// memory label, which routes it to one of the memory manager's allocators.
#pragma once

#include <cstddef>
#include <string>

#include "core/MemoryLabel.h"

// Options bit 0: the allocation may fail; null is returned without the out-of-memory report.
enum AllocationOptions : int { kAllocateOptionNone = 0, kAllocateOptionMayFail = 1 };

// Size 0 gives null. Alignment 16.
void* MallocWithLabel(size_t size, MemoryLabel label, const char* file, int line);
void* MallocAlignedWithLabel(size_t size, int align, MemoryLabel label, int options,
                             const char* file, int line);
void* ReallocAlignedWithLabel(void* p, size_t size, int align, MemoryLabel label, int options,
                              const char* file, int line);
void FreeWithLabel(void* p, MemoryLabel label);  // null is ignored
void FreeWithLabelAt(void* p, MemoryLabel label, const char* file, int line);

// Gives the calling thread its own temporary stack allocator of stackSize bytes (the main thread
// 262144, engine threads 131072), and takes it away.
void MemoryManagerThreadInitialize(size_t stackSize);
void MemoryManagerThreadCleanup();

#define KORVA_MALLOC(label, size) MallocWithLabel((size), (label), __FILE__, __LINE__)
#define KORVA_FREE(label, p) FreeWithLabel((p), (label))

class BaseAllocator;
class StackAllocator;
template <class Inner>
class TLSAllocator;

// The process-wide memory manager: maps each label to an allocator and routes allocation through
// it. Built on first use inside a static block, before any heap exists; never destroyed.
class MemoryManager {
 public:
  static constexpr int kMaxAllocators = 16;
  static constexpr int kMainThreadTempSize = 262144;
  static constexpr int kEngineThreadTempSize = 131072;

  MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  // Null for label 147 and above: no allocator serves custom labels.
  BaseAllocator* GetAllocator(MemoryLabel label);
  BaseAllocator* GetAllocatorContainingPtr(const void* p);
  BaseAllocator* GetAllocatorAt(int index) const {
    return index < m_AllocatorCount ? m_Allocators[index] : nullptr;
  }
  int GetAllocatorCount() const { return m_AllocatorCount; }
  TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator; }

  void* Allocate(size_t size, int align, MemoryLabel label, int options, const char* file,
                 int line);
  void* Reallocate(void* p, size_t size, int align, MemoryLabel label, int options,
                   const char* file, int line);
  void Deallocate(void* p, MemoryLabel label);
  void DeallocateAnyAllocator(void* p, MemoryLabel label);

  void ThreadInitialize(size_t stackSize);
  void ThreadCleanup();

  // Appends the per-allocator overview; String is std::string or a labelled string.
  template <class String>
  void LogMemoryOverview(String& text, MemoryLabel label);
  void OutOfMemoryError(const void* result, size_t size, int align, MemoryLabel label,
                        const char* file, int line);

 private:
  void RegisterAllocator(BaseAllocator* allocator);

  TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
  BaseAllocator* m_Allocators[kMaxAllocators] = {};
  int m_AllocatorCount = 0;
  BaseAllocator* m_LabelAllocators[kMemLabelCount] = {};
};

MemoryManager& GetMemoryManager();

// The static block the manager and its allocators are placed in, sized from the classes.
size_t GetMemoryManagerStaticBlockSize();
size_t GetMemoryManagerStaticBlockUsed();

// After an out-of-memory report without the may-fail bit the program aborts: callers do not
// check for null. Tests turn this off to look at the report.
void SetAbortOnOutOfMemory(bool abortOnOutOfMemory);
