// Remote procedures by name between kit peers in this process, over real UDP on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "LogCapture.h"
#include "netkit/Peer.h"
#include "netkit/StringCompressor.h"

using namespace NetKit;

namespace {

// Records the calls one peer receives: calls[i] and bits[i] belong to the same call. The handler
// captures this, so the object must stay at its address for as long as the handler can run.
struct Calls {
  std::vector<RpcParameters> calls;
  std::vector<std::vector<uint8_t>> bits;
  RpcHandler Handler() {
    return [this](const RpcParameters& p) {
      calls.push_back(p);
      // The bytes are copied because input is only a pointer, and the tests look at the data after
      // the handler has returned. The bit count is rounded up: 35 bits give (35 + 7) / 8 = 5
      // bytes, 0 bits give none.
      bits.emplace_back(p.input, p.input + (p.numberOfBitsOfData + 7) / 8);
    };
  }
};

// Services every peer until `done` holds or the time is up; packets other than calls are kept.
bool PumpUntil(std::vector<Peer*> peers, const std::function<bool()>& done,
               std::vector<std::pair<Peer*, std::vector<uint8_t>>>* packets = nullptr,
               int ms = 5000) {
  // All peers live in this one thread, so every peer that takes part in an exchange has to be in
  // the list, or its side stands still.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    for (Peer* peer : peers) {
      while (Packet* p = peer->Receive()) {
        // Copied before the packet goes back to its peer, since the data may not be used after
        // DeallocatePacket.
        if (packets) packets->push_back({peer, std::vector<uint8_t>(p->data, p->data + p->length)});
        peer->DeallocatePacket(p);
      }
    }
    // Checked after every peer has been drained, so done sees the effects of the whole round,
    // including handlers that Receive ran.
    if (done()) return true;
    Sleep(1);
  }
  return false;
}

class RemoteProcedures : public ::testing::Test {
 protected:
  // Brings up a server with two connected clients. A failed ASSERT here makes gtest skip the test
  // body, so the tests may rely on both links and on GetConnectionList()[0] of a client being the
  // server.
  void SetUp() override {
    // Port 0 lets the system choose a free port; the clients read the server's from GetOwnAddress.
    SocketDescriptor local{0, "127.0.0.1"};
    ASSERT_TRUE(server.Startup(4, 0, local));
    for (Peer* c : {&a, &b}) {
      ASSERT_TRUE(c->Startup(1, 0, local));
      ASSERT_TRUE(c->Connect("127.0.0.1", server.GetOwnAddress().port, nullptr, 0));
    }
    // Connect only starts the attempt. The handshakes need all three peers serviced, and each side
    // must count its links before the tests begin.
    ASSERT_TRUE(PumpUntil({&server, &a, &b}, [&] {
      return server.NumberOfConnections() == 2 && a.NumberOfConnections() == 1 &&
             b.NumberOfConnections() == 1;
    }));
    // Fixes the index used throughout the tests: calls[0] is the server's record, calls[1] that of
    // a, calls[2] that of b.
    for (Peer* p : {&server, &a, &b})
      p->RegisterAsRemoteProcedureCall("Echo", calls[p == &server ? 0 : p == &a ? 1 : 2].Handler());
  }
  Peer server, a, b;
  Calls calls[3];
};

}  // namespace

