#include "core/DefaultAllocator.h"

#include <cstring>

#include "core/Logging.h"

template <class LowLevel, bool Counted>
void* KorvaDefaultAllocator<LowLevel, Counted>::AllocateSlow(size_t size, int align) {
  const int alignLog2 = DefaultAllocationHeader::AlignLog2(align);
  if (size == 0 || size > DefaultAllocationHeader::kMaxSize || alignLog2 < 0) return nullptr;
  uint8_t mark;
  void* p = NewBlock(size, alignLog2, &mark);
  if (__builtin_expect(p == nullptr, 0)) return nullptr;
  if (__builtin_expect(!m_Table.Set(p, mark), 0)) {  // no table node could be created
    ReleaseBlock(p, mark);
    return nullptr;
  }
  Count(size, alignLog2);
  return p;
}

template <class LowLevel, bool Counted>
void* KorvaDefaultAllocator<LowLevel, Counted>::FinishCachedAllocation(void* raw, size_t size,
                                                                       int sizeClass) {
  WriteGeneration(raw);
  void* p = PlaceBlock(raw, size, kUsualAlignLog2);
  if (!m_Table.Set(p, threadcache::AllocationMark())) {
    threadcache::Free(raw, sizeClass);
    return nullptr;
  }
  Count(size, kUsualAlignLog2);
  return p;
}

template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::TryDeallocateSlow(void* p) {
  if (p == nullptr) return false;
  uint8_t* at = m_Table.Locate(p);
  return at != nullptr && FreeMarked(p, at, __atomic_load_n(at, __ATOMIC_RELAXED));
}

template <class LowLevel, bool Counted>
typename KorvaDefaultAllocator<LowLevel, Counted>::Claim
KorvaDefaultAllocator<LowLevel, Counted>::ClaimMark(uint8_t* at, uint8_t mark) {
  if (mark == 0) return Claim::kNotOurs;
  if (mark == kUncachedMark) {
    // Of two threads freeing the block one clears the mark; the other is told it is not ours.
    return AtomicRadixByteTable::TakeMarkIf(at, kUncachedMark) ? Claim::kClaimed : Claim::kNotOurs;
  }
  if (mark != threadcache::OwnMark()) return Claim::kOtherSlot;
  __atomic_store_n(at, 0, __ATOMIC_RELAXED);
  return Claim::kClaimed;
}

template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::FreeMarked(void* p, uint8_t* at, uint8_t mark) {
  switch (ClaimMark(at, mark)) {
    case Claim::kNotOurs:
      return false;
    case Claim::kOtherSlot:
      return FreeOfOtherSlot(p, mark);
    case Claim::kClaimed:
      break;
  }
  UncountHeader(p);
  ReleaseBlock(p, mark);
  return true;
}

template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::FreeOfOtherSlot(void* p, uint8_t mark) {
  const uint64_t header = HeaderWord(p);
  const threadcache::PendingFree free{p,
                                      this,
                                      &SettleQueued,
                                      GenerationOf(p),
                                      static_cast<uint32_t>(SizeOf(header)),
                                      mark,
                                      static_cast<uint8_t>(AlignLog2Of(header))};
  switch (threadcache::HandOverFree(free, &SettleNow)) {
    case threadcache::HandOver::kQueued:
    case threadcache::HandOver::kSettled:
      Uncount(free.size, free.alignLog2);
      return true;
    case threadcache::HandOver::kAlreadyQueued:
    case threadcache::HandOver::kNotSettled:
      break;
  }
  return false;
}

// Under the lock of the block's slot, which no thread holds: nobody else changes the mark.
template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::SettleNow(const threadcache::PendingFree& free) {
  auto* self = static_cast<KorvaDefaultAllocator*>(free.allocator);
  uint8_t* at = self->m_Table.Locate(free.block);
  // The generation tells a block freed and handed out again since the caller looked at it.
  if (at == nullptr || __atomic_load_n(at, __ATOMIC_RELAXED) != free.mark ||
      GenerationOf(free.block) != free.generation)
    return false;
  __atomic_store_n(at, 0, __ATOMIC_RELAXED);
  ReleaseBlock(free.block, free.mark);
  return true;
}

// On the owner's thread.
template <class LowLevel, bool Counted>
void KorvaDefaultAllocator<LowLevel, Counted>::SettleQueued(const threadcache::PendingFree& free) {
  auto* self = static_cast<KorvaDefaultAllocator*>(free.allocator);
  uint8_t* at = self->m_Table.Locate(free.block);
  if (at != nullptr && __atomic_load_n(at, __ATOMIC_RELAXED) == free.mark &&
      GenerationOf(free.block) == free.generation) {
    __atomic_store_n(at, 0, __ATOMIC_RELAXED);
    ReleaseBlock(free.block, free.mark);
    return;
  }
  // The owner freed the block itself meanwhile: this free was a second one. Its statistics go
  // back; the block is left as it is.
  self->Count(free.size, free.alignLog2);
  LogAt(kLogModeError,
        "Freeing memory that no allocator owns (freed again on another thread); it is left alone",
        LogSite{"Runtime/Allocator/MemoryManager", __LINE__});
}

template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::Contains(const void* p) {
  const uint8_t* at = m_Table.Locate(p);
  if (at == nullptr) return false;
  const uint8_t mark = __atomic_load_n(at, __ATOMIC_ACQUIRE);
  if (mark == 0) return false;
  // A cached block is ours unless its free is queued for its slot's thread.
  return mark == kUncachedMark || !threadcache::IsFreeQueued(mark, p);
}

