/*
 * Runs a multiplayer session over one NetKit peer, as server or as client. Each frame
 * NetworkUpdate drains the peer's packets, routes them by sender and message ID, then sends view
 * states at the send rate. Joining is a handshake: a client init is answered by a server init
 * carrying the player ID and view-ID batches, and only then does the joining peer become a client.
 * On a server, remote calls are checked against the player list, relayed, and kept when buffered
 * so that later joiners get them replayed. Player list, kept calls and view index are the state
 * these paths share.
 */
#include "network/NetworkManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "cloning/CloneObject.h"
#include "core/Logging.h"
#include "core/Thread.h"
#include "graphics/Transform.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "netkit/MessageIdentifiers.h"
#include "network/BitstreamPacker.h"
#include "network/ConnectionTester.h"
#include "network/MasterServerInterface.h"
#include "network/NetworkMessages.h"
#include "network/NetworkScriptHooks.h"
#include "network/NetworkUtility.h"
#include "network/NetworkView.h"
#include "network/Ping.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "strings/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(NetworkManager, false)

namespace {

using NetKit::SystemAddress;

constexpr double kConnectByPingTimeout = 5.0;  // seconds
// Twelve attempts at 500 ms spacing amount to about 12 x 0.5 = 6 seconds of trying; both values go
// to the peer with each connect request made here.
constexpr unsigned kConnectAttempts = 12;
constexpr unsigned kConnectAttemptIntervalMs = 500;
// As a group mask this opens all 32 groups at once.
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// The deleter of m_Peer: the peer comes from GetInstance, so it has to go back through
// DestroyInstance and not through a plain delete.
void DestroyPeer(NetKit::Peer* peer) { NetKit::Peer::DestroyInstance(peer); }

void* RunPingWorker(void* user) { return PingWorker(user); }

// The script procedure names met so far, for managers made after their scripts loaded.
std::set<std::string>& ScriptProcedures() {
  // A function-local static is built on first use, so a script may register its name before any
  // manager exists, whatever the order in which other statics are initialised.
  static std::set<std::string> names;
  return names;
}

// A call's parameter bits, exactly as many as arrived.
NetKit::BitStream CallStream(const NetKit::RpcParameters& call) {
  // Gives the handler a stream with its own read pointer. Writing by bit count keeps a partial
  // last byte exact: a 13-bit call stays 13 bits instead of growing to 16. A call without input
  // yields an empty stream, on which the handler's first read fails.
  NetKit::BitStream stream;
  if (call.input != nullptr) stream.WriteBits(call.input, call.numberOfBitsOfData, false);
  return stream;
}

// Only the low five bits of the group pick the mask bit, so a shift by 32 or more, which C++
// leaves undefined, cannot happen. Group 33 therefore shares bit 1 with group 1, and closing one
// closes both.
uint32_t GroupBit(uint32_t group) { return 1u << (group & 31u); }

}  // namespace

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(NetKit::Peer::GetInstance(), &DestroyPeer) {
  // The handlers registered here capture this, so the peer must not outlive the manager. The four
  // built-in procedures have fixed names; script procedures are added after them from the shared
  // name set.
  m_Peer->RegisterAsRemoteProcedureCall(
      NetworkMessage::kInstantiateProcedure,
      [this](const NetKit::RpcParameters& call) { HandleInstantiate(call); });
  m_Peer->RegisterAsRemoteProcedureCall(
      NetworkMessage::kReceiveViewIDBatchProcedure,
      [this](const NetKit::RpcParameters& call) { HandleReceiveViewIDBatch(call); });
  m_Peer->RegisterAsRemoteProcedureCall(
      NetworkMessage::kRequestViewIDBatchProcedure,
      [this](const NetKit::RpcParameters& call) { HandleRequestViewIDBatch(call); });
  m_Peer->RegisterAsRemoteProcedureCall(
      NetworkMessage::kDestroyProcedure,
      [this](const NetKit::RpcParameters& call) { HandleDestroy(call); });
  // Takes over the names that scripts registered before this manager was made.
  // RegisterScriptProcedure itself reaches only a manager that already sits in the manager slot.
  RegisterScriptProcedures();
  m_Peer->SetOccasionalPing(true);
  // Reuses the session reset to give the fields their starting values, such as player ID -1, peer
  // type disconnected and a running message queue.
  Disconnect(0, true);
}

NetworkManager::~NetworkManager() {
  // The tester was given a reference to this manager and a clock that calls back into it, so it
  // goes first, while the manager and its peer are still whole.
  m_ConnectionTester.reset();
  m_Peer.reset();
  // Each queued ping still holds the reference taken by QueuePing. A ping already handed to the
  // thread has left the queue and is not released here.
  for (PingTime* ping : m_PingQueue) ping->Release();
  m_PingQueue.clear();
  StopPingThread();
}

NetworkManager* GetNetworkManagerPtr() {
  return static_cast<NetworkManager*>(GetManagerFromContext(kNetworkManagerSlot));
}

void NetworkManager::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // The rate is a divisor in NetworkUpdate. Zero would give an infinite interval and NaN a
  // comparison that is always false, so no state would go out; a negative rate would send on every
  // frame.
  if (!std::isfinite(m_Sendrate) || m_Sendrate <= 0.0f) {
    LogError(FormatString("The network send rate %g is not a positive number; using 15 instead.",
                          double(m_Sendrate)));
    m_Sendrate = 15.0f;
  }
  // The reverse map is derived data, rebuilt whole so that entries of an earlier load do not
  // linger. If two GUIDs lead to the same prefab, the one visited last wins.
  m_PrefabToAsset.clear();
  for (const auto& [guid, prefab] : m_AssetToPrefab) m_PrefabToAsset[prefab] = guid;
}

void NetworkManager::SetSendRate(float rate) {
  // A bad value leaves the present rate in force, unlike loading, which falls back to 15 because
  // it has no earlier good value to keep.
  if (!std::isfinite(rate) || rate <= 0.0f) {
    LogError(FormatString("The network send rate %g is not a positive number.", double(rate)));
    return;
  }
  m_Sendrate = rate;
}

void NetworkManager::NetworkError(const std::string& message, int context) const {
  // A negative debug level silences errors altogether; at level 0 they are logged.
  if (m_DebugLevel >= 0) LogError(message, context);
}

void NetworkManager::NetworkLog(int level, const std::string& message) const {
  // Level 0 messages pass at any debug level, even a negative one that silences errors. A level 2
  // message needs m_DebugLevel to be 2 or more.
  if (level > 0 && m_DebugLevel < level) return;
  LogInfo(message);
}

void NetworkManager::SendScriptMessage(const MessageIdentifier& message, int argument) {
  // A sink, when set, takes the message instead of the scene's game objects. Receivers can run
  // scripts that call back into this manager, so a caller must look up player entries again
  // afterwards instead of keeping pointers or iterators across the call.
  MessageData data = MessageData::Int(argument);
  if (m_MessageSink)
    m_MessageSink(message, data);
  else
    SendMessageToAllActiveGameObjects(message, data);
}

void NetworkManager::SendScriptMessage(const MessageIdentifier& message) {
  MessageData data;
  if (m_MessageSink)
    m_MessageSink(message, data);
  else
    SendMessageToAllActiveGameObjects(message, data);
}

double NetworkManager::RealTime() const {
  // Without a time manager the NetKit clock is used, its milliseconds turned into seconds. The two
  // clocks need not start at the same moment, so a time taken from one should not be compared with
  // a time from the other.
  if (TimeManager* time = GetTimeManagerPtr()) return time->GetRealtimeSinceStartup();
  return double(NetKit::GetTime()) / 1000.0;
}

uint16_t NetworkManager::GetPort() const {
  return m_Peer->IsActive() ? m_Peer->GetOwnAddress().port : 0;
}

int32_t NetworkManager::GetPlayerIDForAddress(const SystemAddress& address) const {
  for (const PlayerEntry& player : m_Players)
    if (player.address == address) return player.playerID;
  // -1 means no player. It cannot clash with a real ID: the server is 0 and joining players count
  // up from 1.
  return -1;
}

PlayerEntry* NetworkManager::GetPlayer(int32_t playerID) {
  // The pointer aims into m_Players, so adding or removing a player can leave it dangling. Use it
  // at once and fetch it again after anything that may run scripts.
  for (PlayerEntry& player : m_Players)
    if (player.playerID == playerID) return &player;
  return nullptr;
}

PlayerEntry* NetworkManager::GetPlayer(const SystemAddress& address) {
  for (PlayerEntry& player : m_Players)
    if (player.address == address) return &player;
  return nullptr;
}

bool NetworkManager::IsProxyAddress(const SystemAddress& address) const {
  // False while the proxy is switched off, even for the configured address, so turning the proxy
  // off also ends the acceptance of relayed messages and proxy init answers.
  return m_UseProxy && address == m_ProxyAddress;
}

void NetworkManager::SetIncomingPassword(const std::string& password) {
  m_Peer->SetIncomingPassword(password.data(), int(password.size()));
}

void NetworkManager::SetProxy(const SystemAddress& address, bool useProxy,
                              const std::string& password) {
  // Only stores the settings. ClientConnect reads them at the next connect, and a connection that
  // is already open does not move.
  m_ProxyAddress = address;
  m_UseProxy = useProxy;
  m_ProxyPassword = password;
}

void NetworkManager::SetConnectionTesterAddress(const SystemAddress& address) {
  m_TesterAddress = address;
}

MasterServerInterface* NetworkManager::MasterServer() const {
  // An interface set on this manager comes before the one in the global slot. Either may be
  // absent, so callers test the result for null.
  return m_MasterServer != nullptr ? m_MasterServer : GetMasterServerInterfacePtr();
}

// ---- Start hooks ----

bool NetworkManager::InitializeServer(int maxConnections, uint16_t port) {
  // An active peer, whether client or server, must be disconnected first. The upper bound guards
  // the cast in the Startup call below: 65536 would turn into 0 as a uint16_t.
  if (m_Peer->IsActive() || maxConnections < 0 || maxConnections > 0xFFFF) return false;
  NetKit::SocketDescriptor socket;
  socket.port = port;
  socket.hostAddress = m_BindAddress;
  if (!m_Peer->Startup(uint16_t(maxConnections), 0, socket)) {
    NetworkError(
        FormatString("Failed to initialize network interface. Is the listen port "
                     "already in use?"));
    return false;
  }
  m_MaxConnections = maxConnections;
  m_PeerType = kServer;
  // Player 0 is the server itself, which is why the allocator gets 0 twice below. On a client,
  // ReceiveServerInit passes the server's ID and the client's own ID in the same two places.
  m_PlayerID = 0;
  m_OutgoingGroupMask = kAllOnes;
  m_Allocator.Configure(m_Allocator.GetBatchSize(), m_MinimumAllocatableViewIDs, 0, 0);
  return true;
}