TEST_F(RemoteProcedures, OneAddressOrBroadcastWithOneExcluded) {
  BitStream parameters;
  parameters.Write(uint32_t(0xCAFE));
  parameters.WriteBitsOf(0b101, 3);  // a bit count that is not whole bytes
  uint64_t stamp = GetTime();
  // With the broadcast flag false the address is the receiver; in the broadcast below, with true,
  // it is the one peer left out.
  ASSERT_TRUE(a.RPC("Echo", &parameters, kHighPriority, kReliableOrdered, 0,
                    a.GetConnectionList()[0], false, &stamp));
  ASSERT_TRUE(PumpUntil({&server, &a, &b}, [&] { return calls[0].calls.size() == 1; }));
  const RpcParameters& got = calls[0].calls[0];
  EXPECT_EQ(got.functionName, "Echo");
  // 32 bits of the uint32_t plus the 3 extra ones: the count travels in bits and is not rounded up
  // to 40.
  EXPECT_EQ(got.numberOfBitsOfData, 35u);
  EXPECT_EQ(got.remoteTimestamp, stamp);
  EXPECT_EQ(got.sender, a.GetOwnAddress());
  BitStream in(calls[0].bits[0].data(), calls[0].bits[0].size());
  uint32_t value = 0;
  uint64_t tail = 0;
  in.Read(value);
  in.ReadBitsOf(tail, 3);
  EXPECT_EQ(value, 0xCAFEu);
  EXPECT_EQ(tail, 0b101u);

  // Broadcast from the server, excluding a: only b gets it, without a timestamp.
  ASSERT_TRUE(
      server.RPC("Echo", nullptr, kLowPriority, kReliable, 0, a.GetOwnAddress(), true, nullptr));
  ASSERT_TRUE(PumpUntil({&server, &a, &b}, [&] { return calls[2].calls.size() == 1; }));
  // The condition never holds, so this just services the peers for 200 ms more. A call wrongly
  // sent to a would have time to arrive before the check that it got none; the false result is
  // expected.
  PumpUntil(
      {&server, &a, &b}, [] { return false; }, nullptr, 200);
  EXPECT_TRUE(calls[1].calls.empty());
  EXPECT_EQ(calls[2].calls[0].remoteTimestamp, 0u);
  EXPECT_EQ(calls[2].calls[0].numberOfBitsOfData, 0u);
  EXPECT_EQ(calls[2].calls[0].sender, server.GetOwnAddress());
}

TEST_F(RemoteProcedures, TheDispatcherReportsUnknownAndMalformedCalls) {
  LogCapture log;
  BitStream unknown;
  // Builds the bytes of a call without sending them, so the dispatcher can be tried directly with
  // any sender address. It returns an empty string on success and the error text otherwise.
  ASSERT_TRUE(Peer::WriteRPCMessage(unknown, "Nope", nullptr, nullptr));
  EXPECT_EQ(
      server.HandleRPCPacket(unknown.GetData(), unknown.GetNumberOfBytesUsed(), a.GetOwnAddress()),
      "Unknown remote procedure 'Nope' called by " + a.GetOwnAddress().ToString());
  BitStream call;
  BitStream parameters;
  parameters.Write(uint32_t(1));
  ASSERT_TRUE(Peer::WriteRPCMessage(call, "Echo", &parameters, nullptr));
  EXPECT_EQ(server.HandleRPCPacket(call.GetData(), call.GetNumberOfBytesUsed(), a.GetOwnAddress()),
            "");
  // Every truncation of a well-formed call, and a bit count beyond the body, is refused.
  std::string malformed = "Malformed remote procedure call from " + a.GetOwnAddress().ToString();
  // n runs from 0 to the size minus 2: for a 12-byte message, lengths 0 to 10 are tried.
  for (uint32_t n = 0; n + 1 < call.GetNumberOfBytesUsed(); ++n)
    EXPECT_EQ(server.HandleRPCPacket(call.GetData(), n, a.GetOwnAddress()), malformed) << n;
  BitStream lying;
  lying.Write(uint8_t(kIdRemoteProcedureCall));
  StringCompressor::EncodeString("Echo", 4096, lying);
  lying.Write(false);
  // Announces 1000000 bits of parameters with no body behind them; the dispatcher must compare the
  // count with what is really left.
  lying.Write(uint32_t(1000000));
  EXPECT_EQ(
      server.HandleRPCPacket(lying.GetData(), lying.GetNumberOfBytesUsed(), a.GetOwnAddress()),
      malformed);
  // Only the one well-formed call reached the handler; none of the refused ones did.
  EXPECT_EQ(calls[0].calls.size(), 1u);

  // Over the wire, Receive runs the dispatcher and reports its error; the link stays.
  ASSERT_TRUE(a.Send(unknown, kHighPriority, kReliableOrdered, 0, a.GetConnectionList()[0], false));
  ASSERT_TRUE(PumpUntil({&server, &a, &b},
                        [&] { return log.Contains("Unknown remote procedure 'Nope'", true); }));
  EXPECT_EQ(server.NumberOfConnections(), 2);

  // ReceiveIgnoreRPC leaves the call to the caller.
  ASSERT_TRUE(a.Send(call, kHighPriority, kReliableOrdered, 0, a.GetConnectionList()[0], false));
  Packet* p = nullptr;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // PumpUntil cannot be used here, because it calls Receive on the server, which would run the
  // call instead of handing it over.
  while (!p && std::chrono::steady_clock::now() < deadline) {
    a.Receive();
    p = server.ReceiveIgnoreRPC();
    Sleep(1);
  }
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->data[0], kIdRemoteProcedureCall);
  EXPECT_EQ(server.HandleRPCPacket(p->data, p->length, p->systemAddress), "");
  server.DeallocatePacket(p);
  // One call from the direct dispatch above and one from the packet just handled; receiving it
  // through ReceiveIgnoreRPC added none.
  EXPECT_EQ(calls[0].calls.size(), 2u);
}

