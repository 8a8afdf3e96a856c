#include "core/RadixBitTable.h"

#include "core/LowLevelAllocator.h"

using namespace radix;

namespace {

template <class Node>
Node* NewNode() {
  return static_cast<Node*>(LowLevelAllocator::Calloc(1, sizeof(Node)));
}

}  // namespace

template <class Node>
Node* RadixBitTable::NewNode(Node*& spare) {
  Node* node = spare;
  if (node != nullptr) {
    spare = nullptr;  // released nodes are all zeros already
    return node;
  }
  return ::NewNode<Node>();
}

template <class Node>
void RadixBitTable::ReleaseNode(Node* node, Node*& spare) {
  if (spare == nullptr)
    spare = node;
  else
    LowLevelAllocator::Free(node);
}

RadixBitTable::~RadixBitTable() {
  LowLevelAllocator::Free(m_SpareRoot);
  LowLevelAllocator::Free(m_SpareLevel1);
  LowLevelAllocator::Free(m_SpareLevel2);
  LowLevelAllocator::Free(m_SpareLeaf);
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

bool RadixBitTable::Set(const void* p, size_t* nodeBytes) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (!IsCovered(a)) return false;

  // Create every missing node first, so that a failure leaves the table as it was.
  Root* root = m_Root;
  Level1* l1 = root != nullptr ? root->children[RootIndex(a)] : nullptr;
  Level2* l2 = l1 != nullptr ? l1->children[Level1Index(a)] : nullptr;
  Leaf* leaf = l2 != nullptr ? l2->children[Level2Index(a)] : nullptr;
  if (leaf != nullptr && (leaf->words[WordIndex(a)] & BitMask(a)) != 0) return true;

  Root* newRoot = root == nullptr ? NewNode(m_SpareRoot) : nullptr;
  Level1* newL1 = l1 == nullptr ? NewNode(m_SpareLevel1) : nullptr;
  Level2* newL2 = l2 == nullptr ? NewNode(m_SpareLevel2) : nullptr;
  Leaf* newLeaf = leaf == nullptr ? NewNode(m_SpareLeaf) : nullptr;
  if ((root == nullptr && newRoot == nullptr) || (l1 == nullptr && newL1 == nullptr) ||
      (l2 == nullptr && newL2 == nullptr) || (leaf == nullptr && newLeaf == nullptr)) {
    if (newRoot != nullptr) ReleaseNode(newRoot, m_SpareRoot);
    if (newL1 != nullptr) ReleaseNode(newL1, m_SpareLevel1);
    if (newL2 != nullptr) ReleaseNode(newL2, m_SpareLevel2);
    if (newLeaf != nullptr) ReleaseNode(newLeaf, m_SpareLeaf);
    return false;
  }
  if (newRoot != nullptr) {
    m_Root = root = newRoot;
    *nodeBytes += sizeof(Root);
  }
  if (newL1 != nullptr) {
    root->children[RootIndex(a)] = l1 = newL1;
    *nodeBytes += sizeof(Level1);
  }
  if (newL2 != nullptr) {
    l1->children[Level1Index(a)] = l2 = newL2;
    *nodeBytes += sizeof(Level2);
  }
  if (newLeaf != nullptr) {
    l2->children[Level2Index(a)] = leaf = newLeaf;
    *nodeBytes += sizeof(Leaf);
  }
  leaf->words[WordIndex(a)] |= BitMask(a);
  ++leaf->count;
  ++l2->count;
  ++l1->count;
  ++root->count;
  return true;
}

void RadixBitTable::Clear(const void* p, size_t* nodeBytes) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (!IsCovered(a) || m_Root == nullptr) return;
  Root* root = m_Root;
  Level1* l1 = root->children[RootIndex(a)];
  if (l1 == nullptr) return;
  Level2* l2 = l1->children[Level1Index(a)];
  if (l2 == nullptr) return;
  Leaf* leaf = l2->children[Level2Index(a)];
  if (leaf == nullptr) return;
  uint64_t& word = leaf->words[WordIndex(a)];
  if ((word & BitMask(a)) == 0) return;
  word &= ~BitMask(a);

  // Release every node whose count reaches zero, the leaf first, then upwards.
  if (--leaf->count == 0) {
    ReleaseNode(leaf, m_SpareLeaf);
    l2->children[Level2Index(a)] = nullptr;
    *nodeBytes -= sizeof(Leaf);
  }
  if (--l2->count == 0) {
    ReleaseNode(l2, m_SpareLevel2);
    l1->children[Level1Index(a)] = nullptr;
    *nodeBytes -= sizeof(Level2);
  }
  if (--l1->count == 0) {
    ReleaseNode(l1, m_SpareLevel1);
    root->children[RootIndex(a)] = nullptr;
    *nodeBytes -= sizeof(Level1);
  }
  if (--root->count == 0) {
    ReleaseNode(root, m_SpareRoot);
    m_Root = nullptr;
    *nodeBytes -= sizeof(Root);
  }
}

bool RadixBitTable::Test(const void* p) const {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (!IsCovered(a) || m_Root == nullptr) return false;
  const Level1* l1 = m_Root->children[RootIndex(a)];
  if (l1 == nullptr) return false;
  const Level2* l2 = l1->children[Level1Index(a)];
  if (l2 == nullptr) return false;
  const Leaf* leaf = l2->children[Level2Index(a)];
  if (leaf == nullptr) return false;
  return (leaf->words[WordIndex(a)] & BitMask(a)) != 0;
}

namespace {

// Returns *slot, creating the node when it is missing. A thread that loses the race to create it
// frees its own copy and takes the winner's.
template <class Node>
Node* LoadOrCreate(Node** slot, size_t* nodeBytes) {
  Node* node = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (node != nullptr) return node;
  Node* fresh = NewNode<Node>();
  if (fresh == nullptr) return nullptr;
  Node* expected = nullptr;
  if (__atomic_compare_exchange_n(slot, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    __atomic_fetch_add(nodeBytes, sizeof(Node), __ATOMIC_RELAXED);
    return fresh;
  }
  LowLevelAllocator::Free(fresh);
  return expected;
}

}  // namespace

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