int NetworkManager::Connect(const std::string& host, uint16_t port, const std::string& password) {
  // An inactive peer is started with a single connection, enough for the server or for the proxy
  // in front of it. A result of 0 says only that the request went out; whether the join works is
  // learned later from packets. -2 is a failed proxy connect, -3 a failed start or direct connect.
  if (!m_Peer->IsActive()) {
    NetKit::SocketDescriptor socket;
    socket.hostAddress = m_BindAddress;
    if (!m_Peer->Startup(1, 0, socket)) return -3;
  }
  return ClientConnect(host, port, password);
}

bool NetworkManager::ConnectByPing(const std::string& host, uint16_t port,
                                   const std::string& password) {
  auto address = SystemAddress::Parse(host);
  // The peer must already be active, as this method does not start it. Nothing connects here: the
  // pong case in ProcessPacket does that when the pinged address answers.
  if (!address || !m_Peer->IsActive()) return false;
  address->port = port;
  if (!m_Peer->Ping(host.c_str(), port, false)) return false;
  // Set only once the ping is out, so a failed call leaves an earlier pending ping alone. A second
  // successful call replaces target, password and start time, and a pong from the former target
  // then no longer connects.
  m_ConnectByPingPending = true;
  m_ConnectByPingStart = RealTime();
  m_PingedAddress = *address;
  m_ConnectionPassword = password;
  return true;
}

// ---- The frame ----

void NetworkManager::NetworkUpdate() {
  m_Packet = nullptr;
  // Remote calls come back as ordinary packets here and run from ProcessPacket, in turn with the
  // other messages. While the queue is stopped nothing is received, yet the timeout, tester, pings
  // and state sending below go on.
  if (m_MessageQueueRunning) m_Packet = m_Peer->ReceiveIgnoreRPC();

  // Tested before any packet is dispatched, so a pong picked up in the same frame is already too
  // late. With a ping sent at 10.0 and a frame at 15.1, 5.1 exceeds 5 and the pong finds nothing
  // pending.
  if (m_ConnectByPingPending && RealTime() - m_ConnectByPingStart > kConnectByPingTimeout) {
    m_ConnectByPingPending = false;
    NetworkError("Unable to connect internally to NAT target(s), no response.");
    SendScriptMessage(kOnFailedToConnect, -5);
  }

  if (m_ConnectionTester) m_TesterResult = m_ConnectionTester->Update();

  // One ping runs at a time. The next in the queue starts in the first frame that finds the thread
  // idle, so a slow ping holds up those behind it.
  if (!m_PingQueue.empty() && !(m_PingThread && m_PingThread->IsRunning())) StartPingThread();

  while (m_Packet != nullptr) {
    // The local pointer is needed because DispatchPacket clears m_Packet, while freeing the packet
    // is this loop's duty. The queue flag is read again after each packet, so a handler that stops
    // the queue leaves the remaining packets for a later frame.
    NetKit::Packet* packet = m_Packet;
    DispatchPacket(*packet);
    m_Peer->DeallocatePacket(packet);
    m_Packet = m_MessageQueueRunning ? m_Peer->ReceiveIgnoreRPC() : nullptr;
  }

  // A handler in the loop above may have shut the peer down, and then there is nobody to send
  // states to.
  if (!m_Peer->IsActive()) return;

  double now = RealTime();
  // At 15 sends a second, with the last one at 10.00, the next is due after about 10.067. The time
  // does not advance while there are no players, so the first to join after an idle spell gets
  // states without waiting out an interval.
  if (1.0 / m_Sendrate + m_LastSendTime < now && !m_Players.empty()) {
    SendStates();
    m_LastSendTime = float(now);
  }
  NetKit::Sleep(0);
}

void NetworkManager::DispatchPacket(NetKit::Packet& packet) {
  // ProcessPacket and the handlers below it read the packet from m_Packet and do not take it as a
  // parameter, so it must be set here and is valid only during this call.
  m_Packet = &packet;
  int id = NetworkMessage::PacketID(packet.data, packet.length);
  if (id < 0) {
    m_Packet = nullptr;
    return;
  }
  MasterServerInterface* master = MasterServer();
  // The address decides before the message ID does: whatever comes from the master server's
  // address goes to its interface, connection notices included, and never reaches the switch in
  // ProcessPacket.
  if (master != nullptr && packet.systemAddress == master->GetMasterServerAddress())
    master->ProcessMasterServerPacket(packet);
  else
    ProcessPacket(id);
  m_Packet = nullptr;
}

void NetworkManager::ProcessPacket(int messageID) {
  if (m_Packet == nullptr) return;
  const SystemAddress sender = m_Packet->systemAddress;
  const std::string from = sender.ToString();
  // Each call reads from a fresh stream placed just past the one-byte ID, so the reader starts at
  // the payload. A packet that is too short makes the read, and with it the whole call, return
  // false.
  auto readAfterID = [&](auto&& read) {
    NetKit::BitStream stream(m_Packet->data, m_Packet->length);
    stream.SkipBits(8);
    return read(stream);
  };
  switch (messageID) {
    case 1:
      break;
    case NetKit::kIdRemoteProcedureCall: {
      // Looks up the procedure by name and runs the handler registered for it, such as ReceiveRPC
      // or HandleInstantiate. An empty text means success.
      std::string error = m_Peer->HandleRPCPacket(m_Packet->data, m_Packet->length, sender);
      if (!error.empty()) NetworkError(error);
      break;
    }
    case NetKit::kIdConnectionRequestAccepted:
      ConnectionAccepted(sender);
      break;
    case NetKit::kIdConnectionAttemptFailed:
      NetworkError(
          FormatString("The connection request to %s failed. Are you sure the server "
                       "can be connected to?",
                       from.c_str()));
      // The NetKit message ID is itself the reason code that scripts receive, here and in the
      // other failure cases, so these ID values are part of what scripts depend on. The ping
      // timeout reports -5 instead.
      SendScriptMessage(kOnFailedToConnect, messageID);
      break;
    case NetKit::kIdAlreadyConnected:
      NetworkError(FormatString(
          "Failed to connect to %s because this system is already connected. This can occur "
          "when the network connection is disconnected too quickly for the remote system to "
          "receive the disconnect notification, for example when using Network.Disconnect(0).",
          from.c_str()));
      SendScriptMessage(kOnFailedToConnect, messageID);
      break;
    case NetKit::kIdNewIncomingConnection:
      NewIncomingConnection(sender);
      break;
    case NetKit::kIdNoFreeIncomingConnections:
      NetworkError("The system we attempted to connect to is not accepting new connections.");
      SendScriptMessage(kOnFailedToConnect, messageID);
      break;
    case NetKit::kIdDisconnectionNotification:
    case NetKit::kIdConnectionLost:
      ConnectionEnded(messageID, sender);
      break;
    case NetKit::kIdPublicKeyMismatch:
      NetworkError(
          "We preset an RSA public key which does not match what the system we "
          "connected to is using.");
      SendScriptMessage(kOnFailedToConnect, messageID);
      break;
    case NetKit::kIdConnectionBanned:
      NetworkError("We are banned from the system we attempted to connect to.");
      SendScriptMessage(kOnFailedToConnect, messageID);
      break;
    case NetKit::kIdInvalidPassword:
      // Both cases give scripts the same code; only the logged text tells whether the proxy's
      // password or the server's was refused.
      if (sender == m_ProxyAddress)
        NetworkError(
            "The proxy server is using a password and has refused our connection "
            "because we did not set it correctly.");
      else
        NetworkError(
            "The remote system is using a password and has refused our connection "
            "because we did not set the correct password.");
      SendScriptMessage(kOnFailedToConnect, messageID);
      break;
    case NetKit::kIdModifiedPacket:
      NetworkError("A packet has been tampered with in transit.");
      break;
    case NetKit::kIdPong:
      NetworkLog(0, FormatString("Received pong from %s", from.c_str()));
      // Only the pinged host may take the pending connection.
      if (m_ConnectByPingPending && sender.ip == m_PingedAddress.ip &&
          sender.port == m_PingedAddress.port) {
        // Cleared before connecting, so a second pong from the same host does not start a second
        // connection.
        m_ConnectByPingPending = false;
        ClientConnect(sender.ToString(false), sender.port, m_ConnectionPassword);
      }
      break;
    case 69:
    case 71: {
      // Only the facilitator knows whether a punch-through target is connected: from anyone
      // else (a joined player, say) the message would make the scripts hear a failure that
      // never happened.
      if (m_FacilitatorAddress.IsUnassigned() || sender != m_FacilitatorAddress) {
        NetworkError(
            FormatString("NAT message %d from %s, which is not the NAT facilitator, "
                         "refused",
                         messageID, from.c_str()));
        break;
      }
      NetKit::NetGuid target;
      if (!readAfterID([&](NetKit::BitStream& s) { return s.Read(target.g); })) {
        NetworkError(FormatString("Malformed NAT message %d from %s", messageID, from.c_str()));
        break;
      }
      if (messageID == 69)
        NetworkError(FormatString("NAT target %s not connected to NAT facilitator %s\n",
                                  target.ToString().c_str(), from.c_str()));
      else
        NetworkError(FormatString("Connection to target %s lost\n", target.ToString().c_str()));
      SendScriptMessage(kOnFailedToConnect, messageID);
      break;
    }
    case 73: {
      bool initiated = false;
      if (!readAfterID([&](NetKit::BitStream& s) { return s.Read(initiated); })) {
        NetworkError(FormatString("Malformed NAT message %d from %s", messageID, from.c_str()));
        break;
      }
      // The flag tells which side this peer was on. Only the initiator was trying to join
      // something, so only there do scripts hear of a failed connect; the receiving side just logs
      // it.
      if (initiated) {
        NetworkError(FormatString("Initiating NAT punchthrough attempt to target %s failed\n",
                                  m_Packet->guid.ToString().c_str()));
        SendScriptMessage(kOnFailedToConnect, messageID);
      } else {
        NetworkError(FormatString("Receiving NAT punchthrough attempt from target %s failed\n",
                                  m_Packet->guid.ToString().c_str()));
      }
      break;
    }
    case 74:
      // A punch-through only redirects a peer that asked for one: NAT on, not yet in a game.
      // The accepting side (a server) only logs it.
      if (!m_UseNat ||
          (m_PeerType != kDisconnected && m_Packet->length > 1 && m_Packet->data[1] != 0)) {
        NetworkError(
            FormatString("NAT punchthrough notice from %s refused: no punchthrough "
                         "is under way",
                         from.c_str()));
        break;
      }
      // A non-zero byte after the ID means this peer performed the punch-through and now has to
      // connect. Zero, or no byte at all, marks the accepting side.
      if (m_Packet->length > 1 && m_Packet->data[1] != 0) {
        NetworkLog(1,
                   FormatString("Successfully performed NAT punchthrough to %s\n", from.c_str()));
        // Whatever server address was set before is replaced by the punched-through one, since a
        // direct join accepts its server init only from m_ServerAddress.
        m_ServerAddress = sender;
        if (!ConnectTo(sender, m_ConnectionPassword))
          NetworkError(
              "Failed to connect. This is caused by an incorrect parameters, internal "
              "error or too many existing connections.");
      } else {
        NetworkLog(1, FormatString("Successfully accepted NAT punchthrough connection from %s\n",
                                   from.c_str()));
      }
      break;
    case NetworkMessage::kStateUpdate:
    case NetworkMessage::kInitialState:
      HandleStateMessage(sender, m_Packet->data, m_Packet->length);
      break;
    case NetworkMessage::kServerInit:
      ReceiveServerInit();
      break;
    case NetworkMessage::kRemoveBufferedCalls:
      HandleRemoveRPCs(sender);
      break;
    case NetworkMessage::kClientInit:
      // The unassigned address marks a direct client, whose own address is that of the packet.
      // RelayedMessage passes the relayed client's address instead.
      AcceptClient(NetKit::kUnassignedSystemAddress);
      break;
    case NetworkMessage::kRelayedMessage:
      RelayedMessage(sender);
      break;
    case NetworkMessage::kProxyInit:
      ProxyInitAnswer(sender);
      break;
    default:
      NetworkError(FormatString("Unhandled message %d from %s", messageID, from.c_str()));
      break;
  }
}

