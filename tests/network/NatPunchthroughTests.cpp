// NAT punch-through against a fake facilitator (a kit peer on 127.0.0.1): a client asks for
// the server by GUID, both punch and the client joins the server; the facilitator's refusals
// 69 and 71, a punch that never gets through (73, on a manual clock), and meeting notices
// from anyone but the facilitator.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "NetworkManagerTestKit.h"

namespace {

// Answers a punch-through request (68, target GUID) with a meeting notice (70) to both sides,
// or with `refusal` (69/71) to the asker; `onlyAsker` leaves the target uninformed.
struct FakeFacilitator {
  // Port 0 lets the system pick a free port, so Address() has to be asked for the real one after
  // the start.
  FakeFacilitator() { peer.Startup(8, 0, {0, "127.0.0.1"}); }
  NetKit::SystemAddress Address() const { return peer.GetOwnAddress(); }
  void Drain() {
    while (NetKit::Packet* p = peer.Receive()) {
      // A request is exactly 9 bytes, the id and an 8-byte GUID. This check is what lets Answer
      // read the GUID without testing the result.
      if (p->length == 9 && p->data[0] == NetKit::kIdNatPunchthroughRequest) Answer(*p);
      peer.DeallocatePacket(p);
    }
  }
  void Answer(const NetKit::Packet& request) {
    NetKit::BitStream in(request.data + 1, 8);
    NetKit::NetGuid target;
    in.Read(target.g);
    NetKit::SystemAddress targetAddress = NetKit::kUnassignedSystemAddress;
    // Only peers connected here can be found. For a GUID that no connection carries, targetAddress
    // stays unassigned and the asker gets a refusal.
    for (const NetKit::SystemAddress& a : peer.GetConnectionList())
      if (peer.GetGuidFromSystemAddress(a) == target) targetAddress = a;
    // A set refusal wins even when the target was found. With refusal at 0 this branch means the
    // lookup failed, and the id falls back to kIdNatTargetNotConnected.
    if (targetAddress.IsUnassigned() || refusal != 0) {
      NetKit::BitStream answer;
      answer.Write(uint8_t(refusal != 0 ? refusal : NetKit::kIdNatTargetNotConnected));
      answer.Write(target.g);
      Send(answer, request.systemAddress);
      return;
    }
    // Each side is told the address and GUID of the other. The asker gets the initiator flag 1,
    // the target 0.
    SendMeeting(request.systemAddress, targetAddress, target, true);
    if (!onlyAsker) SendMeeting(targetAddress, request.systemAddress, request.guid, false);
  }
  void SendMeeting(const NetKit::SystemAddress& to, const NetKit::SystemAddress& other,
                   const NetKit::NetGuid& otherGuid, bool initiator) {
    NetKit::BitStream notice;
    notice.Write(uint8_t(NetKit::kIdNatConnectAt));
    NetKit::WriteSystemAddress(notice, other);
    notice.Write(otherGuid.g);
    notice.Write(uint8_t(initiator ? 1 : 0));
    Send(notice, to);
  }
  void Send(const NetKit::BitStream& s, const NetKit::SystemAddress& to) {
    peer.Send(s, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, to, false);
  }
  NetKit::Peer peer;
  uint8_t refusal = 0;
  bool onlyAsker = false;
};

// One facilitator, one server and one client in a single thread. The constructor connects the
// server to the facilitator before a client can ask for it, as the facilitator looks targets up
// among its connections. StartClient then sends the client off, and Run turns all three until a
// condition holds.
struct NatSetup {
  NatSetup() {
    server->SetDebugLevel(1);
    client->SetDebugLevel(1);
    EXPECT_TRUE(server->InitializeServer(4, 0));
    server->SetFacilitator(facilitator.Address());
    server->SetUseNat(true);
    EXPECT_TRUE(server->ConnectToFacilitator());
    // Starting the connection is not enough: frames must run until the facilitator counts the
    // server, or an early request would be refused.
    EXPECT_TRUE(Run([&] { return facilitator.peer.NumberOfConnections() == 1; }));
    client->SetFacilitator(facilitator.Address());
    client->SetUseNat(true);
  }
  void StartClient(const NetKit::NetGuid& target) {
    client->SetNatTarget(target, "");
    ASSERT_TRUE(client->ConnectToFacilitator());
  }
  bool Run(const std::function<bool()>& done) {
    return RunFramesUntil(
        [&] {
          facilitator.Drain();
          server->NetworkUpdate();
          client->NetworkUpdate();
          // Each frame moves the manual clock on by one punch interval, so an attempt runs out
          // after a number of frames instead of in real time. A null pointer leaves the client's
          // clock alone.
          if (clientClock) *clientClock += NetKit::NatPunchthroughClient::kPunchIntervalMs;
        },
        done);
  }
  // Searches the whole record, not just the last message, so messages that follow the failure do
  // not hide it.
  bool Failed(int code) const {
    for (const SentMessage& m : client.messages)
      if (m.name == "OnFailedToConnect" && m.argument == code) return true;
    return false;
  }
  // Declared first and so destroyed last: the facilitator's peer still exists while both managers
  // disconnect in their destructors.
  FakeFacilitator facilitator;
  RecordedManager server, client;
  uint64_t* clientClock = nullptr;
};

}  // namespace

