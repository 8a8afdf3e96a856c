#include "core/DefaultAllocator.h"

#include <cstring>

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
  void* p = PlaceBlock(raw, size, kUsualAlignLog2);
  if (!m_Table.Set(p, static_cast<uint8_t>(sizeClass))) {
    threadcache::Free(raw, sizeClass);
    return nullptr;
  }
  Count(size, kUsualAlignLog2);
  return p;
}

template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::TryDeallocateSlow(void* p) {
  if (p == nullptr) return false;
  return Release(p, m_Table.TestAndClear(p));
}

template <class LowLevel, bool Counted>
bool KorvaDefaultAllocator<LowLevel, Counted>::Release(void* p, uint8_t mark) {
  if (mark == 0) return false;
  UncountHeader(p);
  ReleaseBlock(p, mark);
  return true;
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
  const uint8_t mark = m_Table.TestAndClear(p);
  if (mark == 0) return false;
  *result = ReallocateOwned(p, mark, size, alignLog2);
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
  if (oldCached && newCached && threadcache::SizeClass(size + kCachedPrefix) == mark) {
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
