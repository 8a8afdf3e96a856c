// What the network manager's tests share: a manager whose script messages are recorded, and
// packets made by hand.
#pragma once

#include <chrono>
#include <functional>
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
