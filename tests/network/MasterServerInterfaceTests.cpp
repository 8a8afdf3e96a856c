// The master server interface against a fake master server (a kit peer on 127.0.0.1): host
// registration and refreshes, host-list queries and their replies, row ids, redirects and
// texts, and a third party speaking as the master server, on the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "input/TimeManager.h"
#include "netkit/StringCompressor.h"
#include "netkit/TableDatabaseClient.h"
#include "network/MasterServerInterface.h"
#include "network/NetworkUtility.h"

namespace {

using NetKit::TableCell;
using NetKit::TableRow;

// A master server: every packet it receives is kept, with its sender.
struct FakeMasterServer {
  FakeMasterServer() { peer.Startup(8, 0, {0, "127.0.0.1"}); }
  NetKit::SystemAddress Address() const { return peer.GetOwnAddress(); }
  void Drain() {
    while (NetKit::Packet* p = peer.Receive()) {
      received.push_back({std::vector<uint8_t>(p->data, p->data + p->length), p->systemAddress});
      peer.DeallocatePacket(p);
    }
  }
  int Count(uint8_t id) const {
    int n = 0;
    for (const auto& [bytes, from] : received) n += !bytes.empty() && bytes[0] == id;
    return n;
  }
  const std::pair<std::vector<uint8_t>, NetKit::SystemAddress>* Last(uint8_t id) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (!it->first.empty() && it->first[0] == id) return &*it;
    return nullptr;
  }
  void Send(const NetKit::BitStream& s, const NetKit::SystemAddress& to) {
    peer.Send(s, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, to, false);
  }
  NetKit::Peer peer;
  std::vector<std::pair<std::vector<uint8_t>, NetKit::SystemAddress>> received;
};

// A row as the master server stores it: four cells of its own, the eight registered ones and
// the GUID text.
TableRow HostRow(const std::string& name, const std::string& ips, int port,
                 const std::string& guid) {
  auto number = [](const char* column, int v) {
    TableCell c;
    c.column = column;
    c.number = v;
    return c;
  };
  auto text = [](const char* column, const std::string& v, TableCell::Type t) {
    TableCell c;
    c.column = column;
    c.type = t;
    c.text = v;
    return c;
  };
  return {number("id", 1),
          number("a", 0),
          number("b", 0),
          number("c", 0),
          number("NAT", 1),
          text("Game name", name, TableCell::kText),
          number("Connected players", 2),
          number("Player limit", 9),
          number("Password protected", 1),
          text("IP address", ips, TableCell::kBinary),
          number("Port", port),
          text("Comment", "", TableCell::kText),
          text("GUID", guid, TableCell::kText)};
}

std::string Slots(std::initializer_list<const char*> ips) {
  std::string out;
  for (const char* ip : ips) {
    std::string slot(16, '\0');
    std::memcpy(slot.data(), ip, std::strlen(ip));
    out += slot;
  }
  return out;
}

class MasterServerTest : public testing::Test {
 protected:
  void SetUp() override {
    platform.SetTime(50.0);
    time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, time);
    master = NewObject<MasterServerInterface>();
    master->SetNetworkManager(network.manager);
    network->SetMasterServerInterface(master);
    master->SetMasterServerAddress(fake.Address());
    // Registrations in the first two seconds are ignored.
    platform.AdvanceTime(5.0);
  }
  void TearDown() override {
    network->Disconnect(0);
    network->SetMasterServerInterface(nullptr);
    DestroyObjectNow(master);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(time);
  }
  bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
    return RunFramesUntil(
        [&] {
          network->NetworkUpdate();
          master->NetworkUpdate();
          fake.Drain();
        },
        done, ms);
  }
  int Events(int value) const {
    int n = 0;
    for (const SentMessage& m : network.messages)
      n += m.name == std::string("OnMasterServerEvent") && m.argument == value;
    return n;
  }

  FakePlatform platform;
  TimeManager* time = nullptr;
  FakeMasterServer fake;
  RecordedManager network;
  MasterServerInterface* master = nullptr;
};

}  // namespace

