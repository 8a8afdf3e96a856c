// A server and its clients, each a network manager with its own peer, over real UDP on
// 127.0.0.1: joins and leaves, the server init and its batches, batch requests, disconnection.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "netkit/SystemAddress.h"
#include "network/NetworkMessages.h"

namespace {

// Runs every manager's frame until `done` holds or five seconds have passed.
bool RunManagersUntil(std::vector<RecordedManager*> managers, const std::function<bool()>& done) {
  // A timed-out wait comes back as false, so callers wrap it in ASSERT_TRUE: the checks after it
  // may index player lists that are still empty.
  return RunFramesUntil(
      [&] {
        // Just the managers passed in get their frame, so both ends of the awaited exchange have
        // to be in the list.
        for (RecordedManager* m : managers) m->manager->NetworkUpdate();
      },
      done);
}

// Looks for the name and argument together anywhere in the record; repeats and order go unnoticed,
// which is why CountOf is used where a message may come once only.
bool Received(const RecordedManager& m, const std::string& name, int argument) {
  for (const SentMessage& message : m.messages)
    if (message.name == name && message.argument == argument) return true;
  return false;
}

int CountOf(const RecordedManager& m, const std::string& name) {
  int n = 0;
  for (const SentMessage& message : m.messages) n += message.name == name;
  return n;
}

}  // namespace

