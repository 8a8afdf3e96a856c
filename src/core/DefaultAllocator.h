// The general heap allocator: blocks with an 8-byte header in front of the user pointer, taken
// from the per-thread caches of free blocks (core/ThreadCache.h) up to their largest class and
// from the low-level system heap beyond, and a lock-free ownership table that tells for any
// pointer whether this allocator handed it out, and for a cached block which thread's slot owns
// it. Statistics are kept per thread and summed when read. Threads allocate and free their own
// blocks at once without waiting for each other or any atomic exchange; a block may be freed on
// any thread (through its owner's slot, see ThreadCache.h).
#pragma once

#include <cstring>
#include <type_traits>

#include "core/AddressSanitizer.h"
#include "core/AllocatorCounters.h"
#include "core/AtomicRadixByteTable.h"
#include "core/BaseAllocator.h"
#include "core/LowLevelAllocator.h"
#include "core/ThreadCache.h"

// Header, 8 bytes right before the user pointer (little-endian):
//   bytes 0-1  bit 0: offset present; bits 1-15: size bits 0-14
//   bytes 2-3  size bits 15-30
//   bytes 4-5  allocator index
//   bytes 6-7  bits 0-3: log2(align); bits 4-11: 0xDF
// and, when the offset (bytes between the raw block and the header) is not zero, the offset in
// the 2 bytes before the header. User pointers are at least 16-aligned whatever the requested
// alignment (the ownership table has one mark per 16 bytes), so a cached block's header lies 8
// bytes into it.
struct DefaultAllocationHeader {
  static constexpr size_t kSize = 8;
  static constexpr size_t kMaxSize = (size_t(1) << 31) - 1;  // 31 size bits
  static constexpr int kMaxAlignLog2 = 15;                   // the offset must fit in 16 bits
  static constexpr int kMinPlacementLog2 = 4;
  static constexpr uint16_t kTag = 0xDF;

  uint16_t sizeLowAndFlag;
  uint16_t sizeHigh;
  uint16_t allocatorIndex;
  uint16_t alignAndTag;

  size_t GetSize() const { return (sizeLowAndFlag >> 1) | (size_t(sizeHigh) << 15); }
  bool HasOffset() const { return (sizeLowAndFlag & 1) != 0; }
  int GetAlignLog2() const { return alignAndTag & 0xF; }
  static DefaultAllocationHeader* Of(const void* p) {
    return reinterpret_cast<DefaultAllocationHeader*>(
        const_cast<char*>(static_cast<const char*>(p)) - kSize);
  }
  // log2 of a power-of-two alignment, -1 for any other value or one too large for the header.
  static int AlignLog2(int align) {
    if (align <= 0 || (align & (align - 1)) != 0) return -1;
    const int log2 = __builtin_ctz(static_cast<unsigned>(align));
    return log2 <= kMaxAlignLog2 ? log2 : -1;
  }
  static int PlacementLog2(int alignLog2) {
    return alignLog2 > kMinPlacementLog2 ? alignLog2 : kMinPlacementLog2;
  }
  static size_t RawSize(size_t size, size_t align) { return size + align + 7; }
  size_t GetOffset() const {
    return HasOffset() ? *reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(this) - 2)
                       : 0;
  }
};
static_assert(sizeof(DefaultAllocationHeader) == 8);

// Counted: statistics per thread. The allocator behind operator new keeps none, as the system
// heap it stands for does not.
template <class LowLevel, bool Counted = true>
class KorvaDefaultAllocator : public BaseAllocator {
 public:
  explicit KorvaDefaultAllocator(const char* name)
      : BaseAllocator(name), m_CachedHeader(CachedHeaderOf(m_AllocatorIndex)) {}
  ~KorvaDefaultAllocator() override { threadcache::ForgetQueuedFrees(this, kCachedPrefix); }

  void* Allocate(size_t size, int align) override;
  void* Reallocate(void* p, size_t size, int align) override;
  void Deallocate(void* p) override { TryDeallocate(p); }
  bool Contains(const void* p) override;
  bool TryDeallocate(void* p) override;
  bool TryReallocate(void* p, size_t size, int align, void** result) override;
  size_t GetAllocationSize(const void* p) override {
    return DefaultAllocationHeader::Of(p)->GetSize();
  }
  void* GetAllocationHeader(const void* p) override { return const_cast<void*>(p); }

