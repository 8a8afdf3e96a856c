// The general heap allocator: blocks from the low-level system heap, each with an 8-byte header
// in front of the user pointer, and a radix bit table that tells for any pointer whether this
// allocator handed it out. One lock of its own serialises statistics and the table; the system
// heap, including the table's node creation and release, is called outside it.
#pragma once

#include "core/BaseAllocator.h"
#include "core/SpinLock.h"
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
  // non-recursive spin lock does.
  SpinLock m_Lock;
  RadixBitTable m_Table;  // its node sizes count as overhead
};

class LowLevelAllocator;
extern template class KorvaDefaultAllocator<LowLevelAllocator>;
