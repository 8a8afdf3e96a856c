// The kit's NAT punch-through client: asks a facilitator to bring this peer and a target peer
// (known by its GUID) together, then both send punch datagrams to each other's public address
// until one gets through. The outcome is handed out by the peer as 74 (byte 1: this peer
// initiated) from the other's address, or 73 (a flag: this peer initiated) when no punch got
// through; the facilitator's own answers 69 and 71 pass through unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "netkit/Peer.h"

namespace NetKit {

class NatPunchthroughClient : public PeerPlugin {
 public:
  static constexpr int kPunchAttempts = 10;
  static constexpr uint64_t kPunchIntervalMs = 100;

  NatPunchthroughClient();
  ~NatPunchthroughClient() override { Detach(); }
  NatPunchthroughClient(const NatPunchthroughClient&) = delete;
  NatPunchthroughClient& operator=(const NatPunchthroughClient&) = delete;

  void Attach(Peer* peer);
  void Detach();
  bool IsAttached() const { return m_AttachedPeer != nullptr; }
  // Sends the request (68, target GUID) to the facilitator over the peer's connection to it;
  // false when detached, not connected to it or the send fails.
  bool OpenNAT(const NetGuid& target, const SystemAddress& facilitator);
  // The facilitator whose meeting notices (70) are followed; OpenNAT sets it too.
  void SetFacilitator(const SystemAddress& facilitator) { m_Facilitator = facilitator; }
  // The clock the punches are timed on (the kit clock unless a test sets its own).
  void SetClock(std::function<uint64_t()> clock) { m_Clock = std::move(clock); }
  size_t GetAttemptCount() const { return m_Attempts.size(); }

  bool OnPacket(Packet& packet) override;
  bool OnDatagram(const SystemAddress& sender, const uint8_t* data, size_t length) override;
  void Update() override;

 private:
  struct Attempt {
    SystemAddress address;
    NetGuid guid;
    bool initiator = false;
    int sent = 0;
    uint64_t next = 0;
  };
  void SendPunch(const Attempt& attempt, uint8_t kind);
  void Report(const Attempt& attempt, bool succeeded);

  SystemAddress m_Facilitator;
  std::vector<NetGuid> m_Requested;  // targets asked for and not yet answered
  std::vector<Attempt> m_Attempts;
  std::function<uint64_t()> m_Clock;
};

}  // namespace NetKit
