// A hostile peer: every engine and kit message, from a sender that is no one this manager
// knows, truncated, random or with huge counts, against a disconnected peer, a server with a
// player and a client with its server. Each is refused or ignored and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "network/NetworkMessages.h"

namespace {

struct ManagerState {
  int peerType;
  int players;
  int32_t playerID;
  size_t owners;
  size_t receivedBatches;
  NetKit::SystemAddress server;
  bool operator==(const ManagerState&) const = default;
};

ManagerState StateOf(NetworkManager& m) {
  return {m.GetPeerType(),
          m.GetConnectionCount(),
          m.GetPlayerID(),
          m.GetViewIDAllocator().GetOwners().size(),
          m.GetViewIDAllocator().GetReceivedBatches().size(),
          m.GetServerAddress()};
}

}  // namespace

TEST(HostilePeer, NoMessageFromAStrangerChangesTheManager) {
  const NetKit::SystemAddress stranger = NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 41999);
  const NetKit::SystemAddress server = NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 41000);
  const NetKit::SystemAddress player = NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 41001);
  std::mt19937 random(174175);
  std::vector<std::vector<uint8_t>> bodies;
  // The kit's connection events (14 to 23, 26, 28) come only from the kit itself: a peer's
  // packet that poses as one is dropped there (RemoteProcedures.PacketsPosingAs...).
  const int ids[] = {1,   11,  27,  69,  71,  73,  74,  75,  76,  77,  78,  127, 128, 129,
                     130, 131, 132, 133, 134, 135, 136, 200, 201, 202, 253, 254, 255};
  for (int id : ids) {
    bodies.push_back({uint8_t(id)});
    for (int n = 0; n < 6; ++n) {
      std::vector<uint8_t> body(1 + random() % 40);
      for (uint8_t& b : body) b = uint8_t(random());
      body[0] = uint8_t(id);
      bodies.push_back(body);
    }
  }
  // Huge counts: a server init with 2^32 - 1 batches, a relayed server init, a call that
  // claims 2^32 - 1 parameter bits, a state behind the timestamp marker.
  bodies.push_back({129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 50, 0xFF, 0xFF, 0xFF, 0xFF});
  bodies.push_back({129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1});
  bodies.push_back({11, 0, 4, 'a', 'b', 'c', 'd', 0x7F, 0xFF, 0xFF, 0xFF, 0x80});
  bodies.push_back({27, 0, 0, 0, 0, 0, 0, 0, 1, 128, 0xFF});
  bodies.erase(std::remove_if(bodies.begin(), bodies.end(),
                              [](const std::vector<uint8_t>& b) {
                                int id = NetworkMessage::PacketID(b.data(), b.size());
                                return (id >= 14 && id <= 23) || id == 26 || id == 28;
                              }),
               bodies.end());

  for (int setup = 0; setup < 3; ++setup) {
    SCOPED_TRACE(setup);
    RecordedManager m;
    if (setup == 1) {
      ASSERT_TRUE(m->InitializeServer(4, 0));
      NetKit::Packet join = MakePacket({131, 0, 0, 0, 1}, player);
      m->DispatchPacket(join);
      ASSERT_EQ(m->GetConnectionCount(), 1);
    } else if (setup == 2) {
      NetKit::SocketDescriptor socket{0, "127.0.0.1"};
      ASSERT_TRUE(m->GetPeer().Startup(1, 0, socket));
      ASSERT_EQ(m->ClientConnect("127.0.0.1", server.port, ""), 0);
      NetKit::BitStream s;
      NetworkMessage::ServerInit init;
      init.newPlayerID = 3;
      init.batches = {0, 1};
      NetworkMessage::WriteServerInit(s, init);
      NetKit::Packet initPacket = MakePacket(StreamBytes(s), server);
      m->DispatchPacket(initPacket);
      ASSERT_TRUE(m->IsClient());
    }
    m.messages.clear();
    const ManagerState before = StateOf(*m.manager);
    LogCapture log;
    for (const auto& body : bodies) {
      // On a server a stranger's first client init is its join (a repeated one is refused,
      // NetworkManagerPackets.AServerAcceptsEachPlayerOnce...).
      if (setup == 1 && body[0] == NetworkMessage::kClientInit) continue;
      NetKit::Packet packet = MakePacket(body, stranger);
      m->DispatchPacket(packet);
      EXPECT_EQ(StateOf(*m.manager), before) << "id " << int(body[0]) << " length " << body.size();
    }
    // A joined player is no facilitator either.
    if (setup == 1)
      for (uint8_t id : {uint8_t(69), uint8_t(71)}) {
        NetKit::Packet packet = MakePacket({id, 0, 0, 0, 0, 0, 0, 0, 7}, player);
        m->DispatchPacket(packet);
      }
    // Only failures to connect may reach the scripts (nothing joined, left or initialised),
    // and none that only the facilitator may report.
    for (const SentMessage& message : m.messages) {
      EXPECT_EQ(message.name, "OnFailedToConnect") << int(message.argument);
      EXPECT_NE(message.argument, 69);
      EXPECT_NE(message.argument, 71);
    }
  }
}
