// The general heap allocator: blocks from the low-level system heap, each with an 8-byte header
// in front of the user pointer, and a radix bit table that tells for any pointer whether this
// allocator handed it out. One lock of its own serialises statistics and the table; the system
// heap, including the table's node creation and release, is called outside it.
#pragma once

#include <cstring>

#include "core/BaseAllocator.h"
#include "core/LowLevelAllocator.h"
#include "core/FutexLock.h"
#include "core/RadixBitTable.h"

// Header, 8 bytes right before the user pointer (little-endian):
//   bytes 0-1  bit 0: offset present; bits 1-15: size bits 0-14
//   bytes 2-3  size bits 15-30
//   bytes 4-5  allocator index
//   bytes 6-7  bits 0-3: log2(align); bits 4-11: 0xDF
// and, when the offset (bytes between the raw block and the header) is not zero, the offset in
// the 2 bytes before the header.
struct DefaultAllocationHeader {
  static constexpr size_t kSize = 8;
  static constexpr size_t kMaxSize = (size_t(1) << 31) - 1;  // 31 size bits
  static constexpr int kMaxAlignLog2 = 15;                  // the offset must fit in 16 bits
  static constexpr uint16_t kTag = 0xDF;

  uint16_t sizeLowAndFlag;
  uint16_t sizeHigh;
  uint16_t allocatorIndex;
  uint16_t alignAndTag;

  size_t GetSize() const { return (sizeLowAndFlag >> 1) | (size_t(sizeHigh) << 15); }
  bool HasOffset() const { return (sizeLowAndFlag & 1) != 0; }
  int GetAlignLog2() const { return alignAndTag & 0xF; }
  static DefaultAllocationHeader* Of(const void* p) {
    return reinterpret_cast<DefaultAllocationHeader*>(const_cast<char*>(static_cast<const char*>(p)) - kSize);
  }
  // log2 of a power-of-two alignment, -1 for any other value or one too large for the header.
  static int AlignLog2(int align) {
    if (align <= 0 || (align & (align - 1)) != 0) return -1;
    const int log2 = __builtin_ctz(static_cast<unsigned>(align));
    return log2 <= kMaxAlignLog2 ? log2 : -1;
  }
  static size_t RawSize(size_t size, int align) { return size + static_cast<size_t>(align) + 7; }
  size_t GetOffset() const {
    return HasOffset() ? *reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(this) - 2) : 0;
  }
};
static_assert(sizeof(DefaultAllocationHeader) == 8);

template <class LowLevel>
class KorvaDefaultAllocator final : public BaseAllocator {
 public:
  explicit KorvaDefaultAllocator(const char* name) : BaseAllocator(name) {}

  void* Allocate(size_t size, int align) override;
  void* Reallocate(void* p, size_t size, int align) override;
  void Deallocate(void* p) override;
  bool Contains(const void* p) override;
  bool TryDeallocate(void* p) override;
  bool TryReallocate(void* p, size_t size, int align, void** result) override;
  size_t GetAllocationSize(const void* p) override { return DefaultAllocationHeader::Of(p)->GetSize(); }
  void* GetAllocationHeader(const void* p) override { return const_cast<void*>(p); }

 private:
  void* PlaceBlock(void* raw, size_t size, int alignLog2);
  void Release(void* p);  // statistics and bit gone, block freed; the lock is not held
  // Sets p's bit and counts the block, creating table nodes outside the lock when needed; spares
  // are zero-filled nodes at hand (what the table does not take is freed). False when no node
  // could be created.
  bool Register(void* p, size_t size, size_t overhead, RadixBitTable::Nodes* spares);
  // Reallocate once p's bit and statistics are gone; released holds the nodes that went with them.
  void* ReallocateUnregistered(void* p, size_t size, int align, RadixBitTable::Nodes* released);

  // Never held across a call into the system heap or back into this allocator, so a plain
  // non-recursive lock does.
  FutexLock m_Lock;
  RadixBitTable m_Table;  // its node sizes count as overhead
};


// The allocation and release paths are inline, so that the memory manager's entry points take
// them without a call.
template <class LowLevel>
inline void* KorvaDefaultAllocator<LowLevel>::PlaceBlock(void* raw, size_t size, int alignLog2) {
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
inline void* KorvaDefaultAllocator<LowLevel>::Allocate(size_t size, int align) {
  const int alignLog2 = DefaultAllocationHeader::AlignLog2(align);
  if (size == 0 || size > DefaultAllocationHeader::kMaxSize || alignLog2 < 0) return nullptr;
  void* raw = LowLevel::Malloc(DefaultAllocationHeader::RawSize(size, align));
  if (raw == nullptr) return nullptr;
  void* p = PlaceBlock(raw, size, alignLog2);
  {
    FutexLockHolder hold(m_Lock);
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
inline void KorvaDefaultAllocator<LowLevel>::Release(void* p) {
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  void* raw = static_cast<char*>(p) - header->GetOffset() - DefaultAllocationHeader::kSize;
  LowLevel::Free(raw);
}

template <class LowLevel>
inline bool KorvaDefaultAllocator<LowLevel>::TryDeallocate(void* p) {
  if (p == nullptr) return false;
  RadixBitTable::Nodes released;
  {
    FutexLockHolder hold(m_Lock);
    if (!m_Table.Clear(p, &m_OverheadBytes, &released)) return false;
    const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
    RegisterDeallocation(header->GetSize(), (size_t(1) << header->GetAlignLog2()) + 7);
  }
  if (__builtin_expect(!released.Empty(), 0)) RadixBitTable::FreeNodes(&released);
  Release(p);
  return true;
}

extern template class KorvaDefaultAllocator<LowLevelAllocator>;
