/*
 * Runs one ENet host whose links must pass a hello, password and GUID exchange before callers'
 * packets flow. Next drives it: Service pumps ENet, HandleEvent turns events into stage changes or
 * queued packets, HandleControl does the exchange, ExpireStages enforces deadlines, and plugins
 * and procedure handlers see the queue before the caller. A Link hangs on its ENet slot and is
 * indexed by address, so AttachLink and DropLink must keep both in step. Datagrams pass through
 * Intercept before ENet reads them. Startup comes first, and the owner must keep polling, since no
 * thread is started here.
 */
#include "netkit/Peer.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>

#include "core/Logging.h"
#include "netkit/StringCompressor.h"

namespace NetKit {

namespace {

// ENet channel 0 carries the callers' packets, channel 1 the kit's own connection messages.
constexpr enet_uint8 kDataChannel = 0;
// Being separate lets HandleEvent tell a hello from a caller's packet that happens to start with
// the same byte.
constexpr enet_uint8 kControlChannel = 1;
constexpr size_t kChannels = 2;

// Kit connection messages (channel 1, reliable).
enum Control : uint8_t { kHello = 1, kAccept = 2, kRefuse = 3 };
// The data of ENet's disconnect: 1 says goodbye (19), 2 follows a refusal; 0 is a lost link.
constexpr enet_uint32 kGoodbye = 1;
constexpr enet_uint32 kRefused = 2;

// Unconnected ping and pong share the socket with ENet; the intercept hook takes them.
constexpr uint8_t kPingMagic[4] = {'K', 'V', 'R', 'P'};
constexpr uint8_t kPingKind = 1, kPongKind = 2;
// Magic, kind, the only-when-accepting flag and the sender's 64-bit time: 14 bytes.
constexpr size_t kPingSize = 4 + 1 + 1 + 8;

// In bytes. Connect and HandleControl reject longer passwords, while SetIncomingPassword cuts them
// to this length.
constexpr uint32_t kPasswordLimit = 256;

// Deadlines of the stages before a connection counts. ENet keeps a half-open handshake (a
// CONNECT never acknowledged) for its full time-out and pings a link that never says hello for
// ever; each holds a slot meanwhile, so a few such links would lock a server for everyone.
constexpr uint64_t kHandshakeDeadlineMs = 2000;
// Counted from ENet's connect event, on both sides: for the hello on the accepting side, for the
// answer on the connecting side.
constexpr uint64_t kHelloDeadlineMs = 3000;

// ENet's set-up is global to the process, so it is done once however many peers exist, and undone
// at exit.
void InitializeENet() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0) LogError("The network kit could not initialise ENet");
    std::atexit(enet_deinitialize);
  });
}

// ENet keeps the host in network byte order but the port in host order, so just the address is
// swapped here and in ToENet.
SystemAddress FromENet(const ENetAddress& a) { return {ntohl(a.host), a.port}; }
ENetAddress ToENet(const SystemAddress& a) {
  ENetAddress e;
  e.host = htonl(a.ip);
  e.port = a.port;
  return e;
}

uint64_t AddressKey(const SystemAddress& a) { return uint64_t(a.ip) << 16 | a.port; }

// ENet's hook is handed the host but not its Peer, so Service leaves the Peer here for the
// duration of the call. When it is null the hook returns 0 and ENet handles the datagram itself.
thread_local Peer* t_ServicingPeer = nullptr;

int ENET_CALLBACK InterceptHook(ENetHost* host, ENetEvent*) {
  return t_ServicingPeer ? t_ServicingPeer->Intercept(host) : 0;
}

// Connection events only the kit itself reports; a peer's packet with such an id (at byte 0, or
// after a timestamp) would pose as one, e.g. a goodbye that was never said.
bool ImitatesKitEvent(const uint8_t* data, size_t length) {
  uint8_t id = data[0];
  // A timestamped packet has its id byte and 8 bytes of time first, so the real id sits at index
  // 9.
  if (id == kIdTimestamp && length > 9) id = data[9];
  // The punch-through outcomes are made by this peer's own punch-through client.
  const bool kitEvent = (id >= kIdConnectionRequestAccepted && id <= kIdInvalidPassword) ||
                        id == kIdModifiedPacket || id == kIdPong ||
                        id == kIdNatPunchthroughFailed || id == kIdNatPunchthroughSucceeded;
  return kitEvent;
}