// ---- Connection events ----

bool NetworkManager::ConnectTo(const SystemAddress& address, const std::string& password) {
  // True means only that the request was started; acceptance or failure arrives later as a packet.
  // An empty password is passed as null with length 0.
  return m_Peer->Connect(address.ToString(false).c_str(), address.port,
                         password.empty() ? nullptr : password.data(), int(password.size()), 0,
                         kConnectAttempts, kConnectAttemptIntervalMs);
}

void NetworkManager::ConnectionAccepted(const SystemAddress& sender) {
  const std::string from = sender.ToString();
  // The sender's address decides what the new connection is for: facilitator first, then proxy,
  // and otherwise the game server, which gets a client init. The order matters, because a server
  // that reaches the end treats the acceptance as an error.
  if (sender == m_FacilitatorAddress) {
    // With NAT off a server simply keeps the connection. A peer that is no server falls through
    // and treats the address as an ordinary game server, sending it a client init.
    if (!m_UseNat) {
      if (IsServer()) {
        NetworkLog(1, FormatString("Connected to facilitator at %s\n", from.c_str()));
        return;
      }
    } else {
      NetworkLog(1, FormatString("Connected to facilitator at %s\n", from.c_str()));
      m_NatPunchthrough.SetFacilitator(sender);
      // A joining peer asks for a path to m_TargetGuid, which SetNatTarget must have stored before
      // this point. The connect to the target follows only when message 74 reports success.
      if (!IsServer()) {
        NetworkLog(1, FormatString("Doing NAT punch through to %s using %s\n",
                                   m_TargetGuid.ToString().c_str(), from.c_str()));
        if (!m_NatPunchthrough.OpenNAT(m_TargetGuid, sender))
          NetworkError(
              FormatString("Failed to ask facilitator %s for NAT punchthrough", from.c_str()));
      }
      return;
    }
  }
  // A server connects to the proxy to be reachable through it, so it asks for the relay service
  // here. The reply arrives as kProxyInit and is handled by ProxyInitAnswer.
  if (sender == m_ProxyAddress && IsServer()) {
    if (!m_UseProxy) {
      NetworkError("Connected to proxy server but proxy support not enabled.");
      return;
    }
    NetKit::BitStream request;
    NetworkMessage::WriteProxyInitRequest(request);
    if (!m_Peer->Send(request, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_ProxyAddress,
                      false))
      NetworkError("Failed to send server init to proxy server.");
    else
      NetworkLog(1, FormatString("Sending init req. to proxy server at %s", from.c_str()));
    return;
  }
  if (IsServer()) {
    // Only a connection this peer asked for is accepted; a server asks for none but the
    // facilitator's and the proxy's.
    NetworkError(FormatString("Unexpected connection acceptance from %s", from.c_str()));
    return;
  }
  NetKit::BitStream init;
  bool sent;
  // The connection reaches only as far as the proxy, so the init has to name the real server and
  // carry its password. The proxy's own password was already used when connecting to it.
  if (m_UseProxy) {
    NetworkMessage::ClientInitProxy message;
    message.server = m_ServerAddress;
    message.hasPassword = !m_ConnectionPassword.empty();
    message.password = m_ConnectionPassword;
    message.useNat = m_UseNat;
    sent = NetworkMessage::WriteClientInitProxy(init, message) &&
           m_Peer->Send(init, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_ProxyAddress,
                        false);
    NetworkLog(1, FormatString("Sending init req. to %s, relayed through proxy",
                               m_ServerAddress.ToString().c_str()));
  } else {
    NetworkMessage::ClientInit message;
    NetworkMessage::WriteClientInit(init, message);
    sent = m_Peer->Send(init, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, sender, false);
    // On a direct join the accepted address becomes the one ReceiveServerInit checks against. On a
    // proxied join m_ServerAddress keeps the real server until the server init arrives.
    m_ServerAddress = sender;
  }
  if (!sent) NetworkError("Failed to send client init to server.");
  NetworkLog(1, FormatString("Connected to %s\n", from.c_str()));
}

void NetworkManager::NewIncomingConnection(const SystemAddress& sender) {
  // If the tester can open a connection to this peer, its address is reachable from outside, which
  // settles the test. This comes before the role check, so a test works on a peer that is not a
  // server.
  if (m_ConnectionTester && sender == m_TesterAddress) {
    m_TesterResult = ConnectionTester::kPublicAddress;
    m_ConnectionTester->Finish(ConnectionTester::kPublicAddress);
    return;
  }
  if (IsServer()) {
    NetworkLog(1, FormatString("New connection established (%s)", sender.ToString().c_str()));
    return;
  }
  // A peer that is not a server has no role for an incoming connection, so it is closed at once
  // and does not go on taking up a slot.
  m_Peer->CloseConnection(sender, true, 0, NetKit::kLowPriority);
  NetworkError("New incoming connection but not a server.");
}

void NetworkManager::ConnectionEnded(int id, const SystemAddress& sender) {
  const std::string from = sender.ToString();
  // A server expects these endings after moving to another master server or facilitator:
  // SetFacilitator closes the old connection itself. They must not start a reconnect or be taken
  // for a leaving player.
  if (IsServer() &&
      (sender == m_PreviousMasterServerAddress || sender == m_PreviousFacilitatorAddress))
    return;
  if (sender == m_TesterAddress) return;
  // The service addresses are tested before the player list. Otherwise a lost facilitator would
  // reach RemovePlayer and be reported as an unknown client instead of being reconnected.
  if (sender == m_FacilitatorAddress && IsServer()) {
    if (ConnectTo(m_FacilitatorAddress, std::string()))
      NetworkLog(0, "Connection lost to NAT facilitator, reconnecting.\n");
    else
      NetworkError(FormatString("Failed to reconnect to NAT facilitator at %s\n",
                                m_FacilitatorAddress.ToString().c_str()));
    return;
  }
  if (sender == m_ProxyAddress) {
    NetworkLog(2, FormatString("Lost connection to proxy server at %s", from.c_str()));
    if (IsClient()) SendScriptMessage(kOnDisconnectedFromServer, id);
    return;
  }
  if (IsServer()) {
    NetworkLog(1, FormatString("A client has disconnected from this server. Player ID %d, IP %s",
                               GetPlayerIDForAddress(sender), from.c_str()));
    RemovePlayer(sender);
    return;
  }
  if (IsClient()) {
    if (sender != m_ServerAddress) {
      NetworkError(FormatString("Disconnection notice from %s, which is not the server, ignored",
                                from.c_str()));
      return;
    }
    NetworkLog(0,
               "The server has disconnected from the client. Most likely the server has shut "
               "down.");
    ServerDisconnected(id);
  }
}

