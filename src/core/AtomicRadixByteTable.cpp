/*
 * Builds the missing levels of the mark tree on demand and frees the whole tree at the end.
 * Threads may race to add a node, and one compare-and-swap per child pointer settles which copy
 * stays.
 */
#include "core/AtomicRadixByteTable.h"

#include <atomic>

#include "core/LowLevelAllocator.h"

namespace {

// Returns *slot, creating the node when it is missing. A thread that loses the race to create it
// frees its own copy and takes the winner's.
template <class Node>
Node* LoadOrCreate(Node** slot, size_t* nodeBytes) {
  Node* node = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (node != nullptr) return node;
  Node* fresh = static_cast<Node*>(LowLevelAllocator::Calloc(1, sizeof(Node)));
  if (fresh == nullptr) return nullptr;
  Node* expected = nullptr;
  // Release order makes the zeroed node visible before its pointer; on failure, expected receives
  // the winner's node.
  if (__atomic_compare_exchange_n(slot, &expected, fresh, false, __ATOMIC_ACQ_REL,
                                  __ATOMIC_ACQUIRE)) {
    __atomic_fetch_add(nodeBytes, sizeof(Node), __ATOMIC_RELAXED);
    return fresh;
  }
  LowLevelAllocator::Free(fresh);
  return expected;
}

}  // namespace

uint64_t AtomicRadixByteTable::NextTableId() {
  static std::atomic<uint64_t> next{1};  // 0 is the empty cache's
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Reads the child pointers without atomics, so no other thread may still be using the table.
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

// When a node can't be created, those made above it stay linked for a later call.
uint8_t* AtomicRadixByteTable::FindCreating(uintptr_t a) {
  Root* root = LoadOrCreate(&m_Root, &m_NodeBytes);
  if (root == nullptr) return nullptr;
  // No mask is needed, as Find lets only addresses below 2^48 through. Address 0x12345670 takes
  // root child 0, then children 4 and 0x234, then mark 0x567.
  Level1* l1 = LoadOrCreate(&root->children[a >> kRootShift], &m_NodeBytes);
  if (l1 == nullptr) return nullptr;
  Level2* l2 =
      LoadOrCreate(&l1->children[(a >> kLevel1Shift) & (kLevel1Children - 1)], &m_NodeBytes);
  if (l2 == nullptr) return nullptr;
  Leaf* leaf =
      LoadOrCreate(&l2->children[(a >> kLevel2Shift) & (kLevel2Children - 1)], &m_NodeBytes);
  if (leaf == nullptr) return nullptr;
  return &leaf->marks[(a >> kGranuleShift) & (kLeafBytes - 1)];
}
