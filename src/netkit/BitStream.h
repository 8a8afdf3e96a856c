// The kit's bit stream: a growable bit buffer with a write cursor and a read cursor counted in
// bits. Values go in at the exact bit position, with no alignment to bytes; multi-byte values
// travel most significant bit first (network order). A read that needs more bits than remain
// fails and moves nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace NetKit {

class BitStream {
 public:
  BitStream();
  // A stream holding a copy of the bytes, ready to be read from the first bit.
  BitStream(const uint8_t* data, size_t bytes);
  BitStream(const BitStream&) = default;
  BitStream& operator=(const BitStream&) = default;

  // Empties the stream: both cursors back to 0.
  void Reset();
  void ResetReadPointer() { m_ReadBit = 0; }
  void ResetWritePointer();

  // The low `bits` (0..64) bits of `value`, most significant of them first.
  void WriteBitsOf(uint64_t value, unsigned bits) {
    if (bits == 0) return;
    Reserve(m_WriteBit + bits);
    if (bits > 56) {
      Put(value >> 32, bits - 32);
      Put(value & 0xFFFFFFFFu, 32);
    } else {
      Put(value, bits);
    }
  }
  // Reads `bits` (0..64) bits into the low bits of `value`; false (nothing read) when fewer remain.
  bool ReadBitsOf(uint64_t& value, unsigned bits) {
    if (bits > GetNumberOfUnreadBits()) return false;
    if (bits == 0) {
      value = 0;
      return true;
    }
    if (bits > 56) {
      uint64_t high = Take(bits - 32);
      value = (high << 32) | Take(32);
    } else {
      value = Take(bits);
    }
    return true;
  }

  // The next `bits` (1..56) bits without moving the read cursor; false when fewer remain.
  bool PeekBitsOf(uint64_t& value, unsigned bits) const {
    if (bits == 0 || bits > 56 || bits > GetNumberOfUnreadBits()) return false;
    uint64_t word = LoadBig(m_Data.data() + (m_ReadBit >> 3)) << (m_ReadBit & 7);
    value = word >> (64 - bits);
    return true;
  }
  // Moves the read cursor on by `bits`; false (nothing moved) when fewer remain.
  bool SkipBits(uint32_t bits) {
    if (bits > GetNumberOfUnreadBits()) return false;
    m_ReadBit += bits;
    return true;
  }

  // `bits` bits of the bytes at `source`: each whole byte in order, most significant bit first;
  // then of the next byte its low bits (right aligned) or its high bits.
  void WriteBits(const uint8_t* source, uint32_t bits, bool rightAligned = true);
  // The reverse of WriteBits; the last partial byte is stored in the low bits (right aligned) or
  // the high bits of its byte. False, with nothing read, when fewer bits remain.
  bool ReadBits(uint8_t* destination, uint32_t bits, bool rightAligned = true);

  void Write0() { WriteBitsOf(0, 1); }
  void Write1() { WriteBitsOf(1, 1); }
  void WriteBit(bool bit) { WriteBitsOf(bit ? 1 : 0, 1); }
  bool ReadBit(bool& bit) {
    uint64_t v = 0;
    if (!ReadBitsOf(v, 1)) return false;
    bit = v != 0;
    return true;
  }

