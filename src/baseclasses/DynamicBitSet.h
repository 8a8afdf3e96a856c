// A resizable bit set stored in 32-bit words (bit i in word i / 32, bit i mod 32); the class
// registry's derivation matrix and the message dispatch matrix use it for one-lookup tests.
#pragma once

#include <cstddef>
#include <vector>

#include "baseclasses/BaseTypes.h"

class DynamicBitSet {
 public:
  DynamicBitSet() = default;

  // Keeps existing bits, fills new ones with value, clears the unused bits of the last word.
  void Resize(size_t bitCount, bool value = false);
  size_t Size() const { return m_BitCount; }
  size_t WordCount() const { return m_Words.size(); }

  bool Test(size_t bit) const { return (m_Words[bit >> 5] >> (bit & 31)) & 1u; }
  void Set(size_t bit, bool value = true) {
    UInt32 mask = 1u << (bit & 31);
    if (value)
      m_Words[bit >> 5] |= mask;
    else
      m_Words[bit >> 5] &= ~mask;
  }
  void Clear() {
    m_Words.clear();
    m_BitCount = 0;
  }
  const UInt32* Words() const { return m_Words.data(); }

 private:
  std::vector<UInt32> m_Words;
  size_t m_BitCount = 0;
};
