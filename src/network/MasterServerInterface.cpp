/*
 * Registers a running game as a row at the master server and fetches the list of hosts of a game
 * type. Registration travels over the network manager's peer, while list queries use m_QueryPeer,
 * which this class owns. A request made before its link is up is remembered in m_Connecting or
 * m_QueryPending and repeated when ProcessMasterServerPacket sees the connection accepted.
 * NetworkUpdate refreshes the host row, closes an idle query peer, and passes that peer's packets
 * through AcceptQueryPacket before they are processed. Both paths share m_MasterServerAddress and
 * m_GameType.
 */
#include "network/MasterServerInterface.h"

#include <cstring>

#include "core/Logging.h"
#include "input/TimeManager.h"
#include "netkit/MessageIdentifiers.h"
#include "network/NetworkManager.h"
#include "network/NetworkUtility.h"
#include "strings/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(MasterServerInterface, false)

namespace {

using NetKit::TableCell;

constexpr uint8_t kRowIdentifier = 200;
constexpr uint8_t kRedirect = 201;
constexpr uint8_t kText = 202;
// RegisterHost calls closer than this to the last row sent are dropped without an event.
constexpr double kRegistrationGap = 2.0;  // seconds
constexpr double kQueryPeerIdle = 20.0;   // seconds
// Twelve attempts 500 ms apart mean that an unreachable server is given up after about 6 seconds.
constexpr unsigned kMasterConnectAttempts = 12;
constexpr unsigned kMasterConnectIntervalMs = 500;
// A host-list reply raises one event a host up to this many; a longer reply raises the last
// of them once its whole list is in. Every event goes to every active game object, so a reply
// of thousands of rows must not become thousands of messages in one frame.
constexpr size_t kHostListEventLimit = 64;

TableCell NumberCell(const char* column, int32_t value) {
  TableCell cell;
  cell.column = column;
  cell.type = TableCell::kNumber;
  cell.number = value;
  return cell;
}

TableCell TextCell(const char* column, const std::string& value, TableCell::Type type) {
  TableCell cell;
  cell.column = column;
  cell.type = type;
  cell.text = value;
  return cell;
}

// A number cell or an empty text counts as no value, both when a host row is compared and when a
// received one is checked.
bool HasText(const TableCell& cell) {
  return cell.type != TableCell::kNumber && !cell.text.empty();
}

}  // namespace

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QueryPeer(std::make_unique<NetKit::Peer>()) {
  // Gives the idle test in NetworkUpdate a starting point before the first query.
  m_LastQueryTime = Now();
}

MasterServerInterface::~MasterServerInterface() {
  // The clients keep plain pointers to their peers, so both are detached before the query peer is
  // destroyed.
  m_RegistrationClient.Detach();
  m_QueryClient.Detach();
  m_QueryPeer.reset();
}

MasterServerInterface* GetMasterServerInterfacePtr() {
  return static_cast<MasterServerInterface*>(GetManagerFromContext(kMasterServerInterfaceSlot));
}

// A manager set on this object takes precedence over the global one. The result can be null, which
// is why the callers test it.
NetworkManager* MasterServerInterface::Manager() const {
  return m_Manager != nullptr ? m_Manager : GetNetworkManagerPtr();
}

// Both sources yield seconds: without a time manager, a kit time of 2500 ms becomes 2.5.
double MasterServerInterface::Now() const {
  if (TimeManager* time = GetTimeManagerPtr()) return time->GetRealtimeSinceStartup();
  return double(NetKit::GetTime()) / 1000.0;
}

void MasterServerInterface::Error(const std::string& message) const {
  if (NetworkManager* manager = Manager())
    manager->NetworkError(message);
  else
    LogError(message);
}

// Without a manager only messages of level 0 or below are logged; the progress messages at levels
// 1 and 2 are dropped.
void MasterServerInterface::Log(int level, const std::string& message) const {
  if (NetworkManager* manager = Manager())
    manager->NetworkLog(level, message);
  else if (level <= 0)
    LogInfo(message);
}

