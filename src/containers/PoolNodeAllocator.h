// The allocator of a node-based standard container (a set's, a map's or a list's nodes): single
// nodes come from one process-wide pool, so that many small nodes cost a pointer pop each, and
// arrays or larger requests from the general allocator. Each kind of container names its pool
// through a type with `static NodePool& Get();`.
#pragma once

#include <cstddef>

class MemoryPool;

// A pool of one node size: the size of the first single node asked for fixes its block size.
// Constant-initialised and never destroyed, so that containers destroyed at exit can still free
// their nodes.
class NodePool {
 public:
  constexpr NodePool(const char* name, int bubbleSize) : m_Name(name), m_BubbleSize(bubbleSize) {}
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // count nodes of size bytes: a single node that fits from the pool, anything else from the
  // heap, 16-byte aligned; both under the pool label.
  void* Allocate(size_t size, size_t count);
  void Free(void* node, size_t size, size_t count);
  int GetBlockSize() const;  // 0 before the first single node

 private:
  bool Holds(size_t size, size_t count) const;

  const char* m_Name;
  int m_BubbleSize;
  MemoryPool* m_Pool = nullptr;  // made by the first single node, kept for the process
};

template <class T, class Pool>
class PoolNodeAllocator {
 public:
  typedef T value_type;
  PoolNodeAllocator() noexcept = default;
  template <class U>
  PoolNodeAllocator(const PoolNodeAllocator<U, Pool>&) noexcept {}
  T* allocate(size_t count) { return static_cast<T*>(Pool::Get().Allocate(sizeof(T), count)); }
  void deallocate(T* node, size_t count) { Pool::Get().Free(node, sizeof(T), count); }
  template <class U>
  bool operator==(const PoolNodeAllocator<U, Pool>&) const noexcept {
    return true;
  }
};
