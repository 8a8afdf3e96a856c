#include "core/DefaultAllocator.h"

#include <cstring>

#include "core/LowLevelAllocator.h"

namespace {

// log2 of a power-of-two alignment, -1 for any other value or one too large for the header.
int AlignLog2(int align) {
  if (align <= 0 || (align & (align - 1)) != 0) return -1;
  const int log2 = __builtin_ctz(static_cast<unsigned>(align));
  return log2 <= DefaultAllocationHeader::kMaxAlignLog2 ? log2 : -1;
}

size_t RawSize(size_t size, int align) { return size + static_cast<size_t>(align) + 7; }

}  // namespace

template <class LowLevel>
void* KorvaDefaultAllocator<LowLevel>::PlaceBlock(void* raw, size_t size, int alignLog2) {
  const uintptr_t align = uintptr_t(1) << alignLog2;
  const uintptr_t rawAddress = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t user = (rawAddress + DefaultAllocationHeader::kSize + align - 1) & ~(align - 1);
  const size_t offset = user - DefaultAllocationHeader::kSize - rawAddress;
  DefaultAllocationHeader* header = DefaultAllocationHeader::Of(reinterpret_cast<void*>(user));
  header->sizeLowAndFlag = static_cast<uint16_t>(((size & 0x7FFF) << 1) | (offset != 0 ? 1 : 0));
  header->sizeHigh = static_cast<uint16_t>(size >> 15);
  header->allocatorIndex = static_cast<uint16_t>(m_AllocatorIndex);
  header->alignAndTag = static_cast<uint16_t>(alignLog2 | (DefaultAllocationHeader::kTag << 4));
  if (offset != 0) {
    const uint16_t stored = static_cast<uint16_t>(offset);
    std::memcpy(reinterpret_cast<char*>(header) - 2, &stored, 2);
  }
  return reinterpret_cast<void*>(user);
}

template <class LowLevel>
bool KorvaDefaultAllocator<LowLevel>::Register(void* p, size_t size, size_t overhead, RadixBitTable::Nodes* spares) {
  bool registered = false;
  for (;;) {
    unsigned missing = 0;
    {
      SpinLockHolder hold(m_Lock);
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
void* KorvaDefaultAllocator<LowLevel>::Allocate(size_t size, int align) {
  const int alignLog2 = AlignLog2(align);
  if (size == 0 || size > DefaultAllocationHeader::kMaxSize || alignLog2 < 0) return nullptr;
  void* raw = LowLevel::Malloc(RawSize(size, align));
  if (raw == nullptr) return nullptr;
  void* p = PlaceBlock(raw, size, alignLog2);
  {
    SpinLockHolder hold(m_Lock);
    unsigned missing;
    if (__builtin_expect(m_Table.TrySet(p, &m_OverheadBytes, &missing) == RadixBitTable::SetResult::kSet, 1)) {
      RegisterAllocation(size, static_cast<size_t>(align) + 7);
      return p;
    }
  }
  RadixBitTable::Nodes spares;
  if (Register(p, size, static_cast<size_t>(align) + 7, &spares)) return p;
  LowLevel::Free(raw);
  return nullptr;
}

template <class LowLevel>
void KorvaDefaultAllocator<LowLevel>::Release(void* p) {
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  void* raw = static_cast<char*>(p) - header->GetOffset() - DefaultAllocationHeader::kSize;
  LowLevel::Free(raw);
}

template <class LowLevel>
void KorvaDefaultAllocator<LowLevel>::Deallocate(void* p) {
  if (p == nullptr) return;
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  RadixBitTable::Nodes released;
  {
    SpinLockHolder hold(m_Lock);
    RegisterDeallocation(header->GetSize(), (size_t(1) << header->GetAlignLog2()) + 7);
    m_Table.Clear(p, &m_OverheadBytes, &released);
  }
  if (__builtin_expect(!released.Empty(), 0)) RadixBitTable::FreeNodes(&released);
  Release(p);
}

template <class LowLevel>
bool KorvaDefaultAllocator<LowLevel>::TryDeallocate(void* p) {
  if (p == nullptr) return false;
  RadixBitTable::Nodes released;
  {
    SpinLockHolder hold(m_Lock);
    if (!m_Table.Clear(p, &m_OverheadBytes, &released)) return false;
    const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
    RegisterDeallocation(header->GetSize(), (size_t(1) << header->GetAlignLog2()) + 7);
  }
  if (__builtin_expect(!released.Empty(), 0)) RadixBitTable::FreeNodes(&released);
  Release(p);
  return true;
}

template <class LowLevel>
bool KorvaDefaultAllocator<LowLevel>::Contains(const void* p) {
  SpinLockHolder hold(m_Lock);
  return m_Table.Test(p);
}

template <class LowLevel>
void* KorvaDefaultAllocator<LowLevel>::Reallocate(void* p, size_t size, int align) {
  if (p == nullptr) return Allocate(size, align);
  if (size > DefaultAllocationHeader::kMaxSize || AlignLog2(align) < 0) return nullptr;
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  RadixBitTable::Nodes released;
  {
    SpinLockHolder hold(m_Lock);
    RegisterDeallocation(header->GetSize(), (size_t(1) << header->GetAlignLog2()) + 7);
    m_Table.Clear(p, &m_OverheadBytes, &released);
  }
  return ReallocateUnregistered(p, size, align, &released);
}

template <class LowLevel>
bool KorvaDefaultAllocator<LowLevel>::TryReallocate(void* p, size_t size, int align, void** result) {
  if (p == nullptr) return false;
  if (size > DefaultAllocationHeader::kMaxSize || AlignLog2(align) < 0) {
    // Refused before anything changes, as Reallocate does; still ours when the bit is set.
    if (!Contains(p)) return false;
    *result = nullptr;
    return true;
  }
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  RadixBitTable::Nodes released;
  {
    SpinLockHolder hold(m_Lock);
    if (!m_Table.Clear(p, &m_OverheadBytes, &released)) return false;
    RegisterDeallocation(header->GetSize(), (size_t(1) << header->GetAlignLog2()) + 7);
  }
  *result = ReallocateUnregistered(p, size, align, &released);
  return true;
}

template <class LowLevel>
void* KorvaDefaultAllocator<LowLevel>::ReallocateUnregistered(void* p, size_t size, int align,
                                                              RadixBitTable::Nodes* released) {
  const int alignLog2 = AlignLog2(align);
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  const size_t oldSize = header->GetSize();
  const size_t oldOverhead = (size_t(1) << header->GetAlignLog2()) + 7;
  const size_t oldOffset = header->GetOffset();
  void* oldRaw = static_cast<char*>(p) - oldOffset - DefaultAllocationHeader::kSize;

  // The data sits at the old offset until it is moved, so the new raw block must reach past it
  // even when a smaller alignment makes the new block itself shorter.
  const size_t kept = size < oldSize ? size : oldSize;
  size_t rawSize = RawSize(size, align);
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
