/*
 * Implements two sparse trees keyed by address, each going from a root through two inner levels to
 * leaves: one holds bits, the other holds bytes and can be grown by several threads at once. The
 * bit table links new nodes only from its spare slots; when some are lacking, TrySetSlow names the
 * levels, and Set creates them, adds them as spares and tries again. A bit leaf that empties is
 * parked, still linked, together with the ancestors it alone kept in use. The next slow set either
 * revives that path or unlinks it into the spare slots.
 */
#include "core/RadixBitTable.h"

#include "core/LowLevelAllocator.h"

#include <atomic>

using namespace radix;

namespace {

// The zero fill gives a new node null children, which LoadOrCreate reads as not created yet.
template <class Node>
Node* NewNode() {
  return static_cast<Node*>(LowLevelAllocator::Calloc(1, sizeof(Node)));
}

}  // namespace

RadixBitTable::~RadixBitTable() {
  // Spares are not linked into the tree, so the walk below would miss them; a parked path is still
  // linked and is freed by that walk.
  for (void* spare : m_Spares) LowLevelAllocator::Free(spare);
  if (m_Root == nullptr) return;
  for (Level1* l1 : m_Root->children) {
    if (l1 == nullptr) continue;
    for (Level2* l2 : l1->children) {
      if (l2 == nullptr) continue;
      for (Leaf* leaf : l2->children) LowLevelAllocator::Free(leaf);
      LowLevelAllocator::Free(l2);
    }
    LowLevelAllocator::Free(l1);
  }
  LowLevelAllocator::Free(m_Root);
}

// Bit n of the mask asks for level n, so mask 5 creates levels 0 and 2. On failure the nodes made
// so far stay in nodes, and the caller has to free them.
bool RadixBitTable::CreateNodes(unsigned mask, Nodes* nodes) {
  for (int level = 0; level < kLevelCount; ++level) {
    if ((mask & (1u << level)) == 0 || nodes->node[level] != nullptr) continue;
    nodes->node[level] = LowLevelAllocator::Calloc(1, kNodeSizes[level]);
    if (nodes->node[level] == nullptr) return false;
  }
  return true;
}

void RadixBitTable::FreeNodes(Nodes* nodes) {
  for (void*& node : nodes->node) {
    LowLevelAllocator::Free(node);
    node = nullptr;
  }
}

// Ownership moves only for nodes that find an empty slot; the rest stay in nodes for the caller.
void RadixBitTable::AddSpares(Nodes* nodes) {
  for (int level = 0; level < kLevelCount; ++level) {
    // The spare slots of a parked path's levels are kept for its nodes.
    if (m_Parked && level >= m_ParkedTop) break;
    if (nodes->node[level] != nullptr && m_Spares[level] == nullptr) {
      m_Spares[level] = nodes->node[level];
      ++m_Shape;
      nodes->node[level] = nullptr;
    }
  }
}

// The slot must be filled. Spares are not counted in nodeBytes, so a node's size is added here,
// when it goes into the tree.
inline void* RadixBitTable::TakeSpare(int level, size_t* nodeBytes) {
  void* node = m_Spares[level];
  m_Spares[level] = nullptr;
  ++m_Shape;
  *nodeBytes += kNodeSizes[level];
  return node;
}

RadixBitTable::Leaf* RadixBitTable::FindLeaf(uintptr_t a) const {
  // Addresses that differ only below kLevel2Shift share a leaf, so a matching key saves the walk.
  if ((a >> kLevel2Shift) == m_CachedKey) return m_CachedLeaf;
  const Root* root = m_Root;
  if (root == nullptr) return nullptr;
  Level1* l1 = root->children[RootIndex(a)];
  if (l1 == nullptr) return nullptr;
  Level2* l2 = l1->children[Level1Index(a)];
  if (l2 == nullptr) return nullptr;
  Leaf* leaf = l2->children[Level2Index(a)];
  if (leaf != nullptr) Remember(a, l1, l2, leaf);
  return leaf;
}

bool RadixBitTable::TestSlow(uintptr_t a) const {
  if (!IsCovered(a)) return false;
  const Leaf* leaf = FindLeaf(a);
  return leaf != nullptr && (leaf->words[WordIndex(a)] & BitMask(a)) != 0;
}

bool RadixBitTable::ClearSlow(uintptr_t a, size_t* nodeBytes, Nodes* released) {
  if (!IsCovered(a)) return false;
  Leaf* leaf = FindLeaf(a);
  return leaf != nullptr && ClearBit(leaf, a, nodeBytes, released);
}