TEST_F(MasterServerTest, RegistrationRefusalsAndTheRowUpdateAfterTheConnection) {
  LogCapture log;
  master->RegisterHost("", "name", "");
  master->RegisterHost("type", "", "");
  master->RegisterHost("type", "name", "");  // the manager's peer does not run
  EXPECT_EQ(Events(0), 1);
  EXPECT_EQ(Events(1), 1);
  EXPECT_EQ(Events(2), 1);
  EXPECT_TRUE(log.Contains("It's not possible to register a host until it is running."));

  ASSERT_TRUE(network->InitializeServer(8, 0));
  network->SetDebugLevel(2);
  master->RegisterHost("squad-game", "Night raid", "two teams");
  EXPECT_TRUE(master->IsConnecting());
  ASSERT_TRUE(RunUntil([&] { return fake.Count(NetKit::kIdTableRowUpdate) == 1; }));
  EXPECT_TRUE(master->IsRegistered());
  EXPECT_TRUE(
      log.Contains("Sent host registration to master server, registering a non-NAT "
                   "assisted game as\n \"Night raid\", 1, 9, not password protected, "
                   "\"two teams\""));

  // The row update: version 2, 0, 0, the table name, no password, mode 1, no row id, 8 cells.
  NetKit::BitStream s(fake.Last(NetKit::kIdTableRowUpdate)->first.data(),
                      fake.Last(NetKit::kIdTableRowUpdate)->first.size());
  uint8_t id, v0, v1, v2, mode, count;
  std::string table;
  bool password = true, hasRow = true;
  ASSERT_TRUE(s.Read(id) && s.Read(v0) && s.Read(v1) && s.Read(v2));
  EXPECT_EQ(std::vector<int>({v0, v1, v2}), std::vector<int>({2, 0, 0}));
  ASSERT_TRUE(NetKit::StringCompressor::DecodeString(table, 32, s));
  EXPECT_EQ(table, "squad-game");
  ASSERT_TRUE(s.Read(password) && s.Read(mode) && s.Read(hasRow) && s.Read(count));
  EXPECT_FALSE(password);
  EXPECT_EQ(mode, 1);
  EXPECT_FALSE(hasRow);
  ASSERT_EQ(count, 8);
  std::vector<std::string> columns;
  std::vector<TableCell> cells(8);
  for (TableCell& cell : cells) {
    ASSERT_TRUE(NetKit::ReadCell(s, cell));
    columns.push_back(cell.column);
  }
  EXPECT_EQ(columns,
            (std::vector<std::string>{"NAT", "Game name", "Connected players", "Player limit",
                                      "Password protected", "IP address", "Port", "Comment"}));
  EXPECT_EQ(cells[1].text, "Night raid");
  EXPECT_EQ(cells[3].number, 9);
  EXPECT_EQ(cells[6].number, network->GetPort());
  char slots[kMaxLocalIPs][kLocalIPSlotSize];
  int ips = GetLocalIPs(slots);
  EXPECT_EQ(cells[5].text, std::string(&slots[0][0], size_t(ips) * 16));
  EXPECT_EQ(cells[5].type, TableCell::kBinary);

  // A second registration within 2 s sends nothing; the row id arrives with 200.
  master->RegisterHost("squad-game", "Night raid", "two teams");
  NetKit::BitStream rowID;
  rowID.Write(uint8_t(200));
  rowID.Write(uint32_t(41));
  fake.Send(rowID, fake.Last(NetKit::kIdTableRowUpdate)->second);
  ASSERT_TRUE(RunUntil([&] { return master->GetRowID() == 41; }));
  EXPECT_EQ(Events(3), 1);
  EXPECT_EQ(fake.Count(NetKit::kIdTableRowUpdate), 1);

  // The refresh every 10 s: unchanged values send nothing, a new player sends the row id.
  platform.AdvanceTime(11.0);
  RunUntil([] { return false; }, 300);  // nothing to wait for: a few frames
  EXPECT_EQ(fake.Count(NetKit::kIdTableRowUpdate), 1);
  NetKit::Packet join =
      MakePacket({131, 0, 0, 0, 1}, NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 40777));
  network->DispatchPacket(join);
  platform.AdvanceTime(11.0);
  ASSERT_TRUE(RunUntil([&] { return fake.Count(NetKit::kIdTableRowUpdate) == 2; }));
  EXPECT_TRUE(log.Contains("Sent host update to master server with identifier 41"));

  // Disconnect removes the row.
  network->Disconnect(100);
  ASSERT_TRUE(RunUntil([&] { return fake.Count(NetKit::kIdTableRowRemoval) == 1; }));
  EXPECT_EQ(master->GetRowID(), -1);
}