  size_t GetAllocatedBytes() override {
    if constexpr (Counted) return m_Counters.GetAllocatedBytes();
    return 0;
  }
  size_t GetTotalUsedBytes() override { return GetAllocatedBytes() + GetOverheadBytes(); }
  size_t GetPeakAllocatedBytes() override {
    if constexpr (Counted) return m_Counters.GetPeakAllocatedBytes();
    return 0;
  }
  // The headers and alignment slack of the live blocks and the ownership table's nodes.
  size_t GetOverheadBytes() override {
    if constexpr (Counted)
      return m_Counters.GetOverheadBytes(Overhead(kUsualAlignLog2)) + m_Table.GetNodeBytes();
    return m_Table.GetNodeBytes();
  }
  size_t GetAllocationCount() override {
    if constexpr (Counted) return m_Counters.GetAllocationCount();
    return 0;
  }

 private:
  // Bytes from a cached block's start to its user pointer: the offset word's slack and the
  // header.
  static constexpr size_t kCachedPrefix = 16;
  // A block's mark in the ownership table: threadcache::OwnerMark of its owner's slot, or this
  // for a block of the system heap (freed with an atomic exchange).
  static constexpr uint8_t kUncachedMark = 1;
  static_assert(threadcache::OwnerMark(0) > kUncachedMark);
  // AddressSanitizer finds use after free and overruns only in blocks that go back to the
  // system heap at once.
#if KORVA_ADDRESS_SANITIZER
  static constexpr bool kUseThreadCache = false;
#else
  static constexpr bool kUseThreadCache = true;
#endif
  // Whether a block of this size and alignment lives in a thread-cache class.
  static bool IsCached(size_t size, int alignLog2) {
    return kUseThreadCache && alignLog2 <= DefaultAllocationHeader::kMinPlacementLog2 &&
           size <= threadcache::kMaxBlockSize - kCachedPrefix;
  }
  // A block's overhead in the statistics: its alignment and the header's 7 bytes beyond the
  // size word. Most blocks are 16-aligned.
  static constexpr size_t Overhead(int alignLog2) { return (size_t(1) << alignLog2) + 7; }
  static constexpr int kUsualAlignLog2 = 4;
  void Count(size_t size, int alignLog2) {
    if constexpr (Counted) m_Counters.Add(size, Overhead(alignLog2) - Overhead(kUsualAlignLog2));
  }
  void Uncount(size_t size, int alignLog2) {
    if constexpr (Counted) m_Counters.Remove(size, Overhead(alignLog2) - Overhead(kUsualAlignLog2));
  }