void MasterServerInterface::SendScriptMessage(const MessageIdentifier& message, int argument) {
  if (NetworkManager* manager = Manager()) manager->SendScriptMessage(message, argument);
}

void MasterServerInterface::ResolveMasterServer() {
  ResolveAddress(m_MasterServerAddress, m_MasterServerHostName,
                 "Cannot resolve master server address, you must be connected to the internet "
                 "before using it or set the address to something accessible to you.");
}

// True means the link is already up and the caller may send now. False means either that the
// attempt could not start or that it is under way, and only the second sets m_Connecting. Callers
// just return on false; the accepted connection brings the registration back through RegisterHost.
bool MasterServerInterface::ConnectToMasterServer() {
  ResolveMasterServer();
  NetworkManager* manager = Manager();
  if (manager == nullptr) return false;
  NetKit::Peer& peer = manager->GetPeer();
  if (peer.IsActive() && peer.GetConnectionState(m_MasterServerAddress) == NetKit::kIsConnected)
    return true;
  if (!peer.Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port,
                    nullptr, 0, 0, kMasterConnectAttempts, kMasterConnectIntervalMs)) {
    Error("Internal error while attempting to connect to master server\n");
    SendScriptMessage(kOnFailedToConnectToMasterServer, -5);
    return false;
  }
  Log(1,
      FormatString("Attempting to connect to master server at %s:%d",
                   m_MasterServerAddress.ToString(false).c_str(), int(m_MasterServerAddress.port)));
  // Holds off RegisterHost and the periodic host update until a packet about the outcome clears
  // it.
  m_Connecting = true;
  return false;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment) {
  // A call during an attempt is dropped, so the names stored for the pending registration stay as
  // they are.
  if (m_Connecting) return;
  const double now = Now();
  // With the last row sent at 10.0, a call at 11.5 is dropped and one at 12.0 goes through.
  if (now - kRegistrationGap < m_LastUpdateTime) return;
  NetworkManager* manager = Manager();
  if (gameType.empty()) {
    Error("Empty game type given during host registration, aborting");
    SendScriptMessage(kOnMasterServerEvent, 0);
    return;
  }
  if (gameName.empty()) {
    Error("Empty game name given during host registration, aborting");
    SendScriptMessage(kOnMasterServerEvent, 1);
    return;
  }
  if (manager == nullptr || manager->GetPort() == 0) {
    Error("It's not possible to register a host until it is running.");
    SendScriptMessage(kOnMasterServerEvent, 2);
    return;
  }
  // Stored before connecting, because the accepted connection repeats this call from these
  // members.
  m_GameType = gameType;
  m_GameName = gameName;
  m_Comment = comment;
  m_RegistrationClient.Attach(&manager->GetPeer());
  if (!ConnectToMasterServer()) return;
  // The return value does not matter here: a registration is sent even when the row is unchanged.
  // Either way m_HostRow has its eight cells, which the log message below indexes.
  BuildHostRow();
  m_LastUpdateTime = now;
  // WriteRowUpdate sends -1 as an absent row id. The server's kRowIdentifier message later
  // supplies the number that SendHostUpdate uses.
  m_RegistrationClient.UpdateRow(m_GameType, -1, m_HostRow, m_MasterServerAddress);
  Log(2,
      FormatString("Sent host registration to master server, registering a %sNAT assisted "
                   "game as\n \"%s\", %d, %d, %s, \"%s\"",
                   manager->GetUseNat() ? "" : "non-", m_GameName.c_str(), m_HostRow[2].number,
                   m_HostRow[3].number,
                   manager->IsPasswordProtected() ? "password protected" : "not password protected",
                   m_Comment.c_str()));
  m_Registered = true;
}

