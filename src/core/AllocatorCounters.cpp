#include "core/AllocatorCounters.h"

void AllocatorCounters::ChangeShared(size_t size, size_t extraOverhead, size_t count) {
  // A thread's first count sets it up; it then counts in a slot of its own if one is free.
  if (!threadcache::IsSetUp() && threadcache::SetUpThread() != 0)
    return Change(size, extraOverhead, count);
  Slot& slot = m_Slots[0];
  slot.allocated.fetch_add(size, std::memory_order_relaxed);
  slot.extraOverhead.fetch_add(extraOverhead, std::memory_order_relaxed);
  slot.count.fetch_add(count, std::memory_order_relaxed);
  // The shared slot is always published.
  RaisePeak(m_Total.fetch_add(size, std::memory_order_relaxed) + size);
}

void AllocatorCounters::Publish(Slot& slot, size_t allocated) {
  const size_t moved = allocated - slot.published.load(std::memory_order_relaxed);
  slot.published.store(allocated, std::memory_order_relaxed);
  RaisePeak(m_Total.fetch_add(moved, std::memory_order_relaxed) + moved);
}

void AllocatorCounters::RaisePeak(size_t total) {
  // A total that is "negative" for a moment (frees published before their allocations) is no peak.
  if (static_cast<ptrdiff_t>(total) < 0) return;
  size_t peak = m_Peak.load(std::memory_order_relaxed);
  while (total > peak && !m_Peak.compare_exchange_weak(peak, total, std::memory_order_relaxed)) {
  }
}

size_t AllocatorCounters::GetPeakAllocatedBytes() {
  RaisePeak(GetAllocatedBytes());
  return m_Peak.load(std::memory_order_relaxed);
}
