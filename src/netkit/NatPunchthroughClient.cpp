/*
 * Gets two peers behind NATs to reach each other by sending small datagrams from both sides at
 * once. OpenNAT asks the facilitator, OnPacket turns its meeting notice into an Attempt, Update
 * sends the punches on a timer, and OnDatagram ends the attempt when one arrives. Report hands the
 * outcome back through the peer's packet queue. The peer has to be polled for any of this to
 * advance.
 */
#include "netkit/NatPunchthroughClient.h"

#include <algorithm>
#include <cstring>

#include "core/Logging.h"

namespace NetKit {

namespace {

constexpr uint8_t kPunchMagic[4] = {'K', 'V', 'R', 'N'};
constexpr uint8_t kPunchKind = 1, kPunchAnswerKind = 2;
// Magic, kind, sender GUID and recipient GUID make 21 bytes; OnDatagram compares against this
// exact length.
constexpr size_t kPunchSize = 4 + 1 + 8 + 8;

}  // namespace

NatPunchthroughClient::NatPunchthroughClient() : m_Clock([] { return GetTime(); }) {}

void NatPunchthroughClient::Attach(Peer* peer) {
  if (peer) peer->AttachPlugin(this);
}

void NatPunchthroughClient::Detach() {
  // DetachPlugin clears m_AttachedPeer. A peer destroyed first has cleared it already, so
  // detaching afterwards is harmless.
  if (m_AttachedPeer) m_AttachedPeer->DetachPlugin(this);
  m_Requested.clear();
  m_Attempts.clear();
}

bool NatPunchthroughClient::OpenNAT(const NetGuid& target, const SystemAddress& facilitator) {
  if (!m_AttachedPeer || m_AttachedPeer->GetConnectionState(facilitator) != kIsConnected)
    return false;
  BitStream request;
  request.Write(uint8_t(kIdNatPunchthroughRequest));
  request.Write(target.g);
  if (!m_AttachedPeer->Send(request, kHighPriority, kReliableOrdered, 0, facilitator, false))
    return false;
  // Stored after the send succeeded, so a failed call does not change whose notices are followed.
  m_Facilitator = facilitator;
  if (std::find(m_Requested.begin(), m_Requested.end(), target) == m_Requested.end())
    m_Requested.push_back(target);
  return true;
}

bool NatPunchthroughClient::OnPacket(Packet& packet) {
  if (packet.length == 0) return false;
  const uint8_t id = packet.data[0];
  if (id == kIdNatTargetNotConnected || id == kIdNatTargetConnectionLost) {
    // The facilitator's answer ends the request; the caller reads the notice itself.
    BitStream in(packet.data, packet.length);
    uint8_t skipped = 0;
    in.Read(skipped);
    NetGuid target;
    // Just the current facilitator can cancel a request; the same notice from another address
    // leaves the list as it is.
    if (packet.systemAddress == m_Facilitator && in.Read(target.g)) std::erase(m_Requested, target);
    return false;
  }
  if (id != kIdNatConnectAt) return false;
  // A meeting notice makes this peer send datagrams to an address of the sender's choosing:
  // only the facilitator may give one, and only for a target this peer asked for when it is
  // the initiating side.
  BitStream in(packet.data, packet.length);
  uint8_t skipped = 0;
  in.Read(skipped);
  Attempt attempt;
  uint8_t initiator = 0;
  if (packet.systemAddress != m_Facilitator) {
    LogError("NAT meeting notice from " + packet.systemAddress.ToString() +
             " refused: not the facilitator");
    return true;
  }
  if (!ReadSystemAddress(in, attempt.address) || !in.Read(attempt.guid.g) || !in.Read(initiator) ||
      attempt.address.IsUnassigned()) {
    LogError("Malformed NAT meeting notice from " + packet.systemAddress.ToString());
    return true;
  }
  attempt.initiator = initiator != 0;
  // The target side never asked for the meeting, so it has no request to match and relies on the
  // facilitator check above.
  if (attempt.initiator) {
    auto requested = std::find(m_Requested.begin(), m_Requested.end(), attempt.guid);
    if (requested == m_Requested.end()) {
      LogError("NAT meeting notice for target " + attempt.guid.ToString() +
               " refused: no punchthrough to it was asked for");
      return true;
    }
    // One request admits one notice; a second one for the same target is refused until OpenNAT is
    // called again.
    m_Requested.erase(requested);
  }
  // A newer notice for an address replaces the running attempt, which restarts the count of
  // punches at 0.
  std::erase_if(m_Attempts, [&](const Attempt& a) { return a.address == attempt.address; });
  // Due at once, so the next Update sends the first punch without waiting an interval.
  attempt.next = m_Clock();
  m_Attempts.push_back(attempt);
  return true;
}

void NatPunchthroughClient::SendPunch(const Attempt& attempt, uint8_t kind) {
  BitStream punch;
  for (uint8_t byte : kPunchMagic) punch.Write(byte);
  punch.Write(kind);
  // The sender's GUID goes before the recipient's, the order in which OnDatagram reads them as
  // from and to.
  punch.Write(m_AttachedPeer->GetGuid().g);
  punch.Write(attempt.guid.g);
  m_AttachedPeer->SendDatagram(attempt.address, punch.GetData(), punch.GetNumberOfBytesUsed());
}

void NatPunchthroughClient::Report(const Attempt& attempt, bool succeeded) {
  BitStream event;
  if (succeeded) {
    event.Write(uint8_t(kIdNatPunchthroughSucceeded));
    event.Write(uint8_t(attempt.initiator ? 1 : 0));
  } else {
    event.Write(uint8_t(kIdNatPunchthroughFailed));
    // This writes a single bit, not a byte: an initiator's flag arrives as 0x80 in byte 1, while
    // the success event above carries 1.
    event.Write(attempt.initiator);
  }
  auto packet = std::make_unique<Packet>();
  packet->bytes.assign(event.GetData(), event.GetData() + event.GetNumberOfBytesUsed());
  packet->systemAddress = attempt.address;
  packet->guid = attempt.guid;
  m_AttachedPeer->PushPacket(std::move(packet));
}

bool NatPunchthroughClient::OnDatagram(const SystemAddress& sender, const uint8_t* data,
                                       size_t length) {
  // Returning false leaves the datagram to the other plugins and then to ENet.
  if (length != kPunchSize || std::memcmp(data, kPunchMagic, 4) != 0) return false;
  BitStream in(data + 4, uint32_t(length - 4));
  uint8_t kind = 0;
  NetGuid from, to;
  in.Read(kind);
  in.Read(from.g);
  in.Read(to.g);
  // Only a punch from the address and GUID the facilitator named, meant for this peer, counts;
  // anything else is taken (it is ours) and ignored.
  auto attempt = std::find_if(m_Attempts.begin(), m_Attempts.end(), [&](const Attempt& a) {
    return a.address == sender && a.guid == from;
  });
  if (attempt == m_Attempts.end() || to != m_AttachedPeer->GetGuid()) return true;
  // The answer must go out before the attempt is erased: later punches from that side find no
  // attempt here and get no reply.
  if (kind == kPunchKind) SendPunch(*attempt, kPunchAnswerKind);
  if (kind == kPunchKind || kind == kPunchAnswerKind) {
    Report(*attempt, true);
    m_Attempts.erase(attempt);
  }
  return true;
}

// With steady polling the punches leave at 0, 100, up to 900 ms, and the failure is reported at
// about 1000 ms, one interval after the tenth.
void NatPunchthroughClient::Update() {
  if (!m_AttachedPeer || m_Attempts.empty()) return;
  const uint64_t now = m_Clock();
  for (size_t i = 0; i < m_Attempts.size();) {
    Attempt& attempt = m_Attempts[i];
    if (now < attempt.next) {
      ++i;
      continue;
    }
    if (attempt.sent >= kPunchAttempts) {
      Report(attempt, false);
      // The index stays put because the next attempt slides into this position.
      m_Attempts.erase(m_Attempts.begin() + std::ptrdiff_t(i));
      continue;
    }
    SendPunch(attempt, kPunchKind);
    ++attempt.sent;
    attempt.next = now + kPunchIntervalMs;
    ++i;
  }
}

}  // namespace NetKit