// Settles the parked path first, then finds or links the leaf and sets the bit. missing is written
// only when kNeedsNodes is returned.
RadixBitTable::SetResult RadixBitTable::TrySetSlow(uintptr_t a, size_t* nodeBytes, unsigned* missing) {
  if (!IsCovered(a)) return SetResult::kNotCovered;
  if (m_Parked) {
    if ((a >> kLevel2Shift) == (m_ParkedAddress >> kLevel2Shift)) {
      m_Parked = false;  // the parked leaf itself: its path is live again
      *nodeBytes += m_ParkedBytes;
    } else {
      // Must come before the lookup: a new leaf linked under a parked Level2 would be lost when
      // that path is unlinked later.
      ReleaseParked();
    }
  }
  Leaf* leaf = FindLeaf(a);
  if (leaf == nullptr) {
    // Every missing node must be at hand before anything is linked, so that a shortage leaves
    // the table as it was.
    Root* root = m_Root;
    Level1* l1 = root != nullptr ? root->children[RootIndex(a)] : nullptr;
    Level2* l2 = l1 != nullptr ? l1->children[Level1Index(a)] : nullptr;
    // The leaf is always needed here. If the root and l1 exist but l2 does not, the mask holds the
    // Level2 and leaf bits.
    const unsigned needed = (root == nullptr ? 1u << kRootLevel : 0) | (l1 == nullptr ? 1u << kLevel1Level : 0) |
                            (l2 == nullptr ? 1u << kLevel2Level : 0) | (1u << kLeafLevel);
    unsigned lacking = 0;
    for (int level = 0; level < kLevelCount; ++level) {
      if ((needed & (1u << level)) != 0 && m_Spares[level] == nullptr) lacking |= 1u << level;
    }
    if (lacking != 0) {
      *missing = lacking;
      return SetResult::kNeedsNodes;
    }
    if (root == nullptr) m_Root = root = static_cast<Root*>(TakeSpare(kRootLevel, nodeBytes));
    if (l1 == nullptr) {
      root->children[RootIndex(a)] = l1 = static_cast<Level1*>(TakeSpare(kLevel1Level, nodeBytes));
      // count is the number of linked children; ReleaseEmptyLeaf relies on it to tell whether a
      // node has just one.
      ++root->count;
    }
    if (l2 == nullptr) {
      l1->children[Level1Index(a)] = l2 = static_cast<Level2*>(TakeSpare(kLevel2Level, nodeBytes));
      ++l1->count;
    }
    l2->children[Level2Index(a)] = leaf = static_cast<Leaf*>(TakeSpare(kLeafLevel, nodeBytes));
    ++l2->count;
    Remember(a, l1, l2, leaf);
  }
  SetBit(leaf, a);
  return SetResult::kSet;
}

// Returns false both for an address that is not covered and when a node cannot be allocated. On an
// empty table without spares, the first pass reports all the levels and the second links them.
bool RadixBitTable::Set(const void* p, size_t* nodeBytes) {
  Nodes spares;
  for (;;) {
    unsigned missing = 0;
    const SetResult result = TrySet(p, nodeBytes, &missing);
    if (result != SetResult::kNeedsNodes) {
      FreeNodes(&spares);
      return result == SetResult::kSet;
    }
    if (!CreateNodes(missing, &spares)) {
      FreeNodes(&spares);
      return false;
    }
    AddSpares(&spares);
  }
}

bool RadixBitTable::Clear(const void* p, size_t* nodeBytes) {
  Nodes released;
  const bool cleared = Clear(p, nodeBytes, &released);
  FreeNodes(&released);
  return cleared;
}

// Works from the remembered parents, so the emptied leaf must be the one last found. Nothing is
// unlinked yet, but nodeBytes drops at once. If the leaf is alone in l2 and l1 has three children,
// top is kLevel2Level and bytes covers the leaf and l2.
void RadixBitTable::ReleaseEmptyLeaf(uintptr_t a, size_t* nodeBytes, Nodes* released) {
  if (m_Parked) ReleaseParked();  // keeps the remembered leaf: it is not the parked one
  const Root* root = m_Root;
  const Level1* l1 = m_CachedLevel1;
  const Level2* l2 = m_CachedLevel2;
  int top = kLeafLevel;
  size_t bytes = sizeof(Leaf);
  if (l2->count == 1) {
    top = kLevel2Level;
    bytes += sizeof(Level2);
    if (l1->count == 1) {
      top = kLevel1Level;
      bytes += sizeof(Level1);
      if (root->count == 1) {
        top = kRootLevel;
        bytes += sizeof(Root);
      }
    }
  }
  // Empties the slots that ReleaseParked will fill without looking. The old spares go to the
  // caller through released, whose entries for these levels are overwritten.
  for (int level = top; level < kLevelCount; ++level) {
    if (m_Spares[level] == nullptr) continue;
    released->node[level] = m_Spares[level];
    m_Spares[level] = nullptr;
  }
  *nodeBytes -= bytes;
  m_Parked = true;
  m_ParkedTop = top;
  m_ParkedBytes = bytes;
  m_ParkedAddress = a;
  m_ParkShape = ++m_Shape;
}