template <class LowLevel, bool Counted>
void* KorvaDefaultAllocator<LowLevel, Counted>::Reallocate(void* p, size_t size, int align) {
  if (p == nullptr) return Allocate(size, align);
  void* result = nullptr;
  // A block that is not (or no longer) this allocator's is left alone.
  return TryReallocate(p, size, align, &result) ? result : nullptr;
}

template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::TryReallocate(void* p, size_t size, int align,
                                                             void** result) {
  if (p == nullptr) return false;
  const int alignLog2 = DefaultAllocationHeader::AlignLog2(align);
  if (size > DefaultAllocationHeader::kMaxSize || alignLog2 < 0) {
    // Refused before anything changes; still ours when the mark is set.
    if (!Contains(p)) return false;
    *result = nullptr;
    return true;
  }
  uint8_t* at = m_Table.Locate(p);
  if (at == nullptr) return false;
  const uint8_t mark = __atomic_load_n(at, __ATOMIC_RELAXED);
  switch (ClaimMark(at, mark)) {
    case Claim::kNotOurs:
      return false;
    case Claim::kOtherSlot:
      return ReallocateOfOtherSlot(p, mark, size, alignLog2, result);
    case Claim::kClaimed:
      break;
  }
  *result = ReallocateOwned(p, mark, size, alignLog2);
  return true;
}

template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::ReallocateOfOtherSlot(void* p, uint8_t mark,
                                                                     size_t size, int alignLog2,
                                                                     void** result) {
  const size_t oldSize = DefaultAllocationHeader::Of(p)->GetSize();
  uint8_t newMark;
  void* q = NewBlock(size, alignLog2, &newMark);
  if (q != nullptr && !m_Table.Set(q, newMark)) {
    ReleaseBlock(q, newMark);
    q = nullptr;
  }
  if (q == nullptr) {  // the old block stays as it is
    *result = nullptr;
    return true;
  }
  std::memcpy(q, p, size < oldSize ? size : oldSize);
  if (!FreeOfOtherSlot(p, mark)) {  // freed meanwhile: not ours any more
    m_Table.Clear(q);
    ReleaseBlock(q, newMark);
    return false;
  }
  Count(size, alignLog2);
  *result = q;
  return true;
}

template <class LowLevel, bool Counted>
void* KorvaDefaultAllocator<LowLevel, Counted>::ReallocateOwned(void* p, uint8_t mark, size_t size,
                                                                int alignLog2) {
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  const size_t oldSize = header->GetSize();
  const int oldAlignLog2 = header->GetAlignLog2();
  const size_t oldOffset = header->GetOffset();
  void* oldRaw = static_cast<char*>(p) - oldOffset - DefaultAllocationHeader::kSize;
  const size_t kept = size < oldSize ? size : oldSize;
  const bool oldCached = mark != kUncachedMark;
  const bool newCached = IsCached(size, alignLog2);

  void* q;
  uint8_t newMark = mark;
  if (oldCached && newCached &&
      threadcache::ClassOf(size + kCachedPrefix) == threadcache::ClassOf(oldSize + kCachedPrefix)) {
    q = PlaceBlock(oldRaw, size, alignLog2);  // the same class: the block stays where it is
  } else if (!oldCached && !newCached) {
    // The data sits at the old offset until it is moved, so the new raw block must reach past it
    // even when a smaller alignment makes the new block itself shorter.
    const int placementLog2 = DefaultAllocationHeader::PlacementLog2(alignLog2);
    size_t rawSize = DefaultAllocationHeader::RawSize(size, size_t(1) << placementLog2);
    if (rawSize < oldOffset + DefaultAllocationHeader::kSize + kept)
      rawSize = oldOffset + DefaultAllocationHeader::kSize + kept;
    void* raw = LowLevel::Realloc(oldRaw, rawSize);
    if (raw == nullptr) {
      m_Table.Set(p, mark);  // the old block stays allocated and counted; its node exists
      return nullptr;
    }
    const uintptr_t alignBytes = uintptr_t(1) << placementLog2;
    const uintptr_t rawAddress = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t user =
        (rawAddress + DefaultAllocationHeader::kSize + alignBytes - 1) & ~(alignBytes - 1);
    const size_t newOffset = user - DefaultAllocationHeader::kSize - rawAddress;
    if (newOffset != oldOffset)
      std::memmove(reinterpret_cast<void*>(user),
                   static_cast<char*>(raw) + oldOffset + DefaultAllocationHeader::kSize, kept);
    q = PlaceBlock(raw, size, alignLog2);
  } else {
    q = NewBlock(size, alignLog2, &newMark);
    if (q == nullptr) {
      m_Table.Set(p, mark);
      return nullptr;
    }
    std::memcpy(q, p, kept);
    ReleaseBlock(p, mark);
  }
  Uncount(oldSize, oldAlignLog2);
  if (!m_Table.Set(q, newMark)) {
    // No table node could be created for the new address: the block cannot be tracked.
    ReleaseBlock(q, newMark);
    return nullptr;
  }
  Count(size, alignLog2);
  return q;
}

template class KorvaDefaultAllocator<LowLevelAllocator, true>;
template class KorvaDefaultAllocator<LowLevelAllocator, false>;
