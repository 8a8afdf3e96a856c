// What the network manager's tests share: a manager whose script messages are recorded, and
// packets made by hand.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baseclasses/MessageIdentifier.h"
#include "netkit/BitStream.h"
#include "netkit/Peer.h"
#include "network/NetworkManager.h"

struct SentMessage {
  std::string name;
  int type;
  int argument;
  bool operator==(const SentMessage&) const = default;
};

// A manager whose script messages are recorded instead of sent to game objects.
struct RecordedManager {
  RecordedManager() {
    manager = NewObject<NetworkManager>();
    manager->SetBindAddress("127.0.0.1");
    manager->SetScriptMessageSink([this](const MessageIdentifier& message, MessageData& data) {
      messages.push_back({message.messageName, data.type, data.GetInt()});
    });
  }
  ~RecordedManager() {
    manager->Disconnect(0);
    DestroyObjectNow(manager);
  }
  NetworkManager* operator->() { return manager; }
  NetworkManager* manager = nullptr;
  std::vector<SentMessage> messages;
};

inline NetKit::Packet MakePacket(std::vector<uint8_t> bytes, NetKit::SystemAddress sender) {
  NetKit::Packet packet;
  packet.bytes = std::move(bytes);
  packet.data = packet.bytes.data();
  packet.length = uint32_t(packet.bytes.size());
  packet.bitSize = packet.length * 8;
  packet.systemAddress = sender;
  packet.guid = {1234};
  return packet;
}

inline std::vector<uint8_t> StreamBytes(const NetKit::BitStream& stream) {
  return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Runs `frame` until `done` holds or the time (ms) is up; whether it held.
inline bool RunFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                           int ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    frame();
    if (done()) return true;
    NetKit::Sleep(1);
  }
  return false;
}

// One side of a session run in one process: its manager, which takes the manager slot for its
// turn (the views of a side link into the manager in the slot).
struct SessionSide {
  RecordedManager manager;
  void Enter() { SetManagerInContext(kNetworkManagerSlot, manager.manager); }
  void Frame() {
    Enter();
    manager->NetworkUpdate();
  }
};

// A server and the clients that join it, each a Side (derived from SessionSide), over UDP on
// 127.0.0.1. The frame's own send ticks never come (the send rate is tiny): a test sends.
template <class Side>
class SessionTest : public testing::Test {
 protected:
  void StartServer(int connections = 8) {
    server = std::make_unique<Side>();
    ASSERT_TRUE(server->manager->InitializeServer(connections, 0));
    server->manager->GetPeer().SetTimeoutTime(2000);
    server->manager->SetSendRate(0.0001f);
  }
  void StopSession() {
    clients.clear();
    server.reset();
  }
  void Frames() {
    server->Frame();
    for (auto& client : clients) client->Frame();
  }
  bool RunUntil(const std::function<bool()>& done) {
    return RunFramesUntil([&] { Frames(); }, done);
  }
  // Runs frames for a while so that nothing in flight is missed: for 150 ms and at least 20
  // frames, so that a slow machine still runs some. What must arrive is waited for with RunUntil.
  void Settle() {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    for (int frames = 0; frames < 20 || std::chrono::steady_clock::now() < until; ++frames) {
      Frames();
      NetKit::Sleep(1);
    }
  }
  // A new client, joined; `prepare` makes its scene before it connects, as kept calls follow
  // the join at once.
  Side& Join(const std::function<void(Side&)>& prepare = {}) {
    clients.push_back(std::make_unique<Side>());
    Side& client = *clients.back();
    if (prepare) prepare(client);
    EXPECT_EQ(client.manager->Connect("127.0.0.1", server->manager->GetPort(), ""), 0);
    const int players = server->manager->GetConnectionCount() + 1;
    EXPECT_TRUE(RunUntil([&] {
      return client.manager->IsClient() && server->manager->GetConnectionCount() == players;
    }));
    return client;
  }
  std::vector<Side*> Sides() {
    std::vector<Side*> sides{server.get()};
    for (auto& client : clients) sides.push_back(client.get());
    return sides;
  }

  std::unique_ptr<Side> server;
  std::vector<std::unique_ptr<Side>> clients;
};