TEST_F(RemoteProcedures, TheProxiedCallPutsTheRelayHeaderInFront) {
  // The server stands in for the proxy here: it receives the relay header and the call.
  BitStream parameters;
  parameters.Write(uint8_t(7));
  SystemAddress destination = *SystemAddress::Parse("10.1.2.3:4567");
  uint64_t stamp = 99;
  ASSERT_TRUE(a.RPCProxied("Echo", &parameters, kHighPriority, kReliableOrdered, 0,
                           a.GetConnectionList()[0], destination, &stamp));
  std::vector<std::pair<Peer*, std::vector<uint8_t>>> packets;
  // The message starts with the relay byte and not with the id of a call, so Receive hands it out
  // as an ordinary packet and PumpUntil keeps it.
  ASSERT_TRUE(PumpUntil(
      {&server, &a, &b}, [&] { return !packets.empty(); }, &packets));
  const std::vector<uint8_t>& bytes = packets[0].second;
  BitStream expected;
  expected.Write(uint8_t(134));
  WriteSystemAddress(expected, destination);
  Peer::WriteRPCMessage(expected, "Echo", &parameters, &stamp);
  // The sizes must match first, as memcmp below reads that many bytes from both buffers.
  ASSERT_EQ(bytes.size(), expected.GetNumberOfBytesUsed());
  EXPECT_EQ(std::memcmp(bytes.data(), expected.GetData(), bytes.size()), 0);
  // The call after the 7-byte header runs as it is.
  EXPECT_EQ(server.HandleRPCPacket(bytes.data() + 7, uint32_t(bytes.size() - 7), a.GetOwnAddress()),
            "");
  ASSERT_EQ(calls[0].calls.size(), 1u);
  EXPECT_EQ(calls[0].calls[0].remoteTimestamp, 99u);
  // Names over the limit are refused before anything is sent.
  LogCapture log;
  // 4097 characters is one more than the 4096 that the names are encoded with.
  EXPECT_FALSE(a.RPC(std::string(4097, 'n'), nullptr, kHighPriority, kReliable, 0,
                     a.GetConnectionList()[0], false, nullptr));
}