  // The largest size served from the caches with the usual alignment.
  static constexpr size_t kMaxCachedSize = threadcache::kMaxBlockSize - kCachedPrefix;
  // A 16-aligned cached block's header but for its size: its offset word is always 8.
  static uint64_t CachedHeaderOf(int allocatorIndex) {
    return 1 | (uint64_t(static_cast<uint16_t>(allocatorIndex)) << 32) |
           (uint64_t(kUsualAlignLog2 | (DefaultAllocationHeader::kTag << 4)) << 48);
  }
  // A cached block's first word: its generation (bytes 0-3, changed with every allocation), the
  // block's class (byte 4, see threadcache::kClassByte) and the offset word (bytes 6-7).
  static void WriteGeneration(void* raw) {
    __atomic_store_n(static_cast<uint32_t*>(raw), threadcache::NextGeneration(), __ATOMIC_RELAXED);
    const uint16_t offset = kCachedPrefix - DefaultAllocationHeader::kSize;
    std::memcpy(static_cast<char*>(raw) + 6, &offset, sizeof offset);
  }
  static uint32_t GenerationOf(const void* p) {
    return __atomic_load_n(
        reinterpret_cast<const uint32_t*>(static_cast<const char*>(p) - kCachedPrefix),
        __ATOMIC_RELAXED);
  }
  // The header as one word; atomic, as a free block's link lies there (threadcache::kLinkOffset).
  static void StoreHeader(void* at, uint64_t header) {
    __atomic_store_n(static_cast<uint64_t*>(at), header, __ATOMIC_RELAXED);
  }
  static uint64_t HeaderWord(const void* p) {
    return __atomic_load_n(reinterpret_cast<const uint64_t*>(static_cast<const char*>(p) -
                                                             DefaultAllocationHeader::kSize),
                           __ATOMIC_RELAXED);
  }
  // What WriteGeneration and PlaceBlock write for a 16-aligned cached block.
  void WriteCachedHeader(void* raw, size_t size) {
    WriteGeneration(raw);
    StoreHeader(static_cast<char*>(raw) + 8, m_CachedHeader | (uint64_t(size) << 1));  // < 2^15
  }
  static size_t SizeOf(uint64_t header) {
    return ((header & 0xFFFF) >> 1) | (((header >> 16) & 0xFFFF) << 15);
  }
  static int AlignLog2Of(uint64_t header) { return static_cast<int>((header >> 48) & 0xF); }
  static int CachedClassOf(const void* p) {
    return threadcache::ClassOfBlock(static_cast<const char*>(p) - kCachedPrefix);
  }
  // Out of line: every allocation and free the inline paths leave (other sizes and alignments,
  // an empty list, a leaf this thread has not used last).
  void* AllocateSlow(size_t size, int align);
  void* FinishCachedAllocation(void* raw, size_t size, int sizeClass);
  bool TryDeallocateSlow(void* p);
  // Takes a marked block from its mark: the calling thread's own blocks with a plain store, a
  // system-heap block with an atomic step; another slot's block is left to its slot.
  enum class Claim { kNotOurs, kClaimed, kOtherSlot };
  static Claim ClaimMark(uint8_t* at, uint8_t mark);
  // The free of a marked block that is not the calling thread's to free with plain stores.
  bool FreeMarked(void* p, uint8_t* at, uint8_t mark);
  // A free of another slot's block, handed to that slot (see threadcache::HandOverFree).
  bool FreeOfOtherSlot(void* p, uint8_t mark);
  static bool SettleNow(const threadcache::PendingFree& free);
  static void SettleQueued(const threadcache::PendingFree& free);
  void UncountHeader(const void* p) {
    if constexpr (Counted) {
      const uint64_t header = HeaderWord(p);
      Uncount(SizeOf(header), AlignLog2Of(header));
    }
  }

  // The header written into raw at the placement alignment; returns the user pointer.
  void* PlaceBlock(void* raw, size_t size, int alignLog2);
  // A block with its header, not yet marked or counted; *mark is the mark it takes.
  void* NewBlock(size_t size, int alignLog2, uint8_t* mark);
  static void ReleaseBlock(void* p, uint8_t mark);  // mark and counts already gone
  // Moves another slot's block: a new block of the calling thread, then the old one's free.
  bool ReallocateOfOtherSlot(void* p, uint8_t mark, size_t size, int alignLog2, void** result);
  // Reallocate once p's mark is gone (it comes back when the reallocation fails).
  void* ReallocateOwned(void* p, uint8_t mark, size_t size, int alignLog2);

  struct Uncounted {};

  const uint64_t m_CachedHeader;
  AtomicRadixByteTable m_Table;  // its node sizes count as overhead
  [[no_unique_address]] std::conditional_t<Counted, AllocatorCounters, Uncounted> m_Counters;
};

// The allocation and release paths are inline, so that the memory manager's entry points take
// them without a call.
template <class LowLevel, bool Counted>
inline void* KorvaDefaultAllocator<LowLevel, Counted>::PlaceBlock(void* raw, size_t size,
                                                                  int alignLog2) {
  const uintptr_t align = uintptr_t(1) << DefaultAllocationHeader::PlacementLog2(alignLog2);
  const uintptr_t rawAddress = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t user = (rawAddress + DefaultAllocationHeader::kSize + align - 1) & ~(align - 1);
  const size_t offset = user - DefaultAllocationHeader::kSize - rawAddress;
  // The four header words in one store.
  const uint64_t header = ((size & 0x7FFF) << 1) | (offset != 0 ? 1 : 0) | ((size >> 15) << 16) |
                          (uint64_t(static_cast<uint16_t>(m_AllocatorIndex)) << 32) |
                          (uint64_t(alignLog2 | (DefaultAllocationHeader::kTag << 4)) << 48);
  char* at = reinterpret_cast<char*>(user) - DefaultAllocationHeader::kSize;
  StoreHeader(at, header);
  if (offset != 0) {
    const uint16_t stored = static_cast<uint16_t>(offset);
    std::memcpy(at - 2, &stored, 2);
  }
  return reinterpret_cast<void*>(user);
}