// Rebuilds m_HostRow from the manager's current state and returns true only when it did so.
// SendHostUpdate relies on that to send nothing for an unchanged host.
bool MasterServerInterface::BuildHostRow() {
  NetworkManager* manager = Manager();
  if (manager == nullptr) return false;
  const int nat = manager->GetUseNat() ? 1 : 0;
  // The host itself is added to both numbers: 3 connections out of at most 7 are listed as 4
  // players of 8.
  const int players = manager->GetConnectionCount() + 1;
  const int limit = manager->GetMaxConnections() + 1;
  const int password = manager->IsPasswordProtected() ? 1 : 0;
  const int port = manager->GetPort();
  char slots[kMaxLocalIPs][kLocalIPSlotSize];
  int count = GetLocalIPs(slots);
  // The slots are joined whole, without trimming, so that a reader can split the bytes at
  // multiples of kLocalIPSlotSize, as HostListReply does.
  std::string ips(reinterpret_cast<const char*>(slots), size_t(count) * kLocalIPSlotSize);

  if (m_HostRow.size() == 8) {
    const NetKit::TableRow& r = m_HostRow;
    // The cells are compared by position, so this test has to follow the order of the row built
    // below. HasText must hold for the name, the addresses and the comment; a row with an empty
    // comment is therefore rebuilt and sent on each update.
    bool unchanged = HasText(r[1]) && r[0].number == nat && r[1].text == m_GameName &&
                     HasText(r[5]) && r[2].number == players && r[3].number == limit &&
                     r[4].number == password && r[5].text == ips && HasText(r[7]) &&
                     r[6].number == port && r[7].text == m_Comment;
    if (unchanged) return false;
  }
  if (count == 0) Error("Could not retrieve internal IP address. Host registration failed.");
  m_HostRow = {NumberCell("NAT", nat),
               TextCell("Game name", m_GameName, TableCell::kText),
               NumberCell("Connected players", players),
               NumberCell("Player limit", limit),
               NumberCell("Password protected", password),
               TextCell("IP address", ips, TableCell::kBinary),
               NumberCell("Port", port),
               TextCell("Comment", m_Comment, TableCell::kText)};
  return true;
}

void MasterServerInterface::SendHostUpdate() {
  // When the row is unchanged, m_LastUpdateTime keeps its old value, so NetworkUpdate tries again
  // on its next calls and a change goes out soon after it happens.
  if (!ConnectToMasterServer() || !BuildHostRow()) return;
  m_LastUpdateTime = Now();
  m_RegistrationClient.UpdateRow(m_GameType, m_RowID, m_HostRow, m_MasterServerAddress);
  if (m_RowID == -1)
    Log(1, "Sent new host update to master server");
  else
    Log(1, FormatString("Sent host update to master server with identifier %d", m_RowID));
  m_Registered = true;
}

void MasterServerInterface::UnregisterHost() {
  NetworkManager* manager = Manager();
  if (manager != nullptr && manager->GetPeer().IsActive() &&
      manager->GetPeer().GetConnectionState(m_MasterServerAddress) == NetKit::kIsConnected) {
    // A client of its own is attached for the removal, so it does not depend on what
    // m_RegistrationClient is attached to.
    NetKit::TableDatabaseClient removal;
    removal.Attach(&manager->GetPeer());
    // Has to come before the members are cleared below, since it names the row by m_GameType and
    // m_RowID.
    removal.RemoveRow(m_GameType, m_RowID, m_MasterServerAddress);
  }
  if (manager != nullptr && manager->IsServer()) m_RegistrationClient.Detach();
  m_RowID = -1;
  m_GameType.clear();
  m_GameName.clear();
  m_Comment.clear();
  m_Registered = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType) {
  // Set before the checks, so even a call that is turned away counts as activity and postpones the
  // idle shutdown.
  m_LastQueryTime = Now();
  // While one query waits for its connection, further calls are dropped and the waiting query
  // keeps its game type.
  if (m_QueryPending) return;
  if (gameType.empty()) {
    Error("Empty game type given in QueryHostList(), aborting query.");
    return;
  }
  m_GameType = gameType;
  ResolveMasterServer();
  if (m_QueryPeer->IsActive() &&
      m_QueryPeer->GetConnectionState(m_MasterServerAddress) == NetKit::kIsConnected) {
    m_QueryClient.QueryTable(m_GameType, m_MasterServerAddress);
    return;
  }
  StartQueryPeer();
  // The query itself goes out later: the accepted connection clears this flag and calls
  // QueryHostList again, which then finds the link up.
  m_QueryPending = true;
}

