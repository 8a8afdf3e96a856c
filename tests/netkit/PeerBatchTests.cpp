// Sends inside a batch are flushed once at its end: what each peer receives, byte for byte and in
// order, is what the same sends flushed one by one deliver. Kit peers in this process, over UDP
// on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "netkit/Peer.h"

using namespace NetKit;

namespace {

using Received = std::vector<std::vector<std::vector<uint8_t>>>;  // per client, its packets

struct Message {
  std::vector<uint8_t> bytes;
  int reliability;
  size_t client;
  bool broadcast;  // to every client except `client`
};

// A generated tick: small states and some larger than one datagram, reliable (ENet may drop
// unreliable packets under its throttle, so those cannot be compared byte for byte), to one
// client or to all but one.
std::vector<Message> Generate(uint32_t seed, size_t clients) {
  std::mt19937 random(seed);
  std::vector<Message> messages(150);
  const int reliabilities[] = {kReliable, kReliableOrdered};
  for (Message& m : messages) {
    const size_t length = random() % 10 == 0 ? 1500 + random() % 3000 : 1 + random() % 120;
    // The first byte stays clear of the kit's own message identifiers.
    m.bytes.push_back(uint8_t(200 + random() % 50));
    for (size_t i = 1; i < length; ++i) m.bytes.push_back(uint8_t(random()));
    m.reliability = reliabilities[random() % 2];
    m.client = random() % clients;
    m.broadcast = random() % 3 == 0;
  }
  return messages;
}

class PeerBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    SocketDescriptor local{0, "127.0.0.1"};
    ASSERT_TRUE(server.Startup(4, 0, local));
    for (Peer& c : clients) {
      ASSERT_TRUE(c.Startup(1, 0, local));
      ASSERT_TRUE(c.Connect("127.0.0.1", server.GetOwnAddress().port, nullptr, 0));
    }
    ASSERT_TRUE(Pump([&] { return server.NumberOfConnections() == 3; }, nullptr));
  }
  bool Pump(const std::function<bool()>& done, Received* received) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      while (Packet* p = server.Receive()) server.DeallocatePacket(p);
      for (size_t i = 0; i < 3; ++i)
        while (Packet* p = clients[i].Receive()) {
          if (received && p->length > 0 && p->data[0] >= 200)
            (*received)[i].emplace_back(p->data, p->data + p->length);
          clients[i].DeallocatePacket(p);
        }
      if (done()) return true;
      Sleep(1);
    }
    return false;
  }
  Received Tick(const std::vector<Message>& messages, bool batched, size_t expected) {
    const std::vector<SystemAddress> addresses = server.GetConnectionList();
    if (batched) server.BeginBatch();
    for (const Message& m : messages)
      server.Send(m.bytes.data(), uint32_t(m.bytes.size()), kHighPriority, m.reliability, 0,
                  addresses[m.client], m.broadcast);
    if (batched) server.EndBatch();
    Received received(3);
    auto count = [&] {
      size_t n = 0;
      for (auto& packets : received) n += packets.size();
      return n;
    };
    EXPECT_TRUE(Pump([&] { return count() == expected; }, &received))
        << count() << " of " << expected << (batched ? " batched" : " one by one");
    return received;
  }
  Peer server;
  Peer clients[3];
};

}  // namespace

TEST_F(PeerBatch, BatchedSendsDeliverWhatSendsFlushedOneByOneDeliver) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const std::vector<Message> messages = Generate(seed, 3);
    size_t expected = 0;
    for (const Message& m : messages) expected += m.broadcast ? 2 : 1;
    const Received one = Tick(messages, false, expected);
    const Received batched = Tick(messages, true, expected);
    EXPECT_EQ(one, batched) << "seed " << seed;
  }
}

// Sends to one address find that address's connection, also once a client has left and another
// joined from the same address and port: the old connection's slot no longer answers for it.
TEST_F(PeerBatch, ASendToOneAddressReachesTheClientThatJoinedAgainFromIt) {
  const SystemAddress address = clients[1].GetOwnAddress();
  const uint8_t message[] = {210, 1, 2, 3};
  clients[1].Shutdown(0);
  ASSERT_TRUE(Pump([&] { return server.NumberOfConnections() == 2; }, nullptr));
  EXPECT_EQ(server.GetConnectionState(address), kIsNotConnected);
  EXPECT_FALSE(server.Send(message, 4, kHighPriority, kReliableOrdered, 0, address, false));

  SocketDescriptor same{address.port, "127.0.0.1"};
  ASSERT_TRUE(clients[1].Startup(1, 0, same));
  ASSERT_EQ(clients[1].GetOwnAddress(), address);
  ASSERT_TRUE(clients[1].Connect("127.0.0.1", server.GetOwnAddress().port, nullptr, 0));
  ASSERT_TRUE(Pump([&] { return server.NumberOfConnections() == 3; }, nullptr));
  EXPECT_EQ(server.GetConnectionState(address), kIsConnected);
  EXPECT_TRUE(server.Send(message, 4, kHighPriority, kReliableOrdered, 0, address, false));
  Received received(3);
  EXPECT_TRUE(Pump([&] { return received[1].size() == 1; }, &received));
  EXPECT_TRUE(received[0].empty());
  EXPECT_TRUE(received[2].empty());
}
