// Bit tables with one bit per 4-byte-aligned user-space address (48 bits), in four radix levels,
// so that any pointer can be tested for membership with four indexed loads.
//
//   bits 37-47  root        (2048 children)
//   bits 27-36  level 1     (1024 children)
//   bits 17-26  level 2     (1024 children)
//   bits  8-16  leaf word   (512 64-bit words)
//   bits  2-7   bit in the word
#pragma once

#include <cstddef>
#include <cstdint>

namespace radix {

constexpr int kBitShift = 2;
constexpr int kWordShift = 8;
constexpr int kLevel2Shift = 17;
constexpr int kLevel1Shift = 27;
constexpr int kRootShift = 37;
constexpr int kAddressBits = 48;

constexpr size_t kLeafWords = size_t(1) << (kLevel2Shift - kWordShift);
constexpr size_t kLevel2Children = size_t(1) << (kLevel1Shift - kLevel2Shift);
constexpr size_t kLevel1Children = size_t(1) << (kRootShift - kLevel1Shift);
constexpr size_t kRootChildren = size_t(1) << (kAddressBits - kRootShift);

// Pointers the tables can hold: 4-byte aligned and inside the 48-bit user-space range.
inline bool IsCovered(uintptr_t a) { return (a & 3) == 0 && (a >> kAddressBits) == 0; }
inline size_t RootIndex(uintptr_t a) { return a >> kRootShift; }
inline size_t Level1Index(uintptr_t a) { return (a >> kLevel1Shift) & (kLevel1Children - 1); }
inline size_t Level2Index(uintptr_t a) { return (a >> kLevel2Shift) & (kLevel2Children - 1); }
inline size_t WordIndex(uintptr_t a) { return (a >> kWordShift) & (kLeafWords - 1); }
inline uint64_t BitMask(uintptr_t a) { return uint64_t(1) << ((a >> kBitShift) & 63); }

}  // namespace radix

// The counted table of the default allocators: every node counts the pointers registered below
// it, is created zero-filled on first use and released when its count returns to zero. Not
// thread-safe: its owner serialises access.
class RadixBitTable {
 public:
  struct Leaf {
    uint64_t words[radix::kLeafWords];
    uint32_t count;
  };
  struct Level2 {
    Leaf* children[radix::kLevel2Children];
    uint32_t count;
  };
  struct Level1 {
    Level2* children[radix::kLevel1Children];
    uint32_t count;
  };
  struct Root {
    Level1* children[radix::kRootChildren];
    uint32_t count;
  };

  RadixBitTable() = default;
  ~RadixBitTable();
  RadixBitTable(const RadixBitTable&) = delete;
  RadixBitTable& operator=(const RadixBitTable&) = delete;

  // Sets p's bit. nodeBytes grows by the sizes of the nodes created. False when p is not covered
  // or a node could not be created; the table is then unchanged.
  bool Set(const void* p, size_t* nodeBytes);
  // Clears p's bit; nodeBytes shrinks by the sizes of the nodes released.
  void Clear(const void* p, size_t* nodeBytes);
  bool Test(const void* p) const;

 private:
  Root* m_Root = nullptr;
};

// The lock-free table of the system-heap allocator: bits are set and cleared atomically and
// nodes, once created, stay until the table is destroyed, so readers never meet a freed node.
class AtomicRadixBitTable {
 public:
  struct Leaf {
    uint64_t words[radix::kLeafWords];
  };
  struct Level2 {
    Leaf* children[radix::kLevel2Children];
  };
  struct Level1 {
    Level2* children[radix::kLevel1Children];
  };
  struct Root {
    Level1* children[radix::kRootChildren];
  };

  AtomicRadixBitTable() = default;
  ~AtomicRadixBitTable();
  AtomicRadixBitTable(const AtomicRadixBitTable&) = delete;
  AtomicRadixBitTable& operator=(const AtomicRadixBitTable&) = delete;

  // False when p is not covered or a node could not be created.
  bool Set(const void* p);
  void Clear(const void* p);
  bool Test(const void* p) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (!radix::IsCovered(a)) return false;
    const Root* root = __atomic_load_n(&m_Root, __ATOMIC_ACQUIRE);
    if (root == nullptr) return false;
    const Level1* l1 = __atomic_load_n(&root->children[radix::RootIndex(a)], __ATOMIC_ACQUIRE);
    if (l1 == nullptr) return false;
    const Level2* l2 = __atomic_load_n(&l1->children[radix::Level1Index(a)], __ATOMIC_ACQUIRE);
    if (l2 == nullptr) return false;
    const Leaf* leaf = __atomic_load_n(&l2->children[radix::Level2Index(a)], __ATOMIC_ACQUIRE);
    if (leaf == nullptr) return false;
    return (__atomic_load_n(&leaf->words[radix::WordIndex(a)], __ATOMIC_ACQUIRE) &
            radix::BitMask(a)) != 0;
  }
  size_t GetNodeBytes() const { return __atomic_load_n(&m_NodeBytes, __ATOMIC_RELAXED); }

 private:
  Leaf* GetLeaf(uintptr_t a, bool create);

  Root* m_Root = nullptr;
  size_t m_NodeBytes = 0;
};
