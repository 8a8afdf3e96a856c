// MasterServerInterface (class 155, manager slot 16): announces a running server on a master
// server as one row of its game type's table, keeps that row up to date, queries host lists
// through a peer of its own, follows redirects, and reports every outcome to the scripts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "baseclasses/GameManager.h"
#include "netkit/Peer.h"
#include "netkit/TableDatabaseClient.h"

class NetworkManager;

// One host of a host list.
struct HostData {
  int useNat = 0;
  std::string gameType;
  std::string gameName;
  int connectedPlayers = 0;
  int playerLimit = 0;
  std::vector<std::string> IP;
  int port = 0;
  bool passwordProtected = false;
  std::string comment;
  std::string guid;
};

class MasterServerInterface : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager, 155)
 public:
  static constexpr uint16_t kDefaultPort = 23466;

  MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
  ~MasterServerInterface() override;

  void NetworkUpdate() override;
  void OnPlayerQuit() override { NetworkOnApplicationQuit(); }
  void NetworkOnApplicationQuit();

  void RegisterHost(const std::string& gameType, const std::string& gameName,
                    const std::string& comment);
  void SendHostUpdate();
  void UnregisterHost();
  void QueryHostList(const std::string& gameType);
  bool ConnectToMasterServer();
  bool BuildHostRow();
  void StartQueryPeer();
  void ShutdownQueryPeer();
  void ProcessMasterServerPacket(NetKit::Packet& packet);

  // The network manager it works with; null: the one in manager slot 15.
  void SetNetworkManager(NetworkManager* manager) { m_Manager = manager; }
  void SetMasterServerAddress(const NetKit::SystemAddress& address) {
    m_MasterServerAddress = address;
  }
  const NetKit::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
  void SetMasterServerHostName(const std::string& name) { m_MasterServerHostName = name; }
  void SetHostUpdateInterval(int seconds) { m_HostUpdateInterval = seconds; }
  const std::vector<HostData>& GetHostList() const { return m_HostList; }
  const NetKit::TableRow& GetHostRow() const { return m_HostRow; }
  int GetRowID() const { return m_RowID; }
  bool IsRegistered() const { return m_Registered; }
  bool IsConnecting() const { return m_Connecting; }
  bool IsQueryPending() const { return m_QueryPending; }
  NetKit::Peer& GetQueryPeer() { return *m_QueryPeer; }
  // Packets the query peer dropped: from another address than the master server's, or over a
  // connection it did not open to the master server.
  uint64_t GetForeignQueryPacketCount() const { return m_ForeignQueryPackets; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 private:
  NetworkManager* Manager() const;
  double Now() const;  // seconds
  void ResolveMasterServer();
  void SendScriptMessage(const class MessageIdentifier& message, int argument);
  // Whether a packet of the query peer comes from the master server over the connection the
  // query peer opened to it; anything else is dropped (and a connection to it closed).
  bool AcceptQueryPacket(const NetKit::Packet& packet);
  void HostListReply(NetKit::Packet& packet);
  void Redirect(NetKit::Packet& packet);
  void Error(const std::string& message) const;
  void Log(int level, const std::string& message) const;

  NetworkManager* m_Manager = nullptr;
  std::unique_ptr<NetKit::Peer> m_QueryPeer;
  NetKit::TableDatabaseClient m_QueryClient;
  NetKit::TableDatabaseClient m_RegistrationClient;
  std::string m_GameType, m_GameName, m_Comment;
  std::vector<HostData> m_HostList;
  int m_RowID = -1;
  bool m_Registered = false;
  double m_LastUpdateTime = 0;
  NetKit::SystemAddress m_MasterServerAddress{0, kDefaultPort};
  std::string m_MasterServerHostName;
  bool m_Connecting = false;
  bool m_QueryPending = false;
  int m_HostUpdateInterval = 10;
  double m_LastQueryTime = 0;
  NetKit::TableRow m_HostRow;
  // The GUID the master server gave when the query peer's connection was accepted.
  NetKit::NetGuid m_QueryMasterGuid;
  bool m_QueryMasterConnected = false;
  uint64_t m_ForeignQueryPackets = 0;
};

MasterServerInterface* GetMasterServerInterfacePtr();