void NetworkManager::RelayedMessage(const SystemAddress& sender) {
  // Only the configured proxy relays; anyone else could speak for any player.
  if (!IsProxyAddress(sender)) {
    NetworkError(FormatString("Relayed message from %s, which is not the proxy server, refused",
                              sender.ToString().c_str()));
    return;
  }
  NetKit::BitStream stream(m_Packet->data, m_Packet->length);
  NetworkMessage::RelayHeader header;
  // The index of the original message's own ID behind the relay header; a negative value means
  // there is none.
  int inner = NetworkMessage::RelayedInnerIDIndex(m_Packet->data, m_Packet->length);
  if (!NetworkMessage::ReadRelayHeader(stream, header) || inner < 0) {
    NetworkError(FormatString("Malformed relayed message from %s", sender.ToString().c_str()));
    return;
  }
  // From here on the address in the header counts as the player, while the packet's sender is
  // merely the proxy that carried the message.
  const SystemAddress source = header.address;
  const std::string sourceText = source.ToString();
  int innerID = m_Packet->data[inner];
  switch (innerID) {
    case NetKit::kIdRemoteProcedureCall: {
      std::string error = m_Peer->HandleRPCPacket(m_Packet->data + 7, m_Packet->length - 7, source);
      if (!error.empty())
        NetworkError(FormatString("Error receiving proxy RPC: %s", error.c_str()));
      break;
    }
    case NetKit::kIdDisconnectionNotification:
      NetworkLog(1, FormatString("A proxied client has disconnected from this server. Player ID "
                                 "%d, IP %s",
                                 GetPlayerIDForAddress(source), sourceText.c_str()));
      RemovePlayer(source);
      break;
    case NetworkMessage::kStateUpdate:
    case NetworkMessage::kInitialState:
      NetworkLog(2, FormatString("State update from client %s, through proxy", sourceText.c_str()));
      // The pointer moves up to the inner ID and the length shrinks by as much, so
      // HandleStateMessage sees the message as if it had come directly from the source.
      HandleStateMessage(source, m_Packet->data + inner, m_Packet->length - uint32_t(inner));
      break;
    case NetworkMessage::kClientInit: {
      // The header read left the stream at the inner ID, so skipping 8 bits brings it to the
      // version. It is read here because AcceptClient does not parse the init of a relayed client.
      uint32_t version = 0;
      stream.SkipBits(8);
      if (!stream.Read(version)) {
        NetworkError(FormatString("Malformed relayed client init from %s", sourceText.c_str()));
        break;
      }
      NetworkLog(2, FormatString("Proxy version %d", int(version)));
      AcceptClient(source);
      break;
    }
    default:
      NetworkError(
          FormatString("Unhandled relayed message %d from %s", innerID, sender.ToString().c_str()));
      break;
  }
}

void NetworkManager::ProxyInitAnswer(const SystemAddress& sender) {
  if (!IsProxyAddress(sender)) {
    NetworkError(FormatString("Proxy init answer from %s, which is not the proxy server, refused",
                              sender.ToString().c_str()));
    return;
  }
  NetKit::BitStream stream(m_Packet->data, m_Packet->length);
  NetworkMessage::ProxyInitAnswer answer;
  if (!NetworkMessage::ReadProxyInitAnswer(stream, answer)) return;
  NetworkLog(2, FormatString("Proxy version %d", int(answer.version)));
  // Scripts get the same message in both cases and must look at its argument: -2 when a relay port
  // was assigned, -1 when none was. Without one, m_RelayPort keeps its former value.
  if (answer.relayPort != 0) {
    m_RelayPort = answer.relayPort;
    NetworkLog(2, FormatString("Successfully initialized relay service from proxy server. Using "
                               "port %u.",
                               unsigned(m_RelayPort)));
    SendScriptMessage(kOnServerInitialized, -2);
  } else {
    NetworkLog(2,
               "Failed to initialize relay service from proxy server. No available ports "
               "reported.");
    SendScriptMessage(kOnServerInitialized, -1);
  }
}

// ---- Players ----

int NetworkManager::AllocateScopeIndex() {
  // The lowest free index is reused, which keeps the per-view bookkeeping small. With 0 and 2
  // taken the result is 1; with 0, 1 and 2 taken a fourth slot is added and the result is 3.
  for (size_t i = 0; i < m_ScopeIndices.size(); ++i) {
    if (!m_ScopeIndices[i]) {
      m_ScopeIndices[i] = true;
      // A reused index: its former player's initial states do not count for the new one.
      for (auto& view : m_AllSources) {
        view->SetInitialSent(int(i), false);
        view->SetScope(int(i), true);
      }
      return int(i);
    }
  }
  m_ScopeIndices.push_back(true);
  const int index = int(m_ScopeIndices.size()) - 1;
  for (auto& view : m_AllSources) view->SetScope(index, true);
  return index;
}

void NetworkManager::AcceptClient(const SystemAddress& source) {
  const SystemAddress sender = m_Packet->systemAddress;
  if (!IsServer()) {
    NetworkError(FormatString("Client init from %s refused: this peer is not a server",
                              sender.ToString().c_str()));
    return;
  }
  const bool proxied = !source.IsUnassigned();
  const SystemAddress playerAddress = proxied ? source : sender;
  // A repeated init from a known address changes nothing. Without this test one connection could
  // gather several entries, scope indices and sets of view-ID batches.
  if (GetPlayer(playerAddress) != nullptr) {
    NetworkLog(0, FormatString("Client init from %s ignored: it is already a player",
                               playerAddress.ToString().c_str()));
    return;
  }
  uint32_t version = 0;
  if (!proxied) {
    NetKit::BitStream stream(m_Packet->data, m_Packet->length);
    NetworkMessage::ClientInit init;
    if (!NetworkMessage::ReadClientInit(stream, init)) return;
    version = init.version;
    NetworkLog(2, FormatString("Network protocol version %d connected", int(version)));
  }

  // Incremented before use, so the first player is 1. A leaver's ID is not given out again until
  // Disconnect resets the counter, which keeps the calls kept for a departed player from being
  // taken for a newcomer's.
  int32_t id = ++m_PlayerCounter;
  PlayerEntry entry;
  entry.playerID = id;
  entry.scopeIndex = AllocateScopeIndex();
  entry.guid = m_Packet->guid.ToString();
  entry.address = playerAddress;
  entry.proxied = proxied;
  if (proxied)
    NetworkLog(1,
               FormatString("Registering new proxied client %s", playerAddress.ToString().c_str()));
  m_Players.push_back(entry);

  // The answer goes to the packet's sender, which for a relayed client is the proxy; the relayed
  // flag and the client address in the message say whom it is meant for.
  NetworkMessage::ServerInit init;
  init.relayed = proxied;
  init.client = source;
  init.serverPlayerID = m_PlayerID;
  init.newPlayerID = id;
  init.batchSize = uint32_t(m_Allocator.GetBatchSize());
  // A division rounded up: for a minimum of 100 IDs and batches of 50, 99 / 50 + 1 gives 2; for
  // 101 it gives 3. A negative result from AllocateBatch is no batch and stays out of the message.
  int32_t batches = (m_MinimumAllocatableViewIDs - 1) / m_Allocator.GetBatchSize() + 1;
  for (int32_t i = 0; i < batches; ++i) {
    int32_t batch = m_Allocator.AllocateBatch(id);
    if (batch >= 0) init.batches.push_back(uint32_t(batch));
  }
  NetworkLog(2, FormatString("Allocated %d batches of size %d for player %d", batches,
                             m_Allocator.GetBatchSize(), id));
  // The init must go out before the kept calls. Both use reliable ordered sending on channel 0, so
  // the client knows its ID and has an entry for the server before the first replayed call is
  // checked against that entry.
  m_Stream.Reset();
  if (NetworkMessage::WriteServerInit(m_Stream, init) &&
      m_Peer->Send(m_Stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, sender, false))
    NetworkLog(1, FormatString("Sent initalization to player %d", id));
  else
    NetworkError("Failed to send initialization message to new client");
  if (const PlayerEntry* player = GetPlayer(id)) SendBufferedRPCs(*player);
  // Sent last, so calls that a script makes in its handler reach the new player after the replayed
  // ones.
  SendScriptMessage(kOnPlayerConnected, id);
}

void NetworkManager::ReceiveServerInit() {
  const SystemAddress sender = m_Packet->systemAddress;
  // A server init turns this peer into a client: only the server being connected to (or the
  // proxy relaying it) may send one, and only while no server init has arrived.
  const bool fromServer = m_UseProxy ? sender == m_ProxyAddress : sender == m_ServerAddress;
  if (m_PeerType != kDisconnected || !fromServer || m_ServerAddress.IsUnassigned()) {
    NetworkError(FormatString("Server init from %s refused: this peer is not connecting to it",
                              sender.ToString().c_str()));
    return;
  }
  NetKit::BitStream stream(m_Packet->data, m_Packet->length);
  NetworkMessage::ServerInit init;
  if (!NetworkMessage::ReadServerInit(stream, init)) return;
  // The allocator takes the size as an int32_t: anything above 2147483647 would come out negative,
  // and 0 would describe batches without any IDs.
  if (init.batchSize == 0 || init.batchSize > 0x7FFFFFFFu) {
    NetworkError(FormatString("Server init from %s refused: batch size %u",
                              sender.ToString().c_str(), init.batchSize));
    return;
  }
  m_PlayerID = init.newPlayerID;
  m_Allocator.Configure(int32_t(init.batchSize), m_MinimumAllocatableViewIDs, init.serverPlayerID,
                        m_PlayerID);
  for (uint32_t batch : init.batches) m_Allocator.AddBatch(batch);
  // The one player entry a joining client makes is the server's. Its address is the packet's
  // sender, hence the proxy's on a relayed join, so that later lookups by sender find it.
  PlayerEntry server;
  server.playerID = init.serverPlayerID;
  server.scopeIndex = 0;
  server.address = sender;
  m_Players.push_back(server);
  m_PeerType = kClient;
  m_OutgoingGroupMask = kAllOnes;
  // From now on the proxy stands in for the server: sends to m_ServerAddress and checks against it
  // both mean the proxy. This has to follow the sender check above, which needs the real server's
  // address to have been set.
  if (m_UseProxy) m_ServerAddress = m_ProxyAddress;
  // Sent after the peer type, player ID and batches are in place, so a script's handler can
  // already act as a client.
  SendScriptMessage(kOnConnectedToServer);
  NetworkLog(1, FormatString("Set player ID to %d\n", m_PlayerID));
}

void NetworkManager::RemovePlayer(const SystemAddress& address) {
  int32_t id = GetPlayerIDForAddress(address);
  if (id == -1) {
    NetworkError("A client which was not in the connected player list disconnected. ???");
    return;
  }
  PlayerEntry* entry = GetPlayer(id);
  // The entry stays in the list while scripts handle the message, so they can still look the
  // player up, but the flag makes BroadcastRPC skip it.
  entry->disconnected = true;
  SendScriptMessage(kOnPlayerDisconnected, id);
  // The message's receivers may have changed the list; look the entry up again.
  for (size_t i = 0; i < m_Players.size(); ++i) {
    if (m_Players[i].playerID != id) continue;
    int scope = m_Players[i].scopeIndex;
    // Frees the slot for AllocateScopeIndex, which clears the views' initial-state marks when it
    // hands the slot to another player.
    if (scope >= 0 && size_t(scope) < m_ScopeIndices.size()) m_ScopeIndices[scope] = false;
    m_Players.erase(m_Players.begin() + ptrdiff_t(i));
    break;
  }
  // Only the count of requested batches goes. The player's kept calls stay for later joiners, and
  // MayKeepCall still counts them against the host they came from.
  m_RequestedBatches.erase(id);
}