TEST_F(MasterServerTest, AChangedRowIsRebuiltAndAnEmptyCommentCountsAsChangedEveryTime) {
  ASSERT_TRUE(network->InitializeServer(8, 0));
  master->RegisterHost("t", "game", "comment");  // stores the texts, starts connecting
  EXPECT_TRUE(master->BuildHostRow());
  char slots[kMaxLocalIPs][kLocalIPSlotSize];
  if (GetLocalIPs(slots) == 0) GTEST_SKIP() << "no IPv4 address besides the loopback";
  EXPECT_FALSE(master->BuildHostRow());
  network->SetIncomingPassword("pw");
  EXPECT_TRUE(master->BuildHostRow());
  EXPECT_FALSE(master->BuildHostRow());
  network->Disconnect(0);
  ASSERT_TRUE(network->InitializeServer(8, 0));
  master->RegisterHost("t", "game", "");
  EXPECT_TRUE(master->BuildHostRow());
  EXPECT_TRUE(master->BuildHostRow());
}

TEST_F(MasterServerTest, HostListsRowsRedirectsAndTexts) {
  network->SetDebugLevel(1);
  LogCapture log;
  master->QueryHostList("squad-game");
  EXPECT_TRUE(master->IsQueryPending());
  ASSERT_TRUE(RunUntil([&] { return fake.Count(NetKit::kIdTableQuery) == 1; }));
  const NetKit::SystemAddress queryPeer = fake.Last(NetKit::kIdTableQuery)->second;
  {
    NetKit::BitStream expected;
    NetKit::TableDatabaseClient::WriteQuery(expected, "squad-game");
    EXPECT_EQ(fake.Last(NetKit::kIdTableQuery)->first, StreamBytes(expected));
  }

  // Three valid rows, one without a GUID, one whose IP cell is 40 bytes long.
  std::vector<TableRow> rows = {HostRow("one", Slots({"10.0.0.1", "10.0.0.2"}), 5000, "11"),
                                HostRow("two", Slots({"10.0.0.3"}), 5001, "12"),
                                HostRow("broken", Slots({"10.0.0.4"}), 5002, ""),
                                HostRow("three", std::string(40, 'x'), 5003, "13")};
  NetKit::BitStream reply;
  reply.Write(uint8_t(78));
  NetKit::WriteTable(reply, rows);
  fake.Send(reply, queryPeer);
  ASSERT_TRUE(RunUntil([&] { return Events(4) == 3; }));
  ASSERT_EQ(master->GetHostList().size(), 3u);
  const HostData& one = master->GetHostList()[0];
  EXPECT_EQ(one.gameName, "one");
  EXPECT_EQ(one.gameType, "squad-game");
  EXPECT_EQ(one.IP, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
  EXPECT_EQ(one.port, 5000);
  EXPECT_TRUE(one.passwordProtected);
  EXPECT_EQ(one.playerLimit, 9);
  EXPECT_EQ(one.guid, "11");
  EXPECT_TRUE(master->GetHostList()[2].IP.empty());
  EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 40"));
  EXPECT_TRUE(log.Contains("Received malformed data in the host list from the master server\n"));

  // A table that does not decode empties the list and reports once.
  NetKit::BitStream bad;
  bad.Write(uint8_t(78));
  bad.Write(uint16_t(5));
  fake.Send(bad, queryPeer);
  ASSERT_TRUE(RunUntil([&] { return Events(4) == 4; }));
  EXPECT_TRUE(master->GetHostList().empty());

  // A text is printed with exactly its length; a length beyond the message is refused.
  NetKit::BitStream text;
  text.Write(uint8_t(202));
  text.Write(uint32_t(5));
  text.WriteBytes("hello, and more", 15);
  fake.Send(text, queryPeer);
  NetKit::BitStream huge;
  huge.Write(uint8_t(202));
  huge.Write(uint32_t(0x7FFFFFFF));
  huge.Write(uint8_t('x'));
  fake.Send(huge, queryPeer);
  ASSERT_TRUE(RunUntil([&] { return log.Contains("exceeds the message", true); }));
  EXPECT_TRUE(log.Contains("Message from master server: hello"));

  // A redirect on a client queries the new master server for the stored game type.
  FakeMasterServer second;
  NetKit::BitStream redirect;
  redirect.Write(uint8_t(201));
  NetKit::WriteSystemAddress(redirect, second.Address());
  NetKit::WriteSystemAddress(redirect, NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 50005));
  fake.Send(redirect, queryPeer);
  ASSERT_TRUE(RunUntil([&] {
    second.Drain();
    return second.Count(NetKit::kIdTableQuery) == 1;
  }));
  EXPECT_EQ(master->GetMasterServerAddress(), second.Address());
  EXPECT_EQ(network->GetFacilitatorAddress(),
            NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 50005));

  // Twenty idle seconds shut the query peer down.
  platform.AdvanceTime(21.0);
  master->NetworkUpdate();
  EXPECT_FALSE(master->GetQueryPeer().IsActive());
}

