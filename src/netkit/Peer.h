// The kit's peer over ENet: connections with their events (delivered as packets whose first
// byte is the kit's message id), connection passwords, unreliable sequenced and reliable
// ordered sends, unconnected ping and pong, and remote procedures by name. One thread uses a
// peer at a time; ENet is serviced inside Receive, Send and the connection calls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "netkit/BitStream.h"
#include "netkit/MessageIdentifiers.h"
#include "netkit/SystemAddress.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
struct _ENetAddress;

namespace NetKit {

struct Packet {
  SystemAddress systemAddress;
  NetGuid guid;
  uint32_t length = 0;
  uint32_t bitSize = 0;
  uint8_t* data = nullptr;
  std::vector<uint8_t> bytes;  // owns data
};

struct SocketDescriptor {
  uint16_t port = 0;        // 0: any free port
  std::string hostAddress;  // empty: every local address
};

// What a procedure handler gets for one call.
struct RpcParameters {
  const uint8_t* input = nullptr;
  uint32_t numberOfBitsOfData = 0;
  SystemAddress sender;
  uint64_t remoteTimestamp = 0;  // 0 when the call carried none
  std::string functionName;
  class Peer* recipient = nullptr;
};
using RpcHandler = std::function<void(const RpcParameters&)>;

class Peer;

// A plug-in of the peer: it sees every packet before the peer hands it out, the unconnected
// datagrams the peer itself does not read, and runs on every receive.
class PeerPlugin {
 public:
  virtual ~PeerPlugin() = default;
  // True: the plug-in took the packet and the peer does not hand it out.
  virtual bool OnPacket(Packet&) { return false; }
  // True: the datagram was the plug-in's.
  virtual bool OnDatagram(const SystemAddress&, const uint8_t*, size_t) { return false; }
  virtual void Update() {}

 protected:
  friend class Peer;
  Peer* m_AttachedPeer = nullptr;  // cleared when the peer goes away first
};

class Peer {
 public:
  static Peer* GetInstance();
  static void DestroyInstance(Peer* peer);
  Peer();
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Binds the socket and accepts up to maxConnections; threadSleepMs is accepted and unused.
  bool Startup(uint16_t maxConnections, int threadSleepMs, const SocketDescriptor& socket);
  // Starts a connection attempt; the outcome arrives as 14, 15, 16, 18 or 23. The attempt gives
  // up after attempts x interval ms. False when it cannot start (inactive, bad address, no slot).
  bool Connect(const char* host, uint16_t port, const char* passwordData, int passwordLength,
               unsigned connectionSocketIndex = 0, unsigned sendConnectionAttemptCount = 12,
               unsigned timeBetweenSendConnectionAttemptsMS = 500);
  // Says goodbye to every connection (waiting up to blockDurationMs) and closes the socket.
  void Shutdown(uint32_t blockDurationMs, uint8_t orderingChannel = 0, int priority = kLowPriority);
  bool IsActive() const { return m_Host != nullptr; }

  // The next packet, or null. Remote procedure calls (11) are run here and not returned.
  Packet* Receive();
  // The same, but remote procedure calls are returned for HandleRPCPacket.
  Packet* ReceiveIgnoreRPC();
  void DeallocatePacket(Packet* packet);

  // To one address, or with broadcast to every connection except that address.
  bool Send(const BitStream& stream, int priority, int reliability, uint8_t orderingChannel,
            const SystemAddress& address, bool broadcast);
  bool Send(const uint8_t* data, uint32_t length, int priority, int reliability,
            uint8_t orderingChannel, const SystemAddress& address, bool broadcast);
  // Sends between these go out together when the outermost batch ends: a tick of many messages
  // then walks ENet's queues once, not once a message (which grows with what is still queued).
  void BeginBatch();
  void EndBatch();
  // With a notification the other side gets 19; without it, it loses the link (20).
  void CloseConnection(const SystemAddress& address, bool sendNotification,
                       uint8_t orderingChannel = 0, int priority = kLowPriority);

  ConnectionState GetConnectionState(const SystemAddress& address) const;
  SystemAddress GetOwnAddress() const;  // the bound address and port (unassigned when inactive)
  uint16_t NumberOfConnections() const;
  uint16_t GetMaximumNumberOfPeers() const { return m_MaxConnections; }
  NetGuid GetGuid() const { return m_Guid; }
  NetGuid GetGuidFromSystemAddress(const SystemAddress& address) const;
  std::vector<SystemAddress> GetConnectionList() const;