void NetworkManager::ServerDisconnected(int reason) {
  // Scripts are told while the peer still counts as a client and has its player list; both are
  // cleared afterwards. The peer itself stays up, since the full reset is left to Disconnect.
  SendScriptMessage(kOnDisconnectedFromServer, reason);
  m_PeerType = kDisconnected;
  m_Players.clear();
}

void NetworkManager::Disconnect(uint32_t timeoutMs, bool reset) {
  // The master server is dealt with while the peer is still active, because nothing more can be
  // sent through it after Shutdown.
  if (MasterServerInterface* master = MasterServer()) {
    master->UnregisterHost();
    master->ShutdownQueryPeer();
  }
  m_Peer->Shutdown(timeoutMs, 0, NetKit::kLowPriority);
  // The old peer type is needed here, so it must not be reset any earlier. A peer that was in no
  // session sends no message.
  if (m_PeerType == kServer || m_PeerType == kClient)
    SendScriptMessage(kOnDisconnectedFromServer, NetKit::kIdDisconnectionNotification);
  // Without a reset the security settings and the incoming password stay on the peer and apply to
  // the next server started on it.
  if (reset) {
    m_Peer->DisableSecurity();
    m_Peer->SetIncomingPassword(nullptr, 0);
  }
  m_Players.clear();
  m_PeerType = kDisconnected;
  // A script may have stopped the queue during the session, for example while loading a level.
  // Left stopped, it would keep the next session from receiving anything.
  m_MessageQueueRunning = true;
  // No group is sent until InitializeServer or ReceiveServerInit opens them all again.
  m_OutgoingGroupMask = 0;
  m_LevelPrefix = 0;
  m_ServerAddress = NetKit::kUnassignedSystemAddress;
  m_ConnectionPassword.clear();
  m_PlayerID = -1;
  m_PlayerCounter = 0;
  m_ConnectByPingPending = false;
  // Makes the first state batch due even when the clock is near zero: at 15 sends a second, 1/15 -
  // 1 is about -0.93, below any time since start-up.
  m_LastSendTime = -1.0f;
  m_ScopeIndices.clear();
  m_RequestedBatches.clear();
  m_RelayPort = 0;
  m_BufferedRPCs.clear();
  for (auto& view : m_AllSources) view->ResetForDisconnect();
}

void NetworkManager::NetworkOnApplicationQuit() {
  InputManager* input = GetInputManagerPtr();
  // Nothing happens unless the input manager exists and reports that the application is to quit,
  // so a call at another time leaves the session running.
  if (input == nullptr || !input->ShouldQuit()) return;
  Disconnect(100, true);
  // The lines from here on reset settings that Disconnect leaves alone, such as the ID minimum,
  // the service addresses and the proxy. They come after it because the shutdown may still need
  // those values.
  m_MinimumAllocatableViewIDs = 100;
  SetUseNat(false);
  m_FacilitatorAddress = {0, kFacilitatorPort};
  m_TesterAddress = {0, kConnectionTesterPort};
  m_ConnectionTester.reset();
  m_TesterResult = -1;
  m_MaxConnections = 0;
  StopPingThread();
  m_ProxyAddress = {0, kProxyPort};
  m_UseProxy = false;
  m_ProxyPassword.clear();
}

int NetworkManager::ClientConnect(const std::string& host, uint16_t port,
                                  const std::string& password) {
  // Connecting to an address does without NAT punch-through. A NAT join starts at
  // ConnectToFacilitator, and message 74 then calls ConnectTo directly, so it does not pass
  // through here.
  SetUseNat(false);
  if (m_UseProxy) {
    if (m_ProxyAddress.ip == 0 || m_ProxyAddress.IsUnassigned())
      ResolveAddress(m_ProxyAddress, m_ProxyHostName,
                     "Cannot resolve proxy address, make sure you are connected to the internet "
                     "before connecting to a server.");
    if (!ConnectTo(m_ProxyAddress, m_ProxyPassword)) {
      NetworkError(FormatString("Failed to connect to proxy server at %s\n",
                                m_ProxyAddress.ToString().c_str()));
      return -2;
    }
    NetworkLog(1, FormatString("Sent connect request to proxy at %s\n",
                               m_ProxyAddress.ToString().c_str()));
    auto server = SystemAddress::Parse(host);
    // The proxy is told this address in the client init. A host that does not parse leaves it
    // unassigned, and ReceiveServerInit then refuses any server init.
    m_ServerAddress = server ? SystemAddress{server->ip, port} : NetKit::kUnassignedSystemAddress;
    if (!password.empty()) m_ConnectionPassword = password;
  } else {
    auto server = SystemAddress::Parse(host);
    if (!server ||
        !m_Peer->Connect(host.c_str(), port, password.empty() ? nullptr : password.data(),
                         int(password.size()), 0, kConnectAttempts, kConnectAttemptIntervalMs)) {
      NetworkError(
          "Failed to connect. This is caused by an incorrect parameters, internal "
          "error or too many existing connections.");
      return -3;
    }
    // The server init is accepted only from the address being connected to.
    m_ServerAddress = {server->ip, port};
  }
  NetworkLog(1, "Running as client. No player ID set yet.");
  return 0;
}

void NetworkManager::SetUseNat(bool on) {
  // Setting the same value again does nothing, so the punch-through handler is not attached or
  // detached twice.
  if (on == m_UseNat) return;
  m_UseNat = on;
  if (on)
    m_NatPunchthrough.Attach(m_Peer.get());
  else
    m_NatPunchthrough.Detach();
}

bool NetworkManager::ConnectToFacilitator() {
  if (!m_Peer->IsActive()) {
    NetKit::SocketDescriptor socket;
    socket.hostAddress = m_BindAddress;
    // The facilitator's connection and the one to the punched-through server.
    if (!m_Peer->Startup(2, 0, socket)) return false;
  }
  return ConnectTo(m_FacilitatorAddress, std::string());
}

void NetworkManager::SetNatTarget(const NetKit::NetGuid& target, const std::string& password) {
  // Both values are used later and must be set before the facilitator accepts the connection: the
  // GUID is read at that moment, the password when message 74 starts the connect to the target.
  m_TargetGuid = target;
  m_ConnectionPassword = password;
}

void NetworkManager::SetFacilitator(const SystemAddress& address) {
  m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, NetKit::kLowPriority);
  // The old address is closed first and then remembered, so that ConnectionEnded on a server can
  // tell the end of that connection from a loss and does not reconnect.
  m_PreviousFacilitatorAddress = m_FacilitatorAddress;
  m_FacilitatorAddress = address;
  if (m_Peer->GetConnectionState(m_PreviousFacilitatorAddress) == NetKit::kIsConnected &&
      !ConnectTo(m_FacilitatorAddress, std::string()))
    NetworkError("Internal problem connecting to new facilitator address");
}

// ---- View-id batches ----

void NetworkManager::HandleRequestViewIDBatch(const NetKit::RpcParameters& call) {
  if (!IsServer()) {
    NetworkError(FormatString("View id batch request from %s refused: this peer is not a server",
                              call.sender.ToString().c_str()));
    return;
  }
  int32_t player = GetPlayerIDForAddress(call.sender);
  if (player == -1) {
    NetworkError("Failed to send RPC batch to because he is not in the player list!");
    return;
  }
  // The first request of a player creates a count of 0. Batches sent with the server init are not
  // counted, so the cap covers only those asked for later.
  int& handedOut = m_RequestedBatches[player];
  if (handedOut >= kMaximumBatchesPerPlayer) {
    NetworkError(
        FormatString("View id batch request of player %d refused: %d batches were "
                     "already handed out on request",
                     player, handedOut));
    return;
  }
  int32_t batch = m_Allocator.AllocateBatch(player);
  // A failed allocation returns before the count goes up, so it does not use up any of the
  // player's allowance.
  if (batch < 0) return;
  ++handedOut;
  NetKit::BitStream parameters;
  NetworkMessage::WriteReceiveViewIDBatchParameters(parameters, uint32_t(batch));
  if (m_Peer->RPC(NetworkMessage::kReceiveViewIDBatchProcedure, &parameters, NetKit::kHighPriority,
                  NetKit::kReliableOrdered, 0, call.sender, false, nullptr))
    NetworkLog(2, FormatString("Sent batch %d of size %d to %d\n", batch,
                               m_Allocator.GetBatchSize(), player));
  else
    NetworkError("Failed to send RPC batch to client!");
}

void NetworkManager::HandleReceiveViewIDBatch(const NetKit::RpcParameters& call) {
  // The bit count is rounded up to whole bytes, so 33 bits become 5 bytes and a partly filled last
  // byte is not cut off.
  NetKit::BitStream parameters(call.input, (call.numberOfBitsOfData + 7) / 8);
  uint32_t batch = 0;
  // The tests run from left to right: nothing is read unless the call came from the server, and no
  // batch is added unless it was read. Any failure leaves the pending count as it was.
  if (!IsClient() || call.sender != m_ServerAddress ||
      !NetworkMessage::ReadReceiveViewIDBatchParameters(parameters, batch) ||
      !m_Allocator.AddBatch(batch)) {
    NetworkError("Failed receiving RPC batch index");
    return;
  }
  // Each batch that arrives settles one outstanding request, so the count goes down only after
  // AddBatch has accepted the batch.
  m_Allocator.SetPendingRequests(m_Allocator.GetPendingRequests() - 1);
}

// ---- Tester and ping ----

void NetworkManager::StartConnectionTest(bool natTest) {
  m_ConnectionTester = std::make_unique<ConnectionTester>(*this, m_TesterAddress, natTest ? 1 : 2,
                                                          [this] { return RealTime(); });
  // -1 means no result yet, the same value that quitting restores. A test that cannot begin
  // reports its own result at once and does not wait for the next frame.
  m_TesterResult = -1;
  if (!m_ConnectionTester->Begin()) m_TesterResult = m_ConnectionTester->GetResult();
}

void NetworkManager::QueuePing(PingTime* ping) {
  // Keeps the ping alive while it waits, even if the script that asked for it lets go. The
  // reference is given up by the thread, by a failed start or by the destructor.
  ping->Retain();
  m_PingQueue.push_back(ping);
}

