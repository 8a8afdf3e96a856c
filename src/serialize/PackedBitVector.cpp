#include "serialize/PackedBitVector.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Position in a stream: byte index and bit offset within it.
struct BitCursor {
  size_t byte = 0;
  int bit = 0;
};

void WriteBits(std::vector<UInt8>& data, BitCursor& at, UInt32 value, int bits) {
  while (bits > 0) {
    const int n = std::min(8 - at.bit, bits);
    const UInt32 part = value & ((1u << n) - 1u);
    data[at.byte] = static_cast<UInt8>(data[at.byte] | (part << at.bit));
    value = n < 32 ? value >> n : 0;
    bits -= n;
    at.bit += n;
    if (at.bit == 8) {
      at.bit = 0;
      ++at.byte;
    }
  }
}

// The last few bytes of a stream, where a whole word cannot be read: bit by bit.
[[gnu::noinline]] UInt32 ReadBitsNearEnd(const std::vector<UInt8>& data, BitCursor& at, int bits) {
  UInt32 value = 0;
  int shift = 0;
  while (shift < bits) {
    const int n = std::min(8 - at.bit, bits - shift);
    const UInt32 part = (static_cast<UInt32>(data[at.byte]) >> at.bit) & ((1u << n) - 1u);
    value |= part << shift;
    shift += n;
    at.bit += n;
    if (at.bit == 8) {
      at.bit = 0;
      ++at.byte;
    }
  }
  return value;
}

UInt64 BytesFor(UInt64 items, UInt64 bitsPerItem) { return (items * bitsPerItem + 7) / 8; }

// The codes of count items of bits bits from bit firstBit on (the caller has checked that the
// record holds them). Each item's place is its own product, not a cursor carried from the last
// item, so the reads of neighbouring items overlap; items whose 8-byte word would pass the end
// are read bit by bit.
void ReadCodes(const std::vector<UInt8>& data, UInt64 firstBit, int bits, UInt32 count,
               UInt32* out) {
  const UInt64 mask = bits >= 32 ? 0xFFFFFFFFull : (1ull << bits) - 1ull;
  const UInt8* d = data.data();
  UInt32 safe = 0;
  if (data.size() >= 8 && bits > 0) {
    const UInt64 lastBit = (static_cast<UInt64>(data.size()) - 8) * 8 + 7;  // word start limit
    if (firstBit <= lastBit)
      safe = static_cast<UInt32>(
          std::min<UInt64>(count, (lastBit - firstBit) / static_cast<UInt64>(bits) + 1));
  }
  UInt64 bit = firstBit;
  for (UInt32 i = 0; i < safe; ++i, bit += static_cast<UInt64>(bits)) {
    UInt64 word;
    std::memcpy(&word, d + (bit >> 3), 8);
    out[i] = static_cast<UInt32>((word >> (bit & 7)) & mask);
  }
  for (UInt32 i = safe; i < count; ++i, bit += static_cast<UInt64>(bits)) {
    BitCursor at{static_cast<size_t>(bit >> 3), static_cast<int>(bit & 7)};
    out[i] = ReadBitsNearEnd(data, at, bits);
  }
}

// The largest code of a bit size, as the float the quantisation multiplies by.
float LargestCode(int bits) {
  return static_cast<float>(bits >= 32 ? 0xFFFFFFFFull : (1ull << bits) - 1ull);
}

// Truncation toward zero to an unsigned code: negative or not-a-number products give 0, and a
// product past the largest 32-bit value gives that value.
UInt32 ToCode(float product) {
  if (!(product > 0.0f)) return 0;
  if (product >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<UInt32>(product);
}

}  // namespace

void PackedFloatVector::StoreFloats(const float* values, int itemsPerChunk, int chunkStride,
                                    int chunkCount, int bitSize, bool adjustForRange) {
  float minimum = __builtin_inff();
  float maximum = -__builtin_inff();
  const char* base = reinterpret_cast<const char*>(values);
  for (int chunk = 0; chunk < chunkCount; ++chunk) {
    const float* item = reinterpret_cast<const float*>(base + static_cast<size_t>(chunk) *
                                                                  static_cast<size_t>(chunkStride));
    for (int i = 0; i < itemsPerChunk; ++i) {
      if (item[i] > maximum) maximum = item[i];
      if (item[i] < minimum) minimum = item[i];
    }
  }
  m_Range = maximum - minimum;
  m_Start = minimum;
  if (adjustForRange && m_Range > 0.0f && std::isfinite(m_Range)) {
    // A negative total would leave no bits, and a zero-bit item cannot be read back.
    bitSize += static_cast<int>(std::ceil(std::log2(m_Range)));
    if (bitSize < 1) bitSize = 1;
  }
  if (bitSize < 0) bitSize = 0;
  m_BitSize = static_cast<UInt8>(bitSize < 32 ? bitSize : 32);
  m_NumItems = static_cast<UInt32>(itemsPerChunk * chunkCount);
  m_Data.assign(static_cast<size_t>(BytesFor(m_NumItems, m_BitSize)), 0);
  const float scale = 1.0f / m_Range;
  const float largest = LargestCode(m_BitSize);
  BitCursor at;
  for (int chunk = 0; chunk < chunkCount; ++chunk) {
    const float* item = reinterpret_cast<const float*>(base + static_cast<size_t>(chunk) *
                                                                  static_cast<size_t>(chunkStride));
    for (int i = 0; i < itemsPerChunk; ++i) {
      float t = (item[i] - m_Start) * scale;
      if (t < 0.0f) t = 0.0f;
      if (t > 1.0f) t = 1.0f;
      WriteBits(m_Data, at, ToCode(t * largest), m_BitSize);
    }
  }
}

