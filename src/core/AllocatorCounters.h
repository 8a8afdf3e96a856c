// The statistics of an allocator that many threads use at once: allocated and overhead bytes and
// the allocation count, kept per thread (one cache line per statistics slot, written only by the
// slot's thread) and summed when read, so that counting takes no atomic operation. Overhead is
// counted as a usual amount per block (given when read) and what blocks have beyond it, which
// most blocks leave untouched. The peak is
// taken from a shared total that each slot brings up to date whenever its own bytes moved by
// more than kPublishBytes since, and from every read; it may be off by that much per thread.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/ThreadCache.h"

class AllocatorCounters {
 public:
  static constexpr size_t kPublishBytes = 16384;

  // extraOverhead: the block's overhead beyond the usual.
  void Add(size_t size, size_t extraOverhead) { Change(size, extraOverhead, 1); }
  void Remove(size_t size, size_t extraOverhead) {
    Change(0 - size, 0 - extraOverhead, size_t(0) - 1);
  }

  size_t GetAllocatedBytes() const { return Sum(&Slot::allocated); }
  size_t GetOverheadBytes(size_t usualOverhead) const {
    return usualOverhead * Sum(&Slot::count) + Sum(&Slot::extraOverhead);
  }
  size_t GetAllocationCount() const { return Sum(&Slot::count); }
  size_t GetPeakAllocatedBytes();

 private:
  struct alignas(64) Slot {
    std::atomic<size_t> allocated{0};
    std::atomic<size_t> extraOverhead{0};
    std::atomic<size_t> count{0};
    std::atomic<size_t> published{0};  // the allocated bytes last added to m_Total
  };

  // Sizes are added modulo 2^64: a block freed on another thread than the one that allocated it
  // makes one slot's count go "negative", and the sum comes out right.
  void Change(size_t size, size_t extraOverhead, size_t count) {
    const int index = threadcache::CurrentSlot();
    Slot& slot = m_Slots[index];
    if (__builtin_expect(index == 0, 0)) return ChangeShared(size, extraOverhead, count);
    // Only this thread writes the slot: plain loads and stores, atomic only for the readers.
    const size_t allocated = slot.allocated.load(std::memory_order_relaxed) + size;
    slot.allocated.store(allocated, std::memory_order_relaxed);
    if (extraOverhead != 0)
      slot.extraOverhead.store(slot.extraOverhead.load(std::memory_order_relaxed) + extraOverhead,
                               std::memory_order_relaxed);
    slot.count.store(slot.count.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    const size_t moved = allocated - slot.published.load(std::memory_order_relaxed);
    if (__builtin_expect(moved + kPublishBytes > 2 * kPublishBytes, 0)) Publish(slot, allocated);
  }
  void ChangeShared(size_t size, size_t extraOverhead, size_t count);
  void Publish(Slot& slot, size_t allocated);
  void RaisePeak(size_t total);
  size_t Sum(std::atomic<size_t> Slot::*field) const {
    size_t total = 0;
    for (const Slot& slot : m_Slots) total += (slot.*field).load(std::memory_order_relaxed);
    return total;
  }

  Slot m_Slots[threadcache::kSlotCount];
  std::atomic<size_t> m_Total{0};  // the published bytes of every slot
  std::atomic<size_t> m_Peak{0};
};
