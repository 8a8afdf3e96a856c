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
// it, is created zero-filled on first use and released when its count returns to zero. A
// released node is all zeros again, so one per level is kept for the next creation: a lone
// block allocated and freed over and over does not create and release four nodes each time.
// Not thread-safe: its owner serialises access.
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
  template <class Node>
  Node* NewNode(Node*& spare);
  template <class Node>
  void ReleaseNode(Node* node, Node*& spare);

  Root* m_Root = nullptr;
  Root* m_SpareRoot = nullptr;
  Level1* m_SpareLevel1 = nullptr;
  Level2* m_SpareLevel2 = nullptr;
  Leaf* m_SpareLeaf = nullptr;
};

// The lock-free table of the system-heap allocator: one byte per 16-byte granule (the system
// heap's alignment), so marking a block is a plain byte store with no read-modify-write, and
// nodes, once created, stay until the table is destroyed, so readers never meet a freed node.
//
//   bits 37-47  root        (2048 children)
//   bits 26-36  level 1     (2048 children)
//   bits 16-25  level 2     (1024 children)
//   bits  4-15  leaf byte   (4096 bytes)
class AtomicRadixByteTable {
 public:
  static constexpr int kGranuleShift = 4;
  static constexpr int kLevel2Shift = 16;
  static constexpr int kLevel1Shift = 26;
  static constexpr int kRootShift = 37;
  static constexpr size_t kLeafBytes = size_t(1) << (kLevel2Shift - kGranuleShift);
  static constexpr size_t kLevel2Children = size_t(1) << (kLevel1Shift - kLevel2Shift);
  static constexpr size_t kLevel1Children = size_t(1) << (kRootShift - kLevel1Shift);
  static constexpr size_t kRootChildren = size_t(1) << (radix::kAddressBits - kRootShift);

  struct Leaf {
    uint8_t marks[kLeafBytes];
  };
  struct Level2 {
    Leaf* children[kLevel2Children];
  };
  struct Level1 {
    Level2* children[kLevel1Children];
  };
  struct Root {
    Level1* children[kRootChildren];
  };

  AtomicRadixByteTable() = default;
  ~AtomicRadixByteTable();
  AtomicRadixByteTable(const AtomicRadixByteTable&) = delete;
  AtomicRadixByteTable& operator=(const AtomicRadixByteTable&) = delete;

  static bool IsCovered(uintptr_t a) {
    return (a & ((uintptr_t(1) << kGranuleShift) - 1)) == 0 && (a >> radix::kAddressBits) == 0;
  }

  // False when p is not covered or a node could not be created.
  bool Set(const void* p) {
    uint8_t* mark = Find(p, true);
    if (mark == nullptr) return false;
    __atomic_store_n(mark, 1, __ATOMIC_RELEASE);
    return true;
  }
  void Clear(const void* p) {
    if (uint8_t* mark = Find(p, false)) __atomic_store_n(mark, 0, __ATOMIC_RELEASE);
  }
  bool Test(const void* p) const {
    const uint8_t* mark = const_cast<AtomicRadixByteTable*>(this)->Find(p, false);
    return mark != nullptr && __atomic_load_n(mark, __ATOMIC_ACQUIRE) != 0;
  }
  // Test and, when set, Clear in one walk. Only the block's owner frees it, so no other thread
  // changes this byte meanwhile.
  bool TestAndClear(const void* p) {
    uint8_t* mark = Find(p, false);
    if (mark == nullptr || __atomic_load_n(mark, __ATOMIC_ACQUIRE) == 0) return false;
    __atomic_store_n(mark, 0, __ATOMIC_RELEASE);
    return true;
  }
  size_t GetNodeBytes() const { return __atomic_load_n(&m_NodeBytes, __ATOMIC_RELAXED); }

 private:
  uint8_t* Find(const void* p, bool create) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (!IsCovered(a)) return nullptr;
    Root* root = __atomic_load_n(&m_Root, __ATOMIC_ACQUIRE);
    if (__builtin_expect(root != nullptr, 1)) {
      Level1* l1 = __atomic_load_n(&root->children[a >> kRootShift], __ATOMIC_ACQUIRE);
      if (__builtin_expect(l1 != nullptr, 1)) {
        Level2* l2 = __atomic_load_n(&l1->children[(a >> kLevel1Shift) & (kLevel1Children - 1)], __ATOMIC_ACQUIRE);
        if (__builtin_expect(l2 != nullptr, 1)) {
          Leaf* leaf = __atomic_load_n(&l2->children[(a >> kLevel2Shift) & (kLevel2Children - 1)], __ATOMIC_ACQUIRE);
          if (__builtin_expect(leaf != nullptr, 1))
            return &leaf->marks[(a >> kGranuleShift) & (kLeafBytes - 1)];
        }
      }
    }
    return create ? FindCreating(a) : nullptr;
  }
  uint8_t* FindCreating(uintptr_t a);

  Root* m_Root = nullptr;
  size_t m_NodeBytes = 0;
};