bool PackedFloatVector::IsConsistent() const {
  return m_BitSize <= 32 && m_Data.size() >= BytesFor(m_NumItems, m_BitSize);
}

bool PackedFloatVector::LoadFloats(float* out, int itemsPerChunk, int chunkStride, int firstItem,
                                   int chunkCount) const {
  if (!IsConsistent() || itemsPerChunk <= 0 || firstItem < 0) return false;
  if (chunkCount == -1)
    chunkCount = static_cast<int>(m_NumItems / static_cast<UInt32>(itemsPerChunk));
  if (chunkCount < 0 ||
      static_cast<UInt64>(firstItem) + static_cast<UInt64>(chunkCount) * itemsPerChunk > m_NumItems)
    return false;
  const float largest = LargestCode(m_BitSize);
  const float inverseRange = 1.0f / m_Range;
  const float divisor = largest * inverseRange;
  char* base = reinterpret_cast<char*>(out);
  // A block of codes first, then their floats, then their places, item by item in order.
  constexpr UInt32 kBlockItems = 516;
  UInt32 codes[kBlockItems];
  alignas(16) float values[kBlockItems];
  // Blocks of whole chunks where chunks are small, so that each chunk is placed in one copy.
  const bool wholeChunks = itemsPerChunk <= 16;
  const UInt32 blockItems = wholeChunks ? kBlockItems / itemsPerChunk * itemsPerChunk : kBlockItems;
  UInt64 bit = static_cast<UInt64>(firstItem) * m_BitSize;
  const UInt64 total = static_cast<UInt64>(chunkCount) * static_cast<UInt64>(itemsPerChunk);
  size_t chunk = 0;
  int slot = 0;
  float* item = out;
  for (UInt64 done = 0; done < total;) {
    const UInt32 items = static_cast<UInt32>(std::min<UInt64>(blockItems, total - done));
    ReadCodes(m_Data, bit, m_BitSize, items, codes);
    bit += static_cast<UInt64>(items) * m_BitSize;
    done += items;
    UInt32 i = 0;
    if (m_BitSize <= 31) {
      // Four at a time: DIVPS and ADDPS round each lane as the scalar operations do, and codes
      // below 2^31 convert exactly as signed integers.
      const __m128 d = _mm_set1_ps(divisor), start = _mm_set1_ps(m_Start);
      for (; i + 4 <= items; i += 4) {
        const __m128 q =
            _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i)));
        _mm_store_ps(values + i, _mm_add_ps(_mm_div_ps(q, d), start));
      }
    }
    for (; i < items; ++i) values[i] = static_cast<float>(codes[i]) / divisor + m_Start;
    i = 0;
    if (wholeChunks) {  // slot stays 0
      const auto place = [&](auto size) {
        for (; i < items; i += size) {
          std::memcpy(item, values + i, sizeof(float) * size);
          item = reinterpret_cast<float*>(base + ++chunk * static_cast<size_t>(chunkStride));
        }
      };
      if (itemsPerChunk == 2)
        place(std::integral_constant<UInt32, 2>());
      else if (itemsPerChunk == 3)
        place(std::integral_constant<UInt32, 3>());
      else if (itemsPerChunk == 4)
        place(std::integral_constant<UInt32, 4>());
    }
    for (; i < items; ++i) {
      item[slot] = values[i];
      if (++slot == itemsPerChunk) {
        slot = 0;
        item = reinterpret_cast<float*>(base + ++chunk * static_cast<size_t>(chunkStride));
      }
    }
  }
  return true;
}

void PackedIntVector::StoreIntegers(const UInt32* values, int count) {
  UInt32 maximum = 0;
  for (int i = 0; i < count; ++i)
    if (values[i] > maximum) maximum = values[i];
  // The bits the largest value needs, counted exactly (a float log2 rounds 2^24 and above).
  m_BitSize = static_cast<UInt8>(maximum == 0 ? 0 : 32 - __builtin_clz(maximum));
  m_NumItems = static_cast<UInt32>(count);
  m_Data.assign(static_cast<size_t>(BytesFor(m_NumItems, m_BitSize)), 0);
  BitCursor at;
  for (int i = 0; i < count; ++i) WriteBits(m_Data, at, values[i], m_BitSize);
}

bool PackedIntVector::IsConsistent() const {
  return m_BitSize <= 32 && m_Data.size() >= BytesFor(m_NumItems, m_BitSize);
}