  void Write(uint8_t v) { WriteBitsOf(v, 8); }
  void Write(int8_t v) { WriteBitsOf(static_cast<uint8_t>(v), 8); }
  void Write(uint16_t v) { WriteBitsOf(v, 16); }
  void Write(int16_t v) { WriteBitsOf(static_cast<uint16_t>(v), 16); }
  void Write(uint32_t v) { WriteBitsOf(v, 32); }
  void Write(int32_t v) { WriteBitsOf(static_cast<uint32_t>(v), 32); }
  void Write(uint64_t v) { WriteBitsOf(v, 64); }
  void Write(int64_t v) { WriteBitsOf(static_cast<uint64_t>(v), 64); }
  void Write(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    WriteBitsOf(b, 32);
  }
  void Write(double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, 8);
    WriteBitsOf(b, 64);
  }
  void Write(bool v) { WriteBit(v); }

  bool Read(uint8_t& v) { return ReadAs(v, 8); }
  bool Read(int8_t& v) { return ReadAs(v, 8); }
  bool Read(uint16_t& v) { return ReadAs(v, 16); }
  bool Read(int16_t& v) { return ReadAs(v, 16); }
  bool Read(uint32_t& v) { return ReadAs(v, 32); }
  bool Read(int32_t& v) { return ReadAs(v, 32); }
  bool Read(uint64_t& v) { return ReadAs(v, 64); }
  bool Read(int64_t& v) { return ReadAs(v, 64); }
  bool Read(float& v) {
    uint64_t b = 0;
    if (!ReadBitsOf(b, 32)) return false;
    uint32_t w = static_cast<uint32_t>(b);
    std::memcpy(&v, &w, 4);
    return true;
  }
  bool Read(double& v) {
    uint64_t b = 0;
    if (!ReadBitsOf(b, 64)) return false;
    std::memcpy(&v, &b, 8);
    return true;
  }
  bool Read(bool& v) { return ReadBit(v); }

  // Whole bytes, 8 bits each, at the current bit position.
  void WriteBytes(const void* data, size_t bytes);
  bool ReadBytes(void* data, size_t bytes);
  // Appends the unread bits of another stream (its read cursor is not moved).
  void WriteUnreadBitsOf(const BitStream& other);

  uint32_t GetNumberOfBitsUsed() const { return m_WriteBit; }
  uint32_t GetWriteOffset() const { return m_WriteBit; }
  // Whole bytes the written bits occupy (a partial last byte counts).
  uint32_t GetNumberOfBytesUsed() const { return (m_WriteBit + 7) >> 3; }
  uint32_t GetReadOffset() const { return m_ReadBit; }
  // Moves the read cursor; false (nothing moved) beyond the written bits.
  bool SetReadOffset(uint32_t bit);
  uint32_t GetNumberOfUnreadBits() const { return m_WriteBit - m_ReadBit; }
  // The written bytes; bits past the write cursor in the last byte are zero.
  const uint8_t* GetData() const { return m_Data.data(); }

 private:
  // Bytes past the written ones are kept zero, and the buffer keeps eight spare bytes so a
  // value can be merged with one 64-bit load and store.
  static constexpr size_t kSlack = 8;

  void Reserve(uint64_t bits) {
    size_t need = static_cast<size_t>((bits + 7) >> 3) + kSlack;
    if (need > m_Data.size()) Grow(need);
  }
  void Grow(size_t need);

  // Unaligned 64-bit accesses through a type of their own: unlike a byte copy, they cannot
  // alias the cursors, so the compiler keeps those in registers across a run of writes.
  typedef uint64_t UnalignedWord __attribute__((aligned(1)));
  static uint64_t LoadBig(const uint8_t* p) {
    return __builtin_bswap64(*reinterpret_cast<const UnalignedWord*>(p));
  }
  static void StoreBig(uint8_t* p, uint64_t v) {
    *reinterpret_cast<UnalignedWord*>(p) = __builtin_bswap64(v);
  }
  // bits is 1..56, so the value and the bit offset (0..7) fit one 64-bit word.
  void Put(uint64_t value, unsigned bits) {
    uint8_t* p = m_Data.data() + (m_WriteBit >> 3);
    unsigned offset = m_WriteBit & 7;
    // Only the first byte can hold written bits (every bit past the cursor is zero); loading
    // just that byte keeps the CPU from stalling on the previous value's wider store.
    uint64_t word = uint64_t(p[0]) << 56;
    word |= (value << (64 - bits)) >> offset;
    StoreBig(p, word);
    m_WriteBit += bits;
  }
  uint64_t Take(unsigned bits) {
    const uint8_t* p = m_Data.data() + (m_ReadBit >> 3);
    uint64_t word = LoadBig(p) << (m_ReadBit & 7);
    m_ReadBit += bits;
    return word >> (64 - bits);
  }
  template <typename T>
  bool ReadAs(T& v, unsigned bits) {
    uint64_t b = 0;
    if (!ReadBitsOf(b, bits)) return false;
    v = static_cast<T>(b);
    return true;
  }

  std::vector<uint8_t> m_Data;
  uint32_t m_WriteBit = 0;
  uint32_t m_ReadBit = 0;
};

}  // namespace NetKit
