// NetworkManager (class 149, manager slot 15): the hub of a network game. It owns the kit's peer,
// the game's network state (disconnected, server or client), the connected players with their
// scope indices and group masks, the view-id allocator, and the proxy, facilitator and tester
// settings; once per frame it drains the peer, dispatches every packet and reports the game's
// network events to the scripts as engine messages.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/MessageIdentifier.h"
#include "baseclasses/PPtr.h"
#include "baseclasses/Transfer.h"
#include "containers/LinkedList.h"
#include "netkit/BitStream.h"
#include "netkit/NatPunchthroughClient.h"
#include "netkit/Peer.h"
#include "netkit/SystemAddress.h"
#include "network/NetworkViewIDAllocator.h"
#include "strings/GUID.h"

class ConnectionTester;
class MasterServerInterface;
class NetworkView;
struct NetworkMessageInfo;
class PingTime;
class Thread;

// A GUID is stored as its four words.
template <>
struct SerializeTraits<GUID> {
  static constexpr TransferKind kKind = TransferKind::kStructure;
  static const char* GetTypeString() { return "GUID"; }
  static constexpr TransferMetaFlags GetMetaFlags() { return 0; }
  template <class TransferFunction>
  static void Transfer(GUID& guid, TransferFunction& transfer) {
    transfer.Transfer(guid.data[0], "data[0]");
    transfer.Transfer(guid.data[1], "data[1]");
    transfer.Transfer(guid.data[2], "data[2]");
    transfer.Transfer(guid.data[3], "data[3]");
  }
};

// The prefab table's keys, met as const while a map is written.
template <>
struct SerializeTraits<const GUID> : SerializeTraits<GUID> {
  template <class TransferFunction>
  static void Transfer(const GUID& guid, TransferFunction& transfer) {
    SerializeTraits<GUID>::Transfer(const_cast<GUID&>(guid), transfer);
  }
};

// The prefab table's order: the four words compared unsigned, first word first.
struct GUIDLess {
  bool operator()(const GUID& a, const GUID& b) const {
    for (int i = 0; i < 4; ++i)
      if (a.data[i] != b.data[i]) return a.data[i] < b.data[i];
    return false;
  }
};

struct PlayerEntry {
  int32_t playerID = -1;  // the server is 0
  int32_t scopeIndex = 0;
  NetKit::SystemAddress address;
  uint32_t receiveGroupMask = 0xFFFFFFFFu;  // groups accepted from this player
  uint32_t sendGroupMask = 0xFFFFFFFFu;     // groups sent to this player
  bool disconnected = false;
  bool proxied = false;  // talks to the server through the proxy server
  std::string guid;      // the kit's GUID of the connection, as text
};

// A remote procedure call the server keeps for the players who join later.
struct BufferedRPC {
  std::string name;
  NetworkViewID viewID;  // all zero for a network instantiation
  int32_t playerID = -1;
  NetKit::SystemAddress address;  // the sender's, still counted after it left
  uint32_t group = 0;             // the low 8 bits hold the group
  NetKit::BitStream parameters;
  size_t Bytes() const { return name.size() + parameters.GetNumberOfBytesUsed(); }
};

class NetworkManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager, 149)
 public:
  typedef std::map<GUID, PPtr<Korva::GameObject>, GUIDLess> AssetToPrefab;
  enum PeerType { kDisconnected = 0, kServer = 1, kClient = 2 };

  // Default ports of the servers outside the system.
  static constexpr uint16_t kFacilitatorPort = 50005;
  static constexpr uint16_t kConnectionTesterPort = 10737;
  static constexpr uint16_t kProxyPort = 10746;
  // Batch requests of one player the server answers before it has seen any of its batches in
  // use; more are refused, since every answer hands out ids for good.
  static constexpr int kMaximumBatchesPerPlayer = 8;
  // Kept calls (buffered procedures and instantiations) per player by default; beyond it a
  // player's kept calls are refused, so no peer can grow the buffer without bound.
  static constexpr int kDefaultMaximumKeptCallsPerPlayer = 1000;
  // The same in bytes (names and parameters), per player and for all kept calls together: each
  // is sent to every player who joins later. A player's share counts the calls of players who
  // left from its host, so leaving and joining again does not start a fresh share. One host
  // (an address) holds at most the total divided by the session's hosts, the server's own
  // among them.
  static constexpr size_t kDefaultMaximumKeptBytesPerPlayer = size_t(1) << 20;
  static constexpr size_t kDefaultMaximumKeptBytes = size_t(16) << 20;

  // A script procedure name (every RPC-attributed method of a loaded script class): registered
  // with this manager's peer and with every manager made later.
  static void RegisterScriptProcedure(const std::string& name);

  NetworkManager(MemoryLabel label, ObjectCreationMode mode);
  ~NetworkManager() override;

  // Rebuilds the prefab-to-GUID map; a send rate that is not a positive finite number is
  // refused (logged) and the default 15 kept.
  void AwakeFromLoad(int mode) override;
  // The unused-asset collector does not follow the prefab table.
  bool ShouldIgnoreInReferenceScan() const override { return true; }
  void NetworkUpdate() override;
  void OnPlayerQuit() override { NetworkOnApplicationQuit(); }
  void NetworkOnApplicationQuit();

  // Start hooks for C++ callers (the system has no script operation that starts a peer).
  // A server on the port (0: any) accepting up to maxConnections players.
  bool InitializeServer(int maxConnections, uint16_t port);
  // Starts the peer as a client on any free port and connects; ClientConnect's result, or -3
  // when the peer cannot start.
  int Connect(const std::string& host, uint16_t port, const std::string& password);

  // Starts the peer (when it does not run) and connects it to the facilitator: a server to be
  // reachable by punch-through, a client (after SetNatTarget) to punch through to the target.
  bool ConnectToFacilitator();
  // The server a client reaches by punch-through, and the password it connects with.
  void SetNatTarget(const NetKit::NetGuid& target, const std::string& password);
  NetKit::NatPunchthroughClient& GetNatPunchthroughClient() { return m_NatPunchthrough; }

  // The local address the start hooks bind the peer to (empty: every local address).
  void SetBindAddress(const std::string& address) { m_BindAddress = address; }
  const std::string& GetBindAddress() const { return m_BindAddress; }

  // Dispatches one packet as NetworkUpdate's step 5 does; the packet is not handed back.
  void DispatchPacket(NetKit::Packet& packet);
  void ProcessPacket(int messageID);
  void AcceptClient(const NetKit::SystemAddress& source);  // unassigned: not proxied
  void ReceiveServerInit();
  void RemovePlayer(const NetKit::SystemAddress& address);
  void ServerDisconnected(int reason);
  void Disconnect(uint32_t timeoutMs, bool reset = true);
  // 0; -2 the proxy connection cannot be started; -3 the connection cannot be started.
  int ClientConnect(const std::string& host, uint16_t port, const std::string& password);
  void SetUseNat(bool on);
  void SetFacilitator(const NetKit::SystemAddress& address);
  int AllocateScopeIndex();

  // A connection by ping: ping the host, and connect to whoever of it answers first; the
  // attempt gives up after 5 s.
  bool ConnectByPing(const std::string& host, uint16_t port, const std::string& password);

  // State synchronisation: every synchronised view whose group is switched on sends its state
  // (a server to every player but the view's owner, a client its own views to the server).
  void SendStates();
  // The state handler of 127 and 128 (relayed ones with the relay's source as sender).
  void HandleStateMessage(const NetKit::SystemAddress& sender, const uint8_t* data,
                          uint32_t length);
  // The view by id: the synchronised list first, then the unsynchronised one. Null (reported)
  // when there is none.
  NetworkView* FindView(const NetworkViewID& id) {
    if (m_ViewIndexValid) {
      auto found = m_ViewIndex.find(id);
      if (found != m_ViewIndex.end()) return found->second;
    }
    return FindViewAfterRebuild(id);
  }
  NetKit::BitStream& GetStateStream() { return m_StateStream; }
  // A view was linked, unlinked or took another id: the look-up index is rebuilt on next use.
  void ViewsChanged() { m_ViewIndexValid = false; }

  // Remote procedure calls.
  void ReceiveRPC(const NetKit::RpcParameters& call);
  void RelayRPC(const std::string& name, int mode, const NetworkViewID& view, uint32_t group,
                uint64_t timestamp, const NetKit::SystemAddress& sender,
                const NetKit::BitStream& parameters);
  void BroadcastRPC(const std::string& name, const NetKit::BitStream& parameters, int priority,
                    const NetKit::SystemAddress& excluded, const uint64_t* timestamp,
                    uint32_t group);
  void RelayTargetedRPC(const std::string& name, const NetKit::BitStream& parameters,
                        int32_t playerID);
  void AddBufferedRPC(const std::string& name, const NetworkViewID& view, int32_t playerID,
                      uint32_t group, const NetKit::BitStream& parameters,
                      const NetKit::SystemAddress& sender = NetKit::SystemAddress());
  // A client asks the server (130); the server removes the kept calls of the group mask, the
  // view (all zero: any) and the player (-1: any).
  void RemoveRPCs(int32_t playerID, const NetworkViewID& view, uint32_t groupMask);
  void SendBufferedRPCs(const PlayerEntry& player);
  const std::vector<BufferedRPC>& GetBufferedRPCs() const { return m_BufferedRPCs; }
  int GetMaximumKeptCallsPerPlayer() const { return m_MaximumKeptCallsPerPlayer; }
  void SetMaximumKeptCallsPerPlayer(int count) { m_MaximumKeptCallsPerPlayer = count; }
  void SetMaximumKeptBytes(size_t perPlayer, size_t total) {
    m_MaximumKeptBytesPerPlayer = perPlayer;
    m_MaximumKeptBytes = total;
  }

  // Network instantiation: the object made from the parameters (the stream at their start),
  // or null.
  Korva::GameObject* NetworkInstantiate(NetKit::BitStream& parameters,
                                        const NetKit::SystemAddress& sender, uint64_t timestamp);

  // Queries.
  bool IsServer() const { return m_PeerType == kServer; }
  bool IsClient() const { return m_PeerType == kClient; }
  int GetPeerType() const { return m_PeerType; }
  int32_t GetPlayerID() const { return m_PlayerID; }
  int GetConnectionCount() const { return int(m_Players.size()); }
  const std::vector<PlayerEntry>& GetPlayers() const { return m_Players; }
  int32_t GetPlayerIDForAddress(const NetKit::SystemAddress& address) const;  // -1: none
  PlayerEntry* GetPlayer(int32_t playerID);
  PlayerEntry* GetPlayer(const NetKit::SystemAddress& address);
  int GetMaxConnections() const { return m_MaxConnections; }
  bool GetUseNat() const { return m_UseNat; }
  uint16_t GetPort() const;  // the peer's own port while it is active, else 0
  bool IsPasswordProtected() const { return m_Peer->HasIncomingPassword(); }
  int GetLevelPrefix() const { return m_LevelPrefix; }
  // The views that send state (mode not off), the others, and every awake view.
  typedef List<NetworkView> NetworkViewList;
  NetworkViewList& GetSynchronizedViews() { return m_Sources; }
  NetworkViewList& GetUnsynchronizedViews() { return m_NonSyncSources; }
  NetworkViewList& GetAllViews() { return m_AllSources; }
  NetKit::SystemAddress GetServerAddress() const { return m_ServerAddress; }
  const std::vector<bool>& GetScopeIndices() const { return m_ScopeIndices; }
  NetworkViewIDAllocator& GetViewIDAllocator() { return m_Allocator; }
  uint32_t GetOutgoingGroupMask() const { return m_OutgoingGroupMask; }
  float GetLastSendTime() const { return m_LastSendTime; }
  int GetTesterResult() const { return m_TesterResult; }
  NetKit::Peer& GetPeer() { return *m_Peer; }
  uint16_t GetRelayPort() const { return m_RelayPort; }

  // Settings.
  int GetDebugLevel() const { return m_DebugLevel; }
  void SetDebugLevel(int level) { m_DebugLevel = level; }
  float GetSendRate() const { return m_Sendrate; }
  void SetSendRate(float rate);  // refused (error) when not positive and finite
  void SetIncomingPassword(const std::string& password);
  void SetProxy(const NetKit::SystemAddress& address, bool useProxy, const std::string& password);
  void SetProxyHostName(const std::string& name) { m_ProxyHostName = name; }
  NetKit::SystemAddress GetProxyAddress() const { return m_ProxyAddress; }
  bool GetUseProxy() const { return m_UseProxy; }
  NetKit::SystemAddress GetFacilitatorAddress() const { return m_FacilitatorAddress; }
  void SetConnectionTesterAddress(const NetKit::SystemAddress& address);
  // Runs the connection tester against the tester address: the NAT type test (natTest) or the
  // port test. Its result is the tester result from then on.
  void StartConnectionTest(bool natTest);
  // Queues a ping (the queue takes a reference); the ping thread takes it in NetworkUpdate.
  void QueuePing(PingTime* ping);
  // The master server interface whose packets NetworkUpdate hands over and whose host
  // Disconnect unregisters; null: the one in manager slot 16.
  void SetMasterServerInterface(MasterServerInterface* master) { m_MasterServer = master; }
  void SetPreviousMasterServerAddress(const NetKit::SystemAddress& address) {
    m_PreviousMasterServerAddress = address;
  }

  const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
  AssetToPrefab& GetAssetToPrefab() { return m_AssetToPrefab; }
  const std::map<PPtr<Korva::GameObject>, GUID>& GetPrefabToAsset() const {
    return m_PrefabToAsset;
  }

  // Where the script messages go: every active game object (the default), or a test's sink.
  typedef std::function<void(const MessageIdentifier&, MessageData&)> ScriptMessageSink;
  void SetScriptMessageSink(ScriptMessageSink sink) { m_MessageSink = std::move(sink); }

  // The network log's conventions: an error unless the debug level is negative; a plain line
  // at a debug level only when the debug level reaches it.
  void NetworkError(const std::string& message, int context = 0) const;
  void NetworkLog(int level, const std::string& message) const;
  // To every active game object (or the sink), with one int argument or none.
  void SendScriptMessage(const MessageIdentifier& message, int argument);
  void SendScriptMessage(const MessageIdentifier& message);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_DebugLevel, "m_DebugLevel", "int");
    TRANSFER(m_Sendrate);
    TRANSFER(m_AssetToPrefab);
  }

 private:
  MasterServerInterface* MasterServer() const;
  void ConnectionAccepted(const NetKit::SystemAddress& sender);
  void NewIncomingConnection(const NetKit::SystemAddress& sender);
  void ConnectionEnded(int id, const NetKit::SystemAddress& sender);
  void RelayedMessage(const NetKit::SystemAddress& sender);
  void ProxyInitAnswer(const NetKit::SystemAddress& sender);
  void HandleRequestViewIDBatch(const NetKit::RpcParameters& call);
  void HandleReceiveViewIDBatch(const NetKit::RpcParameters& call);
  void HandleInstantiate(const NetKit::RpcParameters& call);
  void HandleDestroy(const NetKit::RpcParameters& call);
  void HandleRemoveRPCs(const NetKit::SystemAddress& sender);
  // On a server: whether the player may keep one more call of `bytes` (reported when not).
  bool MayKeepCall(const std::string& name, const NetKit::SystemAddress& sender, size_t bytes);
  void RegisterScriptProcedures();
  void RebuildViewIndex();
  NetworkView* FindViewAfterRebuild(const NetworkViewID& id);
  bool ConnectTo(const NetKit::SystemAddress& address, const std::string& password);
  bool IsProxyAddress(const NetKit::SystemAddress& address) const;
  double RealTime() const;  // seconds
  void StartPingThread();
  void StopPingThread();

  // Stored settings.
  int m_DebugLevel = 0;
  float m_Sendrate = 15.0f;
  AssetToPrefab m_AssetToPrefab;
  std::map<PPtr<Korva::GameObject>, GUID> m_PrefabToAsset;

  // Run-time state.
  bool m_MessageQueueRunning = true;
  float m_LastSendTime = -1.0f;
  int m_PeerType = kDisconnected;
  int32_t m_PlayerID = -1;
  int32_t m_PlayerCounter = 0;
  int32_t m_MinimumAllocatableViewIDs = 100;
  std::unique_ptr<NetKit::Peer, void (*)(NetKit::Peer*)> m_Peer;
  NetKit::Packet* m_Packet = nullptr;
  int m_LevelPrefix = 0;
  NetworkViewList m_Sources;
  NetworkViewList m_NonSyncSources;
  NetworkViewList m_AllSources;
  NetKit::BitStream m_Stream;
  NetKit::BitStream m_StateStream;
  std::vector<BufferedRPC> m_BufferedRPCs;
  // Id -> the first view with it in the order of the two lists, rebuilt after any change the
  // linked views report.
  struct ViewIDHash {
    size_t operator()(const NetworkViewID& id) const {
      return size_t(id.m_ID) * 0x9E3779B97F4A7C15ull ^ size_t(id.m_LevelPrefix) << 1 ^ id.m_Type;
    }
  };
  std::unordered_map<NetworkViewID, NetworkView*, ViewIDHash> m_ViewIndex;
  bool m_ViewIndexValid = false;
  int m_MaximumKeptCallsPerPlayer = kDefaultMaximumKeptCallsPerPlayer;
  size_t m_MaximumKeptBytesPerPlayer = kDefaultMaximumKeptBytesPerPlayer;
  size_t m_MaximumKeptBytes = kDefaultMaximumKeptBytes;
  NetKit::SystemAddress m_ServerAddress;
  std::string m_ConnectionPassword;
  NetKit::NetGuid m_TargetGuid;
  std::vector<PlayerEntry> m_Players;
  NetworkViewIDAllocator m_Allocator;
  uint32_t m_OutgoingGroupMask = 0;
  bool m_UseNat = false;
  NetKit::NatPunchthroughClient m_NatPunchthrough;
  NetKit::SystemAddress m_FacilitatorAddress{0, kFacilitatorPort};
  bool m_ConnectByPingPending = false;
  double m_ConnectByPingStart = 0;
  NetKit::SystemAddress m_PingedAddress;
  uint16_t m_ConnectByPingPort = 0;
  NetKit::SystemAddress m_PreviousMasterServerAddress;
  NetKit::SystemAddress m_PreviousFacilitatorAddress;
  std::vector<bool> m_ScopeIndices;
  std::unique_ptr<ConnectionTester> m_ConnectionTester;
  int m_TesterResult = -1;
  NetKit::SystemAddress m_TesterAddress{0, kConnectionTesterPort};
  int m_MaxConnections = 0;
  std::unique_ptr<Thread> m_PingThread;
  std::deque<PingTime*> m_PingQueue;
  NetKit::SystemAddress m_ProxyAddress{0, kProxyPort};
  std::string m_ProxyHostName;
  bool m_UseProxy = false;
  std::string m_ProxyPassword;
  uint16_t m_RelayPort = 0;
  // Batches the server handed out per player on request, for the request cap.
  std::map<int32_t, int> m_RequestedBatches;

  std::string m_BindAddress;
  ScriptMessageSink m_MessageSink;
  MasterServerInterface* m_MasterServer = nullptr;
};

NetworkManager* GetNetworkManagerPtr();
