#include "core/DefaultAllocator.h"

#include <cstring>




template <class LowLevel>
bool KorvaDefaultAllocator<LowLevel>::Register(void* p, size_t size, size_t overhead, RadixBitTable::Nodes* spares) {
  bool registered = false;
  for (;;) {
    unsigned missing = 0;
    {
      FutexLockHolder hold(m_Lock);
      if (__builtin_expect(!spares->Empty(), 0)) m_Table.AddSpares(spares);
      const RadixBitTable::SetResult result = m_Table.TrySet(p, &m_OverheadBytes, &missing);
      if (__builtin_expect(result == RadixBitTable::SetResult::kSet, 1)) {
        RegisterAllocation(size, overhead);
        registered = true;
      } else if (result == RadixBitTable::SetResult::kNotCovered) {
        missing = 0;
      }
    }
    if (registered || missing == 0) break;
    // Another thread may take the new nodes before the next round; it then made progress.
    if (!RadixBitTable::CreateNodes(missing, spares)) break;
  }
  if (__builtin_expect(!spares->Empty(), 0)) RadixBitTable::FreeNodes(spares);
  return registered;
}



template <class LowLevel>
void KorvaDefaultAllocator<LowLevel>::Deallocate(void* p) {
  if (p == nullptr) return;
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  RadixBitTable::Nodes released;
  {
    FutexLockHolder hold(m_Lock);
    RegisterDeallocation(header->GetSize(), (size_t(1) << header->GetAlignLog2()) + 7);
    m_Table.Clear(p, &m_OverheadBytes, &released);
  }
  if (__builtin_expect(!released.Empty(), 0)) RadixBitTable::FreeNodes(&released);
  Release(p);
}


template <class LowLevel>
bool KorvaDefaultAllocator<LowLevel>::Contains(const void* p) {
  FutexLockHolder hold(m_Lock);
  return m_Table.Test(p);
}

template <class LowLevel>
void* KorvaDefaultAllocator<LowLevel>::Reallocate(void* p, size_t size, int align) {
  if (p == nullptr) return Allocate(size, align);
  if (size > DefaultAllocationHeader::kMaxSize || DefaultAllocationHeader::AlignLog2(align) < 0) return nullptr;
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  RadixBitTable::Nodes released;
  {
    FutexLockHolder hold(m_Lock);
    RegisterDeallocation(header->GetSize(), (size_t(1) << header->GetAlignLog2()) + 7);
    m_Table.Clear(p, &m_OverheadBytes, &released);
  }
  return ReallocateUnregistered(p, size, align, &released);
}

template <class LowLevel>
bool KorvaDefaultAllocator<LowLevel>::TryReallocate(void* p, size_t size, int align, void** result) {
  if (p == nullptr) return false;
  if (size > DefaultAllocationHeader::kMaxSize || DefaultAllocationHeader::AlignLog2(align) < 0) {
    // Refused before anything changes, as Reallocate does; still ours when the bit is set.
    if (!Contains(p)) return false;
    *result = nullptr;
    return true;
  }
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  RadixBitTable::Nodes released;
  {
    FutexLockHolder hold(m_Lock);
    if (!m_Table.Clear(p, &m_OverheadBytes, &released)) return false;
    RegisterDeallocation(header->GetSize(), (size_t(1) << header->GetAlignLog2()) + 7);
  }
  *result = ReallocateUnregistered(p, size, align, &released);
  return true;
}

template <class LowLevel>
void* KorvaDefaultAllocator<LowLevel>::ReallocateUnregistered(void* p, size_t size, int align,
                                                              RadixBitTable::Nodes* released) {
  const int alignLog2 = DefaultAllocationHeader::AlignLog2(align);
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  const size_t oldSize = header->GetSize();
  const size_t oldOverhead = (size_t(1) << header->GetAlignLog2()) + 7;
  const size_t oldOffset = header->GetOffset();
  void* oldRaw = static_cast<char*>(p) - oldOffset - DefaultAllocationHeader::kSize;

  // The data sits at the old offset until it is moved, so the new raw block must reach past it
  // even when a smaller alignment makes the new block itself shorter.
  const size_t kept = size < oldSize ? size : oldSize;
  size_t rawSize = DefaultAllocationHeader::RawSize(size, align);
  if (rawSize < oldOffset + DefaultAllocationHeader::kSize + kept)
    rawSize = oldOffset + DefaultAllocationHeader::kSize + kept;
  void* raw = LowLevel::Realloc(oldRaw, rawSize);
  if (raw == nullptr) {
    // The old block stays allocated, registered and counted; the nodes that went with its bit
    // come back as they were.
    Register(p, oldSize, oldOverhead, released);
    return nullptr;
  }

  const uintptr_t alignBytes = uintptr_t(1) << alignLog2;
  const uintptr_t rawAddress = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t user = (rawAddress + DefaultAllocationHeader::kSize + alignBytes - 1) & ~(alignBytes - 1);
  const size_t newOffset = user - DefaultAllocationHeader::kSize - rawAddress;
  if (newOffset != oldOffset) {
    std::memmove(reinterpret_cast<void*>(user),
                 static_cast<char*>(raw) + oldOffset + DefaultAllocationHeader::kSize, kept);
  }
  void* q = PlaceBlock(raw, size, alignLog2);
  // The nodes released with the old bit serve the new one: a growing block that moves to another
  // part of the address space does not pay for fresh zero-filled nodes.
  if (Register(q, size, static_cast<size_t>(align) + 7, released)) return q;
  // No table node could be created for the new address: the block cannot be tracked.
  LowLevel::Free(raw);
  return nullptr;
}

template class KorvaDefaultAllocator<LowLevelAllocator>;