TEST(NatPunchthrough, AClientPunchesThroughToTheServerAndJoinsIt) {
  LogCapture log;
  NatSetup nat;
  const NetKit::NetGuid serverGuid = nat.server->GetPeer().GetGuid();
  nat.StartClient(serverGuid);
  // Both ends are waited for, since the client and the server may see the connection in different
  // frames.
  ASSERT_TRUE(nat.Run([&] { return nat.client->IsClient() && nat.server->GetConnectionCount(); }));
  const NetKit::SystemAddress serverAddress = nat.server->GetPeer().GetOwnAddress();
  const std::string facilitator = nat.facilitator.Address().ToString();
  EXPECT_TRUE(log.Contains("Doing NAT punch through to " + serverGuid.ToString() + " using " +
                           facilitator + "\n"));
  EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to " +
                           serverAddress.ToString() + "\n"));
  EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from " +
                           nat.client->GetPeer().GetOwnAddress().ToString() + "\n"));
  EXPECT_EQ(nat.client->GetServerAddress(), serverAddress);
  EXPECT_EQ(nat.client.messages.back().name, "OnConnectedToServer");
  EXPECT_EQ(nat.server.messages.back().name, "OnPlayerConnected");
  EXPECT_EQ(nat.client->GetNatPunchthroughClient().GetAttemptCount(), 0u);
}