// Unlinks the parked path into the spare slots, the leaf first, then upwards; its sizes left
// nodeBytes when it was parked.
void RadixBitTable::ReleaseParked() {
  m_Parked = false;
  ++m_Shape;
  const uintptr_t a = m_ParkedAddress;
  const int top = m_ParkedTop;
  Root* root = m_Root;
  Level1* l1 = root->children[RootIndex(a)];
  Level2* l2 = l1->children[Level1Index(a)];
  Leaf* leaf = l2->children[Level2Index(a)];
  // Otherwise FindLeaf would keep returning a leaf that is now a spare.
  if (m_CachedLeaf == leaf) Forget();
  l2->children[Level2Index(a)] = nullptr;
  m_Spares[kLeafLevel] = leaf;
  --l2->count;
  // Stops at the highest parked level, whose parent merely loses one child. Inner nodes become
  // spares with null children and a count of zero, ready to be linked again.
  if (top == kLeafLevel) return;
  l1->children[Level1Index(a)] = nullptr;
  m_Spares[kLevel2Level] = l2;
  --l1->count;
  if (top == kLevel2Level) return;
  root->children[RootIndex(a)] = nullptr;
  m_Spares[kLevel1Level] = l1;
  --root->count;
  if (top == kLevel1Level) return;
  m_Root = nullptr;
  m_Spares[kRootLevel] = root;
}


namespace {

// Returns *slot, creating the node when it is missing. A thread that loses the race to create it
// frees its own copy and takes the winner's.
template <class Node>
Node* LoadOrCreate(Node** slot, size_t* nodeBytes) {
  // Acquire pairs with the release in the exchange below, so a node seen here is also seen
  // zero-filled.
  Node* node = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (node != nullptr) return node;
  Node* fresh = NewNode<Node>();
  if (fresh == nullptr) return nullptr;
  Node* expected = nullptr;
  if (__atomic_compare_exchange_n(slot, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    // Only the winner adds the size, so a lost race is not counted twice.
    __atomic_fetch_add(nodeBytes, sizeof(Node), __ATOMIC_RELAXED);
    return fresh;
  }
  LowLevelAllocator::Free(fresh);
  // The failed exchange has stored the winner's node in expected.
  return expected;
}

}  // namespace

uint64_t AtomicRadixByteTable::NextTableId() {
  static std::atomic<uint64_t> next{1};  // 0 is the empty cache's
  // Relaxed order is enough, since the atomic add alone makes the ids differ.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Reads the links without atomics, so no other thread may still be using the table.
AtomicRadixByteTable::~AtomicRadixByteTable() {
  if (m_Root == nullptr) return;
  for (Level1* l1 : m_Root->children) {
    if (l1 == nullptr) continue;
    for (Level2* l2 : l1->children) {
      if (l2 == nullptr) continue;
      for (Leaf* leaf : l2->children) LowLevelAllocator::Free(leaf);
      LowLevelAllocator::Free(l2);
    }
    LowLevelAllocator::Free(l1);
  }
  LowLevelAllocator::Free(m_Root);
}

// Returns null only when a node cannot be allocated; levels linked before that stay for a later
// call. The root index is not masked, so the address must lie within the range the root spans.
uint8_t* AtomicRadixByteTable::FindCreating(uintptr_t a) {
  Root* root = LoadOrCreate(&m_Root, &m_NodeBytes);
  if (root == nullptr) return nullptr;
  Level1* l1 = LoadOrCreate(&root->children[a >> kRootShift], &m_NodeBytes);
  if (l1 == nullptr) return nullptr;
  Level2* l2 = LoadOrCreate(&l1->children[(a >> kLevel1Shift) & (kLevel1Children - 1)], &m_NodeBytes);
  if (l2 == nullptr) return nullptr;
  Leaf* leaf = LoadOrCreate(&l2->children[(a >> kLevel2Shift) & (kLevel2Children - 1)], &m_NodeBytes);
  if (leaf == nullptr) return nullptr;
  return &leaf->marks[(a >> kGranuleShift) & (kLeafBytes - 1)];
}