template <class LowLevel, bool Counted>
inline void* KorvaDefaultAllocator<LowLevel, Counted>::NewBlock(size_t size, int alignLog2,
                                                                uint8_t* mark) {
  void* raw;
  if (__builtin_expect(IsCached(size, alignLog2), 1)) {
    raw = threadcache::Allocate(threadcache::ClassOf(size + kCachedPrefix));
    if (raw != nullptr) WriteGeneration(raw);
    *mark = threadcache::AllocationMark();  // after Allocate, which may set the thread up
  } else {
    raw = LowLevel::Malloc(DefaultAllocationHeader::RawSize(
        size, size_t(1) << DefaultAllocationHeader::PlacementLog2(alignLog2)));
    *mark = kUncachedMark;
  }
  return raw != nullptr ? PlaceBlock(raw, size, alignLog2) : nullptr;
}

template <class LowLevel, bool Counted>
inline void KorvaDefaultAllocator<LowLevel, Counted>::ReleaseBlock(void* p, uint8_t mark) {
  if (__builtin_expect(mark != kUncachedMark, 1)) {
    threadcache::Free(static_cast<char*>(p) - kCachedPrefix, CachedClassOf(p));
    return;
  }
  const DefaultAllocationHeader* header = DefaultAllocationHeader::Of(p);
  LowLevel::Free(static_cast<char*>(p) - header->GetOffset() - DefaultAllocationHeader::kSize);
}

// The usual case inline: a 16-aligned block of a cache class from the thread's list, marked as
// the thread's in the table leaf the thread used last.
template <class LowLevel, bool Counted>
inline void* KorvaDefaultAllocator<LowLevel, Counted>::Allocate(size_t size, int align) {
  if (__builtin_expect(kUseThreadCache && align == 16 && size - 1 < kMaxCachedSize, 1)) {
    const int sizeClass = threadcache::ClassOf(size + kCachedPrefix);
    // A thread has blocks in its lists only while it has a slot (parked or not).
    if (void* raw = threadcache::TryAllocate(sizeClass)) {
      char* p = static_cast<char*>(raw) + kCachedPrefix;
      uint8_t* mark = m_Table.FindRememberedGranule(p);
      if (__builtin_expect(mark == nullptr, 0)) return FinishCachedAllocation(raw, size, sizeClass);
      WriteCachedHeader(raw, size);
      __atomic_store_n(mark, threadcache::AllocationMark(), __ATOMIC_RELEASE);
      Count(size, kUsualAlignLog2);
      return p;
    }
  }
  return AllocateSlow(size, align);
}

// The usual case inline: a block of the calling thread freed into its list.
template <class LowLevel, bool Counted>
inline bool KorvaDefaultAllocator<LowLevel, Counted>::TryDeallocate(void* p) {
  uint8_t* at = m_Table.FindRemembered(p);
  if (__builtin_expect(at == nullptr, 0)) return TryDeallocateSlow(p);
  const uint8_t mark = __atomic_load_n(at, __ATOMIC_RELAXED);
  if (__builtin_expect(mark != threadcache::OwnMark(), 0)) return FreeMarked(p, at, mark);
  // A 16-aligned cached block: the header is this allocator's but for the size's low bits.
  const uint64_t header = HeaderWord(p);
  if (__builtin_expect((header >> 16) != (m_CachedHeader >> 16), 0)) return FreeMarked(p, at, mark);
  // Only the owner's thread changes the mark of a block its slot owns.
  __atomic_store_n(at, 0, __ATOMIC_RELAXED);
  Uncount((header & 0xFFFF) >> 1, kUsualAlignLog2);
  char* raw = static_cast<char*>(p) - kCachedPrefix;
  threadcache::Free(raw, threadcache::ClassOfBlock(raw));
  return true;
}

extern template class KorvaDefaultAllocator<LowLevelAllocator, true>;
extern template class KorvaDefaultAllocator<LowLevelAllocator, false>;
