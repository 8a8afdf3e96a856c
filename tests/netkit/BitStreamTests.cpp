/*
 * Checks the bit stream, and the addresses and length-limited strings written through it, down to
 * the exact bits sent. Some expected bytes are literals and others come from Python's struct and
 * socket modules, which confirms the byte order independently of the library. Failed reads matter
 * as much as good ones: they must leave the output and the read position as they were.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PythonOracle.h"
#include "netkit/BitStream.h"
#include "netkit/StringCompressor.h"
#include "netkit/SystemAddress.h"

using NetKit::BitStream;

namespace {

std::string Hex(const BitStream& s) { return HexFromBytes(s.GetData(), s.GetNumberOfBytesUsed()); }

// The stream's bits as a string of '0' and '1'.
std::string Bits(const BitStream& s) {
  std::string out;
  // Bits count from the top of each byte: bit 10 is in byte 1, at shift 7 - 2 = 5.
  for (uint32_t i = 0; i < s.GetNumberOfBitsUsed(); ++i)
    out += (s.GetData()[i >> 3] >> (7 - (i & 7))) & 1 ? '1' : '0';
  return out;
}

}  // namespace

TEST(BitStream, ValuesMatchPythonStructInNetworkOrder) {
  const float floats[] = {0.0f, -0.0f, 1.0f, -2.5f, 3.14159274f, 1e-5f, 3.4e38f};
  const uint32_t ints[] = {0u, 1u, 0x12345678u, 0xFFFFFFFFu, 0x80000000u};
  const uint64_t times[] = {0ull, 1ull, 0x0123456789ABCDEFull, 0xFFFFFFFFFFFFFFFFull};
  std::string program = "import struct\nout=[]\n";
  BitStream ours;
  for (float f : floats) {
    char text[64];
    // The %a form writes the value exactly in hex, so Python packs the same float; a short decimal
    // could round.
    std::snprintf(text, sizeof text, "%a", double(f));
    program += std::string("out.append(struct.pack('>f',float.fromhex('") + text + "')).hex())\n";
    ours.Write(f);
  }
  for (uint32_t v : ints) {
    program += "out.append(struct.pack('>I'," + std::to_string(v) + ").hex())\n";
    ours.Write(v);
  }
  for (uint64_t v : times) {
    program += "out.append(struct.pack('>Q'," + std::to_string(v) + ").hex())\n";
    ours.Write(v);
  }
  program += "print(''.join(out))\n";
  std::string expected = RunPython(program);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Hex(ours), expected);

  // The same values after 3 stray bits: the bytes shift by 3 bits, nothing aligns.
  BitStream shifted;
  shifted.WriteBitsOf(0b101, 3);
  for (float f : floats) shifted.Write(f);
  for (uint32_t v : ints) shifted.Write(v);
  for (uint64_t v : times) shifted.Write(v);
  EXPECT_EQ(Bits(shifted), "101" + Bits(ours));
  uint64_t lead;
  // The 3 lead bits have to be read off first, or the values after them would be read 3 bits
  // early.
  ASSERT_TRUE(shifted.ReadBitsOf(lead, 3));
  for (float f : floats) {
    float r;
    ASSERT_TRUE(shifted.Read(r));
    // Compared as bytes, since -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::memcmp(&r, &f, 4), 0);
  }
  for (uint32_t v : ints) {
    uint32_t r;
    ASSERT_TRUE(shifted.Read(r));
    EXPECT_EQ(r, v);
  }
  for (uint64_t v : times) {
    uint64_t r;
    ASSERT_TRUE(shifted.Read(r));
    EXPECT_EQ(r, v);
  }
  EXPECT_EQ(shifted.GetNumberOfUnreadBits(), 0u);
}

TEST(BitStream, RightAlignedFieldsSendWholeLowBytesThenTheLowBitsOfTheNext) {
  struct Case {
    uint32_t value;
    uint32_t bits;
    bool rightAligned;
    const char* expected;
  };
  const Case cases[] = {
      // A 10-bit id sends bits 7..0, then 9, 8.
      {0b1011001110u, 10, true, "1100111010"},
      {5, 10, true, "0000010100"},
      {0x3FF, 10, true, "1111111111"},
      {0x0Fu, 4, true, "1111"},
      {0x1ABCDEFu, 29, true,
       "11101111"
       "11001101"
       "10101011"
       "00001"},
      // Not right aligned: the high bits of the last byte.
      {0xC0u, 2, false, "11"},
  };
  for (const Case& c : cases) {
    BitStream s;
    // Low byte first, whatever the host's byte order. The 29-bit row becomes EF, CD, AB, 01: three
    // whole bytes, then the low 5 bits of 01, which are 00001.
    uint8_t bytes[4] = {uint8_t(c.value), uint8_t(c.value >> 8), uint8_t(c.value >> 16),
                        uint8_t(c.value >> 24)};
    s.WriteBits(bytes, c.bits, c.rightAligned);
    EXPECT_EQ(Bits(s), c.expected) << c.value;
    uint8_t back[4] = {};
    ASSERT_TRUE(s.ReadBits(back, c.bits, c.rightAligned));
    // Shifting a 32-bit 1 by 32 would be undefined, hence the separate case.
    uint32_t mask = c.bits == 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1;
    // The row that is not right aligned is skipped: its 2 bits sit at the top of the byte, where a
    // mask of 3 does not reach.
    if (c.rightAligned) {
      EXPECT_EQ(back[0] | back[1] << 8 | back[2] << 16 | uint32_t(back[3]) << 24, c.value & mask);
    }
  }
}

TEST(BitStream, AShortReadFailsAndMovesNothing) {
  BitStream s;
  // One bit short of the 32 that each of the three failing reads below asks for.
  s.WriteBitsOf(0x7FFFFFFF, 31);
  uint32_t v = 42;
  EXPECT_FALSE(s.Read(v));
  EXPECT_EQ(v, 42u);
  EXPECT_EQ(s.GetReadOffset(), 0u);
  uint8_t bytes[4] = {9, 9, 9, 9};
  EXPECT_FALSE(s.ReadBits(bytes, 32));
  EXPECT_EQ(bytes[0], 9);
  EXPECT_FALSE(s.ReadBytes(bytes, 4));
  EXPECT_EQ(s.GetNumberOfUnreadBits(), 31u);
  EXPECT_EQ(s.GetNumberOfBytesUsed(), 4u);
  // All 31 bits are still unread, so 16 can be taken and 15 remain.
  uint16_t half;
  EXPECT_TRUE(s.Read(half));
  EXPECT_EQ(s.GetNumberOfUnreadBits(), 15u);
  EXPECT_FALSE(s.SetReadOffset(32));
  s.Reset();
  EXPECT_EQ(s.GetNumberOfBitsUsed(), 0u);
  EXPECT_EQ(s.GetNumberOfBytesUsed(), 0u);
  bool bit;
  EXPECT_FALSE(s.ReadBit(bit));
}

TEST(BitStream, RandomMixesOfWidthsRoundTripAndGrow) {
  std::mt19937 random(1234);
  for (int round = 0; round < 50; ++round) {
    BitStream s;
    std::vector<std::pair<uint64_t, unsigned>> written;
    for (int i = 0; i < 400; ++i) {
      unsigned bits = 1 + random() % 64;
      uint64_t value =
          (uint64_t(random()) << 32 | random()) & (bits == 64 ? ~0ull : (1ull << bits) - 1);
      s.WriteBitsOf(value, bits);
      written.push_back({value, bits});
    }
    // The copy is made from whole bytes, so up to 7 padding bits may be left at the end.
    BitStream copy(s.GetData(), s.GetNumberOfBytesUsed());
    for (auto [value, bits] : written) {
      uint64_t r;
      ASSERT_TRUE(copy.ReadBitsOf(r, bits));
      ASSERT_EQ(r, value);
    }
    EXPECT_LT(copy.GetNumberOfUnreadBits(), 8u);
  }
}

TEST(BitStream, UnreadBitsOfAnotherStreamAppendBitExactly) {
  BitStream a;
  a.WriteBitsOf(0b110, 3);
  a.Write(uint32_t(0xDEADBEEF));
  uint64_t skip;
  a.ReadBitsOf(skip, 2);
  BitStream b;
  b.Write1();
  b.WriteUnreadBitsOf(a);
  // Of the 35 bits in a, 2 have been read, so the other 33 follow the single 1 in b. Appending
  // does not move the read position of a.
  EXPECT_EQ(Bits(b), "1" + Bits(a).substr(2));
  EXPECT_EQ(a.GetReadOffset(), 2u);
}

TEST(SystemAddress, WireFormComplementsTheOctetsAndMatchesInetAton) {
  auto address = NetKit::SystemAddress::Parse("192.168.1.2:25000");
  ASSERT_TRUE(address);
  BitStream s;
  NetKit::WriteSystemAddress(s, *address);
  // Each octet is sent as 255 minus its value: 192 gives 3f and 168 gives 57. The port follows
  // unchanged, high byte first: 25000 is 61a8.
  EXPECT_EQ(Hex(s), "3f57fefd61a8");
  std::string expected = RunPython(
      "import socket,struct\n"
      "print((bytes(255-b for b in "
      "socket.inet_aton('10.0.200.7'))+struct.pack('>H',65535)).hex())");
  BitStream t;
  NetKit::WriteSystemAddress(t, *NetKit::SystemAddress::Parse("10.0.200.7:65535"));
  EXPECT_EQ(Hex(t), expected);
  NetKit::SystemAddress back;
  ASSERT_TRUE(NetKit::ReadSystemAddress(s, back));
  EXPECT_EQ(back, *address);
  EXPECT_EQ(back.ToString(), "192.168.1.2:25000");
  EXPECT_EQ(back.ToString(false), "192.168.1.2");
  // The first read used up all 6 bytes, so nothing is left for a second address.
  EXPECT_FALSE(NetKit::ReadSystemAddress(s, back));
  for (const char* bad : {"", "1.2.3", "1.2.3.256", "1.2.3.4:70000", "a.b.c.d", "1.2.3.4:"})
    EXPECT_FALSE(NetKit::SystemAddress::Parse(bad)) << bad;
  NetKit::NetGuid guid{0x0123456789ABCDEFull};
  EXPECT_EQ(NetKit::NetGuid::Parse(guid.ToString())->g, guid.g);
  EXPECT_GT(NetKit::GetTime(), 0u);
}

TEST(StringCompressor, RoundTripsUpToTheLimitAndRefusesLongerOnBothEnds) {
  using NetKit::StringCompressor;
  for (uint32_t limit : {StringCompressor::kMaxProcedureString, StringCompressor::kMaxTableName}) {
    for (size_t length : {size_t(0), size_t(1), size_t(limit)}) {
      std::string text(length, 'x');
      // A text of 74 or more characters includes a zero byte, as index 73 gives 512, whose low
      // byte is 0. Its length therefore cannot be taken from a terminator.
      for (size_t i = 0; i < length; ++i) text[i] = char(i * 7 + 1);
      BitStream s;
      s.Write1();  // unaligned
      ASSERT_TRUE(StringCompressor::EncodeString(text, limit, s));
      bool lead;
      s.ReadBit(lead);
      std::string back = "untouched";
      ASSERT_TRUE(StringCompressor::DecodeString(back, limit, s));
      EXPECT_EQ(back, text);
    }
    std::string tooLong(limit + 1, 'y');
    BitStream s;
    EXPECT_FALSE(StringCompressor::EncodeString(tooLong, limit, s));
    // A refused string writes nothing, so the same stream can carry the next attempt.
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 0u);
    // A longer string from a peer with a wider limit is refused by the reader.
    ASSERT_TRUE(StringCompressor::EncodeString(tooLong, 65535, s));
    std::string back = "untouched";
    EXPECT_FALSE(StringCompressor::DecodeString(back, limit, s));
    EXPECT_EQ(back, "untouched");
    EXPECT_EQ(s.GetReadOffset(), 0u);
  }
  // Truncated: the length says more than the stream holds.
  BitStream s;
  // Ten bytes are announced and three follow. The failed read ends at offset 0, so even the length
  // counts as unread.
  s.Write(uint16_t(10));
  s.WriteBytes("abc", 3);
  std::string back;
  EXPECT_FALSE(StringCompressor::DecodeString(back, 4096, s));
  EXPECT_EQ(s.GetReadOffset(), 0u);
  // With 1 as the last argument the call is refused, though one character is well within the limit
  // of 10.
  EXPECT_FALSE(StringCompressor::EncodeString("a", 10, s, 1));
}
