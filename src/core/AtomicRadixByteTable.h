// A lock-free ownership table: one byte per 16-byte granule of the 48-bit user address space, in
// four radix levels, so that any pointer can be tested with a few indexed loads. Marking a block
// is a plain byte store and unmarking an exchange, so that of two threads freeing the same block
// only one sees it marked. Nodes, once created, stay until the table is destroyed, so readers
// never meet a freed node.
//
//   bits 37-47  root        (2048 children)
//   bits 26-36  level 1     (2048 children)
//   bits 16-25  level 2     (1024 children)
//   bits  4-15  leaf byte   (4096 bytes)
#pragma once

#include <sys/single_threaded.h>

#include <cstddef>
#include <cstdint>

class AtomicRadixByteTable {
 public:
  static constexpr int kAddressBits = 48;
  static constexpr int kGranuleShift = 4;
  static constexpr int kLevel2Shift = 16;
  static constexpr int kLevel1Shift = 26;
  static constexpr int kRootShift = 37;
  static constexpr size_t kLeafBytes = size_t(1) << (kLevel2Shift - kGranuleShift);
  static constexpr size_t kLevel2Children = size_t(1) << (kLevel1Shift - kLevel2Shift);
  static constexpr size_t kLevel1Children = size_t(1) << (kRootShift - kLevel1Shift);
  static constexpr size_t kRootChildren = size_t(1) << (kAddressBits - kRootShift);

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

  AtomicRadixByteTable() : m_Id(NextTableId()), m_CacheIndex(m_Id & (kCachedTables - 1)) {}
  ~AtomicRadixByteTable();
  AtomicRadixByteTable(const AtomicRadixByteTable&) = delete;
  AtomicRadixByteTable& operator=(const AtomicRadixByteTable&) = delete;

  static bool IsCovered(uintptr_t a) {
    return (a & ((uintptr_t(1) << kGranuleShift) - 1)) == 0 && (a >> kAddressBits) == 0;
  }

  // Marks p with a value other than 0 (what its owner wants to know of the block when it is
  // freed). False when p is not covered or a node could not be created.
  bool Set(const void* p, uint8_t value = 1) {
    uint8_t* mark = Find(p, true);
    if (mark == nullptr) return false;
    __atomic_store_n(mark, value, __ATOMIC_RELEASE);
    return true;
  }
  void Clear(const void* p) {
    if (uint8_t* mark = Find(p, false)) __atomic_store_n(mark, 0, __ATOMIC_RELEASE);
  }
  bool Test(const void* p) const {
    const uint8_t* mark = const_cast<AtomicRadixByteTable*>(this)->Find(p, false);
    return mark != nullptr && __atomic_load_n(mark, __ATOMIC_ACQUIRE) != 0;
  }
  // Test and, when set, Clear as one step, giving the value p was marked with (0: none): of
  // several threads racing to free the same block exactly one sees it.
  uint8_t TestAndClear(const void* p) {
    uint8_t* mark = Find(p, false);
    return mark != nullptr ? TakeMark(mark) : 0;
  }
  // The mark of p when p lies in the leaf this thread found last in this table, else null (Find
  // walks the tree). Null too for a pointer that is not the start of a granule.
  uint8_t* FindRemembered(const void* p) const {
    if ((reinterpret_cast<uintptr_t>(p) & ((uintptr_t(1) << kGranuleShift) - 1)) != 0)
      return nullptr;
    return FindRememberedGranule(p);
  }
  // The same for a pointer known to start a granule.
  uint8_t* FindRememberedGranule(const void* p) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const LeafCache& cache = t_LeafCache[m_CacheIndex];
    // A remembered key is that of a covered address.
    if (__builtin_expect(cache.table != m_Id || cache.key != (a >> kLevel2Shift), 0))
      return nullptr;
    Leaf* leaf = static_cast<Leaf*>(cache.leaf);
    if (leaf == nullptr) __builtin_unreachable();  // remembered leaves exist
    return &leaf->marks[(a >> kGranuleShift) & (kLeafBytes - 1)];
  }
  // p's mark, null when p is not covered or no leaf holds it.
  uint8_t* Locate(const void* p) { return Find(p, false); }
  // Clears a mark that holds value, as one step: false when it held another one.
  static bool TakeMarkIf(uint8_t* mark, uint8_t value) {
    if (__libc_single_threaded) {
      if (*mark != value) return false;
      *mark = 0;
      return true;
    }
    return __atomic_compare_exchange_n(mark, &value, 0, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED);
  }
  // Reads a mark and clears it as one step.
  static uint8_t TakeMark(uint8_t* mark) {
    // While the process has a single thread nobody can race (glibc's own test).
    if (__libc_single_threaded) {
      const uint8_t value = *mark;
      *mark = 0;
      return value;
    }
    return __atomic_exchange_n(mark, 0, __ATOMIC_ACQ_REL);
  }
  size_t GetNodeBytes() const { return __atomic_load_n(&m_NodeBytes, __ATOMIC_RELAXED); }

 private:
  // Each thread remembers the leaf it found last in up to eight tables (by id). Nodes live as
  // long as their table and table ids are never reused, so a remembered leaf can be used
  // without any check but the id.
  struct LeafCache {
    uint64_t table;  // 0: none
    uintptr_t key;
    void* leaf;
  };
  static constexpr int kCachedTables = 8;
  __attribute__((
      tls_model("initial-exec"))) static inline thread_local LeafCache t_LeafCache[kCachedTables]{};
  static uint64_t NextTableId();

  uint8_t* Find(const void* p, bool create) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (!IsCovered(a)) return nullptr;
    LeafCache& cache = t_LeafCache[m_CacheIndex];
    if (__builtin_expect(cache.table == m_Id && cache.key == (a >> kLevel2Shift), 1))
      return &static_cast<Leaf*>(cache.leaf)->marks[(a >> kGranuleShift) & (kLeafBytes - 1)];
    Root* root = __atomic_load_n(&m_Root, __ATOMIC_ACQUIRE);
    if (__builtin_expect(root != nullptr, 1)) {
      Level1* l1 = __atomic_load_n(&root->children[a >> kRootShift], __ATOMIC_ACQUIRE);
      if (__builtin_expect(l1 != nullptr, 1)) {
        Level2* l2 = __atomic_load_n(&l1->children[(a >> kLevel1Shift) & (kLevel1Children - 1)],
                                     __ATOMIC_ACQUIRE);
        if (__builtin_expect(l2 != nullptr, 1)) {
          Leaf* leaf = __atomic_load_n(&l2->children[(a >> kLevel2Shift) & (kLevel2Children - 1)],
                                       __ATOMIC_ACQUIRE);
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
  const unsigned m_CacheIndex;
};
