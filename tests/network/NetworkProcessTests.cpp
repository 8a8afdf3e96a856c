// A server and two clients, each an engine process of its own on 127.0.0.1: joins with their
// ids and scope indices, a goodbye, a newcomer taking the freed scope index, and a killed
// client that the server loses; the same through seeded lossy relays.
#include <gtest/gtest.h>

#include <string>

#include "LossyUdpRelay.h"
#include "PeerProcess.h"

TEST(NetworkProcesses, AServerAndTwoClientsJoinLeaveAndLoseAKilledOne) {
  PeerProcess server(KORVA_NETWORK_PEER);
  const std::string port = server.Ask("server 8", "port ").substr(5);
  ASSERT_FALSE(port.empty());
  PeerProcess one(KORVA_NETWORK_PEER), two(KORVA_NETWORK_PEER);
  ASSERT_EQ(one.Ask("connect " + port, "connect "), "connect 0");
  ASSERT_FALSE(one.WaitFor("message OnConnectedToServer", 5000).empty()) << one.All();
  ASSERT_EQ(two.Ask("connect " + port, "connect "), "connect 0");
  ASSERT_FALSE(two.WaitFor("message OnConnectedToServer", 5000).empty()) << two.All();
  ASSERT_FALSE(server.WaitFor("message OnPlayerConnected 2", 5000).empty()) << server.All();
  EXPECT_EQ(server.Ask("players", "players "), "players 2 1/0 2/1");
  EXPECT_EQ(one.Ask("players", "players "), "players 1 0/0");

  // Player 1 says goodbye: 19 once on its side, its entry gone on the server's.
  one.Send("disconnect");
  ASSERT_FALSE(one.WaitFor("message OnDisconnectedFromServer 19", 5000).empty()) << one.All();
  ASSERT_FALSE(server.WaitFor("message OnPlayerDisconnected 1", 5000).empty()) << server.All();
  EXPECT_EQ(one.Count("message OnDisconnectedFromServer"), 1);
  PeerProcess three(KORVA_NETWORK_PEER);
  ASSERT_EQ(three.Ask("connect " + port, "connect "), "connect 0");
  ASSERT_FALSE(three.WaitFor("message OnConnectedToServer", 5000).empty()) << three.All();
  ASSERT_FALSE(server.WaitFor("message OnPlayerConnected 3", 5000).empty());
  EXPECT_EQ(server.Ask("players", "players "), "players 2 2/1 3/0");

  // A killed client: the server loses the link (20) and the player.
  two.Kill();
  ASSERT_FALSE(server.WaitFor("message OnPlayerDisconnected 2", 8000).empty()) << server.All();
  EXPECT_EQ(server.Ask("players", "players "), "players 1 3/0");
}

// The same life cycle with each client behind a seeded lossy relay (loss, duplicates, delays
// and so reordering): the reliable messages still arrive once and in order, and a relay cut
// for good makes the server lose that player.
TEST(NetworkProcesses, JoinsAndLeavesHoldThroughALossyRelay) {
  PeerProcess server(KORVA_NETWORK_PEER);
  const std::string port = server.Ask("server 8", "port ").substr(5);
  ASSERT_FALSE(port.empty());
  LossyUdpRelay::Options spoilt;
  spoilt.loss = 0.1;
  spoilt.duplicate = 0.05;
  spoilt.maxDelayMs = 15;
  spoilt.seed = 175;
  LossyUdpRelay relayOne(uint16_t(std::stoi(port)), spoilt);
  spoilt.seed = 176;
  LossyUdpRelay relayTwo(uint16_t(std::stoi(port)), spoilt);
  PeerProcess one(KORVA_NETWORK_PEER), two(KORVA_NETWORK_PEER);
  ASSERT_EQ(one.Ask("connect " + std::to_string(relayOne.Port()), "connect "), "connect 0");
  ASSERT_FALSE(one.WaitFor("message OnConnectedToServer", 10000).empty()) << one.All();
  ASSERT_EQ(two.Ask("connect " + std::to_string(relayTwo.Port()), "connect "), "connect 0");
  ASSERT_FALSE(two.WaitFor("message OnConnectedToServer", 10000).empty()) << two.All();
  ASSERT_FALSE(server.WaitFor("message OnPlayerConnected 2", 10000).empty()) << server.All();
  EXPECT_EQ(server.Ask("players", "players "), "players 2 1/0 2/1");
  EXPECT_EQ(one.Count("message OnConnectedToServer"), 1);
  EXPECT_EQ(server.Count("message OnPlayerConnected 1"), 1);

  one.Send("disconnect");
  ASSERT_FALSE(one.WaitFor("message OnDisconnectedFromServer 19", 5000).empty()) << one.All();
  ASSERT_FALSE(server.WaitFor("message OnPlayerDisconnected 1", 10000).empty()) << server.All();
  EXPECT_EQ(one.Count("message OnDisconnectedFromServer"), 1);

  relayTwo.Cut(true);
  ASSERT_FALSE(server.WaitFor("message OnPlayerDisconnected 2", 10000).empty()) << server.All();
  EXPECT_EQ(server.Ask("players", "players "), "players 0");
  EXPECT_GT(relayOne.GetStats().dropped + relayTwo.GetStats().dropped, 0u);
}
