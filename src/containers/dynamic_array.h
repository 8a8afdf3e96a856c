// The engine's growable array: elements live in one block allocated under a memory label, and
// the array can also wrap a buffer it does not own (it then neither reallocates nor frees it;
// the first growth copies the elements into memory of its own). Elements are moved bitwise, so
// only trivially copyable types are stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/MemoryManager.h"

template <class T, size_t Align = (alignof(T) > 16 ? alignof(T) : 16)>
class dynamic_array {
 public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;
  typedef size_t size_type;

  dynamic_array() : m_Label(kMemDynamicArray) {}
  explicit dynamic_array(MemoryLabel label) : m_Label(label) {}
  // n value-initialised elements.
  explicit dynamic_array(size_t n, MemoryLabel label = kMemDynamicArray) : m_Label(label) {
    resize_initialized(n);
  }
  // Wraps size elements at data (not owned: never reallocated nor freed by the array).
  dynamic_array(T* data, size_t size, MemoryLabel label) : m_Label(label) {
    assign_external(data, data + size);
  }
  dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) {
    assign(other.begin(), other.end());
  }
  dynamic_array(dynamic_array&& other) noexcept { steal(other); }
  ~dynamic_array() { release(); }

  dynamic_array& operator=(const dynamic_array& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  dynamic_array& operator=(dynamic_array&& other) noexcept {
    if (this != &other) {
      release();
      steal(other);
    }
    return *this;
  }

  // Element access (no bounds checks).
  T& operator[](size_t i) { return m_Data[i]; }
  const T& operator[](size_t i) const { return m_Data[i]; }
  T& front() { return m_Data[0]; }
  const T& front() const { return m_Data[0]; }
  T& back() { return m_Data[m_Size - 1]; }
  const T& back() const { return m_Data[m_Size - 1]; }
  T* data() { return m_Data; }
  const T* data() const { return m_Data; }
  iterator begin() { return m_Data; }
  iterator end() { return m_Data + m_Size; }
  const_iterator begin() const { return m_Data; }
  const_iterator end() const { return m_Data + m_Size; }

  size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }
  size_t capacity() const { return m_Capacity & ~kExternalBit; }
  bool owns_data() const { return (m_Capacity & kExternalBit) == 0; }
  MemoryLabel get_memory_label() const { return m_Label; }
  // Only while the array holds no memory: the label must match the one the block was made with.
  void set_memory_label(MemoryLabel label) {
    if (m_Data == nullptr) m_Label = label;
  }

  // Makes room for n elements; nothing when n is not above the capacity. A wrapped buffer is
  // copied into owned memory.
  void reserve(size_t n) {
    static_assert(std::is_trivially_copyable_v<T>, "dynamic_array moves its elements bitwise");
    if (n <= capacity()) return;
    if (!owns_data()) {
      T* fresh = static_cast<T*>(MallocAlignedWithLabel(
          n * sizeof(T), static_cast<int>(Align), m_Label, kAllocateOptionNone, kSourceFile, 270));
      if (m_Size != 0) std::memcpy(static_cast<void*>(fresh), m_Data, m_Size * sizeof(T));
      m_Data = fresh;
    } else {
      m_Data =
          static_cast<T*>(ReallocAlignedWithLabel(m_Data, n * sizeof(T), static_cast<int>(Align),
                                                  m_Label, kAllocateOptionNone, kSourceFile, 282));
    }
    m_Capacity = static_cast<uint32_t>(n) & ~kExternalBit;
  }

  // Appends an element and returns it (uninitialised for the overload without value).
  T& push_back() {
    const size_t newSize = m_Size + 1;
    if (newSize > capacity()) grow();
    m_Size = newSize;
    return m_Data[m_Size - 1];
  }
  T& push_back(const T& value) {
    if (m_Size + 1 > capacity()) {
      // The value may live inside this array: copy it before the block moves.
      T copy = value;
      grow();
      return m_Data[m_Size++] = copy;
    }
    return m_Data[m_Size++] = value;
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    T value(std::forward<Args>(args)...);
    return push_back(value);
  }
  void pop_back() { --m_Size; }

  // Sets the size without initialising new elements. With doubleOnGrowth, growth reserves twice
  // the capacity when that is enough, else exactly n.
  void resize_uninitialized(size_t n, bool doubleOnGrowth = false) {
    if (n > capacity()) {
      const size_t doubled = capacity() * 2;
      reserve(doubleOnGrowth && doubled >= n ? doubled : n);
    }
    m_Size = n;
  }
  // Sets the size; new elements are copies of value.
  void resize_initialized(size_t n, const T& value = T(), bool doubleOnGrowth = false) {
    const size_t oldSize = m_Size;
    if (n > oldSize && m_Data != nullptr && &value >= m_Data && &value < m_Data + oldSize) {
      const T copy = value;
      resize_uninitialized(n, doubleOnGrowth);
      for (size_t i = oldSize; i < n; ++i) m_Data[i] = copy;
      return;
    }
    resize_uninitialized(n, doubleOnGrowth);
    for (size_t i = oldSize; i < n; ++i) m_Data[i] = value;
  }

  // Replaces the contents with a copy of [first, last), which must not lie inside this array.
  void assign(const T* first, const T* last) {
    const size_t n = static_cast<size_t>(last - first);
    if (!owns_data()) {
      m_Data = nullptr;
      m_Capacity = 0;
    }
    m_Size = 0;
    reserve(n);
    if (n != 0) std::memcpy(static_cast<void*>(m_Data), first, n * sizeof(T));
    m_Size = n;
  }
  // Wraps [first, last) without copying; owned memory is freed first.
  void assign_external(T* first, T* last) {
    release();
    m_Data = first;
    m_Size = static_cast<size_t>(last - first);
    m_Capacity = static_cast<uint32_t>(m_Size) | kExternalBit;
  }

  // Inserts [first, last) (not inside this array) before position; returns the first inserted.
  iterator insert(iterator position, const T* first, const T* last) {
    const size_t index = static_cast<size_t>(position - m_Data);
    const size_t count = static_cast<size_t>(last - first);
    resize_uninitialized(m_Size + count, true);
    std::memmove(static_cast<void*>(m_Data + index + count), m_Data + index,
                 (m_Size - count - index) * sizeof(T));
    if (count != 0) std::memcpy(static_cast<void*>(m_Data + index), first, count * sizeof(T));
    return m_Data + index;
  }
  iterator insert(iterator position, const T& value) {
    const T copy = value;
    return insert(position, &copy, &copy + 1);
  }
  // Removes [first, last); returns the element after the removed ones.
  iterator erase(iterator first, iterator last) {
    const size_t index = static_cast<size_t>(first - m_Data);
    const size_t tail = static_cast<size_t>(end() - last);
    if (tail != 0) std::memmove(static_cast<void*>(first), last, tail * sizeof(T));
    m_Size = index + tail;
    return m_Data + index;
  }
  iterator erase(iterator position) { return erase(position, position + 1); }

  // Frees owned memory; the array is then empty with no capacity.
  void clear() {
    release();
    m_Data = nullptr;
    m_Size = 0;
    m_Capacity = 0;
  }

  void swap(dynamic_array& other) noexcept {
    std::swap(m_Data, other.m_Data);
    std::swap(m_Label, other.m_Label);
    std::swap(m_Size, other.m_Size);
    std::swap(m_Capacity, other.m_Capacity);
  }

 private:
  static constexpr uint32_t kExternalBit = 0x80000000u;
  static constexpr const char* kSourceFile = "Runtime/Utilities/dynamic_array";

  void grow() { reserve(capacity() == 0 ? 1 : capacity() * 2); }
  void release() {
    if (owns_data() && m_Data != nullptr) FreeWithLabel(m_Data, m_Label);
  }
  void steal(dynamic_array& other) {
    m_Data = other.m_Data;
    m_Label = other.m_Label;
    m_Size = other.m_Size;
    m_Capacity = other.m_Capacity;
    other.m_Data = nullptr;
    other.m_Size = 0;
    other.m_Capacity = 0;
  }

  T* m_Data = nullptr;
  MemoryLabel m_Label = kMemDynamicArray;
  size_t m_Size = 0;
  uint32_t m_Capacity = 0;  // top bit: the memory is not owned
};
