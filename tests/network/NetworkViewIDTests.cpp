/*
 * Checks the bit patterns that network view ids take in a message, and the bookkeeping that hands
 * out allocated ids in batches. Expected encodings are put together as text from literal marker
 * bits and Field, then compared with what Bits reads out of the written stream. Reading is tried
 * on those streams and on bit strings made by hand, some of them too short. The allocator is
 * tested without a manager or peer: one object gives out batches as a server would, another takes
 * them in as a client.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "network/NetworkViewID.h"
#include "network/NetworkViewIDAllocator.h"

using NetKit::BitStream;

namespace {
std::string Bits(const BitStream& s) {
  std::string out;
  // Bits are listed from the top of each byte down: bit 10 is in byte 1 (10 >> 3), shifted right
  // by 5 (7 - 2).
  for (uint32_t i = 0; i < s.GetNumberOfBitsUsed(); ++i)
    out += (s.GetData()[i >> 3] >> (7 - (i & 7))) & 1 ? '1' : '0';
  return out;
}
// The n-bit field by the right-aligned rule, through the kit's own WriteBits.
std::string Field(uint32_t value, uint32_t bits) {
  BitStream s;
  // The bytes are laid out low first by hand, so the result does not depend on the machine. 1024
  // in 14 bits is 00000000 and then the low six bits of 4, 000100.
  uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  s.WriteBits(le, bits, true);
  return Bits(s);
}
}  // namespace

TEST(NetworkViewID, EqualityTextAndTheFourCompactForms) {
  EXPECT_EQ(NetworkViewID::Scene(5, 1), NetworkViewID::Scene(5, 1));
  EXPECT_NE(NetworkViewID::Scene(5, 1), NetworkViewID::Scene(5, 2));
  EXPECT_NE(NetworkViewID::Scene(5, 0), NetworkViewID::Allocated(5));
  EXPECT_NE(NetworkViewID::Allocated(5), NetworkViewID::Allocated(6));
  EXPECT_EQ(NetworkViewID::Scene(7, 3).ToString(), "SceneID: 7 Level Prefix: 3");
  // The number is too large for a signed 32-bit value and for the wire as well; its text still has
  // to be right.
  EXPECT_EQ(NetworkViewID::Allocated(4000000000u).ToString(), "AllocatedID: 4000000000");

  struct Case {
    NetworkViewID id;
    std::string bits;
  };
  // The cases sit on the edges between the forms. The short one has 16 bits: 2 + 4 + 10 for a
  // scene id, 2 + 14 for an allocated one. Scene number 1024 or prefix 16 is enough to need the
  // long one of 32 bits: 3 + 15 + 14, or 3 + 29.
  const Case cases[] = {
      {NetworkViewID::Scene(5, 0), "00" + Field(0, 4) + Field(5, 10)},
      {NetworkViewID::Scene(1023, 15), "00" + Field(15, 4) + Field(1023, 10)},
      {NetworkViewID::Scene(1024, 0), "100" + Field(0, 15) + Field(1024, 14)},
      {NetworkViewID::Scene(5, 16), "100" + Field(16, 15) + Field(5, 14)},
      {NetworkViewID::Scene(16383, 32767), "100" + Field(32767, 15) + Field(16383, 14)},
      {NetworkViewID::Allocated(0), "01" + Field(0, 14)},
      {NetworkViewID::Allocated(16383), "01" + Field(16383, 14)},
      {NetworkViewID::Allocated(16384), "101" + Field(16384, 29)},
      {NetworkViewID::Allocated(NetworkViewID::kMaxAllocatedID),
       "101" + Field(NetworkViewID::kMaxAllocatedID, 29)},
  };
  for (const Case& c : cases) {
    BitStream s;
    ASSERT_TRUE(c.id.Write(s)) << c.id.ToString();
    EXPECT_EQ(Bits(s), c.bits) << c.id.ToString();
    EXPECT_EQ(int(c.bits.size()), c.id.EncodedBits());
    NetworkViewID back;
    ASSERT_TRUE(back.Read(s));
    EXPECT_EQ(back, c.id);
  }
  // Scene id 5, prefix 0, by hand: 00, 0000, then 00000101 and 00.
  BitStream s;
  NetworkViewID::Scene(5, 0).Write(s);
  EXPECT_EQ(Bits(s), "0000000000010100");
}

TEST(NetworkViewID, IdsNoFormCarriesAreRefusedAndNothingIsWritten) {
  LogCapture log;
  // One past each limit: 14 bits of scene number, 15 of prefix, 29 of allocated id, and last a
  // type that is neither of the two.
  for (NetworkViewID id :
       {NetworkViewID::Scene(16384, 0), NetworkViewID::Scene(1, 32768),
        NetworkViewID::Allocated(NetworkViewID::kMaxAllocatedID + 1), NetworkViewID{0, 1, 2}}) {
    BitStream s;
    EXPECT_FALSE(id.Write(s));
    // A refused id must leave no bits behind, or the message would hold half an id.
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 0u);
    EXPECT_TRUE(log.Contains("Network view id " + id.ToString() +
                             " cannot be encoded; the message is not sent"));
  }
}

TEST(NetworkViewID, ReadingFailsOnShortInputAndLeavesTheZeroId) {
  auto readFrom = [](const std::string& bits, NetworkViewID& id, uint32_t& offset) {
    BitStream s;
    for (char c : bits) s.WriteBit(c == '1');
    // Starts from an id that is not zero, so finding the zero id afterwards proves that Read
    // cleared it.
    id = NetworkViewID::Scene(9, 9);
    bool ok = id.Read(s);
    offset = s.GetReadOffset();
    return ok;
  };
  NetworkViewID id;
  uint32_t offset;
  EXPECT_FALSE(readFrom(std::string(15, '0'), id, offset));  // fewer than 16
  EXPECT_TRUE(id.IsUnassigned());
  // Long form with only 29 bits after the first two.
  EXPECT_FALSE(readFrom("10" + std::string(29, '1'), id, offset));
  EXPECT_TRUE(id.IsUnassigned());
  // A failed read gives back even the two marker bits it looked at.
  EXPECT_EQ(offset, 0u);
  EXPECT_TRUE(readFrom("10" + std::string(30, '1'), id, offset));
  EXPECT_EQ(id, NetworkViewID::Allocated(NetworkViewID::kMaxAllocatedID));
  // The 64-bit marker needs 62 bits after it and reads as id 0.
  EXPECT_FALSE(readFrom("11" + std::string(61, '0'), id, offset));
  EXPECT_TRUE(readFrom("111" + std::string(61, '0'), id, offset));
  EXPECT_EQ(id, NetworkViewID::Allocated(0));
  // Only the three marker bits are consumed. The other 61 must be present but stay unread.
  EXPECT_EQ(offset, 3u);
  EXPECT_TRUE(readFrom("110" + std::string(61, '0'), id, offset));
  EXPECT_EQ(id, (NetworkViewID{0, 0, NetworkViewID::kScene}));
}

TEST(NetworkViewIDAllocator, BatchesOwnersAndTheWireLimit) {
  NetworkViewIDAllocator server;
  EXPECT_EQ(server.GetBatchSize(), 50);
  EXPECT_EQ(server.GetMinimumAvailable(), 100);
  EXPECT_EQ(server.GetServerPlayerID(), 0);
  EXPECT_EQ(server.GetOwnPlayerID(), -1);
  EXPECT_EQ(server.BatchesForNewPlayer(), 2);
  EXPECT_EQ(server.AllocateBatch(0), 0);
  EXPECT_EQ(server.AllocateBatch(1), 1);
  EXPECT_EQ(server.AllocateBatch(7), 2);
  // Batch 2 covers ids 100 to 149; 150 would be in batch 3, which nobody has been given.
  EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(149)), 7);
  EXPECT_EQ(server.FindOwner(NetworkViewID::Allocated(150)), -1);
  // A scene id belongs to the server, player 0, even where its number lies in a batch of player 7.
  EXPECT_EQ(server.FindOwner(NetworkViewID::Scene(149, 0)), 0);

  NetworkViewIDAllocator client;
  client.Configure(50, 100, 0, 4);
  EXPECT_TRUE(client.AddBatch(2));
  ASSERT_EQ(client.GetAvailableRanges().size(), 1u);
  EXPECT_EQ(client.GetAvailableRanges()[0].first, 100);
  EXPECT_EQ(client.GetAvailableRanges()[0].count, 50);
  EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(149)), 4);
  EXPECT_EQ(client.FindOwner(NetworkViewID::Allocated(150)), 0);
  client.SetPendingRequests(3);
  // Configuring again drops the received batches and the pending requests, since batch numbers
  // mean other ids under a new size.
  client.Configure(10, 20, 1, 2);
  EXPECT_TRUE(client.GetReceivedBatches().empty());
  EXPECT_EQ(client.GetPendingRequests(), 0);

  // The last batch whose ids fit 29 bits is handed out, the next is refused.
  LogCapture log;
  NetworkViewIDAllocator big;
  // Batches of 2^28 ids: 0 and 1 end at 2^29 - 1, the largest id 29 bits can hold, so batch 2 has
  // no room.
  big.Configure(1 << 28, 100, 0, -1);
  EXPECT_EQ(big.AllocateBatch(1), 0);
  EXPECT_EQ(big.AllocateBatch(1), 1);
  EXPECT_EQ(big.AllocateBatch(1), -1);
  EXPECT_EQ(big.GetOwners().size(), 2u);
  EXPECT_TRUE(log.Contains("No view id batch left for player 1: its ids would not fit the wire"));
  // The receiving side keeps the same limit and does not rely on the sender for it.
  EXPECT_FALSE(big.AddBatch(2));
  EXPECT_TRUE(big.GetReceivedBatches().empty());
  big.Configure(0, 100, 0, -1);
  // A size of 0 is not taken over; the earlier one stays.
  EXPECT_EQ(big.GetBatchSize(), 1 << 28);
}
