// Base of the shader-language objects shared by reference (property sheets, programs): a count
// that starts at 1, changed atomically; the release that reaches 0 deletes the object.
#pragma once

#include <atomic>

class ThreadSharedObject {
 public:
  ThreadSharedObject() = default;
  ThreadSharedObject(const ThreadSharedObject&) = delete;
  ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

  void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
  void Release() {
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1) delete this;
  }
  int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

 protected:
  virtual ~ThreadSharedObject() = default;

 private:
  std::atomic<int> m_RefCount{1};
};
