#include "baseclasses/DynamicBitSet.h"

void DynamicBitSet::Resize(size_t bitCount, bool value) {
  size_t oldCount = m_BitCount;
  size_t words = (bitCount + 31) / 32;
  m_Words.resize(words, value ? 0xFFFFFFFFu : 0u);
  // The tail of what was the last word gets the fill value too.
  if (value && bitCount > oldCount) {
    for (size_t bit = oldCount; bit < bitCount && (bit & 31) != 0; ++bit) Set(bit, true);
  }
  m_BitCount = bitCount;
  if (words > 0 && (bitCount & 31) != 0) m_Words[words - 1] &= (1u << (bitCount & 31)) - 1u;
}