// A third party on the network connects to the query peer and speaks as the master server
// (a forged host list, a redirect elsewhere): nothing of it is taken, every packet of it is
// counted, and the master server's own answer still is taken.
TEST_F(MasterServerTest, TheQueryPeerTakesNothingFromAThirdParty) {
  network->SetDebugLevel(1);
  LogCapture log;
  const NetKit::SystemAddress facilitator = network->GetFacilitatorAddress();
  master->QueryHostList("squad-game");
  ASSERT_TRUE(master->GetQueryPeer().IsActive());
  const NetKit::SystemAddress queryPeer = master->GetQueryPeer().GetOwnAddress();

  NetKit::BitStream forgedList;
  forgedList.Write(uint8_t(78));
  NetKit::WriteTable(forgedList, {HostRow("forged", Slots({"10.6.6.6"}), 6666, "66")});
  NetKit::BitStream forgedRedirect;
  forgedRedirect.Write(uint8_t(201));
  NetKit::WriteSystemAddress(forgedRedirect,
                             NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 31337));
  NetKit::WriteSystemAddress(forgedRedirect,
                             NetKit::SystemAddress::FromOctets(203, 0, 113, 9, 31338));
  // The same packets as they would come out of the query peer: from another address, and
  // from the master server's address over a connection other than the one it opened.
  auto pushForged = [&] {
    for (const NetKit::BitStream* forged : {&forgedList, &forgedRedirect}) {
      for (const NetKit::SystemAddress& from :
           {NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 31337), fake.Address()}) {
        auto packet = std::make_unique<NetKit::Packet>(MakePacket(StreamBytes(*forged), from));
        packet->data = packet->bytes.data();
        master->GetQueryPeer().PushPacket(std::move(packet));
      }
    }
  };

  // The third party connects before the master server has answered (its socket is not read
  // yet) and sends its list and redirect at once.
  FakeMasterServer intruder;
  ASSERT_TRUE(intruder.peer.Connect("127.0.0.1", queryPeer.port, nullptr, 0));
  auto withoutMaster = [&] {
    network->NetworkUpdate();
    master->NetworkUpdate();
    intruder.Drain();
  };
  ASSERT_TRUE(RunFramesUntil(
      withoutMaster, [&] { return intruder.Count(NetKit::kIdConnectionRequestAccepted) == 1; }));
  intruder.Send(forgedList, queryPeer);
  intruder.Send(forgedRedirect, queryPeer);
  pushForged();
  RunFramesUntil(
      withoutMaster, [] { return false; }, 200);
  EXPECT_TRUE(master->GetHostList().empty());
  EXPECT_EQ(master->GetMasterServerAddress(), fake.Address());
  EXPECT_EQ(network->GetFacilitatorAddress(), facilitator);
  EXPECT_GE(master->GetForeignQueryPacketCount(), 5u);  // the connection and the four pushed
  EXPECT_TRUE(log.Contains("at the host list query peer: it is not from the master server", true));

  // The master server answers the query; the third party's packets that follow change nothing.
  ASSERT_TRUE(RunUntil([&] { return fake.Count(NetKit::kIdTableQuery) == 1; }));
  NetKit::BitStream reply;
  reply.Write(uint8_t(78));
  NetKit::WriteTable(reply, {HostRow("one", Slots({"10.0.0.1"}), 5000, "11"),
                             HostRow("two", Slots({"10.0.0.2"}), 5001, "12")});
  fake.Send(reply, fake.Last(NetKit::kIdTableQuery)->second);
  ASSERT_TRUE(RunUntil([&] { return master->GetHostList().size() == 2; }));
  const uint64_t dropped = master->GetForeignQueryPacketCount();
  pushForged();
  RunUntil([] { return false; }, 200);
  ASSERT_EQ(master->GetHostList().size(), 2u);
  EXPECT_EQ(master->GetHostList()[0].gameName, "one");
  EXPECT_EQ(master->GetHostList()[1].gameName, "two");
  EXPECT_EQ(master->GetMasterServerAddress(), fake.Address());
  EXPECT_EQ(network->GetFacilitatorAddress(), facilitator);
  EXPECT_EQ(master->GetForeignQueryPacketCount(), dropped + 4);
  EXPECT_FALSE(log.Contains("Unknown message from master server", true));
}