void MasterServerInterface::StartQueryPeer() {
  ResolveMasterServer();
  // A peer that is already running is reused; only a stopped one is started, on the manager's bind
  // address if there is a manager.
  if (!m_QueryPeer->IsActive()) {
    NetKit::SocketDescriptor socket;
    if (NetworkManager* manager = Manager()) socket.hostAddress = manager->GetBindAddress();
    if (!m_QueryPeer->Startup(1, 30, socket)) {
      SendScriptMessage(kOnFailedToConnectToMasterServer, -2);
      return;
    }
  }
  m_QueryClient.Attach(m_QueryPeer.get());
  // Cleared before connecting, so that AcceptQueryPacket refuses table replies until the new
  // connection has been accepted and its GUID recorded.
  m_QueryMasterConnected = false;
  if (!m_QueryPeer->Connect(m_MasterServerAddress.ToString(false).c_str(),
                            m_MasterServerAddress.port, nullptr, 0, 0, kMasterConnectAttempts,
                            kMasterConnectIntervalMs)) {
    // A peer with no room left is only logged; other failures also raise the script event with -3.
    if (m_QueryPeer->NumberOfConnections() >= m_QueryPeer->GetMaximumNumberOfPeers()) {
      Error("Internal error while connecting to master server. Too many connected peers.");
    } else {
      Error("Internal error while attempting to connect to master server.");
      SendScriptMessage(kOnFailedToConnectToMasterServer, -3);
    }
  }
}

void MasterServerInterface::ShutdownQueryPeer() {
  m_QueryPeer->Shutdown(200, 0, NetKit::kLowPriority);
  m_QueryClient.Detach();
  m_QueryMasterConnected = false;
}

void MasterServerInterface::NetworkUpdate() {
  if (!m_QueryPeer) return;
  const double now = Now();
  // An interval of 0 or less turns the refresh off, as does a game name shorter than two
  // characters. With an interval of 10 and the last row sent at 100.0, the next update is tried
  // once the time passes 110.0.
  if (m_HostUpdateInterval > 0 && m_Registered && now - m_LastUpdateTime > m_HostUpdateInterval &&
      m_GameName.size() >= 2 && !m_Connecting)
    SendHostUpdate();
  if (!m_QueryPeer->IsActive()) return;
  // A registered host keeps the query peer open. Otherwise, with the last query at 50.0, the peer
  // is closed once the time passes 70.0.
  if (!m_Registered && !m_Connecting && now - m_LastQueryTime > kQueryPeerIdle) {
    m_QueryPeer->Shutdown(50, 0, NetKit::kLowPriority);
    m_QueryMasterConnected = false;
    return;
  }
  // Tested on each round because handling a packet can shut the peer down, as a redirect does.
  while (m_QueryPeer->IsActive()) {
    NetKit::Packet* packet = m_QueryPeer->Receive();
    if (packet == nullptr) break;
    if (AcceptQueryPacket(*packet)) ProcessMasterServerPacket(*packet);
    m_QueryPeer->DeallocatePacket(packet);
  }
}

