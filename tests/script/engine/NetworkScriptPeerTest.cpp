// Behaviours inside networked engine processes: a server and a client, each with the script
// host and a NetworkEvents behaviour, hear the manager's messages with their managed types
// (a connection that fails, a join, a goodbye).
#include <gtest/gtest.h>

#include "PeerProcess.h"

TEST(NetworkScriptPeers, BehavioursInEachProcessHearTheNetworkMessages) {
  PeerProcess server(KORVA_NETWORK_SCRIPT_PEER);
  const std::string port = server.Ask("server 4", "port ", 20000).substr(5);
  ASSERT_FALSE(port.empty()) << server.All();
  // Nobody listens on port 1: the attempt fails (15) after its 12 tries.
  PeerProcess client(KORVA_NETWORK_SCRIPT_PEER);
  ASSERT_EQ(client.Ask("connect 1", "connect ", 20000), "connect 0") << client.All();
  ASSERT_FALSE(client.WaitFor("script OnFailedToConnect ConnectionFailed", 15000).empty())
      << client.All();
  ASSERT_EQ(client.Ask("connect " + port, "connect "), "connect 0") << client.All();
  ASSERT_FALSE(client.WaitFor("script OnConnectedToServer", 5000).empty()) << client.All();
  ASSERT_FALSE(server.WaitFor("script OnPlayerConnected 1", 5000).empty()) << server.All();

  client.Send("disconnect");
  ASSERT_FALSE(client.WaitFor("script OnDisconnectedFromServer Disconnected", 5000).empty())
      << client.All();
  ASSERT_FALSE(server.WaitFor("script OnPlayerDisconnected 1", 5000).empty()) << server.All();
}
