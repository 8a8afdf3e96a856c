/*
 * Handles what the inline bump and pop leave over: allocations that go to the heap, the unwinding
 * of deferred frees, and resizing. Block and heap allocations form one list, linked through the
 * headers from m_Last downwards. m_Last and m_Top must change together, because the next
 * allocation is placed from m_Top. Nothing here locks, so calls must come from one thread at a
 * time.
 */
#include "core/StackAllocator.h"

#include <cstring>

#include "core/Logging.h"
#include "core/LowLevelAllocator.h"
#include "core/MemoryManager.h"

namespace {

const char* const kStackAllocatorSource = "Runtime/Allocator/StackAllocator";

inline size_t RoundUp(size_t value, size_t align) { return (value + align - 1) & ~(align - 1); }

// The 24-byte header takes 32 bytes at alignment 16: the user pointer stays aligned, and the
// padding comes before the header.
inline size_t HeaderSpace(size_t align) { return RoundUp(sizeof(StackAllocator::Header), align); }

}  // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))) {
  // Without a block the size is 0, so AllocateInBlock fails its offset test and requests go to the
  // heap.
  m_BlockSize = m_Block != nullptr ? blockSize : 0;
  m_ReservedBytes = m_BlockSize;
  m_Top = reinterpret_cast<uintptr_t>(m_Block);
}

StackAllocator::~StackAllocator() { LowLevelAllocator::Free(m_Block); }

void* StackAllocator::AllocateOutside(size_t size, int alignArgument) {
  // Does not fit in the rest of the block: the allocation lives on the heap.
  if ((alignArgument & (alignArgument - 1)) != 0 || size > kMaxSize) return nullptr;
  const size_t align = EffectiveAlign(alignArgument);
  const size_t headerSpace = HeaderSpace(align);
  // kMaxSize is a quarter of the size_t range, so these sums cannot overflow.
  const size_t total = RoundUp(size + headerSpace, align);
  char* memory =
      static_cast<char*>(MallocAlignedWithLabel(total, static_cast<int>(align), kMemTempOverflow,
                                                kAllocateOptionMayFail, kStackAllocatorSource, 0));
  if (memory == nullptr) return nullptr;
  return Place(memory, headerSpace, size);
}

void StackAllocator::FinishPop(char* memory) {
  for (;;) {
    if (!InBlock(memory)) FreeWithLabel(memory, kMemTempOverflow);
    if (m_Last == nullptr) return;
    Header* below = HeaderOf(m_Last);
    if ((below->sizeTimesTwo & 1) == 0) return;
    // The header may lie in the overflow memory that the next round frees, so both of its fields
    // are read before that.
    SetLast(below->previous);
    memory = below->memory;
  }
}

// Walks from the newest allocation down and stops at the first one inside the block. Entries
// marked freed but not yet popped still match.
bool StackAllocator::OverflowContains(const void* p) const {
  for (const char* a = m_Last; a != nullptr && !InBlock(a); a = HeaderOf(a)->previous) {
    if (a == p) return true;
  }
  return false;
}

void* StackAllocator::Reallocate(void* pointer, size_t size, int alignArgument) {
  if (pointer == nullptr) return Allocate(size, alignArgument);
  const size_t align = EffectiveAlign(alignArgument);
  if ((alignArgument & (alignArgument - 1)) != 0 || size > kMaxSize) return nullptr;
  char* p = static_cast<char*>(pointer);
  Header* header = HeaderOf(p);
  const size_t oldSize = header->sizeTimesTwo >> 1;
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);

  if (InBlock(p)) {
    const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    const size_t bytesAfterTop = blockEnd - (address + oldSize);
    // The two sizes add up to the distance from p to the block end: with 100 bytes there, the last
    // allocation can be resized in place to at most 99.
    if (p == m_Last && (address & (align - 1)) == 0 && size < oldSize + bytesAfterTop) {
      header->sizeTimesTwo = size << 1;
      m_Top = address + size;
      RegisterDeallocation(oldSize, sizeof(Header));
      RegisterAllocation(size, sizeof(Header));
      return p;
    }
    void* q = Allocate(size, alignArgument);
    if (q == nullptr) return nullptr;
    std::memcpy(q, p, size < oldSize ? size : oldSize);
    // q is the last allocation by now, so this only marks p freed; its space returns once q and
    // all else above it are gone.
    Deallocate(p);
    return q;
  }

  // Overflow memory: resize it on the heap, keeping the user pointer's place in it.
  const size_t headerSpace = static_cast<size_t>(p - header->memory);
  // Memory placed with 32 bytes before the user pointer cannot serve alignment 64 at the same
  // offset, so the data moves to a new allocation.
  if ((headerSpace & (align - 1)) != 0) {
    void* q = Allocate(size, alignArgument);
    if (q == nullptr) return nullptr;
    std::memcpy(q, p, size < oldSize ? size : oldSize);
    Deallocate(p);
    return q;
  }
  char* memory = static_cast<char*>(ReallocAlignedWithLabel(
      header->memory, RoundUp(size + headerSpace, align), static_cast<int>(align), kMemTempOverflow,
      kAllocateOptionMayFail, kStackAllocatorSource, 0));
  if (memory == nullptr) return nullptr;
  char* q = memory + headerSpace;
  Header* moved = HeaderOf(q);
  // The header moved along with the data. Its freed bit is kept, and the size is written before
  // SetLast, which computes m_Top from it.
  moved->sizeTimesTwo = (size << 1) | (moved->sizeTimesTwo & 1);
  moved->memory = memory;
  if (p == m_Last) {
    SetLast(q);
  } else {
    // The list links only downwards, so the allocation above p, whose link still holds the old
    // address, is searched for from the top.
    char* above = m_Last;
    while (above != nullptr && HeaderOf(above)->previous != p) above = HeaderOf(above)->previous;
    if (above != nullptr)
      HeaderOf(above)->previous = q;
    else
      LogAt(kLogModeFatal, "Allocation no found in temp allocation list",
            LogSite{kStackAllocatorSource, 0});
  }
  // An allocation marked freed has already left the statistics in Deallocate.
  if ((moved->sizeTimesTwo & 1) == 0) {
    RegisterDeallocation(oldSize, sizeof(Header));
    RegisterAllocation(size, sizeof(Header));
  }
  return q;
}