// Decides whether a packet at the query peer belongs to its link with the master server. Outcomes
// of a connection attempt are matched by address alone, since no GUID is known yet. Later traffic
// must also come over the accepted link, from the GUID recorded then. A refused packet is counted
// and logged and does not reach ProcessMasterServerPacket.
bool MasterServerInterface::AcceptQueryPacket(const NetKit::Packet& packet) {
  const int id = packet.length > 0 ? packet.data[0] : -1;
  const bool fromMaster = packet.systemAddress == m_MasterServerAddress;
  const bool overOwnLink = fromMaster && m_QueryMasterConnected && packet.guid == m_QueryMasterGuid;
  bool accepted = false;
  switch (id) {
    case NetKit::kIdConnectionRequestAccepted:
      accepted = fromMaster;
      if (accepted) {
        // This is the GUID that overOwnLink compares from now on; an acceptance from another
        // address leaves it alone.
        m_QueryMasterGuid = packet.guid;
        m_QueryMasterConnected = true;
      }
      break;
    // The outcomes of the query peer's own attempt to reach the master server.
    case NetKit::kIdConnectionAttemptFailed:
    case NetKit::kIdAlreadyConnected:
    case NetKit::kIdNoFreeIncomingConnections:
    case NetKit::kIdConnectionBanned:
    case NetKit::kIdInvalidPassword:
      accepted = fromMaster;
      break;
    case NetKit::kIdDisconnectionNotification:
    case NetKit::kIdConnectionLost:
      accepted = overOwnLink;
      // Dropped at once, so further packets from the same address are refused until a new
      // connection is accepted.
      if (accepted) m_QueryMasterConnected = false;
      break;
    // The query peer only connects out: whoever connected to it is not the master server.
    case NetKit::kIdNewIncomingConnection:
      break;
    default:
      accepted = overOwnLink;
      break;
  }
  if (accepted) return true;
  ++m_ForeignQueryPackets;
  // A peer that connected uninvited is cut off. The master server's address is exempt, because
  // closing by address would also end the query peer's own link.
  if (id == NetKit::kIdNewIncomingConnection && !fromMaster)
    m_QueryPeer->CloseConnection(packet.systemAddress, false);
  Log(1, FormatString("Dropped a packet (%d) from %s at the host list query peer: it is not "
                      "from the master server at %s",
                      id, packet.systemAddress.ToString().c_str(),
                      m_MasterServerAddress.ToString().c_str()));
  return false;
}

// Resets the flags together with the data: a leftover m_Connecting or m_QueryPending would make
// the next RegisterHost or QueryHostList return early.
void MasterServerInterface::NetworkOnApplicationQuit() {
  m_QueryPeer->Shutdown(100, 0, NetKit::kLowPriority);
  m_QueryMasterConnected = false;
  m_HostList.clear();
  m_MasterServerAddress = {0, kDefaultPort};
  m_GameType.clear();
  m_GameName.clear();
  m_Comment.clear();
  m_RowID = -1;
  m_Connecting = false;
  m_QueryPending = false;
  m_Registered = false;
  m_HostUpdateInterval = 10;
}