void NetworkManager::StartPingThread() {
  // A thread that has finished still has to be waited for before the same object can run again.
  if (m_PingThread && !m_PingThread->IsRunning()) m_PingThread->WaitForExit();
  if (!m_PingThread) m_PingThread = std::make_unique<Thread>();
  // The queue must not be empty here; NetworkUpdate checks that before calling.
  PingTime* ping = m_PingQueue.front();
  m_PingQueue.pop_front();
  // The queue's reference passes to the thread.
  if (!m_PingThread->Run(&RunPingWorker, ping)) {
    // The worker never ran, so nobody else will finish this ping. Without these two steps a script
    // waiting for it would wait forever and the queue's reference would leak.
    ping->SetIsDone(true);
    ping->Release();
  }
}

void NetworkManager::StopPingThread() {
  if (m_PingThread) m_PingThread->WaitForExit(true);
}

// ---- State synchronisation ----

void NetworkManager::SendStates() {
  // A script packing its state may destroy views: the list is taken first.
  std::vector<PPtr<NetworkView>> views;
  // Views are held as object references and looked up again at their turn, so one destroyed by an
  // earlier view's script comes back as null and is skipped.
  for (auto& view : m_Sources) views.push_back(view.GetData());
  const SystemAddress own = m_Peer->GetOwnAddress();
  // A script packing its state may also shut the peer down: the batch holds the peer it began on.
  NetKit::Peer* peer = m_Peer.get();
  peer->BeginBatch();
  for (PPtr<NetworkView>& reference : views) {
    NetworkView* view = reference.Dereference();
    if (view == nullptr || (m_OutgoingGroupMask & GroupBit(uint32_t(view->GetGroup()))) == 0)
      continue;
    // A client sends only the views it owns, straight to the server. The server covers the views
    // of all owners, which is how one client's state gets to the others.
    if (IsServer())
      view->SendToPlayers(view->GetOwnerAddress(), true);
    else if (IsClient() && view->GetOwnerAddress() == own)
      view->SendToPlayers(m_ServerAddress, false);
  }
  peer->EndBatch();
}

void NetworkManager::RebuildViewIndex() {
  // Views in m_Sources are entered first, and emplace keeps an entry that is already there. If two
  // views share an ID, the synchronised one wins, and within one list the earlier one.
  m_ViewIndex.clear();
  for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
    for (auto& view : *list) m_ViewIndex.emplace(view->GetViewID(), view.GetData());
  m_ViewIndexValid = true;
}

NetworkView* NetworkManager::FindViewAfterRebuild(const NetworkViewID& id) {
  if (!m_ViewIndexValid) RebuildViewIndex();
  // Every linked view reports its changes, so the index holds what a scan of the lists finds.
  auto found = m_ViewIndex.find(id);
  if (found != m_ViewIndex.end()) return found->second;
  // NetworkError tests the same level, but checking here saves building the text for each miss
  // while errors are silenced.
  if (m_DebugLevel >= 0)
    NetworkError(FormatString("View ID %s not found during lookup. Strange behaviour may occur",
                              id.ToString().c_str()));
  return nullptr;
}

void NetworkManager::HandleStateMessage(const SystemAddress& sender, const uint8_t* data,
                                        uint32_t length) {
  NetKit::BitStream stream(data, length);
  NetworkMessageInfo info;
  uint8_t id = 0;
  bool ok = stream.Read(id);
  // Two optional prefixes may precede the real ID, in this order: the relay mark, then the
  // timestamp mark with a 64-bit time in milliseconds. After each one the ID is read anew. A time
  // of 2500 becomes 2.5 seconds.
  if (ok && id == NetworkMessage::kProxiedClient) ok = stream.Read(id);
  if (ok && id == NetworkMessage::kTimestamp) {
    uint64_t time = 0;
    ok = stream.Read(time) && stream.Read(id);
    info.timestamp = double(time) / 1000.0;
  }
  // Reading the view ID leaves the stream at the start of the state itself, which is where
  // ReceiveState takes over at the end.
  NetworkViewID viewID;
  if (!ok || (id != NetworkMessage::kStateUpdate && id != NetworkMessage::kInitialState) ||
      !viewID.Read(stream)) {
    NetworkError(FormatString("Malformed state update from %s", sender.ToString().c_str()));
    return;
  }
  info.sender = GetPlayerIDForAddress(sender);
  info.viewID = viewID;
  NetworkView* view = FindView(viewID);
  if (view == nullptr) {
    NetworkError(
        FormatString("Received state update for view id' %s' but the NetworkView "
                     "doesn't exist",
                     viewID.ToString().c_str()));
    return;
  }
  // A sender without an entry is no player: the sender checks below refuse it.
  const PlayerEntry* entry = GetPlayer(sender);
  if (entry != nullptr && (entry->receiveGroupMask & GroupBit(uint32_t(view->GetGroup()))) == 0) {
    NetworkLog(1, FormatString("Received state update for view '%s' and ignored it because the "
                               "channel %d is disabled.\n",
                               viewID.ToString().c_str(), view->GetGroup()));
    return;
  }
  if (IsClient()) {
    // On a client a real owner address marks a view as its own. It sends that state itself, so an
    // incoming update would work against the local one.
    if (!view->GetOwnerAddress().IsUnassigned() && view->GetOwnerAddress().ip != 0) {
      NetworkError(
          "State update for an object this players owns has been received. Packet was "
          "ignored.");
      return;
    }
    const SystemAddress server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (sender != server && !(m_UseProxy && sender == m_ServerAddress)) {
      NetworkError(
          FormatString("State update was received from someone else than the server. "
                       "Packet was ignored. Sender was %s",
                       sender.ToString().c_str()));
      return;
    }
  } else if (IsServer()) {
    // Only the owner of a view may move it.
    if (sender != view->GetOwnerAddress()) {
      NetworkError(
          FormatString("State update for view '%s' from %s, which does not own it, "
                       "was ignored",
                       viewID.ToString().c_str(), sender.ToString().c_str()));
      return;
    }
  } else {
    // A peer that is neither client nor server is in no session, so late updates are dropped
    // without an error.
    return;
  }
  view->ReceiveState(stream, info, id);
}

// ---- Remote procedure calls ----

void NetworkManager::RegisterScriptProcedure(const std::string& name) {
  // A name that is already known needs no work, since it was registered when first met or will be
  // when a manager is made. A new name makes the manager go through the whole set again, binding
  // the older names to the same handler.
  if (!ScriptProcedures().insert(name).second) return;
  if (NetworkManager* manager = GetNetworkManagerPtr()) manager->RegisterScriptProcedures();
}

void NetworkManager::RegisterScriptProcedures() {
  // All script procedures share one handler; ReceiveRPC tells them apart by the function name in
  // the call.
  for (const std::string& name : ScriptProcedures())
    m_Peer->RegisterAsRemoteProcedureCall(
        name, [this](const NetKit::RpcParameters& call) { ReceiveRPC(call); });
}

bool NetworkManager::MayKeepCall(const std::string& name, const SystemAddress& sender,
                                 size_t bytes) {
  // Only a server keeps calls, so any other peer has nothing to limit.
  if (!IsServer()) return true;
  const int32_t player = GetPlayerIDForAddress(sender);
  // Suppose player 3 calls from host A. Its own kept calls count here, and so do those of player
  // 2, who left from host A. Those of player 4, still connected from host A, count only in the
  // host share further down.
  int kept = 0;
  size_t keptBytes = 0, totalBytes = 0;
  for (const BufferedRPC& call : m_BufferedRPCs) {
    totalBytes += call.Bytes();
    // The player's own calls, and those of players who left from the same host: a new
    // connection gets a new id, not a new share.
    const PlayerEntry* owner = call.playerID == player ? nullptr : GetPlayer(call.playerID);
    const bool departed = owner == nullptr || owner->disconnected;
    if (call.playerID == player ||
        (departed && call.playerID > 0 && call.address.ip == sender.ip)) {
      ++kept;
      keptBytes += call.Bytes();
    }
  }
  if (kept >= m_MaximumKeptCallsPerPlayer) {
    NetworkError(
        FormatString("Buffered call '%s' of player %d refused: it already has %d kept "
                     "calls",
                     name.c_str(), player, kept));
    return false;
  }
  // The limits apply to the size after adding, and reaching one exactly is allowed: with a limit
  // of 1000 bytes and 900 kept, a call of 100 bytes passes and one of 101 is refused.
  if (keptBytes + bytes > m_MaximumKeptBytesPerPlayer || totalBytes + bytes > m_MaximumKeptBytes) {
    NetworkError(
        FormatString("Buffered call '%s' of player %d refused: %zu bytes would exceed "
                     "the kept calls' limit (%zu kept by the player, %zu in all)",
                     name.c_str(), player, bytes, keptBytes, totalBytes));
    return false;
  }
  // One host (an address, whatever its connections) holds at most its share of the budget:
  // the budget divided among the session's hosts now, the server's own among them. So a host
  // with many connections cannot take every other player's kept calls, nor a lone client the
  // room of those who join later.
  std::vector<uint32_t> hosts{sender.ip};
  // Hosts are told apart by IP alone, so two players behind one address count once, as does a
  // player on the server's own machine.
  if (m_Peer->GetOwnAddress().ip != sender.ip) hosts.push_back(m_Peer->GetOwnAddress().ip);
  for (const PlayerEntry& entry : m_Players)
    if (!entry.disconnected &&
        std::find(hosts.begin(), hosts.end(), entry.address.ip) == hosts.end())
      hosts.push_back(entry.address.ip);
  // The list holds at least the sender, so this never divides by zero. A budget of 1,200,000 bytes
  // with the server and players on three other hosts gives each 300,000. The share shrinks as
  // hosts join, but calls already kept are not dropped.
  const size_t hostShare = m_MaximumKeptBytes / hosts.size();
  size_t hostBytes = 0;
  // Counts the calls of all players from this address, connected or gone. The server's own calls,
  // with player ID 0, stay out.
  for (const BufferedRPC& call : m_BufferedRPCs)
    if (call.playerID > 0 && call.address.ip == sender.ip) hostBytes += call.Bytes();
  if (hostBytes + bytes > hostShare) {
    NetworkError(FormatString(
        "Buffered call '%s' of player %d refused: %zu bytes would exceed "
        "the share of its host %s (%zu kept by the host, %zu at most)",
        name.c_str(), player, bytes, sender.ToString(false).c_str(), hostBytes, hostShare));
    return false;
  }
  return true;
}

