/*
 * Pins the layout of the network messages bit for bit and checks that their readers refuse damaged
 * bodies. Writers fill a bit stream, which is compared as hex with integer fields packed by Python
 * or with a stream built by hand, and readers then take the same stream back. Reading moves a
 * position inside the stream, so a header must be read before what follows it, and a stream used
 * twice has to be rewound or copied. Refusals are tested by cutting a good body at every bit and
 * by writing counts and ids that do not fit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "LogCapture.h"
#include "PythonOracle.h"
#include "network/BitstreamPacker.h"
#include "network/NetworkMessages.h"

using NetKit::BitStream;
using NetKit::SystemAddress;
namespace M = NetworkMessage;

namespace {
// Works on whole bytes, so unused bits of a last partial byte are part of the text. Tests of
// messages that end inside a byte compare the number of bits as well.
std::string Hex(const BitStream& s) { return HexFromBytes(s.GetData(), s.GetNumberOfBytesUsed()); }
BitStream FromHex(const std::string& hex) {
  std::string bytes = BytesFromHex(hex);
  return BitStream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
std::string ViewHex(const NetworkViewID& id) {
  BitStream s;
  id.Write(s);
  return Hex(s);
}
// Every strict prefix of a written body must be refused, with the output untouched.
template <typename T, typename Read>
void ExpectTruncationsRefused(const BitStream& body, Read read, const T& sentinel) {
  LogCapture log;
  // Starts with an empty stream and stops one bit short of the full body. For the 170-bit message
  // 132 below, that means cuts of 0 to 169 bits.
  for (uint32_t bits = 0; bits < body.GetNumberOfBitsUsed(); bits += 1) {
    BitStream cut;
    // Callers may pass a body they have already read, so each round takes its own copy and rewinds
    // it.
    BitStream copy = body;
    copy.ResetReadPointer();
    uint64_t v = 0;
    for (uint32_t i = 0; i < bits; ++i) {
      copy.ReadBitsOf(v, 1);
      cut.WriteBitsOf(v, 1);
    }
    T out = sentinel;
    ASSERT_FALSE(read(cut, out)) << bits << " bits";
    // A refused read must also put the position back to the start, so that it leaves the stream as
    // it found it.
    ASSERT_EQ(cut.GetReadOffset(), 0u);
  }
}
}  // namespace

TEST(NetworkMessages, PacketIDsAndTheTimestampRule) {
  // Id 27 is followed by eight bytes of time, which puts the real id at index 9. It takes at least
  // 10 bytes to reach it; with 9 the packet keeps 27, and an empty one gives -1.
  const uint8_t timestamped[] = {27, 0, 0, 0, 0, 0, 0, 0, 5, 131, 0};
  EXPECT_EQ(M::PacketID(timestamped, sizeof timestamped), 131);
  EXPECT_EQ(M::PacketID(timestamped, 9), 27);  // exactly 9 bytes keeps 27
  EXPECT_EQ(M::PacketID(timestamped, 10), 131);
  EXPECT_EQ(M::PacketID(timestamped, 0), -1);
  const uint8_t relayed[] = {135, 1, 2, 3, 4, 5, 6, 11, 0};
  EXPECT_EQ(M::RelayedInnerIDIndex(relayed, sizeof relayed), 7);
  // The relay id and a six-byte address put the inner id at index 7. When that byte is 27, another
  // nine bytes are skipped: 7 + 9 = 16, so 17 bytes are needed and 16 give -1.
  uint8_t relayedStamped[18] = {135, 1, 2, 3, 4, 5, 6, 27};
  relayedStamped[16] = 127;
  EXPECT_EQ(M::RelayedInnerIDIndex(relayedStamped, 17), 16);
  EXPECT_EQ(M::RelayedInnerIDIndex(relayedStamped, 16), -1);
  EXPECT_EQ(M::RelayedInnerIDIndex(relayed, 7), -1);
}

TEST(NetworkMessages, BitExactLayouts) {
  const SystemAddress client = *SystemAddress::Parse("192.168.1.2:25000");
  // The address bytes are stored inverted and the port is not: 192 is c0 and becomes 3f, 168 is a8
  // and becomes 57, 1 becomes fe and 2 becomes fd. Port 25000 is 61a8.
  const std::string clientHex = "3f57fefd61a8";
  const NetworkViewID view = NetworkViewID::Scene(5, 0);
  struct Case {
    const char* what;
    std::function<void(BitStream&)> write;
    std::string expected;
  };
  // Python computes the integer fields; the view id and address are pinned by their own tests.
  auto py = [](const std::string& expr) {
    // The '>' in the format strings makes struct use big-endian order without padding, so the
    // expected fields sit directly behind one another as they do in the stream.
    return RunPython("import struct\nprint((" + expr + ").hex())");
  };
  const Case cases[] = {
      {"server init, defaults",
       [](BitStream& s) {
         M::ServerInit m;
         m.serverPlayerID = 0;
         m.newPlayerID = 1;
         m.batches = {0, 1};
         M::WriteServerInit(s, m);
       },
       py("struct.pack('>BIiiIIII',129,1,0,1,50,2,0,1)")},
      {"server init, proxied client",
       [&](BitStream& s) {
         M::ServerInit m;
         // A relayed server init is the plain one with 86 and the client's six address bytes in
         // front. Nothing in the body itself changes.
         m.relayed = true;
         m.client = client;
         m.newPlayerID = 3;
         m.batches = {4, 5};
         M::WriteServerInit(s, m);
       },
       "86" + clientHex + py("struct.pack('>BIiiIIII',129,1,0,3,50,2,4,5)")},
      {"client init", [](BitStream& s) { M::WriteClientInit(s, {}); },
       py("struct.pack('>BI',131,1)")},
      {"proxy init request", [](BitStream& s) { M::WriteProxyInitRequest(s); },
       py("struct.pack('>BI',136,1)")},
      {"proxy init answer",
       [](BitStream& s) {
         M::WriteProxyInitAnswer(s, {1, 10747});
       },
       py("struct.pack('>BIH',136,1,10747)")},
      {"relay header",
       [&](BitStream& s) {
         M::WriteRelayHeader(s, {M::kRelayHeader, client});
         s.Write(uint8_t(131));
       },
       "86" + clientHex + "83"},
      {"remove buffered calls",
       [&](BitStream& s) {
         M::WriteRemoveBufferedCalls(s, {-1, view, 0x5u});
       },
       py("struct.pack('>Bi',130,-1)") + ViewHex(view) + py("struct.pack('>I',5)")},
      {"proxied client's state",
       [&](BitStream& s) {
         // The leading true adds the byte 85 before the timestamp id 1b. The next case passes
         // false and starts at 1b.
         M::WriteStateHeader(s, {true, 0x0102030405060708ull, M::kStateUpdate, view});
       },
       "851b0102030405060708"
       "7f" +
           ViewHex(view)},
      {"initial state",
       [&](BitStream& s) {
         M::WriteStateHeader(s, {false, 9, M::kInitialState, view});
       },
       "1b0000000000000009"
       "80" +
           ViewHex(view)},
  };
  for (const Case& c : cases) {
    BitStream s;
    c.write(s);
    EXPECT_EQ(Hex(s), c.expected) << c.what;
  }

  // 132: flag, 32-bit length, bytes; then the NAT flag, all unaligned after the first flag.
  M::ClientInitProxy proxy;
  proxy.server = client;
  proxy.hasPassword = true;
  proxy.password = "pw";
  proxy.useNat = true;
  BitStream s;
  M::WriteClientInitProxy(s, proxy);
  // Built by hand because the password flag is a single bit: it is bit 88, so everything after it
  // lies across byte boundaries and cannot be joined from hex strings.
  BitStream expected;
  expected.Write(uint8_t(132));
  expected.Write(uint32_t(1));
  NetKit::WriteSystemAddress(expected, client);
  expected.Write1();
  expected.Write(uint32_t(2));
  expected.WriteBytes("pw", 2);
  expected.Write1();
  expected.Write(uint32_t(1));
  EXPECT_EQ(Hex(s), Hex(expected));
  // The sum is 170 bits, which fill 22 bytes only in part. The hex comparison alone would not
  // notice a few extra zero bits at the end.
  EXPECT_EQ(s.GetNumberOfBitsUsed(), 8u + 32 + 48 + 1 + 32 + 16 + 1 + 32);
  M::ClientInitProxy back;
  ASSERT_TRUE(M::ReadClientInitProxy(s, back));
  EXPECT_EQ(back.password, "pw");
  EXPECT_TRUE(back.useNat);
  EXPECT_EQ(back.server, client);
  ExpectTruncationsRefused<M::ClientInitProxy>(
      expected, [](BitStream& b, M::ClientInitProxy& o) { return M::ReadClientInitProxy(b, o); },
      {});
}

TEST(NetworkMessages, ReadersRoundTripAndRefuseTruncatedOrInconsistentBodies) {
  M::ServerInit init;
  init.relayed = true;
  init.client = *SystemAddress::Parse("127.0.0.1:4000");
  init.serverPlayerID = 0;
  init.newPlayerID = 2;
  init.batches = {7, 8, 9};
  BitStream body;
  M::WriteServerInit(body, init);
  M::ServerInit back;
  ASSERT_TRUE(M::ReadServerInit(body, back));
  EXPECT_EQ(back.batches, init.batches);
  EXPECT_EQ(back.client, init.client);
  EXPECT_EQ(back.newPlayerID, 2);
  // The 99 is a mark that no valid body here contains. The reader below returns true if the mark
  // has changed, so a refusal that wrote to its output counts as a failure too.
  M::ServerInit sentinel;
  sentinel.newPlayerID = 99;
  ExpectTruncationsRefused(
      body,
      [](BitStream& b, M::ServerInit& o) { return M::ReadServerInit(b, o) || o.newPlayerID != 99; },
      sentinel);

  LogCapture log;
  // A batch count larger than the body: refused before anything is sized by it.
  BitStream lying;
  lying.Write(uint8_t(129));
  // The last value is the batch count, 2147483647. At four bytes each the batches would take
  // almost 8 GiB, so the count has to be checked against the bits left before memory is reserved.
  for (uint32_t v : {1u, 0u, 1u, 50u, 0x7FFFFFFFu}) lying.Write(v);
  M::ServerInit out = sentinel;
  EXPECT_FALSE(M::ReadServerInit(lying, out));
  EXPECT_EQ(out.newPlayerID, 99);
  EXPECT_TRUE(log.Contains(
      "Refused a malformed server init message: 2147483647 batches do not fit the body"));
  BitStream zeroBatch;
  zeroBatch.Write(uint8_t(129));
  for (uint32_t v : {1u, 0u, 1u, 0u, 0u}) zeroBatch.Write(v);
  EXPECT_FALSE(M::ReadServerInit(zeroBatch, out));
  BitStream wrongID;
  wrongID.Write(uint8_t(131));
  wrongID.Write(uint32_t(1));
  EXPECT_FALSE(M::ReadServerInit(wrongID, out));
  M::ClientInit ci;
  // The same bytes that the server init reader refused for their id are a valid client init, once
  // reading starts from the beginning again.
  wrongID.ResetReadPointer();
  EXPECT_TRUE(M::ReadClientInit(wrongID, ci));

  // 130, 135, 136 and the state header.
  M::RemoveBufferedCalls remove{4, NetworkViewID::Allocated(20000), 0x80000001u}, removed;
  BitStream r;
  ASSERT_TRUE(M::WriteRemoveBufferedCalls(r, remove));
  ASSERT_TRUE(M::ReadRemoveBufferedCalls(r, removed));
  EXPECT_EQ(removed.view, remove.view);
  EXPECT_EQ(removed.groupMask, remove.groupMask);
  ExpectTruncationsRefused<M::RemoveBufferedCalls>(
      r, [](BitStream& b, M::RemoveBufferedCalls& o) { return M::ReadRemoveBufferedCalls(b, o); },
      {});
  BitStream unencodable;
  // This scene id is too large to be encoded. The writer has to find that out before its first
  // bit, or a half-written message would be left in the stream.
  EXPECT_FALSE(M::WriteRemoveBufferedCalls(unencodable, {0, NetworkViewID::Scene(20000, 0), 1}));
  EXPECT_EQ(unencodable.GetNumberOfBitsUsed(), 0u);

  BitStream relayed;
  M::WriteRelayHeader(relayed, {M::kRelayedMessage, init.client});
  M::WriteStateHeader(relayed, {false, 123, M::kStateUpdate, NetworkViewID::Allocated(3)});
  EXPECT_EQ(M::RelayedInnerIDIndex(relayed.GetData(), relayed.GetNumberOfBytesUsed()), 16);
  EXPECT_EQ(relayed.GetData()[16], 127);
  M::RelayHeader header;
  // The relay header is read first and leaves the position at the inner message, from which the
  // state header reader carries on.
  ASSERT_TRUE(M::ReadRelayHeader(relayed, header));
  EXPECT_EQ(header.id, M::kRelayedMessage);
  M::StateHeader state;
  ASSERT_TRUE(M::ReadStateHeader(relayed, state));
  EXPECT_EQ(state.time, 123u);
  EXPECT_EQ(state.view, NetworkViewID::Allocated(3));
  BitStream headerOnly;
  M::WriteRelayHeader(headerOnly, {M::kRelayHeader, init.client});
  EXPECT_FALSE(M::ReadRelayHeader(headerOnly, header));

  M::ProxyInitAnswer answer;
  BitStream a = FromHex(
      "8800000001"
      "29fb");
  ASSERT_TRUE(M::ReadProxyInitAnswer(a, answer));
  EXPECT_EQ(answer.relayPort, 10747);
  // One byte short: 29fb is port 10747, and 29 alone must not be taken for a port.
  BitStream shortAnswer = FromHex(
      "8800000001"
      "29");
  EXPECT_FALSE(M::ReadProxyInitAnswer(shortAnswer, answer));
  uint32_t version = 0;
  BitStream request = FromHex("8800000001");
  EXPECT_TRUE(M::ReadProxyInitRequest(request, version));
  EXPECT_EQ(version, 1u);
  BitStream noStamp = FromHex("7f0000");
  EXPECT_FALSE(M::ReadStateHeader(noStamp, state));
}

TEST(NetworkMessages, CallBlockAndTheRelayedTargetedCall) {
  const NetworkViewID view = NetworkViewID::Allocated(77);
  for (uint8_t mode = 0; mode < 8; ++mode) {
    // Modes whose low two bits are both set, 3 and 7, are the targeted ones. They add a relay flag
    // and a 32-bit target, 52 bits in all, while the other modes stop at 19.
    M::CallBlock block{view, mode, (mode & 3) == 3, 5};
    BitStream s;
    ASSERT_TRUE(M::WriteCallBlock(s, block));
    uint32_t expectedBits = 16 + 3 + ((mode & 3) == 3 ? 1 + 32 : 0);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), expectedBits);
    M::CallBlock back;
    ASSERT_TRUE(M::ReadCallBlock(s, back));
    EXPECT_EQ(back.mode, mode);
    EXPECT_EQ(back.relay, block.relay);
    if (block.relay) EXPECT_EQ(back.target, 5);
  }
  // A targeted call with the relay flag: the server relays it with the flag cleared and no
  // player id, followed by the arguments bit for bit.
  BitStream arrived;
  M::WriteCallBlock(arrived, {view, 3, true, 42});
  arrived.Write(int32_t(-7));
  // Three loose bits make the arguments end inside a byte, so a relay that copied whole bytes
  // would get the length wrong.
  arrived.WriteBitsOf(0b101, 3);
  M::CallBlock block;
  ASSERT_TRUE(M::ReadCallBlock(arrived, block));
  EXPECT_EQ(block.target, 42);
  BitStream relayed;
  // Relies on the block having just been read from the same stream, since the arguments are copied
  // from the current position on.
  ASSERT_TRUE(M::WriteRelayedTargetedCall(relayed, block, arrived));
  BitStream expected;
  M::WriteCallBlock(expected, {view, 3, false, 0});
  expected.Write(int32_t(-7));
  expected.WriteBitsOf(0b101, 3);
  EXPECT_EQ(Hex(relayed), Hex(expected));
  // With the flag cleared the target is left out: 16 + 3 + 1 bits of block, then the 32-bit
  // argument and the three loose bits make 55. The call arrived with 87.
  EXPECT_EQ(relayed.GetNumberOfBitsUsed(), 16u + 3 + 1 + 32 + 3);
  M::CallBlock relayedBlock;
  ASSERT_TRUE(M::ReadCallBlock(relayed, relayedBlock));
  EXPECT_FALSE(relayedBlock.relay);
  BitStream shortBlock;
  view.Write(shortBlock);
  shortBlock.WriteBitsOf(3, 3);
  EXPECT_FALSE(M::ReadCallBlock(shortBlock, relayedBlock));
}

TEST(NetworkMessages, InternalProcedureParameters) {
  M::InstantiateParameters p;
  p.group = 3;
  p.prefab[0] = 0xA;
  p.prefab[3] = 0xD;
  p.componentIndex = 255;
  p.position = {1, 2, 3};
  p.rotation = {0, 0, 0, 1};
  p.views = {NetworkViewID::Allocated(100), NetworkViewID::Allocated(20000)};
  BitStream s;
  ASSERT_TRUE(M::WriteInstantiateParameters(s, p));
  std::string expected = RunPython(
      "import struct\nprint((struct.pack('>i4IB3f4fi',3,10,0,0,13,255,1,2,3,0,0,0,1,2)).hex())");
  // Python supplies the 53 fixed bytes up to and including the view count. The ids follow in their
  // own encoding and are covered by the bit count: 16 bits for 100 and 32 for 20000.
  EXPECT_EQ(Hex(s).substr(0, expected.size()), expected);
  EXPECT_EQ(s.GetNumberOfBitsUsed(), 8u * (4 + 16 + 1 + 12 + 16 + 4) + 16 + 32);
  M::InstantiateParameters back;
  ASSERT_TRUE(M::ReadInstantiateParameters(s, back));
  EXPECT_EQ(back.views, p.views);
  EXPECT_EQ(back.prefab[3], 0xDu);
  EXPECT_EQ(back.componentIndex, 255);
  M::InstantiateParameters sentinel;
  sentinel.group = 99;
  ExpectTruncationsRefused(
      s,
      [](BitStream& b, M::InstantiateParameters& o) {
        return M::ReadInstantiateParameters(b, o) || o.group != 99;
      },
      sentinel);
  // A negative or oversized view id count.
  LogCapture log;
  for (int32_t count : {-1, 1000000}) {
    BitStream lying;
    M::InstantiateParameters copy = p;
    copy.views.clear();
    M::WriteInstantiateParameters(lying, copy);
    BitStream patched;
    BitStream reader = lying;
    uint64_t v = 0;
    // Without views the body is 53 bytes and ends with the count. Copying the first 49 and writing
    // another count puts -1 or 1000000 where 0 was, with no ids behind it.
    for (int i = 0; i < 53 - 4; ++i) {
      reader.ReadBitsOf(v, 8);
      patched.WriteBitsOf(v, 8);
    }
    patched.Write(count);
    M::InstantiateParameters out = sentinel;
    EXPECT_FALSE(M::ReadInstantiateParameters(patched, out));
    EXPECT_EQ(out.group, 99);
  }
  BitStream tooBig;
  M::InstantiateParameters huge = p;
  // The bad id comes last, after two good ones, yet the stream must stay empty. All ids have to be
  // checked before anything is written.
  huge.views.push_back(NetworkViewID::Allocated(NetworkViewID::kMaxAllocatedID + 1));
  EXPECT_FALSE(M::WriteInstantiateParameters(tooBig, huge));
  EXPECT_EQ(tooBig.GetNumberOfBitsUsed(), 0u);

  BitStream d;
  ASSERT_TRUE(M::WriteDestroyParameters(d, NetworkViewID::Scene(3, 1)));
  NetworkViewID destroyed;
  ASSERT_TRUE(M::ReadDestroyParameters(d, destroyed));
  EXPECT_EQ(destroyed, NetworkViewID::Scene(3, 1));
  BitStream b;
  M::WriteReceiveViewIDBatchParameters(b, 12);
  // Procedure parameters start without an id byte, so batch 12 is just its four bytes.
  EXPECT_EQ(Hex(b), "0000000c");
  uint32_t batch = 0;
  ASSERT_TRUE(M::ReadReceiveViewIDBatchParameters(b, batch));
  EXPECT_EQ(batch, 12u);
  BitStream shortBatch = FromHex("000000");
  EXPECT_FALSE(M::ReadReceiveViewIDBatchParameters(shortBatch, batch));
}
