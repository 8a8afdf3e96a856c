// Three engine processes with the script host on 127.0.0.1, the clients behind seeded lossy
// relays: a server's moving rigidbody (mode 1), spinning transform (mode 2), animation and
// script-packed state reach a client that joins early and one that joins late; calls in each
// mode run once where the mode says, and a kept call and a kept instantiation reach the late
// joiner.
#include <gtest/gtest.h>

#include <string>

#include "LossyUdpRelay.h"
#include "PeerProcess.h"

namespace {

std::string StateOf(PeerProcess& peer) { return peer.Ask("state", "state ").substr(6); }

// How often the scripts traced the text: the traces of one frame share a "script" line.
int Traced(const PeerProcess& peer, const std::string& text) {
  const std::string all = peer.All();
  int n = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
    const char before = at > 0 ? all[at - 1] : '\n';
    const char after = at + text.size() < all.size() ? all[at + text.size()] : '\n';
    n += before == ' ' && (after == ' ' || after == '\n');
  }
  return n;
}

// Pumps the peer until the scripts traced the text once. The relays lose packets, and a lost
// reliable message holds back those behind it until ENet sends it again, each try waiting twice
// as long as the one before: on a busy machine that takes seconds, so the bound is generous.
bool WaitTraced(PeerProcess& peer, const std::string& text, int ms = 30000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (Traced(peer, text) > 0) return true;
    peer.Pump(20);
  }
  return false;
}

}  // namespace

TEST(NetworkSyncProcesses, TheServersStateAndCallsReachAnEarlyAndALateClient) {
  PeerProcess server(KORVA_NETWORK_SCRIPT_PEER);
  const std::string port = server.Ask("server 4", "port ", 20000).substr(5);
  ASSERT_FALSE(port.empty()) << server.All();
  ASSERT_EQ(server.Ask("scene", "scene"), "scene") << server.All();
  LossyUdpRelay::Options spoilt;
  spoilt.loss = 0.1;
  spoilt.duplicate = 0.05;
  spoilt.maxDelayMs = 15;
  spoilt.seed = 1761;
  LossyUdpRelay relayOne(uint16_t(std::stoi(port)), spoilt);
  spoilt.seed = 1762;
  LossyUdpRelay relayTwo(uint16_t(std::stoi(port)), spoilt);

  PeerProcess one(KORVA_NETWORK_SCRIPT_PEER);
  ASSERT_EQ(one.Ask("scene", "scene", 20000), "scene") << one.All();
  ASSERT_EQ(one.Ask("connect " + std::to_string(relayOne.Port()), "connect "), "connect 0");
  ASSERT_TRUE(WaitTraced(one, "OnConnectedToServer")) << one.All();
  for (int k = 1; k <= 5; ++k) {
    server.Ask("move " + std::to_string(k), "moved ");
    server.Pump(80);
  }
  // A call to the server, one to the others, a kept call to everyone and a kept
  // instantiation, before the second client is there.
  ASSERT_EQ(one.Ask("call Count 0 4", "call "), "call 1");
  ASSERT_EQ(one.Ask("call Count 1 5", "call "), "call 1");
  ASSERT_EQ(one.Ask("call Count 6 7", "call "), "call 1");
  ASSERT_EQ(one.Ask("instantiate", "instantiate "), "instantiate 1");
  ASSERT_TRUE(WaitTraced(server, "Count 7")) << server.All();
  ASSERT_TRUE(WaitTraced(server, "OnNetworkInstantiate 1")) << server.All();
  EXPECT_EQ(server.Ask("copies", "copies "), "copies 3");

  PeerProcess two(KORVA_NETWORK_SCRIPT_PEER);
  ASSERT_EQ(two.Ask("scene", "scene", 20000), "scene") << two.All();
  ASSERT_EQ(two.Ask("connect " + std::to_string(relayTwo.Port()), "connect "), "connect 0");
  ASSERT_TRUE(WaitTraced(two, "OnConnectedToServer")) << two.All();
  ASSERT_TRUE(WaitTraced(two, "Count 7")) << two.All();
  ASSERT_TRUE(WaitTraced(two, "OnNetworkInstantiate 0")) << two.All();
  EXPECT_EQ(two.Ask("copies", "copies "), "copies 3");
  for (int k = 6; k <= 9; ++k) {
    server.Ask("move " + std::to_string(k), "moved ");
    server.Pump(80);
  }
  // A call to the others now reaches the second client too; one to all as well; a call for
  // player 2 runs there only.
  ASSERT_EQ(one.Ask("call Count 1 8", "call "), "call 1");
  ASSERT_EQ(one.Ask("call Count 2 9", "call "), "call 1");
  ASSERT_EQ(one.Ask("call Count 3 10", "call "), "call 1");
  ASSERT_TRUE(WaitTraced(two, "Count 10")) << two.All();
  for (const char* count : {"Count 8", "Count 9"}) {
    ASSERT_TRUE(WaitTraced(two, count)) << two.All();
    ASSERT_TRUE(WaitTraced(server, count)) << server.All();
  }

  // Once the server stands still, both clients show its last state (within twenty seconds, for
  // the same reason as the waits above).
  const std::string last = StateOf(server);
  EXPECT_NE(last.find("body 9.000,1.000,0.000/0.000,9.000,0.000"), std::string::npos) << last;
  EXPECT_NE(last.find("script 91 9.00,18.00,0.00"), std::string::npos) << last;
  for (PeerProcess* client : {&one, &two}) {
    std::string seen;
    for (int i = 0; i < 400 && seen != last; ++i) {
      client->Pump(50);
      seen = StateOf(*client);
    }
    EXPECT_EQ(seen, last) << client->All();
  }
  // Each call ran once where its mode says: never on the caller; the early calls on the server
  // and the late one everywhere else.
  server.Pump(100);
  for (const char* count : {"Count 4", "Count 5", "Count 7", "Count 8", "Count 9"})
    EXPECT_EQ(Traced(server, count), 1) << count;
  EXPECT_EQ(Traced(server, "Count 10"), 0);
  for (const char* count : {"Count 7", "Count 8", "Count 9", "Count 10"})
    EXPECT_EQ(Traced(two, count), 1) << count;
  EXPECT_EQ(Traced(two, "Count 4"), 0);
  EXPECT_EQ(Traced(two, "Count 5"), 0);
  EXPECT_EQ(one.All().find("Count"), std::string::npos);
  EXPECT_EQ(Traced(one, "OnNetworkInstantiate 0"), 0);  // the sender makes its own copy
  EXPECT_GT(relayOne.GetStats().dropped + relayTwo.GetStats().dropped, 0u);
}
