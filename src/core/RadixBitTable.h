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

// The counted table of the default allocators. A leaf counts the pointers registered in it, every
// other node its live children, so a node is released exactly when no pointer is left below it;
// nodes are created zero-filled on first use. A released node is all zeros again, so one per
// level is kept for the next creation. When a leaf loses its last pointer it stays linked, with
// the ancestors that go with it, but counts as released (their sizes leave nodeBytes): a block
// allocated and freed over and over alone in its leaf neither relinks nor releases nodes each
// time. The next Set takes such a parked path back, or releases it for real when it needs another
// leaf, as does the next leaf to empty. The leaf used last is remembered, so that nearby
// pointers are tested, set and cleared with two dependent loads
// instead of five.
//
// Not thread-safe: its owner serialises access. TrySet and the three-argument Clear never call the
// system heap, so the owner can keep node creation and release out of its critical section.
class RadixBitTable {
 public:
  struct Leaf {
    uint64_t words[radix::kLeafWords];
    uint32_t count;  // pointers registered in the leaf
  };
  struct Level2 {
    Leaf* children[radix::kLevel2Children];
    uint32_t count;  // children present
  };
  struct Level1 {
    Level2* children[radix::kLevel1Children];
    uint32_t count;
  };
  struct Root {
    Level1* children[radix::kRootChildren];
    uint32_t count;
  };

  enum Level { kRootLevel, kLevel1Level, kLevel2Level, kLeafLevel, kLevelCount };
  static constexpr size_t kNodeSizes[kLevelCount] = {sizeof(Root), sizeof(Level1), sizeof(Level2), sizeof(Leaf)};

  // Nodes passed between the table and its owner, one slot per level (null when none).
  struct Nodes {
    void* node[kLevelCount] = {};
    bool Empty() const { return !(node[0] || node[1] || node[2] || node[3]); }
  };

  enum class SetResult { kSet, kNotCovered, kNeedsNodes };

  RadixBitTable() = default;
  ~RadixBitTable();
  RadixBitTable(const RadixBitTable&) = delete;
  RadixBitTable& operator=(const RadixBitTable&) = delete;