void NetworkManager::ReceiveRPC(const NetKit::RpcParameters& call) {
  NetKit::BitStream parameters = CallStream(call);
  NetworkMessage::CallBlock block;
  if (!NetworkMessage::ReadCallBlock(parameters, block)) {
    NetworkError(FormatString("Malformed RPC '%s' from %s", call.functionName.c_str(),
                              call.sender.ToString().c_str()));
    return;
  }
  NetworkLog(2, FormatString("Received RPC '%s'- mode %d - sender %s", call.functionName.c_str(),
                             block.mode & 3, call.sender.ToString().c_str()));
  // The low two bits of the mode say whom the call is for; buffering is a separate bit. A targeted
  // call marked for relay is only passing through: the server forwards it and returns without
  // running it here.
  if ((block.mode & 3) == NetworkMessage::kOnePlayer && block.relay) {
    NetworkLog(2, FormatString("Relay RPC to specifc target - player ID %s",
                               std::to_string(block.target).c_str()));
    // Only the server relays, and only for its own players.
    if (!IsServer() || GetPlayer(call.sender) == nullptr) {
      NetworkError(
          FormatString("Targeted RPC '%s' from %s refused: only the server relays the "
                       "calls of its players",
                       call.functionName.c_str(), call.sender.ToString().c_str()));
      return;
    }
    NetKit::BitStream relayed;
    if (NetworkMessage::WriteRelayedTargetedCall(relayed, block, parameters))
      RelayTargetedRPC(call.functionName, relayed, block.target);
    return;
  }
  NetworkView* view = FindView(block.view);
  if (view == nullptr) {
    NetworkError(
        FormatString("Could't invoke RPC function '%s' because the networkView '%s' "
                     "doesn't exist",
                     call.functionName.c_str(), block.view.ToString().c_str()));
    return;
  }
  const PlayerEntry* entry = GetPlayer(call.sender);
  const uint32_t group = uint32_t(view->GetGroup());
  // A sender without a player entry is turned away here together with a closed group, so entry can
  // be used without another test below.
  if (entry == nullptr || (entry->receiveGroupMask & GroupBit(group)) == 0) {
    NetworkLog(1, FormatString("RPC %s is ignored since the group of the network view is "
                               "disabled.",
                               call.functionName.c_str()));
    return;
  }
  if (IsClient() && call.sender != m_ServerAddress) {
    NetworkError(FormatString("RPC '%s' from %s, which is not the server, refused",
                              call.functionName.c_str(), call.sender.ToString().c_str()));
    return;
  }
  // Checked before the call is relayed or run, so a refused buffered call has no effect on any
  // peer.
  if ((block.mode & NetworkMessage::kBuffered) != 0 &&
      !MayKeepCall(call.functionName, call.sender,
                   call.functionName.size() + parameters.GetNumberOfBytesUsed()))
    return;
  // Receivers need the call block as well, so the stream is relayed from its start. The saved
  // offset then puts the reader back at the script's own arguments. Relaying first also means that
  // calls made by the script's handler are sent after this one.
  const uint32_t afterHeader = parameters.GetReadOffset();
  parameters.ResetReadPointer();
  RelayRPC(call.functionName, block.mode, block.view, group, call.remoteTimestamp, call.sender,
           parameters);
  parameters.SetReadOffset(afterHeader);
  NetworkMessageInfo info;
  info.timestamp = double(call.remoteTimestamp) / 1000.0;
  info.sender = entry->playerID;
  info.viewID = block.view;
  Korva::GameObject* object = view->GetGameObjectPtr();
  const NetworkScriptHooks& hooks = GetNetworkScriptHooks();
  // Without a game object or an installed hook the call is not run here, though a server has
  // already relayed it.
  if (object != nullptr && hooks.invokeRPC != nullptr)
    hooks.invokeRPC(*object, call.functionName, parameters, info, *view);
}

void NetworkManager::RelayRPC(const std::string& name, int mode, const NetworkViewID& view,
                              uint32_t group, uint64_t timestamp, const SystemAddress& sender,
                              const NetKit::BitStream& parameters) {
  if (!IsServer()) return;
  NetworkLog(2, FormatString("Relay RPC - name: %s - mode %d - sender %s", name.c_str(), mode & 3,
                             sender.ToString().c_str()));
  // Both modes are broadcast alike, and the sender is left out in either case. A timestamp of 0
  // means the call had none and is passed on as null.
  if ((mode & 3) == NetworkMessage::kOthers || (mode & 3) == NetworkMessage::kAll)
    BroadcastRPC(name, parameters, NetKit::kHighPriority, sender,
                 timestamp != 0 ? &timestamp : nullptr, group);
  // Keeping the call depends on this bit alone and not on the broadcast above. The caller must
  // already have asked MayKeepCall, as no limit is checked from here on.
  if ((mode & NetworkMessage::kBuffered) != 0)
    AddBufferedRPC(name, view, GetPlayerIDForAddress(sender), group, parameters, sender);
}

void NetworkManager::BroadcastRPC(const std::string& name, const NetKit::BitStream& parameters,
                                  int priority, const SystemAddress& excluded,
                                  const uint64_t* timestamp, uint32_t group) {
  // A failed send is reported and the loop goes on, so one broken connection does not keep the
  // call from the other players.
  for (const PlayerEntry& player : m_Players) {
    if (player.address == excluded || player.disconnected ||
        (player.sendGroupMask & GroupBit(group)) == 0)
      continue;
    // A proxied player has no connection of its own to this peer, so the call goes to the proxy,
    // with the player's address as the one to pass it on to.
    if (player.proxied) {
      if (!m_Peer->RPCProxied(name, &parameters, priority, NetKit::kReliableOrdered, 0,
                              m_ProxyAddress, player.address, timestamp))
        NetworkError(FormatString("Couldn't send RPC function '%s' through proxy\n", name.c_str()));
    } else if (!m_Peer->RPC(name, &parameters, priority, NetKit::kReliableOrdered, 0,
                            player.address, false, timestamp)) {
      NetworkError(FormatString("Couldn't send RPC function '%s'\n", name.c_str()));
    }
  }
}

void NetworkManager::RelayTargetedRPC(const std::string& name, const NetKit::BitStream& parameters,
                                      int32_t playerID) {
  const PlayerEntry* player = GetPlayer(playerID);
  if (player == nullptr) {
    NetworkError(
        FormatString("Couldn't relay RPC call '%s' because the player %d is not "
                     "connected",
                     name.c_str(), playerID));
    return;
  }
  // The forwarded call carries the server's present time and not the time at which the original
  // was sent.
  const uint64_t now = NetKit::GetTime();
  bool sent;
  if (player->proxied) {
    NetworkLog(2, FormatString("Server sending proxied relay specific target RPC '%s' to %s",
                               name.c_str(), player->address.ToString().c_str()));
    sent = m_Peer->RPCProxied(name, &parameters, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                              m_ProxyAddress, player->address, &now);
  } else {
    sent = m_Peer->RPC(name, &parameters, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                       player->address, false, &now);
  }
  if (!sent) NetworkError(FormatString("Couldn't relay RPC call '%s'", name.c_str()));
}

void NetworkManager::AddBufferedRPC(const std::string& name, const NetworkViewID& view,
                                    int32_t playerID, uint32_t group,
                                    const NetKit::BitStream& parameters,
                                    const SystemAddress& sender) {
  BufferedRPC call;
  call.name = name;
  call.viewID = view;
  call.playerID = playerID;
  // Stored with the call because the player's entry is gone once it leaves, while MayKeepCall
  // still has to count the call against its host.
  call.address = sender;
  call.group = group;
  // Copies from the first bit whatever the read position is, call block included, so a replayed
  // call reads just like the original. Appending keeps the calls in order of arrival, which is
  // also the order of replay.
  call.parameters.WriteBits(parameters.GetData(), parameters.GetNumberOfBitsUsed(), false);
  m_BufferedRPCs.push_back(std::move(call));
  NetworkLog(1, FormatString("Added RPC '%s' to buffer.", name.c_str()));
}

void NetworkManager::RemoveRPCs(int32_t playerID, const NetworkViewID& view, uint32_t groupMask) {
  // The calls are kept on the server, so a client can only ask. HandleRemoveRPCs on the other side
  // narrows the request to the client's own calls.
  if (IsClient()) {
    NetKit::BitStream message;
    NetworkMessage::RemoveBufferedCalls remove;
    remove.playerID = playerID;
    remove.view = view;
    remove.groupMask = groupMask;
    if (NetworkMessage::WriteRemoveBufferedCalls(message, remove) &&
        m_Peer->Send(message, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_ServerAddress,
                     false))
      NetworkLog(1, "Sent remove RPCs player command to server");
    else
      NetworkError("Failed to send remove RPCs command to network");
    return;
  }
  int removed = 0;
  // Erasing moves the next call into position i, so the index goes up only when a call is kept. A
  // player ID of -1 matches any player and an unassigned view any view; group, view and player
  // must all match for a call to go.
  for (size_t i = 0; i < m_BufferedRPCs.size();) {
    const BufferedRPC& call = m_BufferedRPCs[i];
    if ((groupMask & GroupBit(call.group & 0xFFu)) != 0 &&
        (view.IsUnassigned() || call.viewID == view) &&
        (playerID == -1 || call.playerID == playerID)) {
      // Logged before the erase, because call refers to the very element that is about to be
      // removed.
      NetworkLog(1, FormatString("RPC %s with %s, player ID %d and group %d, removed from RPC "
                                 "buffer.",
                                 call.name.c_str(), call.viewID.ToString().c_str(), call.playerID,
                                 int(call.group & 0xFFu)));
      m_BufferedRPCs.erase(m_BufferedRPCs.begin() + ptrdiff_t(i));
      ++removed;
    } else {
      ++i;
    }
  }
  NetworkLog(1, FormatString("%d RPC function were removed with RemoveRPC", removed));
}