bool SameSecret(const std::string& a, const std::string& b) {
  // Compared in time that does not depend on where the two first differ.
  if (a.size() != b.size()) return false;
  // Differences are gathered over the whole length, so the loop has no early exit.
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

// The kit's state for one ENet slot, owned through ENetPeer::data and freed by DropLink. An
// outgoing link starts as kConnecting, an incoming one as kAuthenticating, and both become
// kConnected once the hello is accepted. kRefused and kClosing mark links that are just waiting
// for ENet to finish the disconnect.
struct Peer::Link {
  enum Stage { kConnecting, kAuthenticating, kConnected, kRefused, kClosing };
  Stage stage = kConnecting;
  uint64_t since = 0;  // when ENet connected (0: not yet); the hello or the accept is due by then
  // DropLink finds the index entry by this address, so it must not change while the link is
  // attached.
  SystemAddress address;
  // Stays unassigned until the other side's hello or accept has brought its GUID.
  NetGuid guid = kUnassignedGuid;
  std::string password;  // what this side sends when it connects
};

Peer* Peer::GetInstance() { return new Peer(); }
void Peer::DestroyInstance(Peer* peer) { delete peer; }

Peer::Peer() { InitializeENet(); }

Peer::~Peer() {
  Shutdown(0);
  // Plugins are not owned and may outlive the peer; without this their later Detach would use a
  // dead pointer.
  for (PeerPlugin* plugin : m_Plugins) plugin->m_AttachedPeer = nullptr;
}

void Peer::AttachPlugin(PeerPlugin* plugin) {
  if (!plugin || plugin->m_AttachedPeer == this) return;
  // A plugin belongs to one peer at a time, so attaching it here takes it away from the previous
  // one.
  if (plugin->m_AttachedPeer) plugin->m_AttachedPeer->DetachPlugin(plugin);
  m_Plugins.push_back(plugin);
  plugin->m_AttachedPeer = this;
}

void Peer::DetachPlugin(PeerPlugin* plugin) {
  auto it = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
  if (it == m_Plugins.end()) return;
  m_Plugins.erase(it);
  plugin->m_AttachedPeer = nullptr;
}

// Sends from ENet's own socket, so the other side sees the same port that connections use. True
// means the full length was handed to the socket, not that it arrived.
bool Peer::SendDatagram(const SystemAddress& address, const uint8_t* data, size_t length) {
  if (!m_Host || address.IsUnassigned()) return false;
  ENetAddress to = ToENet(address);
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = length;
  return enet_socket_send(m_Host->socket, &to, &buffer, 1) == int(length);
}

// Returns false when already started, when the bind address does not parse or when ENet cannot
// create the host. An empty bind address listens on every interface.
bool Peer::Startup(uint16_t maxConnections, int, const SocketDescriptor& socket) {
  if (m_Host) return false;
  ENetAddress bind;
  bind.host = ENET_HOST_ANY;
  bind.port = socket.port;
  if (!socket.hostAddress.empty()) {
    auto parsed = SystemAddress::Parse(socket.hostAddress);
    if (!parsed) {
      LogError("The network kit cannot bind to '" + socket.hostAddress + "'");
      return false;
    }
    bind.host = htonl(parsed->ip);
  }
  // One slot more than asked for, so a full peer can still tell a newcomer that it is full.
  m_Host = enet_host_create(&bind, size_t(maxConnections) + 1, kChannels, 0, 0);
  if (!m_Host) return false;
  m_Host->intercept = InterceptHook;
  // ENet rejects packets above 4 MiB, in either direction.
  m_Host->maximumPacketSize = 4 * 1024 * 1024;
  m_MaxConnections = maxConnections;
  std::random_device seed;
  m_Guid.g = (uint64_t(seed()) << 32 | seed());
  // The unassigned value stands for no peer, so a random draw that hits it is replaced by 1.
  if (m_Guid == kUnassignedGuid) m_Guid.g = 1;
  return true;
}

// With a block time of 0 the links are cut at once. Otherwise connected links get up to that long
// to deliver what is queued, and the rest are still cut immediately.
void Peer::Shutdown(uint32_t blockDurationMs, uint8_t, int) {
  if (!m_Host) return;
  bool waiting = false;
  for (size_t i = 0; i < m_Host->peerCount; ++i) {
    ENetPeer* p = &m_Host->peers[i];
    Link* link = static_cast<Link*>(p->data);
    if (!link) continue;
    if (blockDurationMs == 0 || link->stage != Link::kConnected) {
      enet_peer_disconnect_now(p, kGoodbye);
      // An immediate disconnect raises no local event, so HandleEvent would not free this link.
      DropLink(p);
    } else {
      link->stage = Link::kClosing;
      // After what is still queued for the link: a plain disconnect would make the other side
      // drop the packets it has not handed out yet.
      enet_peer_disconnect_later(p, kGoodbye);
      waiting = true;
    }
  }
  uint64_t until = GetTime() + blockDurationMs;
  // Service handles the disconnect events, which drop the links and clear data; the wait ends when
  // no slot has a link or the time is up.
  while (waiting && GetTime() < until) {
    Service();
    waiting = false;
    for (size_t i = 0; i < m_Host->peerCount; ++i)
      if (m_Host->peers[i].data) waiting = true;
    if (waiting) Sleep(1);
  }
  // The links must go before the host, whose destruction frees the slots that point to them.
  for (size_t i = 0; i < m_Host->peerCount; ++i) DropLink(&m_Host->peers[i]);
  enet_host_destroy(m_Host);
  m_Host = nullptr;
  m_Incoming.clear();
}

// True means an attempt is under way or a link already exists, not that it is connected; the
// outcome comes as a queued packet. The host is tried as a numeric address first, and a name
// lookup, which may block, is done when that fails.
bool Peer::Connect(const char* host, uint16_t port, const char* passwordData, int passwordLength,
                   unsigned, unsigned attempts, unsigned intervalMs) {
  if (!m_Host || !host) return false;
  ENetAddress address;
  if (enet_address_set_host_ip(&address, host) != 0 && enet_address_set_host(&address, host) != 0)
    return false;
  address.port = port;
  SystemAddress target = FromENet(address);
  // A closing link does not stand in the way, so two slots can briefly share one address;
  // m_SlotsByAddress holds a list for that reason.
  if (Link* existing = FindLink(target); existing && existing->stage != Link::kClosing) {
    Queue(kIdAlreadyConnected, target, existing->guid);
    return true;
  }
  if (passwordLength < 0 || uint32_t(passwordLength) > kPasswordLimit) return false;
  ENetPeer* p = enet_host_connect(m_Host, &address, kChannels, 0);
  if (!p) return false;
  // The total time to keep trying: 12 attempts at 500 ms give 6000 ms. Zeros are raised to 1
  // because ENet takes a time-out of 0 as its default. Equal minimum and maximum make the limit a
  // fixed time.
  uint32_t giveUp = std::max(1u, attempts) * std::max(1u, intervalMs);
  enet_peer_timeout(p, 0, giveUp, giveUp);
  auto* link = new Link();
  link->address = target;
  if (passwordData && passwordLength > 0)
    link->password.assign(passwordData, size_t(passwordLength));
  // Attached before any event can come in: a link already present is how HandleEvent recognises
  // this side's own attempt.
  AttachLink(p, link);
  enet_host_flush(m_Host);
  return true;
}

// Applies to connected links at once and to later ones when ENet reports them connected. An
// attempt ENet has not connected yet keeps its own give-up time.
void Peer::SetTimeoutTime(uint32_t milliseconds) {
  m_TimeoutMs = std::max(1u, milliseconds);
  if (!m_Host) return;
  for (size_t i = 0; i < m_Host->peerCount; ++i) {
    Link* link = static_cast<Link*>(m_Host->peers[i].data);
    if (link && link->stage == Link::kConnected)
      enet_peer_timeout(&m_Host->peers[i], 0, m_TimeoutMs, m_TimeoutMs);
  }
}

Peer::Link* Peer::FindLink(const SystemAddress& address) const {
  if (!m_Host) return nullptr;
  auto found = m_SlotsByAddress.find(AddressKey(address));
  // DropLink removes a list once it is empty, so front is valid here. When slots share the
  // address, the lowest slot answers.
  return found == m_SlotsByAddress.end() ? nullptr
                                         : static_cast<Link*>(found->second.front()->data);
}

void Peer::AttachLink(ENetPeer* p, Link* link) {
  p->data = link;
  std::vector<ENetPeer*>& slots = m_SlotsByAddress[AddressKey(link->address)];
  // Slots lie in one array, so ordering the pointers keeps the list in slot order.
  slots.insert(std::upper_bound(slots.begin(), slots.end(), p), p);
}

// Does nothing for a slot without a link, so it can be run over the whole slot array. It frees the
// link, and a caller must not touch its Link afterwards.
void Peer::DropLink(ENetPeer* p) {
  Link* link = static_cast<Link*>(p->data);
  if (!link) return;
  auto found = m_SlotsByAddress.find(AddressKey(link->address));
  if (found != m_SlotsByAddress.end()) {
    std::vector<ENetPeer*>& slots = found->second;
    slots.erase(std::remove(slots.begin(), slots.end(), p), slots.end());
    if (slots.empty()) m_SlotsByAddress.erase(found);
  }
  delete link;
  p->data = nullptr;
}

void Peer::Queue(uint8_t id, const SystemAddress& address, const NetGuid& guid) {
  auto packet = std::make_unique<Packet>();
  packet->bytes = {id};
  packet->systemAddress = address;
  packet->guid = guid;
  m_Incoming.push_back(std::move(packet));
}

bool Peer::SendControl(ENetPeer* p, const BitStream& message) {
  ENetPacket* packet = enet_packet_create(message.GetData(), message.GetNumberOfBytesUsed(),
                                          ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return false;
  if (enet_peer_send(p, kControlChannel, packet) != 0) {
    // ENet takes the packet over when the send succeeds; after a failure it is still ours to free.
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void Peer::Service() {
  if (!m_Host) return;
  // The previous value is restored below, so servicing one peer from inside another's hook leaves
  // the outer one in place.
  Peer* outer = t_ServicingPeer;
  t_ServicingPeer = this;
  ENetEvent event;
  int result;
  while (m_Host && (result = enet_host_service(m_Host, &event, 0)) > 0) HandleEvent(event);
  t_ServicingPeer = outer;
  // Runs after the events, so a hello that was already waiting in the socket counts before its
  // deadline is checked.
  ExpireStages();
}

// An incoming handshake ENet has not finished: the slot is taken, but no link of ours is there.
static bool IsUnfinishedHandshake(const ENetPeer* p) {
  return !p->data && (p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                      p->state == ENET_PEER_STATE_CONNECTION_PENDING ||
                      p->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED);
}

// Frees slots whose handshake or hello is overdue. Half-open handshakes have no Link, so their
// start times are kept per slot in m_HalfOpen, beginning when this method first sees them.
void Peer::ExpireStages() {
  if (!m_Host) return;
  const uint64_t now = GetTime();
  m_HalfOpen.resize(m_Host->peerCount);
  for (size_t i = 0; i < m_Host->peerCount; ++i) {
    ENetPeer* p = &m_Host->peers[i];
    Link* link = static_cast<Link*>(p->data);
    HalfOpen& half = m_HalfOpen[i];
    if (IsUnfinishedHandshake(p)) {
      // Its slot is free again after the deadline.
      if (!half.since || half.connectID != p->connectID) {
        // The connect id tells a new handshake from the earlier one in the same slot, so the
        // newcomer gets a full deadline.
        half.connectID = p->connectID;
        half.since = now;
      } else if (now - half.since >= kHandshakeDeadlineMs) {
        enet_peer_reset(p);
        half = HalfOpen{};
      }
      continue;
    }
    // The slot has left the handshake; a stale time must not be charged to the next one.
    half = HalfOpen{};
    // A since of 0 means ENet has not connected yet, and the time-out set in Connect covers that
    // stage. With since at 10000, the link is dropped in the first pass at or after 13000.
    if (!link || !link->since || now - link->since < kHelloDeadlineMs) continue;
    if (link->stage == Link::kAuthenticating) {
      LogError("Dropped a connection from " + link->address.ToString() +
               " that sent no connection request in time");
      enet_peer_disconnect_now(p, kRefused);
      DropLink(p);
    } else if (link->stage == Link::kConnecting) {
      // The other side took the link but never answered the hello.
      Queue(kIdConnectionAttemptFailed, link->address, link->guid);
      enet_peer_disconnect_now(p, kGoodbye);
      DropLink(p);
    }
  }
}

void Peer::HandleEvent(ENetEvent& event) {
  ENetPeer* p = event.peer;
  Link* link = static_cast<Link*>(p->data);
  switch (event.type) {
    // Both sides get this event. The connecting side speaks first; the accepting side waits for
    // the hello in kAuthenticating.
    case ENET_EVENT_TYPE_CONNECT:
      if (link) {  // our attempt reached the other side: introduce ourselves
        BitStream hello;
        hello.Write(uint8_t(kHello));
        hello.Write(m_Guid.g);
        // The hello is kind, GUID, password length and password, so a 3-byte password makes 1 + 8
        // + 2 + 3 = 14 bytes.
        hello.Write(uint16_t(link->password.size()));
        hello.WriteBytes(link->password.data(), link->password.size());
        SendControl(p, hello);
      } else {
        link = new Link();
        link->stage = Link::kAuthenticating;
        link->address = FromENet(p->address);
        AttachLink(p, link);
      }
      link->since = GetTime();
      // Replaces the give-up time of Connect by the time-out for running links.
      enet_peer_timeout(p, 0, m_TimeoutMs, m_TimeoutMs);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      if (link) {
        // A refused link has had its refusal reported and a closing one was ended by this side, so
        // neither queues an event.
        if (link->stage == Link::kConnecting) {
          Queue(kIdConnectionAttemptFailed, link->address, link->guid);
        } else if (link->stage == Link::kConnected) {
          Queue(event.data == kGoodbye ? kIdDisconnectionNotification : kIdConnectionLost,
                link->address, link->guid);
        }
        DropLink(p);
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE: {
      ENetPacket* packet = event.packet;
      if (link && event.channelID == kControlChannel) {
        // Control messages are passed on at every stage; HandleControl checks the stage itself. It
        // may free the link, so the link must not be used after this call.
        HandleControl(*link, packet->data, packet->dataLength);
      } else if (link && link->stage == Link::kConnected && event.channelID == kDataChannel &&
                 packet->dataLength > 0 && !ImitatesKitEvent(packet->data, packet->dataLength)) {
        auto out = std::make_unique<Packet>();
        // Copied, because ENet's packet is destroyed at the end of this case.
        out->bytes.assign(packet->data, packet->data + packet->dataLength);
        out->systemAddress = link->address;
        out->guid = link->guid;
        m_Incoming.push_back(std::move(out));
      } else if (link && event.channelID == kDataChannel && packet->dataLength > 0 &&
                 ImitatesKitEvent(packet->data, packet->dataLength)) {
        LogError("Dropped a packet from " + link->address.ToString() +
                 " that poses as the network kit's connection event " +
                 std::to_string(packet->data[0] == kIdTimestamp && packet->dataLength > 9
                                    ? packet->data[9]
                                    : packet->data[0]));
      }
      // Anything else (data before the password was checked, an unknown channel, data that
      // poses as one of the kit's own connection events) is dropped.
      enet_packet_destroy(packet);
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

// Takes one step of the connection exchange. A message is accepted in the one stage that expects
// it, so a second hello on a connected link is logged and ignored.
void Peer::HandleControl(Link& link, const uint8_t* data, size_t length) {
  BitStream in(data, length);
  uint8_t kind = 0;
  // An empty message leaves kind at 0, which matches no branch and is logged at the end.
  in.Read(kind);
  ENetPeer* p = nullptr;
  for (size_t i = 0; i < m_Host->peerCount; ++i)
    if (m_Host->peers[i].data == &link) p = &m_Host->peers[i];
  if (!p) return;
  auto refuse = [&](uint8_t code) {
    BitStream answer;
    answer.Write(uint8_t(kRefuse));
    answer.Write(code);
    SendControl(p, answer);
    link.stage = Link::kRefused;
    // The delayed disconnect lets the refusal be delivered first; an immediate one would discard
    // it.
    enet_peer_disconnect_later(p, kRefused);
  };
  if (kind == kHello && link.stage == Link::kAuthenticating) {
    uint64_t guid = 0;
    uint16_t passwordLength = 0;
    std::string password;
    // The password must fill the rest of the message exactly: a length of 3 needs 24 unread bits,
    // no more and no fewer.
    if (!in.Read(guid) || !in.Read(passwordLength) || passwordLength > kPasswordLimit ||
        uint64_t(passwordLength) * 8 != in.GetNumberOfUnreadBits()) {
      LogError("Dropped a malformed connection request from " + link.address.ToString());
      link.stage = Link::kRefused;
      enet_peer_disconnect_now(p, kRefused);
      // This frees the link the parameter refers to, hence the return right after it.
      DropLink(p);
      return;
    }
    password.resize(passwordLength);
    in.ReadBytes(password.data(), passwordLength);
    link.guid.g = guid;
    // This link is still kAuthenticating and not counted. With a limit of 2 and two links
    // connected, the third gets here through the spare slot and is refused.
    if (NumberOfConnections() >= m_MaxConnections) {
      refuse(kIdNoFreeIncomingConnections);
    } else if (!m_IncomingPassword.empty() && !SameSecret(m_IncomingPassword, password)) {
      refuse(kIdInvalidPassword);
    } else {
      BitStream answer;
      answer.Write(uint8_t(kAccept));
      answer.Write(m_Guid.g);
      SendControl(p, answer);
      // Set after the accept was queued; from here on data packets from this link are delivered.
      link.stage = Link::kConnected;
      Queue(kIdNewIncomingConnection, link.address, link.guid);
    }
    enet_host_flush(m_Host);
  } else if (kind == kAccept && link.stage == Link::kConnecting && length == 9) {
    // The length of 9, kind plus GUID, was checked, so this read cannot fall short.
    uint64_t guid = 0;
    in.Read(guid);
    link.guid.g = guid;
    link.stage = Link::kConnected;
    Queue(kIdConnectionRequestAccepted, link.address, link.guid);
  } else if (kind == kRefuse && link.stage == Link::kConnecting && length == 2) {
    uint8_t code = 0;
    in.Read(code);
    // The code becomes the id of a queued event, so whatever is not one of the two known refusals
    // is reported as a failed attempt.
    if (code != kIdNoFreeIncomingConnections && code != kIdInvalidPassword)
      code = kIdConnectionAttemptFailed;
    // Keeps the disconnect that follows from queuing a second event.
    link.stage = Link::kRefused;
    Queue(code, link.address, link.guid);
  } else {
    LogError("Dropped an unexpected connection message from " + link.address.ToString());
  }
}

// Returns the next packet meant for the caller, or null when the queue is empty. Packets taken by
// a plugin and, with runCalls, remote calls are used up on the way, so one call may process
// several.
Packet* Peer::Next(bool runCalls) {
  Service();
  // Indexed, because a plugin that attaches or detaches another here would invalidate iterators.
  for (size_t i = 0; i < m_Plugins.size(); ++i) m_Plugins[i]->Update();
  while (!m_Incoming.empty()) {
    std::unique_ptr<Packet> packet = std::move(m_Incoming.front());
    m_Incoming.pop_front();
    // Packets are queued with just their bytes; the pointer and sizes are filled in here, before
    // plugins look at them.
    packet->data = packet->bytes.data();
    packet->length = uint32_t(packet->bytes.size());
    packet->bitSize = packet->length * 8;
    bool taken = false;
    for (size_t i = 0; i < m_Plugins.size() && !taken; ++i) taken = m_Plugins[i]->OnPacket(*packet);
    if (taken) continue;
    if (runCalls && packet->length > 0 && packet->data[0] == kIdRemoteProcedureCall) {
      std::string error = HandleRPCPacket(packet->data, packet->length, packet->systemAddress);
      if (!error.empty()) LogError(error);
      // The call has been run or its error logged, and the packet is freed as the loop goes on.
      continue;
    }
    // Ownership passes to the caller, who gives the packet back through DeallocatePacket.
    return packet.release();
  }
  return nullptr;
}

Packet* Peer::Receive() { return Next(true); }
Packet* Peer::ReceiveIgnoreRPC() { return Next(false); }
void Peer::DeallocatePacket(Packet* packet) { delete packet; }

bool Peer::Send(const BitStream& stream, int priority, int reliability, uint8_t channel,
                const SystemAddress& address, bool broadcast) {
  // Whole bytes travel: a stream of 9 bits arrives as 16, the last 7 zero, so a receiver cannot
  // rely on the bit count.
  return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel,
              address, broadcast);
}

bool Peer::Send(const uint8_t* data, uint32_t length, int, int reliability, uint8_t,
                const SystemAddress& address, bool broadcast) {
  if (!m_Host || !data || length == 0) return false;
  enet_uint32 flags = 0;
  // kUnreliableSequenced falls through both tests and keeps flags 0, which is ENet's unreliable
  // but sequenced delivery.
  if (reliability == kUnreliable)
    flags = ENET_PACKET_FLAG_UNSEQUENCED;
  else if (reliability >= kReliable)
    flags = ENET_PACKET_FLAG_RELIABLE;
  ENetPacket* packet = enet_packet_create(data, length, flags);
  if (!packet) return false;
  bool sent = false;
  if (broadcast) {
    for (size_t i = 0; i < m_Host->peerCount; ++i) {
      ENetPeer* p = &m_Host->peers[i];
      Link* link = static_cast<Link*>(p->data);
      // In a broadcast the address names the one to leave out, such as the sender of a relayed
      // packet.
      if (!link || link->stage != Link::kConnected || link->address == address) continue;
      if (enet_peer_send(p, kDataChannel, packet) == 0) sent = true;
    }
  } else if (auto found = m_SlotsByAddress.find(AddressKey(address));
             found != m_SlotsByAddress.end()) {
    for (ENetPeer* p : found->second) {
      // Slots sharing the address may be closing or still connecting; those are passed over.
      if (static_cast<Link*>(p->data)->stage != Link::kConnected) continue;
      if (enet_peer_send(p, kDataChannel, packet) == 0) sent = true;
    }
  }
  // ENet counts a reference for each queue that took the packet and frees it after the last. At
  // zero nobody took it, so it is freed here.
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
  if (sent) {
    // Inside a batch the flush is put off, so that several sends can share datagrams.
    if (m_BatchDepth > 0)
      m_FlushPending = true;
    else
      enet_host_flush(m_Host);
  }
  return sent;
}

void Peer::BeginBatch() { ++m_BatchDepth; }

void Peer::EndBatch() {
  // Batches nest and the outermost end flushes; an end without a beginning is ignored.
  if (m_BatchDepth == 0 || --m_BatchDepth > 0) return;
  if (m_FlushPending && m_Host) enet_host_flush(m_Host);
  m_FlushPending = false;
}

// Goes through the whole slot array rather than FindLink, since more than one slot can hold the
// address. No event is queued on this side in either case.
void Peer::CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t, int) {
  if (!m_Host) return;
  for (size_t i = 0; i < m_Host->peerCount; ++i) {
    ENetPeer* p = &m_Host->peers[i];
    Link* link = static_cast<Link*>(p->data);
    if (!link || link->address != address) continue;
    if (sendNotification && link->stage == Link::kConnected) {
      link->stage = Link::kClosing;
      // Packets already queued go out before the goodbye. The link stays attached until ENet's
      // disconnect event drops it.
      enet_peer_disconnect_later(p, kGoodbye);
      enet_host_flush(m_Host);
    } else {
      // A reset sends nothing, so the other side notices through its own time-out.
      enet_peer_reset(p);
      DropLink(p);
    }
  }
}

ConnectionState Peer::GetConnectionState(const SystemAddress& address) const {
  Link* link = FindLink(address);
  if (!link) return kIsNotConnected;
  switch (link->stage) {
    case Link::kConnecting:
    case Link::kAuthenticating:
      return kIsConnecting;
    case Link::kConnected:
      return kIsConnected;
    case Link::kClosing:
      return kIsDisconnecting;
    case Link::kRefused:
      // A refused link may still hold its slot, but to callers it is not connected.
      break;
  }
  return kIsNotConnected;
}

SystemAddress Peer::GetOwnAddress() const {
  if (!m_Host) return kUnassignedSystemAddress;
  ENetAddress a;
  if (enet_socket_get_address(m_Host->socket, &a) != 0) return kUnassignedSystemAddress;
  return FromENet(a);
}

uint16_t Peer::NumberOfConnections() const {
  uint16_t n = 0;
  if (!m_Host) return 0;
  for (size_t i = 0; i < m_Host->peerCount; ++i) {
    Link* link = static_cast<Link*>(m_Host->peers[i].data);
    if (link && link->stage == Link::kConnected) ++n;
  }
  return n;
}

NetGuid Peer::GetGuidFromSystemAddress(const SystemAddress& address) const {
  Link* link = FindLink(address);
  return link ? link->guid : kUnassignedGuid;
}

std::vector<SystemAddress> Peer::GetConnectionList() const {
  std::vector<SystemAddress> out;
  if (!m_Host) return out;
  for (size_t i = 0; i < m_Host->peerCount; ++i) {
    Link* link = static_cast<Link*>(m_Host->peers[i].data);
    if (link && link->stage == Link::kConnected) out.push_back(link->address);
  }
  return out;
}

void Peer::SetIncomingPassword(const char* passwordData, int passwordLength) {
  if (passwordData && passwordLength > 0) {
    // Cut to the limit, since a longer password could not be sent by Connect. A null or empty
    // password turns the check off.
    m_IncomingPassword.assign(passwordData, size_t(std::min<int>(passwordLength, kPasswordLimit)));
  } else {
    m_IncomingPassword.clear();
  }
}

// Needs no connection, but the host must be a numeric address, as no name lookup is done. The
// answer arrives as a kIdPong packet with the time written here, which the caller can subtract
// from the current time.
bool Peer::Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections) {
  if (!m_Host || !host) return false;
  ENetAddress address;
  if (enet_address_set_host_ip(&address, host) != 0) return false;
  address.port = port;
  BitStream ping;
  ping.WriteBytes(kPingMagic, 4);
  ping.Write(kPingKind);
  ping.Write(uint8_t(onlyReplyOnAcceptingConnections ? 1 : 0));
  ping.Write(GetTime());
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(ping.GetData());
  buffer.dataLength = kPingSize;
  return enet_socket_send(m_Host->socket, &address, &buffer, 1) == int(kPingSize);
}

// Whether a datagram is ENet's CONNECT: the header names no peer yet and the first command is
// a connect (ENet's own layout; no checksum or compression is set on the kit's hosts).
static bool IsENetConnect(const uint8_t* data, size_t length) {
  if (length < 4) return false;
  const uint16_t peerID = uint16_t(data[0] << 8 | data[1]);
  // With the flag and session bits masked off, the highest peer id means that none has been
  // assigned yet. A compressed packet is ruled out because its command byte cannot be read.
  if ((peerID & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) !=
          ENET_PROTOCOL_MAXIMUM_PEER_ID ||
      (peerID & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0)
    return false;
  // The header is the peer id, followed by 2 bytes of sent time when that flag is set; the first
  // command comes right after.
  const size_t header = (peerID & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? 4 : 2;
  return length > header &&
         (data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

// Makes sure ENet finds a free slot for an arriving CONNECT. It frees one just when every slot is
// in use and none belongs to the sender; connected links and this side's own attempts are left
// alone.
void Peer::MakeRoomForConnect(const ENetAddress& from) {
  // A retransmitted CONNECT of a handshake under way finds its slot; only a newcomer needs one.
  ENetPeer* oldest = nullptr;
  uint64_t oldestSince = 0;
  const uint64_t now = GetTime();
  m_HalfOpen.resize(m_Host->peerCount);
  for (size_t i = 0; i < m_Host->peerCount; ++i) {
    ENetPeer* p = &m_Host->peers[i];
    if (p->state == ENET_PEER_STATE_DISCONNECTED) return;
    if (p->address.host == from.host && p->address.port == from.port) return;
    Link* link = static_cast<Link*>(p->data);
    uint64_t since = 0;
    // A start time recorded for another connect id belongs to an earlier handshake, so one not
    // timed yet counts as starting now.
    if (IsUnfinishedHandshake(p))
      since = m_HalfOpen[i].since != 0 && m_HalfOpen[i].connectID == p->connectID
                  ? m_HalfOpen[i].since
                  : now;
    else if (link && link->stage == Link::kAuthenticating)
      since = link->since;
    else
      continue;
    // On equal times the lower slot stays the choice.
    if (!oldest || since < oldestSince) {
      oldest = p;
      oldestSince = since;
    }
  }
  // Every slot is taken: the oldest link that has not finished connecting (a half-open
  // handshake or a link that has not said hello) gives its slot to the newcomer, so a few
  // such links cannot keep a server closed to everyone until their deadlines pass.
  if (!oldest) return;
  if (oldest->data) DropLink(oldest);
  // The pointer difference is the slot index; clearing the entry gives the newcomer a fresh
  // deadline.
  m_HalfOpen[size_t(oldest - m_Host->peers)] = HalfOpen{};
  enet_peer_reset(oldest);
}

// Sees each datagram before ENet does; 1 means it was used up here, 0 lets ENet process it. Pings,
// pongs and whatever a plugin claims stop here.
int Peer::Intercept(ENetHost* host) {
  const uint8_t* data = host->receivedData;
  // Must come before the return to ENet, which looks for a free slot as soon as it handles the
  // CONNECT.
  if (IsENetConnect(data, host->receivedDataLength)) MakeRoomForConnect(host->receivedAddress);
  if (host->receivedDataLength != kPingSize || std::memcmp(data, kPingMagic, 4) != 0) {
    const SystemAddress sender = FromENet(host->receivedAddress);
    for (PeerPlugin* plugin : m_Plugins)
      if (plugin->OnDatagram(sender, data, host->receivedDataLength)) return 1;
    return 0;
  }
  BitStream in(data + 4, kPingSize - 4);
  uint8_t kind = 0, onlyAccepting = 0;
  uint64_t time = 0;
  in.Read(kind);
  in.Read(onlyAccepting);
  in.Read(time);
  if (kind == kPingKind) {
    // A full peer stays silent when the sender asked for answers from accepting peers.
    if (onlyAccepting && NumberOfConnections() >= m_MaxConnections) return 1;
    uint8_t pong[kPingSize];
    // Everything but the kind is echoed, so the time returns as the sender's own clock wrote it.
    std::memcpy(pong, data, kPingSize);
    pong[4] = kPongKind;
    ENetBuffer buffer;
    buffer.data = pong;
    buffer.dataLength = kPingSize;
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
  } else if (kind == kPongKind) {
    auto packet = std::make_unique<Packet>();
    BitStream out;
    out.Write(uint8_t(kIdPong));
    // Id and time make a 9-byte packet, with the time starting at byte 1.
    out.Write(time);
    packet->bytes.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    packet->systemAddress = FromENet(host->receivedAddress);
    packet->guid = kUnassignedGuid;
    m_Incoming.push_back(std::move(packet));
  }
  return 1;
}

void Peer::RegisterAsRemoteProcedureCall(const std::string& name, RpcHandler handler) {
  if (name.empty() || name.size() > StringCompressor::kMaxProcedureString) {
    LogError("A remote procedure name must have 1 to 4096 characters");
    return;
  }
  // Registering a name again replaces its handler.
  m_Procedures[name] = std::move(handler);
}

void Peer::UnregisterAsRemoteProcedureCall(const std::string& name) { m_Procedures.erase(name); }

// Writes the id, the encoded name, a one-bit timestamp flag, the time if there is one, a 32-bit
// count and the parameter bits. Nothing is aligned after the name, so HandleRPCPacket must read
// the fields in this same order.
bool Peer::WriteRPCMessage(BitStream& out, const std::string& name, const BitStream* parameters,
                           const uint64_t* timestamp) {
  out.Write(uint8_t(kIdRemoteProcedureCall));
  if (!StringCompressor::EncodeString(name, StringCompressor::kMaxProcedureString, out))
    return false;
  out.Write(timestamp != nullptr);
  if (timestamp) out.Write(*timestamp);
  uint32_t bits = parameters ? parameters->GetNumberOfBitsUsed() : 0;
  out.Write(bits);
  // The stream keeps a partial last byte in its high bits, hence not right aligned: 11 bits are
  // byte 0 and the top 3 bits of byte 1. Copying starts at the first bit, whatever the read cursor
  // says.
  if (bits) out.WriteBits(parameters->GetData(), bits, false);
  return true;
}

bool Peer::RPC(const std::string& name, const BitStream* parameters, int priority, int reliability,
               uint8_t channel, const SystemAddress& address, bool broadcast,
               const uint64_t* timestamp) {
  BitStream message;
  if (!WriteRPCMessage(message, name, parameters, timestamp)) return false;
  return Send(message, priority, reliability, channel, address, broadcast);
}

bool Peer::RPCProxied(const std::string& name, const BitStream* parameters, int priority,
                      int reliability, uint8_t channel, const SystemAddress& proxy,
                      const SystemAddress& destination, const uint64_t* timestamp) {
  BitStream message;
  // The proxy gets this byte and the destination first, followed by a complete call message with
  // its own id.
  message.Write(uint8_t(134));
  WriteSystemAddress(message, destination);
  if (!WriteRPCMessage(message, name, parameters, timestamp)) return false;
  return Send(message, priority, reliability, channel, proxy, false);
}

// Returns an empty string when the handler ran and otherwise the error text, which Next logs.
std::string Peer::HandleRPCPacket(const uint8_t* data, uint32_t length,
                                  const SystemAddress& sender) {
  if (!data || length == 0 || data[0] != kIdRemoteProcedureCall)
    return "Malformed remote procedure call from " + sender.ToString();
  BitStream in(data, length);
  uint8_t id;
  in.Read(id);
  RpcParameters call;
  bool stamped = false;
  uint32_t bits = 0;
  // The bit count is checked against what is left in the packet before it sizes the buffer, so a
  // huge count cannot cause a huge allocation.
  if (!StringCompressor::DecodeString(call.functionName, StringCompressor::kMaxProcedureString,
                                      in) ||
      !in.Read(stamped) || (stamped && !in.Read(call.remoteTimestamp)) || !in.Read(bits) ||
      bits > in.GetNumberOfUnreadBits())
    return "Malformed remote procedure call from " + sender.ToString();
  auto found = m_Procedures.find(call.functionName);
  if (found == m_Procedures.end())
    return "Unknown remote procedure '" + call.functionName + "' called by " + sender.ToString();
  // The extra byte keeps the pointer usable for a call without parameters and leaves a zero after
  // the data: 11 bits take 2 + 1 bytes.
  std::vector<uint8_t> parameters((bits + 7) / 8 + 1, 0);
  in.ReadBits(parameters.data(), bits, false);
  // Points into the local buffer, so a handler that needs the parameters after it returns must
  // copy them.
  call.input = parameters.data();
  call.numberOfBitsOfData = bits;
  call.sender = sender;
  call.recipient = this;
  RpcHandler handler = found->second;  // the handler may unregister itself
  handler(call);
  return {};
}

}  // namespace NetKit