  // The password a connecting peer must give; empty: none. It is never logged.
  void SetIncomingPassword(const char* passwordData, int passwordLength);
  std::string GetIncomingPassword() const { return m_IncomingPassword; }
  bool HasIncomingPassword() const { return !m_IncomingPassword.empty(); }
  // No encryption exists, so there is nothing to disable; accepted for the callers.
  void DisableSecurity() {}
  // ENet pings every connection on its own; the setting is kept for the callers.
  void SetOccasionalPing(bool on) { m_OccasionalPing = on; }
  bool GetOccasionalPing() const { return m_OccasionalPing; }
  // Time without acknowledgement after which a connection counts as lost (20).
  void SetTimeoutTime(uint32_t milliseconds);

  // An unconnected ping; the answer arrives as 28 (then the ping's send time, 64 bits).
  bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections);

  // Remote procedures by name.
  void RegisterAsRemoteProcedureCall(const std::string& name, RpcHandler handler);
  void UnregisterAsRemoteProcedureCall(const std::string& name);
  // Calls `name` at one address, or with broadcast at every connection except it, with the
  // parameter bits of `parameters` (null: none) and, when given, the sender's timestamp.
  bool RPC(const std::string& name, const BitStream* parameters, int priority, int reliability,
           uint8_t orderingChannel, const SystemAddress& address, bool broadcast,
           const uint64_t* timestamp);
  // The same call for `destination`, sent to `proxy` behind the relay header (134, address).
  bool RPCProxied(const std::string& name, const BitStream* parameters, int priority,
                  int reliability, uint8_t orderingChannel, const SystemAddress& proxy,
                  const SystemAddress& destination, const uint64_t* timestamp);
  // Runs the call in a packet whose first byte is 11; an error text (unknown procedure,
  // malformed call) or empty on success.
  std::string HandleRPCPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender);
  // The message of a call (id 11 first), for callers that put their own header in front.
  static bool WriteRPCMessage(BitStream& out, const std::string& name, const BitStream* parameters,
                              const uint64_t* timestamp);

  // Plug-ins, asked in the order they were attached.
  void AttachPlugin(PeerPlugin* plugin);
  void DetachPlugin(PeerPlugin* plugin);
  // One datagram outside every connection, from the peer's socket.
  bool SendDatagram(const SystemAddress& address, const uint8_t* data, size_t length);
  // Queues a packet made here (a plug-in's event) as if it had arrived.
  void PushPacket(std::unique_ptr<Packet> packet) { m_Incoming.push_back(std::move(packet)); }

  // Used by ENet's intercept hook.
  int Intercept(_ENetHost* host);

 private:
  struct Link;
  void Service();
  // Frees the slots of handshakes and links that did not reach the next stage in time.
  void ExpireStages();
  // With every slot taken, frees the one of the oldest link still connecting for a newcomer's
  // CONNECT.
  void MakeRoomForConnect(const _ENetAddress& from);
  void HandleEvent(_ENetEvent& event);
  void HandleControl(Link& link, const uint8_t* data, size_t length);
  void Queue(uint8_t id, const SystemAddress& address, const NetGuid& guid);
  Link* FindLink(const SystemAddress& address) const;
  // Gives a slot its link (the slot had none), or takes it away; the address index follows.
  void AttachLink(_ENetPeer* peer, Link* link);
  void DropLink(_ENetPeer* peer);
  bool SendControl(_ENetPeer* peer, const BitStream& message);
  Packet* Next(bool runCalls);

  _ENetHost* m_Host = nullptr;
  uint16_t m_MaxConnections = 0;
  NetGuid m_Guid;
  std::string m_IncomingPassword;
  bool m_OccasionalPing = false;
  uint32_t m_TimeoutMs = 10000;
  std::deque<std::unique_ptr<Packet>> m_Incoming;
  std::map<std::string, RpcHandler> m_Procedures;
  std::vector<PeerPlugin*> m_Plugins;
  // The slots holding a link, by the link's address, in slot order: a send to one address need
  // not walk every slot (a tick sends one message per view and player). A list, because a
  // client that connects again from the same address can hold a second slot for a while.
  std::unordered_map<uint64_t, std::vector<_ENetPeer*>> m_SlotsByAddress;
  int m_BatchDepth = 0;
  bool m_FlushPending = false;
  // Per ENet slot: the incoming handshake seen there and since when.
  struct HalfOpen {
    uint32_t connectID = 0;
    uint64_t since = 0;
  };
  std::vector<HalfOpen> m_HalfOpen;
};

}  // namespace NetKit
