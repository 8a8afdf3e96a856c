// The interface every allocator of the memory manager implements, with the statistics all of
// them keep: allocated, overhead, reserved and peak bytes and the allocation count.
#pragma once

#include <cstddef>
#include <cstdint>

class BaseAllocator {
 public:
  explicit BaseAllocator(const char* name);
  virtual ~BaseAllocator() = default;
  BaseAllocator(const BaseAllocator&) = delete;
  BaseAllocator& operator=(const BaseAllocator&) = delete;

  virtual void* Allocate(size_t size, int align) = 0;
  virtual void* Reallocate(void* p, size_t size, int align);  // the base gives null
  virtual void Deallocate(void* p) = 0;
  virtual bool Contains(const void* p) = 0;
  // Contains(p), and when true Deallocate(p), as one step; allocators with a lock take it once.
  virtual bool TryDeallocate(void* p);
  // Contains(p), and when true *result = Reallocate(p, size, align), as one step.
  virtual bool TryReallocate(void* p, size_t size, int align, void** result);

  virtual bool IsHealthy() { return true; }
  virtual size_t GetAllocatedBytes() { return m_AllocatedBytes; }
  virtual size_t GetTotalUsedBytes() { return m_AllocatedBytes + m_OverheadBytes; }
  virtual size_t GetReservedBytes() { return m_ReservedBytes; }
  virtual size_t GetPeakAllocatedBytes() { return m_PeakAllocatedBytes; }
  // Counters of used and free blocks per power-of-two size class; left unchanged by default.
  virtual void GetFreeCountsBySize(uint32_t* /*counts*/, int /*count*/) {}
  virtual void GetUsedCountsBySize(uint32_t* /*counts*/, int /*count*/) {}
  virtual size_t GetAllocationSize(const void* /*p*/) { return 0; }
  virtual void* GetAllocationHeader(const void* /*p*/) { return nullptr; }
  virtual const char* GetName() { return m_Name; }

  virtual size_t GetOverheadBytes() { return m_OverheadBytes; }
  virtual size_t GetAllocationCount() { return m_AllocationCount; }
  int GetAllocatorIndex() const { return m_AllocatorIndex; }

 protected:
  void RegisterAllocation(size_t size, size_t overhead) {
    m_AllocatedBytes += size;
    m_OverheadBytes += overhead;
    if (m_AllocatedBytes > m_PeakAllocatedBytes) m_PeakAllocatedBytes = m_AllocatedBytes;
    ++m_AllocationCount;
  }
  void RegisterDeallocation(size_t size, size_t overhead) {
    m_AllocatedBytes -= size;
    m_OverheadBytes -= overhead;
    --m_AllocationCount;
  }

  const char* m_Name;
  int m_AllocatorIndex;
  // 64-bit here: a process may hold more than 4 GiB.
  size_t m_AllocatedBytes = 0;
  size_t m_ReservedBytes = 0;
  size_t m_OverheadBytes = 0;
  size_t m_PeakAllocatedBytes = 0;
  size_t m_AllocationCount = 0;
};