bool PackedIntVector::LoadIntegers(UInt32* out) const {
  if (!IsConsistent()) return false;
  if (m_BitSize == 0) {  // every item is 0 and the stream holds no bytes
    std::fill(out, out + m_NumItems, 0u);
    return true;
  }
  ReadCodes(m_Data, 0, m_BitSize, m_NumItems, out);
  return true;
}

void PackedQuatVector::StoreQuaternions(const Quaternionf* quaternions, int count) {
  m_NumItems = static_cast<UInt32>(count);
  m_Data.assign(static_cast<size_t>(count) * 4, 0);
  BitCursor at;
  for (int q = 0; q < count; ++q) {
    const Quaternionf& value = quaternions[q];
    int chosen = 0;
    for (int k = 1; k < 4; ++k)
      if (std::fabs(value[k]) > std::fabs(value[chosen])) chosen = k;
    const UInt32 header = static_cast<UInt32>(chosen) + (value[chosen] < 0.0f ? 4u : 0u);
    WriteBits(m_Data, at, header, 3);
    for (int k = 0; k < 4; ++k) {
      if (k == chosen) continue;
      const int bits = k == (chosen + 1) % 4 ? 9 : 10;
      float t = (value[k] + 1.0f) * 0.5f;
      if (t < 0.0f) t = 0.0f;
      if (t > 1.0f) t = 1.0f;
      WriteBits(m_Data, at, ToCode(t * LargestCode(bits)), bits);
    }
  }
}

bool PackedQuatVector::IsConsistent() const {
  return m_Data.size() >= static_cast<UInt64>(m_NumItems) * 4;
}

namespace {

// The component a 9- or 10-bit code stands for, code / (largest / 2) − 1 in double, for every
// code: entries 0–511 for 9 bits, 512–1535 for 10 bits.
struct ComponentTable {
  float values[512 + 1024];
  ComponentTable() {
    for (int bits : {9, 10}) {
      const double largest = static_cast<double>((1u << bits) - 1u);
      float* table = values + (bits == 9 ? 0 : 512);
      for (UInt32 code = 0; code < (1u << bits); ++code)
        table[code] = static_cast<float>(code / (largest * 0.5) - 1.0);
    }
  }
};

}  // namespace

// Where the three stored components of a quaternion lie, by the index of the one left out:
// for each (ascending component index) its index, its shift past the header, its mask and the
// offset of its width's part of the component table. The component after the left-out one
// (cyclically) has 9 bits, the other two 10.
struct StoredComponents {
  int index[3];
  int shift[3];
  UInt32 mask[3];
  int table[3];
};
constexpr StoredComponents kStoredComponents[4] = {
    {{1, 2, 3}, {3, 12, 22}, {511u, 1023u, 1023u}, {0, 512, 512}},
    {{0, 2, 3}, {3, 13, 22}, {1023u, 511u, 1023u}, {512, 0, 512}},
    {{0, 1, 3}, {3, 13, 23}, {1023u, 1023u, 511u}, {512, 512, 0}},
    {{0, 1, 2}, {3, 12, 22}, {511u, 1023u, 1023u}, {0, 512, 512}},
};

bool PackedQuatVector::LoadQuaternions(Quaternionf* out, size_t stride) const {
  if (!IsConsistent()) return false;
  static const ComponentTable table;
  // Each quaternion fills exactly one little-endian 32-bit word: the header in the low 3 bits,
  // then the three stored components from the lowest index up. The layout comes from a table
  // by the header, so no branch depends on the data.
  const UInt8* data = m_Data.data();
  if (stride == 0) stride = sizeof(Quaternionf);
  char* place = reinterpret_cast<char*>(out);
  for (UInt32 q = 0; q < m_NumItems; ++q, place += stride) {
    UInt32 word;
    std::memcpy(&word, data + 4 * static_cast<size_t>(q), 4);
    const UInt32 header = word & 7u;
    const int chosen = static_cast<int>(header & 3u);
    const StoredComponents& stored = kStoredComponents[chosen];
    const float c0 = table.values[stored.table[0] + ((word >> stored.shift[0]) & stored.mask[0])];
    const float c1 = table.values[stored.table[1] + ((word >> stored.shift[1]) & stored.mask[1])];
    const float c2 = table.values[stored.table[2] + ((word >> stored.shift[2]) & stored.mask[2])];
    float sum = 0.0f;
    sum += c0 * c0;
    sum += c1 * c1;
    sum += c2 * c2;
    const float rebuilt = std::sqrt(1.0f - sum);
    // Straight into the destination: a local quaternion written component by component and
    // then copied whole makes every copy wait for its four stores.
    Quaternionf& value = *reinterpret_cast<Quaternionf*>(place);
    value[stored.index[0]] = c0;
    value[stored.index[1]] = c1;
    value[stored.index[2]] = c2;
    value[chosen] = (header & 4u) != 0 ? -rebuilt : rebuilt;
  }
  return true;
}
