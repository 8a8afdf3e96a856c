/*
 * Converts view ids to text and to a compact bit form that can be read back. Writing asks
 * EncodedBits for the smallest form that holds the id, then joins a leading tag and the packed
 * fields into one word; reading uses the same tag to find the form. Both directions pass their
 * numbers through PackField and UnpackField, so those two must stay exact inverses.
 */
#include "network/NetworkViewID.h"

#include <cstdio>

#include "core/Logging.h"

namespace {

// A field of n bits taken from the little-endian bytes of a 32-bit value: each whole byte in
// order, most significant bit first, then the low n mod 8 bits of the next byte. Returned as
// the n-bit value the stream writes most significant bit first.
inline uint32_t PackField(uint32_t value, unsigned bits) {
  // For 300 (0x12C) in 10 bits, whole is 1 and rest is 2: the low byte 0x2C goes first and the two
  // remaining bits, 01, follow, giving 0xB1.
  unsigned whole = bits >> 3, rest = bits & 7;
  uint32_t out = 0;
  for (unsigned i = 0; i < whole; ++i) out = out << 8 | ((value >> (8 * i)) & 0xFF);
  if (rest) out = out << rest | ((value >> (8 * whole)) & ((1u << rest) - 1));
  return out;
}

// Undoes PackField from the far end: the odd bits were appended last, so they come off first and
// go back on top. 0xB1 in 10 bits gives 1 << 8, then 0x2C, which is 300 again.
inline uint32_t UnpackField(uint32_t packed, unsigned bits) {
  unsigned whole = bits >> 3, rest = bits & 7;
  uint32_t value = 0;
  if (rest) {
    value = (packed & ((1u << rest) - 1)) << (8 * whole);
    packed >>= rest;
  }
  for (unsigned i = whole; i-- > 0;) {
    value |= (packed & 0xFF) << (8 * i);
    packed >>= 8;
  }
  return value;
}

}  // namespace

std::string NetworkViewID::ToString() const {
  char text[64];
  if (m_Type == kScene) {
    std::snprintf(text, sizeof text, "SceneID: %lu Level Prefix: %lu", (unsigned long)m_ID,
                  (unsigned long)m_LevelPrefix);
  } else {
    std::snprintf(text, sizeof text, "AllocatedID: %ld", (long)m_ID);
  }
  return text;
}

int NetworkViewID::EncodedBits() const {
  if (m_Type == kScene) {
    // Both numbers must fit: scene id 1023 with prefix 15 takes 16 bits, id 1024 or prefix 16
    // needs 32, and id 16384 has no form at all.
    if (m_ID < 1024 && m_LevelPrefix <= 15) return 16;
    if (m_ID <= 16383 && m_LevelPrefix <= 32767) return 32;
    return 0;
  }
  if (m_Type == kAllocated) {
    if (m_ID <= 16383) return 16;
    if (m_ID <= kMaxAllocatedID) return 32;
  }
  return 0;
}

bool NetworkViewID::Write(NetKit::BitStream& stream) const {
  int bits = EncodedBits();
  uint64_t word;
  if (m_Type == kScene && bits == 16) {
    word = uint64_t(0b00) << 14 | uint64_t(PackField(m_LevelPrefix, 4)) << 10 | PackField(m_ID, 10);
  } else if (m_Type == kScene && bits == 32) {
    word =
        uint64_t(0b100) << 29 | uint64_t(PackField(m_LevelPrefix, 15)) << 14 | PackField(m_ID, 14);
  } else if (bits == 16) {
    word = uint64_t(0b01) << 14 | PackField(m_ID, 14);
  } else if (bits == 32) {
    word = uint64_t(0b101) << 29 | PackField(m_ID, 29);
  } else {
    LogError("Network view id " + ToString() + " cannot be encoded; the message is not sent");
    return false;
  }
  stream.WriteBitsOf(word, unsigned(bits));
  return true;
}

bool NetworkViewID::Read(NetKit::BitStream& stream) {
  // The common case: a whole 32-bit window is there, and the form is decoded from it at once.
  uint64_t window;
  if (stream.PeekBitsOf(window, 32)) {
    uint32_t w = uint32_t(window);
    // The tag sits in the top bits: 0 means 16 bits, 10 means 32, and the bit after it is set for
    // an allocated id. A tag of 11 falls through to the bit-by-bit path below.
    if (!(w >> 31)) {
      if ((w >> 30) & 1) {
        *this = Allocated(UnpackField((w >> 16) & 0x3FFF, 14));
      } else {
        *this = Scene(UnpackField((w >> 16) & 0x3FF, 10), UnpackField((w >> 26) & 0xF, 4));
      }
      stream.SkipBits(16);
      return true;
    }
    if (!((w >> 30) & 1)) {
      if ((w >> 29) & 1) {
        *this = Allocated(UnpackField(w & 0x1FFFFFFF, 29));
      } else {
        *this = Scene(UnpackField(w & 0x3FFF, 14), UnpackField((w >> 14) & 0x7FFF, 15));
      }
      stream.SkipBits(32);
      return true;
    }
  }
  *this = NetworkViewID();
  uint32_t start = stream.GetReadOffset();
  if (stream.GetNumberOfUnreadBits() < 16) return false;
  uint64_t first, second = 0, type, a, b;
  stream.ReadBitsOf(first, 1);
  if (first) {
    stream.ReadBitsOf(second, 1);
    // Two tag bits are already consumed, so 30 or 62 must remain; otherwise the cursor goes back
    // to the start and a cut-off id leaves the stream where it was.
    if (stream.GetNumberOfUnreadBits() < (second ? 62u : 30u)) {
      stream.SetReadOffset(start);
      return false;
    }
  }
  stream.ReadBitsOf(type, 1);
  uint32_t kind = type ? kAllocated : kScene;
  if (first && second) {
    m_Type = kind;  // the 64-bit form that nothing writes: id 0
    return true;
  }
  if (!first) {
    if (kind == kScene) {
      stream.ReadBitsOf(a, 4);
      stream.ReadBitsOf(b, 10);
      *this = Scene(UnpackField(uint32_t(b), 10), UnpackField(uint32_t(a), 4));
    } else {
      stream.ReadBitsOf(a, 14);
      *this = Allocated(UnpackField(uint32_t(a), 14));
    }
  } else if (kind == kScene) {
    stream.ReadBitsOf(a, 15);
    stream.ReadBitsOf(b, 14);
    *this = Scene(UnpackField(uint32_t(b), 14), UnpackField(uint32_t(a), 15));
  } else {
    stream.ReadBitsOf(a, 29);
    *this = Allocated(UnpackField(uint32_t(a), 29));
  }
  return true;
}