TEST(NetworkSession, PlayersJoinAndLeaveWithTheirIdsScopeIndicesAndBatches) {
  RecordedManager server;
  ASSERT_TRUE(server->InitializeServer(8, 0));
  // The last step below waits for the server to notice a silent link, so this timeout has to run
  // out within the five seconds of RunManagersUntil.
  server->GetPeer().SetTimeoutTime(1000);
  const uint16_t port = server->GetPort();
  RecordedManager one, two;
  // The clients join strictly one after the other. The ids, scope indices and batch numbers
  // checked below depend on that order.
  for (RecordedManager* client : {&one, &two}) {
    client->manager->SetDebugLevel(1);
    LogCapture log;
    ASSERT_EQ(client->manager->Connect("127.0.0.1", port, ""), 0);
    ASSERT_TRUE(
        RunManagersUntil({&server, &one, &two}, [&] { return client->manager->IsClient(); }));
    EXPECT_EQ(log.Count("Connected to 127.0.0.1:" + std::to_string(port) + "\n"), 1);
  }
  // IsClient tells only the client's view of the join. The server's own count is awaited before
  // its first two player entries are indexed.
  ASSERT_TRUE(
      RunManagersUntil({&server, &one, &two}, [&] { return server->GetConnectionCount() == 2; }));
  EXPECT_EQ(server->GetPlayers()[0].playerID, 1);
  EXPECT_EQ(server->GetPlayers()[0].scopeIndex, 0);
  EXPECT_EQ(server->GetPlayers()[1].playerID, 2);
  EXPECT_EQ(server->GetPlayers()[1].scopeIndex, 1);
  EXPECT_TRUE(Received(server, "OnPlayerConnected", 1));
  EXPECT_TRUE(Received(server, "OnPlayerConnected", 2));

  // Each client: its id, the server entry, all groups out, two batches of 50 of its own.
  for (RecordedManager* client : {&one, &two}) {
    NetworkManager& c = *client->manager;
    EXPECT_EQ(CountOf(*client, "OnConnectedToServer"), 1);
    ASSERT_EQ(c.GetConnectionCount(), 1);
    EXPECT_EQ(c.GetPlayers()[0].playerID, 0);
    EXPECT_EQ(c.GetPlayers()[0].address.port, port);
    EXPECT_EQ(c.GetOutgoingGroupMask(), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetViewIDAllocator().GetBatchSize(), 50);
    EXPECT_EQ(c.GetViewIDAllocator().GetOwnPlayerID(), c.GetPlayerID());
    // Two batches of 50 make up the allocator's minimum of 100 available ids.
    EXPECT_EQ(c.GetViewIDAllocator().GetReceivedBatches().size(), 2u);
  }
  EXPECT_EQ(one->GetPlayerID(), 1);
  // With 50 ids to a batch, batches 0 and 1 are ids 0 to 99, and the second client's 2 and 3 are
  // ids 100 to 199.
  EXPECT_EQ(one->GetViewIDAllocator().GetReceivedBatches(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(two->GetViewIDAllocator().GetReceivedBatches(), (std::vector<int32_t>{2, 3}));

  // Player 1 leaves; the newcomer gets id 3 and the freed scope index 0.
  one->Disconnect(200);
  // No frame runs between Disconnect and these checks, so the message has to be recorded by the
  // time the call returns.
  EXPECT_EQ(one.messages.back().name, "OnDisconnectedFromServer");
  EXPECT_EQ(one.messages.back().argument, 19);
  EXPECT_EQ(CountOf(one, "OnDisconnectedFromServer"), 1);
  EXPECT_EQ(one->GetConnectionCount(), 0);
  ASSERT_TRUE(RunManagersUntil({&server, &two}, [&] { return server->GetConnectionCount() == 1; }));
  EXPECT_TRUE(Received(server, "OnPlayerDisconnected", 1));
  RecordedManager three;
  ASSERT_EQ(three->Connect("127.0.0.1", port, ""), 0);
  ASSERT_TRUE(RunManagersUntil({&server, &two, &three}, [&] { return three->IsClient(); }));
  EXPECT_EQ(three->GetPlayerID(), 3);
  // GetPlayer searches by player id, unlike the list positions used above. Ids go on rising while
  // scope indices are reused.
  EXPECT_EQ(server->GetPlayer(3)->scopeIndex, 0);

  // A client whose link dies without a goodbye is lost (20) for the server.
  three->GetPeer().CloseConnection(three->GetServerAddress(), false);
  ASSERT_TRUE(RunManagersUntil({&server, &two},
                               [&] { return Received(server, "OnPlayerDisconnected", 3); }));
  EXPECT_EQ(server->GetConnectionCount(), 1);
}

TEST(NetworkSession, ViewIDBatchRequestsAreAnsweredFromTheServerOnlyAndCapped) {
  RecordedManager server;
  ASSERT_TRUE(server->InitializeServer(4, 0));
  server->SetDebugLevel(2);
  RecordedManager client;
  ASSERT_EQ(client->Connect("127.0.0.1", server->GetPort(), ""), 0);
  ASSERT_TRUE(RunManagersUntil({&server, &client}, [&] { return client->IsClient(); }));

  // Capturing starts after the join, so the lines found below come from the requests and not from
  // the two batches given at connection.
  LogCapture log;
  const int requests = NetworkManager::kMaximumBatchesPerPlayer + 2;
  // The requests go straight through the peer, two more than the cap, so that the server has to
  // refuse the last ones.
  for (int i = 0; i < requests; ++i)
    ASSERT_TRUE(client->GetPeer().RPC(NetworkMessage::kRequestViewIDBatchProcedure, nullptr,
                                      NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                                      client->GetServerAddress(), false, nullptr));
  // The two batches from the join do not count towards the cap on requested ones.
  const size_t expected = 2 + NetworkManager::kMaximumBatchesPerPlayer;
  // The size alone could be reached before the surplus requests arrive; the log line shows that a
  // refusal has happened too.
  ASSERT_TRUE(RunManagersUntil({&server, &client}, [&] {
    return client->GetViewIDAllocator().GetReceivedBatches().size() == expected &&
           log.Contains("already handed out on request", true);
  }));
  EXPECT_TRUE(log.Contains("Sent batch 2 of size 50 to 1\n"));
  // Owners has one entry per batch handed out, so a refused request must not have added one.
  EXPECT_EQ(server->GetViewIDAllocator().GetOwners().size(), expected);

  // A batch "answer" from anyone but the server is refused.
  NetKit::BitStream batch, call;
  NetworkMessage::WriteReceiveViewIDBatchParameters(batch, 40);
  // The call is well formed and names the right procedure, which leaves the sender's address as
  // the reason to refuse it.
  ASSERT_TRUE(NetKit::Peer::WriteRPCMessage(call, NetworkMessage::kReceiveViewIDBatchProcedure,
                                            &batch, nullptr));
  NetKit::Packet forged =
      MakePacket(StreamBytes(call), NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 40999));
  log.Clear();
  client->DispatchPacket(forged);
  EXPECT_TRUE(log.Contains("Failed receiving RPC batch index"));
  EXPECT_EQ(client->GetViewIDAllocator().GetReceivedBatches().size(), expected);
}

TEST(NetworkSession, AWrongPasswordFailsTheConnectionWithoutAPlayer) {
  RecordedManager server;
  ASSERT_TRUE(server->InitializeServer(4, 0));
  server->SetIncomingPassword("sesame");
  EXPECT_TRUE(server->IsPasswordProtected());
  RecordedManager client;
  LogCapture log;
  // A result of 0 means only that the attempt has started; the refusal comes later as a message.
  ASSERT_EQ(client->Connect("127.0.0.1", server->GetPort(), "wrong"), 0);
  ASSERT_TRUE(RunManagersUntil({&server, &client},
                               [&] { return Received(client, "OnFailedToConnect", 23); }));
  EXPECT_EQ(server->GetConnectionCount(), 0);
  EXPECT_FALSE(client->IsClient());
  // The capture began before Connect, so neither password may appear at any point of the attempt.
  EXPECT_FALSE(log.Contains("sesame", true));
  EXPECT_FALSE(log.Contains("wrong", true));
}