void MasterServerInterface::ProcessMasterServerPacket(NetKit::Packet& packet) {
  if (packet.length == 0) return;
  const std::string from = packet.systemAddress.ToString();
  NetKit::BitStream stream(packet.data, packet.length);
  stream.SkipBits(8);
  NetworkManager* manager = Manager();
  switch (packet.data[0]) {
    case NetKit::kIdConnectionRequestAccepted:
      Log(1, FormatString("Connected to master server at %s", from.c_str()));
      if (m_Connecting) {
        // Cleared before the call, because RegisterHost returns at once while it is set. The
        // copies keep the arguments apart from the members that RegisterHost assigns.
        m_Connecting = false;
        std::string type = m_GameType, name = m_GameName, comment = m_Comment;
        RegisterHost(type, name, comment);
      }
      if (m_QueryPending) {
        // Cleared first for the same reason: QueryHostList would otherwise see a pending query and
        // return.
        m_QueryPending = false;
        std::string type = m_GameType;
        QueryHostList(type);
      }
      break;
    case NetKit::kIdConnectionAttemptFailed:
      Error(FormatString("Failed to connect to master server at %s", from.c_str()));
      SendScriptMessage(kOnFailedToConnectToMasterServer, 15);
      m_Connecting = false;
      m_Registered = false;
      break;
    case NetKit::kIdAlreadyConnected:
      Error(
          "Already connected to the master server, the server probably hasn't cleaned up "
          "because of an abrupt disconnection.");
      SendScriptMessage(kOnFailedToConnectToMasterServer, 16);
      m_QueryPending = false;
      break;
    case NetKit::kIdDisconnectionNotification:
      Log(1, "Disconnected from master server");
      SendScriptMessage(kOnDisconnectedFromMasterServer, 19);
      m_QueryPending = false;
      break;
    case NetKit::kIdConnectionLost:
      if (manager != nullptr && manager->IsServer()) {
        Log(1, "Lost connection to master server, reconnecting and resending host info");
        m_Connecting = false;
        m_Registered = false;
        // With the link gone, this starts a new connection and returns without sending.
        // RegisterHost then runs with the stored names once that connection is accepted.
        SendHostUpdate();
      } else {
        Error("Connection with master server lost");
        SendScriptMessage(kOnDisconnectedFromMasterServer, 20);
        m_QueryPending = false;
      }
      break;
    case NetKit::kIdConnectionBanned:
      Error("Temporarily banned from the master server");
      SendScriptMessage(kOnFailedToConnectToMasterServer, 22);
      break;
    case NetKit::kIdTableQueryReply:
      HostListReply(packet);
      break;
    case NetKit::kIdTableUnknown:
      Error("Unkown game type");
      break;
    case NetKit::kIdTableIncorrectPassword:
      Error("Incorrect master server password");
      break;
    case kRowIdentifier: {
      uint32_t row = 0;
      if (!stream.Read(row)) {
        Error(FormatString("Malformed row identifier from master server (%s)", from.c_str()));
        break;
      }
      Log(1, FormatString("Received identifier %u from master server", row));
      SendScriptMessage(kOnMasterServerEvent, 3);
      // Later host updates and the removal in UnregisterHost address the row by this number.
      m_RowID = int(row);
      break;
    }
    case kRedirect:
      Redirect(packet);
      break;
    case kText: {
      uint32_t length = 0;
      if (!stream.Read(length)) break;
      // The length comes from the network: nothing is reserved beyond what the message holds.
      if (uint64_t(length) * 8 > stream.GetNumberOfUnreadBits()) {
        Error(
            FormatString("Message from master server (%s) refused: its length %u exceeds the "
                         "message",
                         from.c_str(), length));
        break;
      }
      if (length > 0) {
        std::string text(length, '\0');
        stream.ReadBytes(text.data(), length);
        Log(0, "Message from master server: " + text);
      }
      break;
    }
    default:
      Error(FormatString("Unknown message from master server (%s) %d", from.c_str(),
                         int(packet.data[0])));
      break;
  }
}

