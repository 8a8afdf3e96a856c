/*
 * Holds the bulk operations of the stream, which move runs of bits through Put and Take and fall
 * back to plain copies when a cursor sits on a byte boundary. They rely on bytes past the write
 * cursor being zero, and growing or emptying the buffer preserves that.
 */
#include "netkit/BitStream.h"

#include <algorithm>

namespace NetKit {

BitStream::BitStream() : m_Data(kSlack + 32, 0) {}

BitStream::BitStream(const uint8_t* data, size_t bytes) : m_Data(bytes + kSlack, 0) {
  if (bytes) std::memcpy(m_Data.data(), data, bytes);
  m_WriteBit = static_cast<uint32_t>(bytes * 8);
}

void BitStream::Reset() {
  ResetWritePointer();
  m_ReadBit = 0;
}

void BitStream::ResetWritePointer() {
  // Put merges into a partly filled first byte, so stale bits left here would show up in the next
  // values.
  std::fill(m_Data.begin(),
            m_Data.begin() + std::min(m_Data.size(), size_t(GetNumberOfBytesUsed()) + kSlack), 0);
  m_WriteBit = 0;
  // A read cursor left beyond the write cursor would make the unread count wrap around.
  if (m_ReadBit > 0) m_ReadBit = 0;
}

void BitStream::Grow(size_t need) { m_Data.resize(std::max(need, m_Data.size() * 2), 0); }

void BitStream::WriteBits(const uint8_t* source, uint32_t bits, bool rightAligned) {
  uint32_t whole = bits >> 3;
  Reserve(uint64_t(m_WriteBit) + bits);
  uint32_t i = 0;
  for (; i + 4 <= whole; i += 4) {
    Put(uint64_t(source[i]) << 24 | uint64_t(source[i + 1]) << 16 | uint64_t(source[i + 2]) << 8 |
            source[i + 3],
        32);
  }
  for (; i < whole; ++i) Put(source[i], 8);
  unsigned rest = bits & 7;
  if (rest) {
    uint8_t last = source[whole];
    // With 3 bits left of 10100110, right aligned writes 110 and left aligned writes 101.
    Put(rightAligned ? (last & ((1u << rest) - 1)) : (last >> (8 - rest)), rest);
  }
}

bool BitStream::ReadBits(uint8_t* destination, uint32_t bits, bool rightAligned) {
  if (bits > GetNumberOfUnreadBits()) return false;
  uint32_t whole = bits >> 3;
  for (uint32_t i = 0; i < whole; ++i) destination[i] = static_cast<uint8_t>(Take(8));
  unsigned rest = bits & 7;
  if (rest) {
    uint8_t v = static_cast<uint8_t>(Take(rest));
    destination[whole] = rightAligned ? v : static_cast<uint8_t>(v << (8 - rest));
  }
  return true;
}

void BitStream::WriteBytes(const void* data, size_t bytes) {
  if (bytes == 0) return;
  // On a byte boundary the bytes can be copied as they are; elsewhere they must be shifted into
  // place bit by bit.
  if ((m_WriteBit & 7) == 0) {
    Reserve(uint64_t(m_WriteBit) + uint64_t(bytes) * 8);
    std::memcpy(m_Data.data() + (m_WriteBit >> 3), data, bytes);
    m_WriteBit += static_cast<uint32_t>(bytes * 8);
    return;
  }
  WriteBits(static_cast<const uint8_t*>(data), static_cast<uint32_t>(bytes * 8), true);
}

bool BitStream::ReadBytes(void* data, size_t bytes) {
  if (uint64_t(bytes) * 8 > GetNumberOfUnreadBits()) return false;
  if ((m_ReadBit & 7) == 0) {
    if (bytes) std::memcpy(data, m_Data.data() + (m_ReadBit >> 3), bytes);
    m_ReadBit += static_cast<uint32_t>(bytes * 8);
    return true;
  }
  return ReadBits(static_cast<uint8_t*>(data), static_cast<uint32_t>(bytes * 8), true);
}

void BitStream::WriteUnreadBitsOf(const BitStream& other) {
  // The copy leaves the other read cursor alone and lets a stream be appended to itself.
  BitStream copy = other;
  uint32_t left = copy.GetNumberOfUnreadBits();
  uint64_t v = 0;
  while (left >= 32) {
    copy.ReadBitsOf(v, 32);
    WriteBitsOf(v, 32);
    left -= 32;
  }
  if (left) {
    copy.ReadBitsOf(v, left);
    WriteBitsOf(v, left);
  }
}

bool BitStream::SetReadOffset(uint32_t bit) {
  if (bit > m_WriteBit) return false;
  m_ReadBit = bit;
  return true;
}

}  // namespace NetKit
