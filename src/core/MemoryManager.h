// The allocation functions every engine area uses: each block is allocated and freed under a
// memory label, which routes it to one of the memory manager's allocators.
#pragma once

#include <cstddef>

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