// Replaces m_HostList with the rows of a query reply, dropping malformed rows one by one so that a
// bad row does not cost the others. Scripts are told through event 4 as the list grows, up to the
// limit.
void MasterServerInterface::HostListReply(NetKit::Packet& packet) {
  Log(1, "Incoming host list query response from master server.");
  NetKit::BitStream stream(packet.data, packet.length);
  stream.SkipBits(8);
  std::vector<NetKit::TableRow> rows;
  if (!NetKit::ReadTable(stream, rows)) {
    // A table that does not decode empties the list and still raises the event, so that a script
    // waiting for a reply gets one.
    m_HostList.clear();
    SendScriptMessage(kOnMasterServerEvent, 4);
    return;
  }
  m_HostList.clear();
  size_t appended = 0;
  for (const NetKit::TableRow& row : rows) {
    // The cells that BuildHostRow writes at 0 to 7 are read here at 4 to 11: the NAT flag at 4,
    // the name at 5, the addresses at 9, the port at 10, the comment at 11. Cell 12 holds the GUID
    // text. The size test has to come first because it guards the indexes.
    const bool valid = row.size() > 12 && HasText(row[5]) && !row[9].text.empty() &&
                       row[10].number != 0 && HasText(row[12]);
    if (!valid) {
      Error("Received malformed data in the host list from the master server\n");
      continue;
    }
    HostData host;
    host.useNat = row[4].number;
    // Not taken from the row: it is the type stored by the last query or registration.
    host.gameType = m_GameType;
    host.gameName = row[5].text;
    host.connectedPlayers = row[6].number;
    host.playerLimit = row[7].number;
    host.passwordProtected = row[8].number != 0;
    host.port = row[10].number;
    host.comment = HasText(row[11]) ? row[11].text : std::string();
    host.guid = row[12].text;
    const std::string& ips = row[9].text;
    // Addresses that do not divide into whole slots are reported and left out, but the host is
    // still listed.
    if (ips.size() % kLocalIPSlotSize != 0) {
      // The length is a whole number; it is printed as one.
      Error(FormatString("Malformed data inside IP information packet. Size was %d",
                         int(ips.size())));
    } else {
      for (size_t slot = 0; slot < ips.size(); slot += kLocalIPSlotSize) {
        // The length stops at the first zero byte or at the slot's end, so an address that fills
        // its slot without a terminator does not run into the next one.
        std::string ip(ips.data() + slot, strnlen(ips.data() + slot, kLocalIPSlotSize));
        // The first empty slot ends the addresses; any slots after it are ignored.
        if (ip.empty()) break;
        host.IP.push_back(ip);
      }
    }
    m_HostList.push_back(std::move(host));
    // For 100 valid hosts, the first 63 raise an event each and the remaining 37 raise none here.
    if (++appended < kHostListEventLimit) SendScriptMessage(kOnMasterServerEvent, 4);
  }
  // The 64th event, raised when the list is complete, so a script that reads it now sees every
  // host. Up to 63 hosts have each raised their own and need no extra one.
  if (appended >= kHostListEventLimit) SendScriptMessage(kOnMasterServerEvent, 4);
}

void MasterServerInterface::Redirect(NetKit::Packet& packet) {
  NetKit::BitStream stream(packet.data, packet.length);
  stream.SkipBits(8);
  NetKit::SystemAddress master, facilitator;
  // Both addresses are read before anything changes, so a truncated redirect leaves the current
  // master server and facilitator in place.
  if (!NetKit::ReadSystemAddress(stream, master) ||
      !NetKit::ReadSystemAddress(stream, facilitator)) {
    Error(FormatString("Malformed redirect from master server (%s)",
                       packet.systemAddress.ToString().c_str()));
    return;
  }
  NetworkManager* manager = Manager();
  // Copied because the member is overwritten below, while the manager and CloseConnection still
  // need the old address.
  const NetKit::SystemAddress previous = m_MasterServerAddress;
  if (manager != nullptr) {
    manager->SetFacilitator(facilitator);
    manager->SetPreviousMasterServerAddress(previous);
  }
  m_MasterServerAddress = master;
  // Both flags described the old server; nothing has been sent to the new one yet.
  m_Connecting = false;
  m_Registered = false;
  if (manager != nullptr && manager->IsServer()) {
    manager->GetPeer().CloseConnection(previous, true, 0, NetKit::kLowPriority);
    Log(1, FormatString("Redirecting master server host updates to %s", master.ToString().c_str()));
    Log(1, FormatString("Changing facilitator location to %s", facilitator.ToString().c_str()));
    // The manager's peer is not normally connected to the new address yet, so this usually opens
    // the connection and registration follows on its acceptance.
    SendHostUpdate();
  } else {
    Log(1, FormatString("Redirecting master server host list queries to %s",
                        master.ToString().c_str()));
    Log(1, FormatString("Changing facilitator location to %s", facilitator.ToString().c_str()));
    // The old link ends before the query is repeated. QueryHostList then connects to the new
    // address and leaves the query pending until that connection is accepted.
    ShutdownQueryPeer();
    std::string type = m_GameType;
    QueryHostList(type);
  }
}