void NetworkManager::HandleRemoveRPCs(const SystemAddress& sender) {
  // A client never acts on it; the server only for a connected player, and only on that
  // player's own calls, so no one removes the calls of others.
  const PlayerEntry* player = IsServer() ? GetPlayer(sender) : nullptr;
  if (player == nullptr) {
    NetworkError(
        FormatString("Request to remove buffered calls from %s refused: it is not a "
                     "connected player",
                     sender.ToString().c_str()));
    return;
  }
  NetKit::BitStream stream(m_Packet->data, m_Packet->length);
  NetworkMessage::RemoveBufferedCalls remove;
  if (!NetworkMessage::ReadRemoveBufferedCalls(stream, remove)) return;
  // A foreign ID is no reason to refuse: the request is carried out with the sender's ID in its
  // place. That also holds for -1, which RemoveRPCs would otherwise take as every player.
  if (remove.playerID != player->playerID)
    NetworkLog(1, FormatString("Request of player %d to remove the buffered calls of player %d "
                               "is restricted to its own",
                               player->playerID, remove.playerID));
  RemoveRPCs(player->playerID, remove.view, remove.groupMask);
}

void NetworkManager::SendBufferedRPCs(const PlayerEntry& player) {
  // One timestamp serves the whole replay. It is the moment of joining and not the time of the
  // original calls, which the buffer does not store.
  const uint64_t now = NetKit::GetTime();
  for (const BufferedRPC& call : m_BufferedRPCs) {
    if (player.proxied) {
      if (!m_Peer->RPCProxied(call.name, &call.parameters, NetKit::kHighPriority,
                              NetKit::kReliableOrdered, 0, m_ProxyAddress, player.address, &now))
        NetworkError("Couldn't send buffered RPCs to proxied client");
    } else if (!m_Peer->RPC(call.name, &call.parameters, NetKit::kHighPriority,
                            NetKit::kReliableOrdered, 0, player.address, false, &now)) {
      NetworkError("Couldn't send buffered RPCs to client");
    }
  }
}

// ---- Network instantiation and destruction ----

void NetworkManager::HandleInstantiate(const NetKit::RpcParameters& call) {
  NetKit::BitStream parameters = CallStream(call);
  // The group is the first field and is read alone, so a closed group can be turned away before
  // the rest is parsed. The stream is rewound before each later reader, because each of them
  // starts at the beginning.
  int32_t group = 0;
  if (!parameters.Read(group)) {
    NetworkError(
        FormatString("Malformed network instantiation from %s", call.sender.ToString().c_str()));
    return;
  }
  const PlayerEntry* entry = GetPlayer(call.sender);
  if (entry == nullptr || (entry->receiveGroupMask & GroupBit(uint32_t(group))) == 0) {
    NetworkLog(1,
               "Network.Instantiate was ignored since the group of the network view is "
               "disabled.");
    return;
  }
  if (IsClient() && call.sender != m_ServerAddress) {
    NetworkError(FormatString("Network.Instantiate from %s, which is not the server, refused",
                              call.sender.ToString().c_str()));
    return;
  }
  parameters.ResetReadPointer();
  if (IsServer()) {
    // A player instantiates only with ids of its own batches, and keeps no more calls than
    // the cap allows.
    NetworkMessage::InstantiateParameters read;
    if (!NetworkMessage::ReadInstantiateParameters(parameters, read)) return;
    parameters.ResetReadPointer();
    for (const NetworkViewID& id : read.views) {
      // Both parts are needed: the ID must be of the allocated kind, not one belonging to the
      // scene, and it must lie in a batch that was given to this player.
      if (id.m_Type != NetworkViewID::kAllocated || m_Allocator.FindOwner(id) != entry->playerID) {
        NetworkError(
            FormatString("Network.Instantiate from player %d refused: view ID %s is "
                         "not one of its own",
                         entry->playerID, id.ToString().c_str()));
        return;
      }
    }
    if (!MayKeepCall(call.functionName, call.sender,
                     call.functionName.size() + parameters.GetNumberOfBytesUsed()))
      return;
  }
  NetworkInstantiate(parameters, call.sender, call.remoteTimestamp);
  parameters.ResetReadPointer();
  // Always broadcast and kept, so players who join later create the object too. It is kept with an
  // unassigned view ID, so RemoveRPCs finds it by player or group but not when asked for a
  // particular view.
  RelayRPC(call.functionName, NetworkMessage::kAll | NetworkMessage::kBuffered, NetworkViewID(),
           uint32_t(group), call.remoteTimestamp, call.sender, parameters);
}

namespace {

// Depth first: the object's components in order, then each child's object in child order.
void CollectViews(Korva::GameObject& object, std::vector<NetworkView*>& views) {
  // View IDs are handed out by position in this list, so every peer must walk the same prefab in
  // the same order. Changing the order would give views different IDs on different peers.
  for (int i = 0; i < object.GetComponentCount(); ++i) {
    Korva::Component& component = object.GetComponentAtIndex(i);
    if (Object::IsDerivedFromClassID(component, NetworkView::kClassID))
      views.push_back(static_cast<NetworkView*>(&component));
  }
  Transform* transform = object.QueryComponent<Transform>();
  if (transform == nullptr) return;
  for (int i = 0; i < transform->GetChildrenCount(); ++i)
    if (Korva::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
      CollectViews(*child, views);
}

}  // namespace

Korva::GameObject* NetworkManager::NetworkInstantiate(NetKit::BitStream& parameters,
                                                      const SystemAddress& sender,
                                                      uint64_t timestamp) {
  NetworkMessage::InstantiateParameters read;
  if (!NetworkMessage::ReadInstantiateParameters(parameters, read)) return nullptr;
  GUID guid;
  for (int i = 0; i < 4; ++i) guid.data[i] = read.prefab[i];
  auto found = m_AssetToPrefab.find(guid);
  if (found == m_AssetToPrefab.end()) {
    NetworkError(
        "Network.Instantiate on the receiving client failed because the asset couldn't be "
        "found in the project");
    return nullptr;
  }
  // Null when the reference no longer leads to a loaded game object, even though the GUID is in
  // the table.
  Korva::GameObject* prefab = found->second.Dereference();
  if (prefab == nullptr) {
    NetworkError("Network.Instantiate sent component but found asset is not a prefab.");
    return nullptr;
  }
  Object* source = prefab;
  // The sender may have instantiated through one of the prefab's components. The index comes from
  // the network, so it is checked before it is used.
  if (read.componentIndex != NetworkMessage::kWholeObject) {
    if (read.componentIndex >= prefab->GetComponentCount()) {
      NetworkError("Network.Instantiate component index is out of bounds.");
      return nullptr;
    }
    source = &prefab->GetComponentAtIndex(read.componentIndex);
  }
  TempRemapTable table;
  Object* clone = CloneObjectImpl(source, read.position, read.rotation, table);
  if (clone == nullptr) return nullptr;
  // The clone is of the same kind as its source, so a cloned component has to lead to the game
  // object it sits on; the views are collected from there.
  Korva::GameObject* object = nullptr;
  if (Object::IsDerivedFromClassID(*clone, Korva::GameObject::kClassID))
    object = static_cast<Korva::GameObject*>(clone);
  else if (Object::IsDerivedFromClassID(*clone, Korva::Component::kClassID))
    object = static_cast<Korva::Component*>(clone)->GetGameObjectPtr();
  if (object == nullptr) {
    AwakeClonedObjects(table);
    return nullptr;
  }
  std::vector<NetworkView*> views;
  CollectViews(*object, views);
  // Tracks whether views and IDs match in number. With three views and two IDs the third view
  // finds 0 left and sets -1; with one view and two IDs, 1 is left over. Both are reported, but
  // the object is created all the same.
  int remaining = int(read.views.size());
  size_t next = 0;
  for (NetworkView* view : views) {
    if (remaining <= 0) {
      remaining = -1;
      break;
    }
    view->SetViewID(read.views[next++]);
    --remaining;
  }
  if (remaining != 0)
    NetworkError(
        "Network.Instantiate received non-matching number of view id's as contained in "
        "prefab");
  // Waking comes after the IDs are set, so the views' own wake-up and the scripts already see the
  // final network IDs.
  AwakeClonedObjects(table);
  NetworkMessageInfo info;
  info.timestamp = double(timestamp) / 1000.0;
  info.sender = GetPlayerIDForAddress(sender);
  const NetworkScriptHooks& hooks = GetNetworkScriptHooks();
  // Runs last, when the object is awake and its views have their IDs, so a script's handler can
  // use them at once.
  if (hooks.notifyInstantiated != nullptr) hooks.notifyInstantiated(*object, info);
  return object;
}

void NetworkManager::HandleDestroy(const NetKit::RpcParameters& call) {
  NetKit::BitStream parameters = CallStream(call);
  NetworkViewID id;
  if (!NetworkMessage::ReadDestroyParameters(parameters, id)) return;
  NetworkLog(2, FormatString("Network destroying view ID '%s'", id.ToString().c_str()));
  if (IsClient() && call.sender != m_ServerAddress) {
    NetworkError(FormatString("Network.Destroy from %s, which is not the server, refused",
                              call.sender.ToString().c_str()));
    return;
  }
  if (IsServer() && GetPlayer(call.sender) == nullptr) {
    NetworkError(FormatString("Network.Destroy from %s, which is not a player, refused",
                              call.sender.ToString().c_str()));
    return;
  }
  uint32_t group = 0;
  if (NetworkView* view = FindView(id)) {
    // A player destroys only the views it owns; the server may destroy any.
    if (IsServer() && view->GetOwnerAddress() != call.sender) {
      NetworkError(
          FormatString("Network.Destroy of view ID %s from %s refused: it does not own "
                       "the view",
                       id.ToString().c_str(), call.sender.ToString().c_str()));
      return;
    }
    // Group and instance ID are read now because the view may be gone after the destruction below,
    // and the broadcast at the end still needs the group.
    group = uint32_t(view->GetGroup());
    const int object = view->GetGameObjectPtr() != nullptr
                           ? view->GetGameObjectPtr()->GetInstanceID()
                           : view->GetInstanceID();
    // An installed hook takes over the destruction; without one the object is destroyed on the
    // spot. A view that has no game object is destroyed by itself.
    const NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    if (hooks.destroyObject != nullptr)
      hooks.destroyObject(object, -1.0f);
    else
      DestroyObjectImmediate(Object::LookupInstanceID(object));
  } else {
    NetworkError(
        FormatString("Couldn't perform remote Network.Destroy because the network view "
                     "'%s' could not be located.",
                     id.ToString().c_str()));
  }
  if (IsServer()) {
    // The ID was read from this stream, so it is rewound before the same bytes go to the other
    // players. The sender is left out of the broadcast.
    parameters.ResetReadPointer();
    BroadcastRPC(call.functionName, parameters, NetKit::kHighPriority, call.sender, nullptr, group);
  }
}