// A reply of many hosts lists them all but raises a bounded number of events, the last once
// the whole list is in.
TEST_F(MasterServerTest, AHostListOfManyRowsRaisesABoundedNumberOfEvents) {
  master->QueryHostList("squad-game");
  ASSERT_TRUE(RunUntil([&] { return fake.Count(NetKit::kIdTableQuery) == 1; }));
  std::vector<TableRow> rows;
  for (int i = 0; i < 500; ++i)
    rows.push_back(HostRow("host " + std::to_string(i), Slots({"10.0.0.1"}), 5000 + i,
                           std::to_string(100 + i)));
  NetKit::BitStream reply;
  reply.Write(uint8_t(78));
  NetKit::WriteTable(reply, rows);
  size_t listedAtLastEvent = 0;
  network.manager->SetScriptMessageSink([&](const MessageIdentifier& message, MessageData& data) {
    network.messages.push_back({message.messageName, data.type, data.GetInt()});
    if (data.GetInt() == 4) listedAtLastEvent = master->GetHostList().size();
  });
  fake.Send(reply, fake.Last(NetKit::kIdTableQuery)->second);
  ASSERT_TRUE(RunUntil([&] { return master->GetHostList().size() == 500; }));
  RunUntil([] { return false; }, 100);
  EXPECT_EQ(Events(4), 64);
  EXPECT_EQ(listedAtLastEvent, 500u);
  EXPECT_EQ(master->GetHostList()[499].gameName, "host 499");
}