TEST(NatPunchthrough, TheFacilitatorsRefusalsAndAPunchThatNeverGetsThrough) {
  struct Case {
    uint8_t refusal;
    bool onlyAsker;
    int failure;
    std::string line;
  };
  // The first two cases force a refusal although the server is connected. The third sends a
  // meeting notice to the client only, so the server does not learn whom to punch back and the
  // client's attempt ends with 73.
  for (const Case& c : {Case{69, false, 69, "not connected to NAT facilitator"},
                        Case{71, false, 71, "Connection to target"},
                        Case{0, true, 73, "Initiating NAT punchthrough attempt to target"}}) {
    SCOPED_TRACE(c.failure);
    LogCapture log;
    NatSetup nat;
    uint64_t now = 1000;
    // The clock is replaced before StartClient, so the attempt is timed by it from the beginning.
    nat.client->GetNatPunchthroughClient().SetClock([&] { return now; });
    nat.clientClock = &now;
    nat.facilitator.refusal = c.refusal;
    nat.facilitator.onlyAsker = c.onlyAsker;
    nat.StartClient(nat.server->GetPeer().GetGuid());
    ASSERT_TRUE(nat.Run([&] { return nat.Failed(c.failure); }));
    EXPECT_TRUE(log.Contains(c.line, true));
    EXPECT_EQ(nat.client->GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(nat.server->GetConnectionCount(), 0);
    EXPECT_EQ(nat.client->GetNatPunchthroughClient().GetAttemptCount(), 0u);
  }
  // An unknown target GUID: the facilitator cannot find it.
  LogCapture log;
  NatSetup nat;
  // refusal is still 0 here, so this 69 comes from the failed lookup and not from a forced answer.
  nat.StartClient({42});
  ASSERT_TRUE(nat.Run([&] { return nat.Failed(69); }));
  EXPECT_TRUE(log.Contains("NAT target 42 not connected to NAT facilitator " +
                           nat.facilitator.Address().ToString() + "\n"));
}

TEST(NatPunchthrough, MeetingNoticesAndPunchesCountOnlyFromWhomTheyMay) {
  // No facilitator runs in this test. Packets and datagrams are handed straight to the client, and
  // the two addresses serve only as senders to compare.
  NetKit::Peer peer;
  ASSERT_TRUE(peer.Startup(2, 0, {0, "127.0.0.1"}));
  NetKit::NatPunchthroughClient nat;
  nat.Attach(&peer);
  const NetKit::SystemAddress facilitator = NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 25020);
  const NetKit::SystemAddress target = NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 25021);
  nat.SetFacilitator(facilitator);
  auto notice = [&](const NetKit::SystemAddress& from, bool initiator) {
    NetKit::BitStream s;
    s.Write(uint8_t(NetKit::kIdNatConnectAt));
    NetKit::WriteSystemAddress(s, target);
    s.Write(uint64_t(77));
    s.Write(uint8_t(initiator ? 1 : 0));
    return MakePacket(StreamBytes(s), from);
  };
  LogCapture log;
  NetKit::Packet forged = notice(target, false);
  // True means the packet was consumed, not that it was accepted; the log line and the attempt
  // count tell the two apart.
  EXPECT_TRUE(nat.OnPacket(forged));
  EXPECT_TRUE(log.Contains("NAT meeting notice from " + target.ToString() +
                           " refused: not the facilitator"));
  // The sender is right this time, but the initiator flag says this side asked for 77, which it
  // did not.
  NetKit::Packet unasked = notice(facilitator, true);
  EXPECT_TRUE(nat.OnPacket(unasked));
  EXPECT_TRUE(
      log.Contains("NAT meeting notice for target 77 refused: no punchthrough to it "
                   "was asked for"));
  // The bytes end inside the address, so there is no complete notice to act on.
  NetKit::Packet truncated = MakePacket({NetKit::kIdNatConnectAt, 1, 2}, facilitator);
  EXPECT_TRUE(nat.OnPacket(truncated));
  EXPECT_EQ(nat.GetAttemptCount(), 0u);
  // The target side follows the facilitator's notice; a punch from another address or GUID
  // does not end the attempt.
  NetKit::Packet meeting = notice(facilitator, false);
  EXPECT_TRUE(nat.OnPacket(meeting));
  ASSERT_EQ(nat.GetAttemptCount(), 1u);
  // A punch has 21 bytes: five fixed ones, the sender's GUID at 5 to 12 and the receiver's at 13
  // to 20.
  uint8_t punch[21] = {'K', 'V', 'R', 'N', 1};
  // The highest byte goes first, so 77 leaves punch[5] to punch[11] at zero and lands in
  // punch[12].
  for (int i = 0; i < 8; ++i) punch[5 + i] = uint8_t(uint64_t{77} >> (8 * (7 - i)));
  const uint64_t own = peer.GetGuid().g;
  for (int i = 0; i < 8; ++i) punch[13 + i] = uint8_t(own >> (8 * (7 - i)));
  EXPECT_TRUE(nat.OnDatagram(facilitator, punch, sizeof punch));
  // Flipping the lowest bit turns GUID 77 into 76, and the same flip below restores it. The
  // address is right in both calls, so the GUID alone decides.
  punch[12] ^= 1;
  EXPECT_TRUE(nat.OnDatagram(target, punch, sizeof punch));
  EXPECT_EQ(nat.GetAttemptCount(), 1u);
  punch[12] ^= 1;
  EXPECT_TRUE(nat.OnDatagram(target, punch, sizeof punch));
  EXPECT_EQ(nat.GetAttemptCount(), 0u);
  // Success is reported as a packet in the peer's own receive queue, with the target as its
  // sender.
  NetKit::Packet* success = peer.Receive();
  ASSERT_NE(success, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(success->data, success->data + success->length),
            (std::vector<uint8_t>{74, 0}));
  EXPECT_EQ(success->systemAddress, target);
  peer.DeallocatePacket(success);
  // Other datagrams are not the client's.
  EXPECT_FALSE(nat.OnDatagram(target, punch, 20));
}