  // Sets p's bit. nodeBytes grows by the sizes of the nodes created. False when p is not covered
  // or a node could not be created; the table is then unchanged.
  bool Set(const void* p, size_t* nodeBytes);
  // Clears p's bit; nodeBytes shrinks by the sizes of the nodes released. False when the bit was
  // not set.
  bool Clear(const void* p, size_t* nodeBytes);
  bool Test(const void* p) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // A covered address below the remembered leaf has no bits above 47: the key is smaller.
    if (__builtin_expect((a >> radix::kLevel2Shift) == m_CachedKey && (a & 3) == 0, 1))
      return (m_CachedLeaf->words[radix::WordIndex(a)] & radix::BitMask(a)) != 0;
    return TestSlow(a);
  }

  // Set without touching the system heap: kNeedsNodes, with the levels in *missing (bit per
  // Level), when a node has to be created and no spare is held; the table is then unchanged.
  SetResult TrySet(const void* p, size_t* nodeBytes, unsigned* missing) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (__builtin_expect((a >> radix::kLevel2Shift) == m_CachedKey && (a & 3) == 0, 1)) {
      if (__builtin_expect(m_Parked, 0)) {
        if ((a >> radix::kLevel2Shift) != (m_ParkedAddress >> radix::kLevel2Shift))
          return TrySetSlow(a, nodeBytes, missing);
        m_Parked = false;  // the parked leaf itself: its path is live again
        *nodeBytes += m_ParkedBytes;
      }
      SetBit(m_CachedLeaf, a);
      return SetResult::kSet;
    }
    return TrySetSlow(a, nodeBytes, missing);
  }
  // Clear without touching the system heap: released nodes the table does not keep as spares are
  // handed out in *released for the caller to free.
  bool Clear(const void* p, size_t* nodeBytes, Nodes* released) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (__builtin_expect((a >> radix::kLevel2Shift) == m_CachedKey && (a & 3) == 0, 1))
      return ClearBit(m_CachedLeaf, a, nodeBytes, released);
    return ClearSlow(a, nodeBytes, released);
  }
  // Keeps the given zero-filled nodes as spares where a level has none; those it does not take
  // stay in *nodes.
  void AddSpares(Nodes* nodes);

  // Creates zero-filled nodes for the levels in mask whose slot in *nodes is empty; false when the
  // system heap fails (nodes made so far stay in *nodes).
  static bool CreateNodes(unsigned mask, Nodes* nodes);
  static void FreeNodes(Nodes* nodes);

 private:
  static void SetBit(Leaf* leaf, uintptr_t a) {
    uint64_t& word = leaf->words[radix::WordIndex(a)];
    if ((word & radix::BitMask(a)) == 0) {
      word |= radix::BitMask(a);
      ++leaf->count;
    }
  }
  bool ClearBit(Leaf* leaf, uintptr_t a, size_t* nodeBytes, Nodes* released) {
    uint64_t& word = leaf->words[radix::WordIndex(a)];
    if ((word & radix::BitMask(a)) == 0) return false;
    word &= ~radix::BitMask(a);
    if (__builtin_expect(--leaf->count == 0, 0)) {
      // The leaf parked last, taken back since with no node linked or unlinked: it parks again
      // with the same ancestors.
      if (m_ParkShape == m_Shape && !m_Parked && (a >> radix::kLevel2Shift) == (m_ParkedAddress >> radix::kLevel2Shift)) {
        m_Parked = true;
        m_ParkedAddress = a;
        *nodeBytes -= m_ParkedBytes;
      } else {
        ReleaseEmptyLeaf(a, nodeBytes, released);
      }
    }
    return true;
  }
  bool TestSlow(uintptr_t a) const;
  SetResult TrySetSlow(uintptr_t a, size_t* nodeBytes, unsigned* missing);
  bool ClearSlow(uintptr_t a, size_t* nodeBytes, Nodes* released);
  // The leaf of a covered address, remembered with its parents; null when it does not exist.
  Leaf* FindLeaf(uintptr_t a) const;
  void Remember(uintptr_t a, Level1* l1, Level2* l2, Leaf* leaf) const {
    m_CachedKey = a >> radix::kLevel2Shift;
    m_CachedLevel1 = l1;
    m_CachedLevel2 = l2;
    m_CachedLeaf = leaf;
  }
  void Forget() const {
    m_CachedKey = ~uintptr_t(0);
    m_CachedLeaf = nullptr;
  }
  // The remembered leaf, the one of a, has just lost its last pointer.
  void ReleaseEmptyLeaf(uintptr_t a, size_t* nodeBytes, Nodes* released);
  void* TakeSpare(int level, size_t* nodeBytes);
  void ReleaseParked();

  Root* m_Root = nullptr;
  void* m_Spares[kLevelCount] = {};
  // The leaf found last and the address bits above it; ~0 matches no covered address.
  mutable uintptr_t m_CachedKey = ~uintptr_t(0);
  mutable Leaf* m_CachedLeaf = nullptr;
  mutable Level1* m_CachedLevel1 = nullptr;
  mutable Level2* m_CachedLevel2 = nullptr;
  // A parked path: the empty leaf of m_ParkedAddress and its ancestors up to level m_ParkedTop,
  // released in the counts but still linked. The spare slots of those levels stay empty
  // meanwhile, so that releasing it for real never needs the heap.
  bool m_Parked = false;
  int m_ParkedTop = kLeafLevel;
  size_t m_ParkedBytes = 0;
  uintptr_t m_ParkedAddress = 0;
  // Counts every change of the linked nodes and spares; m_ParkShape is its value when the last
  // path was parked.
  uint64_t m_Shape = 0;
  uint64_t m_ParkShape = ~uint64_t(0);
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

  AtomicRadixByteTable() : m_Id(NextTableId()) {}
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
  // Each thread remembers the leaf it found last. Nodes live as long as their table and table
  // ids are never reused, so a remembered leaf can be used without any check but the id.
  struct LeafCache {
    uint64_t table;  // 0: none
    uintptr_t key;
    void* leaf;
  };
  __attribute__((tls_model("initial-exec"))) static inline thread_local LeafCache t_LeafCache{};
  static uint64_t NextTableId();

  uint8_t* Find(const void* p, bool create) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (!IsCovered(a)) return nullptr;
    LeafCache& cache = t_LeafCache;
    if (__builtin_expect(cache.table == m_Id && cache.key == (a >> kLevel2Shift), 1))
      return &static_cast<Leaf*>(cache.leaf)->marks[(a >> kGranuleShift) & (kLeafBytes - 1)];
    Root* root = __atomic_load_n(&m_Root, __ATOMIC_ACQUIRE);
    if (__builtin_expect(root != nullptr, 1)) {
      Level1* l1 = __atomic_load_n(&root->children[a >> kRootShift], __ATOMIC_ACQUIRE);
      if (__builtin_expect(l1 != nullptr, 1)) {
        Level2* l2 = __atomic_load_n(&l1->children[(a >> kLevel1Shift) & (kLevel1Children - 1)], __ATOMIC_ACQUIRE);
        if (__builtin_expect(l2 != nullptr, 1)) {
          Leaf* leaf = __atomic_load_n(&l2->children[(a >> kLevel2Shift) & (kLevel2Children - 1)], __ATOMIC_ACQUIRE);
          if (__builtin_expect(leaf != nullptr, 1)) {
            cache.table = m_Id;
            cache.key = a >> kLevel2Shift;
            cache.leaf = leaf;
            return &leaf->marks[(a >> kGranuleShift) & (kLeafBytes - 1)];
          }
        }
      }
    }
    return create ? FindCreating(a) : nullptr;
  }
  uint8_t* FindCreating(uintptr_t a);

  Root* m_Root = nullptr;
  size_t m_NodeBytes = 0;
  const uint64_t m_Id;
};