TEST(PeerStates, ConnectingConnectedDisconnectingAndThePasswordQuery) {
  Peer server, client;
  SocketDescriptor local{0, "127.0.0.1"};
  EXPECT_FALSE(client.IsActive());
  EXPECT_EQ(client.GetOwnAddress(), kUnassignedSystemAddress);
  ASSERT_TRUE(server.Startup(2, 0, local));
  ASSERT_TRUE(client.Startup(1, 0, local));
  EXPECT_FALSE(server.Startup(2, 0, local));  // already running
  EXPECT_FALSE(server.HasIncomingPassword());
  server.SetIncomingPassword("pw", 2);
  EXPECT_TRUE(server.HasIncomingPassword());
  EXPECT_EQ(server.GetIncomingPassword(), "pw");
  SystemAddress at = server.GetOwnAddress();
  EXPECT_EQ(at.ToString(false), "127.0.0.1");
  EXPECT_NE(client.GetGuid(), server.GetGuid());
  ASSERT_TRUE(client.Connect("127.0.0.1", at.port, "pw", 2));
  // Nothing has been serviced yet, so the attempt is already visible as a state while the count of
  // connections stays at 0.
  EXPECT_EQ(client.GetConnectionState(at), kIsConnecting);
  EXPECT_EQ(client.NumberOfConnections(), 0);
  ASSERT_TRUE(PumpUntil({&server, &client}, [&] {
    return client.NumberOfConnections() == 1 && server.NumberOfConnections() == 1;
  }));
  EXPECT_EQ(client.GetConnectionState(at), kIsConnected);
  EXPECT_EQ(client.GetGuidFromSystemAddress(at), server.GetGuid());
  EXPECT_EQ(server.GetGuidFromSystemAddress(client.GetOwnAddress()), client.GetGuid());
  client.CloseConnection(at, true);
  // Closing with a notification does not end the link at once: it stays in this state while the
  // goodbye is under way, so both peers are pumped again.
  EXPECT_EQ(client.GetConnectionState(at), kIsDisconnecting);
  ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return server.NumberOfConnections() == 0; }));
  EXPECT_FALSE(client.Send(reinterpret_cast<const uint8_t*>("x"), 1, kHighPriority, kReliable, 0,
                           at, false));
  // The kit clock counts milliseconds.
  uint64_t before = GetTime();
  Sleep(20);
  EXPECT_GE(GetTime() - before, 20u);
  // The upper bound also checks the unit: a clock in microseconds would show at least 20000 after
  // this sleep.
  EXPECT_LT(GetTime() - before, 2000u);
  client.Shutdown(0);
  EXPECT_FALSE(client.IsActive());
  EXPECT_EQ(client.GetConnectionState(at), kIsNotConnected);
}

// A peer's packets never pose as the kit's own connection events: a forged goodbye or accept,
// plain or behind a timestamp, is dropped with its line; other packets still arrive.
TEST_F(RemoteProcedures, PacketsPosingAsConnectionEventsAreDropped) {
  LogCapture log;
  const SystemAddress to = a.GetConnectionList()[0];
  // The last entry hides its id: 27, then 8 bytes of timestamp with the value 1, then 19. A check
  // of the first byte alone would let it through.
  const std::vector<std::vector<uint8_t>> forged = {
      {19},    {20},       {14},
      {17},    {23, 1},    {28, 0, 0},
      {74, 1}, {73, 0x80}, {27, 0, 0, 0, 0, 0, 0, 0, 1, 19, 0}};
  for (const auto& bytes : forged)
    ASSERT_TRUE(a.Send(bytes.data(), uint32_t(bytes.size()), kHighPriority, kReliableOrdered, 0, to,
                       false));
  const uint8_t plain[2] = {130, 7};
  // Sent last on the same ordered channel, so it can only arrive after all the forged ones have
  // been dealt with. That makes it the end mark: exactly one packet received means every forged
  // one was dropped.
  ASSERT_TRUE(a.Send(plain, 2, kHighPriority, kReliableOrdered, 0, to, false));
  std::vector<std::pair<Peer*, std::vector<uint8_t>>> packets;
  ASSERT_TRUE(PumpUntil(
      {&server, &a, &b}, [&] { return !packets.empty(); }, &packets));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].second, (std::vector<uint8_t>{130, 7}));
  EXPECT_TRUE(log.Contains("Dropped a packet from " + a.GetOwnAddress().ToString() +
                           " that poses as the network kit's connection event 19"));
  // The forged goodbyes must not have ended the link either, so both clients still count.
  EXPECT_EQ(server.NumberOfConnections(), 2);
}
