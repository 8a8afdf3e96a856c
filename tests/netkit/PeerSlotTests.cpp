// A server's slots against links that never finish connecting: bare ENet hosts on 127.0.0.1
// that send a CONNECT and never acknowledge the answer, or finish ENet's handshake and never say
// hello. A newcomer takes the slot of the oldest of them, and each stage has a deadline, so the
// server stays joinable while such links come and go.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "netkit/Peer.h"

using namespace NetKit;

namespace {

// A bare ENet host that connects to the server and then does only what the test says.
struct Stranger {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  explicit Stranger(uint16_t port) {
    ENetAddress bind;
    enet_address_set_host_ip(&bind, "127.0.0.1");
    bind.port = 0;
    host = enet_host_create(&bind, 1, 2, 0, 0);
    ENetAddress to;
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    peer = enet_host_connect(host, &to, 2, 0);
    enet_host_flush(host);  // the CONNECT goes out; nothing else unless serviced
  }
  ~Stranger() { enet_host_destroy(host); }
  // Answers ENet's handshake and pings, never the kit's hello.
  void Service() {
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) dropped = true;
    }
  }
  bool connected = false, dropped = false;
};

enum class Kind { kHalfOpen, kSilent };

// Five strangers against a server for two players (three ENet slots), then a player connecting
// with the default attempts; all in one loop, bounded in time.
struct Siege {
  Peer server, client;
  std::vector<std::unique_ptr<Stranger>> strangers;

  void Start() {
    SocketDescriptor local{0, "127.0.0.1"};
    ASSERT_TRUE(server.Startup(2, 0, local));
    ASSERT_TRUE(client.Startup(1, 0, local));
  }
  void Besiege(Kind kind) {
    strangers.clear();
    for (int i = 0; i < 5; ++i)
      strangers.push_back(std::make_unique<Stranger>(server.GetOwnAddress().port));
    // Let the server see them (and the silent ones finish ENet's handshake).
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
      Pump(kind);
      Sleep(2);
    }
  }
  void Pump(Kind kind) {
    if (kind == Kind::kSilent)
      for (auto& s : strangers) s->Service();
    while (Packet* p = server.Receive()) server.DeallocatePacket(p);
  }
  // The client's outcome: 14 (accepted), 15 (attempt failed) or 0 (nothing in the time).
  int Join(Kind kind, int ms) {
    EXPECT_TRUE(client.Connect("127.0.0.1", server.GetOwnAddress().port, nullptr, 0));
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      Pump(kind);
      while (Packet* p = client.Receive()) {
        int id = p->data[0];
        client.DeallocatePacket(p);
        if (id == kIdConnectionRequestAccepted || id == kIdConnectionAttemptFailed) return id;
      }
      Sleep(2);
    }
    return 0;
  }
};

}  // namespace

TEST(PeerSlots, AServerStaysJoinableWhileHalfOpenAndSilentLinksComeAndGo) {
  for (Kind kind : {Kind::kHalfOpen, Kind::kSilent}) {
    SCOPED_TRACE(kind == Kind::kHalfOpen ? "half-open" : "silent");
    LogCapture log;
    Siege siege;
    siege.Start();
    // Two waves, the second while the first's links still hold their slots (the server does
    // not know their hosts are gone): each time the player gets in at its first attempt, well
    // before any deadline.
    for (int wave = 0; wave < 2; ++wave) {
      SCOPED_TRACE(wave);
      siege.Besiege(kind);
      ASSERT_EQ(siege.Join(kind, 1500), kIdConnectionRequestAccepted);
      EXPECT_EQ(siege.server.NumberOfConnections(), 1);
      siege.client.CloseConnection(siege.server.GetOwnAddress(), true);
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      while (std::chrono::steady_clock::now() < until) {
        siege.Pump(kind);
        while (Packet* p = siege.client.Receive()) siege.client.DeallocatePacket(p);
        Sleep(2);
      }
    }
    EXPECT_EQ(siege.server.NumberOfConnections(), 0);
    if (kind == Kind::kHalfOpen) continue;
    // With no newcomer, a link that never says hello is dropped at its deadline: three fresh
    // ones (the slots' number) all hear the server close them.
    siege.strangers.clear();
    for (int i = 0; i < 3; ++i)
      siege.strangers.push_back(std::make_unique<Stranger>(siege.server.GetOwnAddress().port));
    auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < settle) {
      siege.Pump(kind);
      Sleep(2);
    }
    int connected = 0;
    for (auto& s : siege.strangers) connected += s->connected;
    ASSERT_EQ(connected, 3);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4000);
    bool allDropped = false;
    while (!allDropped && std::chrono::steady_clock::now() < until) {
      siege.Pump(kind);
      allDropped = true;
      for (auto& s : siege.strangers) allDropped = allDropped && (!s->connected || s->dropped);
      Sleep(2);
    }
    EXPECT_TRUE(allDropped);
    EXPECT_TRUE(log.Contains("that sent no connection request in time", true));
  }
}

// The connecting side: a host that takes ENet's handshake and never answers the hello does not
// hold the attempt for ever: it fails like an attempt that timed out.
TEST(PeerSlots, AnAttemptWhoseHelloIsNeverAnsweredFails) {
  ENetAddress bind;
  enet_address_set_host_ip(&bind, "127.0.0.1");
  bind.port = 0;
  ENetHost* mute = enet_host_create(&bind, 2, 2, 0, 0);
  ASSERT_NE(mute, nullptr);
  Peer client;
  SocketDescriptor local{0, "127.0.0.1"};
  ASSERT_TRUE(client.Startup(1, 0, local));
  ASSERT_TRUE(client.Connect("127.0.0.1", mute->address.port, nullptr, 0));
  int outcome = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!outcome && std::chrono::steady_clock::now() < until) {
    ENetEvent event;
    while (enet_host_service(mute, &event, 0) > 0)
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    while (Packet* p = client.Receive()) {
      outcome = p->data[0];
      client.DeallocatePacket(p);
    }
    Sleep(2);
  }
  EXPECT_EQ(outcome, kIdConnectionAttemptFailed);
  enet_host_destroy(mute);
}
