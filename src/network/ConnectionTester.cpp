/*
 * Runs one connection test over a peer of its own. Begin connects to the tester, the accepted
 * connection makes HandlePacket call StartTest, and a later packet brings the answer. The owner
 * calls Update repeatedly to drain packets and to enforce the time limit. Each ending stores a
 * result, sets m_State to 0 and shuts the peer down, after which Update only returns the stored
 * result.
 */
#include "network/ConnectionTester.h"

#include "netkit/MessageIdentifiers.h"
#include "network/NetworkManager.h"
#include "strings/StringUtilities.h"

namespace {
// These ids share HandlePacket's switch with the kit's own, so the answer must differ from each
// kit id handled there.
constexpr uint8_t kPortTestRequest = 253;
constexpr uint8_t kPortTestAnswer = 254;
}  // namespace

// m_StartTime calls m_Clock, so m_Clock has to stay declared before it. The time limit runs from
// construction, not from Begin.
ConnectionTester::ConnectionTester(NetworkManager& manager, const NetKit::SystemAddress& tester,
                                   int state, std::function<double()> clock)
    : m_Manager(manager),
      m_State(state),
      m_Peer(std::make_unique<NetKit::Peer>()),
      m_TesterAddress(tester),
      m_Clock(std::move(clock)),
      m_StartTime(m_Clock()) {
  m_NatTypeDetection.Attach(m_Peer.get());
}

ConnectionTester::~ConnectionTester() {
  // The detection client holds a plain pointer to the peer, so it lets go before the peer ends.
  m_NatTypeDetection.Detach();
  m_Peer->Shutdown(0);
}

bool ConnectionTester::Begin() {
  NetKit::SocketDescriptor socket;
  if (!m_Peer->Startup(1, 0, socket) ||
      !m_Peer->Connect(m_TesterAddress.ToString(false).c_str(), m_TesterAddress.port, nullptr, 0)) {
    Finish(kError);
    return false;
  }
  return true;
}

// The two numberings differ: type 1 becomes 7 and type 3 becomes 5. The default case also takes
// the -1 that HandlePacket passes for a message without a type byte.
int ConnectionTester::ResultOfNatType(int natType) {
  switch (natType) {
    case 0:
      return kPublicAddress;
    case 1:
      return kFullConeNat;
    case 2:
      return kAddressRestrictedNat;
    case 3:
      return kPortRestrictedNat;
    case 4:
      return kSymmetricNat;
    default:
      return kError;
  }
}

void ConnectionTester::Finish(int result) {
  m_Result = result;
  m_State = 0;
  m_Peer->Shutdown(200, 0, NetKit::kLowPriority);
}

void ConnectionTester::StartTest() {
  if (m_State == 1) {
    m_Manager.NetworkLog(1, "Starting NAT connection test.");
    m_NatTypeDetection.DetectNATType(m_TesterAddress);
    return;
  }
  NetKit::BitStream request;
  request.Write(kPortTestRequest);
  // Held in a uint32_t so that the field on the wire has a fixed width whatever GetPort returns.
  uint32_t port = m_Manager.GetPort();
  request.Write(port);
  m_Peer->Send(request, NetKit::kHighPriority, NetKit::kReliable, 0, m_TesterAddress, false);
  m_Manager.NetworkLog(
      1, FormatString("Connection Tester requesting test on external IP and port %d", int(port)));
}

void ConnectionTester::HandlePacket(const NetKit::Packet& packet) {
  if (packet.length == 0) return;
  const std::string from = packet.systemAddress.ToString();
  switch (packet.data[0]) {
    case NetKit::kIdConnectionRequestAccepted:
      StartTest();
      break;
    case NetKit::kIdConnectionAttemptFailed:
      m_Manager.NetworkLog(1, "Failed to connect to connection tester at " + from);
      Finish(kError);
      break;
    case NetKit::kIdAlreadyConnected:
      m_Manager.NetworkLog(
          1, "Already connected to connection tester, attempting to trigger new test.");
      StartTest();
      break;
    case NetKit::kIdNoFreeIncomingConnections:
      m_Manager.NetworkError(
          "The connection tester is not accepting new connections, test finished.");
      Finish(kError);
      break;
    case NetKit::kIdDisconnectionNotification:
      m_Manager.NetworkLog(1, "Disconnected from connection tester.");
      Finish(kError);
      break;
    case NetKit::kIdConnectionLost:
      m_Manager.NetworkError("Lost connection to connection tester.");
      Finish(kError);
      break;
    case NetKit::kIdConnectionBanned:
      m_Manager.NetworkLog(1, "The connection tester has banned this connection.");
      Finish(kError);
      break;
    case NetKit::kIdNatTypeDetectionResult: {
      int type = packet.length > 1 ? packet.data[1] : -1;
      m_Result = ResultOfNatType(type);
      if (m_Result == kError)
        m_Manager.NetworkError("Connection Tester returned invalid NAT type.");
      m_State = 0;
      m_Peer->Shutdown(200, 0, NetKit::kLowPriority);
      break;
    }
    case kPortTestAnswer:
      Finish(kPortTestAnswered);
      break;
    default:
      m_Manager.NetworkLog(
          1, FormatString("Received invalid message type %d from connection tester at %s",
                          int(packet.data[0]), from.c_str()));
      break;
  }
}

int ConnectionTester::Update() {
  // Tested before any packet is received, so an answer still queued after 60 seconds does not
  // count.
  if (m_State > 0 && m_Clock() - m_StartTime > kTimeoutSeconds) {
    m_Manager.NetworkLog(0, "Timeout during connection test");
    Finish(kError);
    return kError;
  }
  if (!m_Peer->IsActive() || m_State <= 0) return m_Result;
  while (NetKit::Packet* packet = m_Peer->Receive()) {
    HandlePacket(*packet);
    m_Peer->DeallocatePacket(packet);
    // HandlePacket may have ended the test and shut the peer down, so this is checked before the
    // next Receive, once the packet has been given back.
    if (!m_Peer->IsActive()) break;
  }
  return m_Result;
}
