// The network manager on its own: stored settings, creation, the packet table with its sender
// and state checks, and the send tick on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "TransferRecorder.h"
#include "TransferTestSupport.h"
#include "animation/AnimationClasses.h"
#include "cloning/CloneObject.h"
#include "dynamics/DynamicsClasses.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "mesh/MeshClasses.h"
#include "netkit/SystemAddress.h"
#include "network/NetworkClasses.h"
#include "network/NetworkManager.h"
#include "network/NetworkMessages.h"
#include "scene/GameObjectUtility.h"
#include "terrain/TerrainClasses.h"

using NetKit::SystemAddress;
using transfer_test::Bytes;
using transfer_test::ReadBytes;
using transfer_test::WriteBytes;

namespace {

void ReplaceNetworkTestClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
  RegisterGraphicsClasses();
  RegisterMeshClasses();
  RegisterTerrainClasses();
  RegisterDynamicsClasses();
  RegisterAnimationClasses();
  RegisterNetworkClasses();
}

void StartNetworkTestUtilities() {
  InitializeGameObjectUtility();
  RegisterCloneTransferFunctions();
}

// Initialising this constant makes the call while the program starts, before a test body in this
// binary runs. Nothing reads the value afterwards, hence maybe_unused. The two functions above are
// passed by address and are not called from here.
[[maybe_unused]] const bool g_NetworkEnvironment =
    StartObjectModelForBinary(&ReplaceNetworkTestClasses, &StartNetworkTestUtilities);

// The three addresses share the loopback host and differ only in port, so a sender check that
// compared hosts alone would take one for another and fail the packet table below.
const SystemAddress kSomeone = SystemAddress::FromOctets(127, 0, 0, 1, 40001);
const SystemAddress kProxy = SystemAddress::FromOctets(127, 0, 0, 1, 40002);
const SystemAddress kFacilitator = SystemAddress::FromOctets(127, 0, 0, 1, 40003);

}  // namespace

TEST(NetworkManagerClass, StoredSettingsCreationAndTheSendRateCheck) {
  RecordedManager m;
  EXPECT_EQ(m->GetDebugLevel(), 0);
  EXPECT_EQ(m->GetSendRate(), 15.0f);
  EXPECT_TRUE(m->ShouldIgnoreInReferenceScan());
  EXPECT_EQ(m->GetPeerType(), 0);
  EXPECT_EQ(m->GetPlayerID(), -1);
  EXPECT_TRUE(m->GetPeer().GetOccasionalPing());
  // The internal procedures are registered: a call of one is not an unknown procedure.
  for (const char* name : {NetworkMessage::kInstantiateProcedure, NetworkMessage::kDestroyProcedure,
                           NetworkMessage::kRequestViewIDBatchProcedure,
                           NetworkMessage::kReceiveViewIDBatchProcedure}) {
    NetKit::BitStream call;
    // The two null arguments leave the call without a target view or parameters, so a procedure
    // may well complain about its body. The check below therefore rules out just one complaint,
    // that the name was not found.
    ASSERT_TRUE(NetKit::Peer::WriteRPCMessage(call, name, nullptr, nullptr));
    LogCapture log;
    std::string error =
        m->GetPeer().HandleRPCPacket(call.GetData(), call.GetNumberOfBytesUsed(), kSomeone);
    EXPECT_EQ(error.find("Unknown remote procedure"), std::string::npos) << name << ": " << error;
  }

  // The four words all differ, so a GUID stored with its words swapped or dropped would not
  // compare equal after the round trip further down. The last one has every bit set, which a
  // signed or narrower field would not keep.
  GUID guid;
  guid.data[0] = 0x11111111u;
  guid.data[1] = 2;
  guid.data[2] = 3;
  guid.data[3] = 0xFFFFFFFFu;
  Korva::GameObject* prefab = NewObject<Korva::GameObject>();
  m->GetAssetToPrefab()[guid] = PPtr<Korva::GameObject>(prefab);
  TransferRecorder recorder;
  m->Transfer(recorder);
  EXPECT_EQ(
      recorder.lines,
      (std::vector<std::string>{
          "m_DebugLevel int 0x0", "m_Sendrate float 0x0", "m_AssetToPrefab map 0x0",
          "  Array Array 0x0 size 1", "    data pair 0x0", "      first GUID 0x0",
          "        data[0] UInt32 0x0", "        data[1] UInt32 0x0", "        data[2] UInt32 0x0",
          "        data[3] UInt32 0x0", "      second PPtr<GameObject> 0x0",
          "        m_FileID SInt32 0x1", "        m_PathID SInt32 0x1"}));
  // The remap pass meets the prefab table's references and nothing else.
  EXPECT_EQ(recorder.references, (std::vector<SInt32>{prefab->GetInstanceID()}));

  // Through the binary passes: the stored layout is the two values and the map's elements.
  m->SetDebugLevel(2);
  // Both values are moved off their defaults of 0 and 15 before writing. A copy that read nothing
  // would still hold the defaults and fail the comparison.
  m->SetSendRate(30.0f);
  Bytes written = WriteBytes(*m.manager);
  RecordedManager copy;
  ReadBytes(written, *copy.manager);
  EXPECT_EQ(copy->GetDebugLevel(), 2);
  EXPECT_EQ(copy->GetSendRate(), 30.0f);
  ASSERT_EQ(copy->GetAssetToPrefab().size(), 1u);
  EXPECT_EQ(copy->GetAssetToPrefab().begin()->first, guid);
  // The stored fields listed above hold only the map from GUID to prefab. The opposite map has to
  // be derived from it after a read, so the test looks at it only once AwakeFromLoad has run.
  copy->AwakeFromLoad(kAwakeFromLoad);
  ASSERT_EQ(copy->GetPrefabToAsset().size(), 1u);
  EXPECT_EQ(copy->GetPrefabToAsset().begin()->second, guid);

  // A stored send rate that is not a positive number keeps the default.
  for (float stored : {0.0f, -3.0f, NAN, INFINITY}) {
    // Zero and -3 fail a plain test for a positive number, but the other two need more care: NAN
    // makes every ordered comparison false, so a check written as "rate <= 0" would let it
    // through, and INFINITY really is greater than zero.
    LogCapture log;
    copy->SetSendRate(15.0f);
    RecordedManager broken;
    // Setting 20 first makes the result telling: a final rate of 15 can then come only from the
    // fallback, not from a value that was there all along.
    broken->SetSendRate(20.0f);
    Bytes bytes = WriteBytes(*broken.manager);
    // The rate is the second stored value, right after the debug level.
    std::memcpy(bytes.data() + 4, &stored, 4);
    ReadBytes(bytes, *broken.manager);
    broken->AwakeFromLoad(kAwakeFromLoad);
    EXPECT_EQ(broken->GetSendRate(), 15.0f) << stored;
    EXPECT_TRUE(log.Contains("is not a positive number; using 15 instead.", true));
  }
  // The prefab goes last because the tables of both managers refer to it until here, and deriving
  // the reverse map in the copy happens while it still exists.
  DestroyObjectNow(prefab);
}

// One packet into a manager in a given state: the lines it reports and the messages it sends.
TEST(NetworkManagerPackets, TheTableOfIdsSendersAndStates) {
  // An id byte and then a 64-bit number. The 77 written here is the one that the expected lines
  // print as "target 77". The truncated row of the table has two of these eight bytes and must be
  // reported as malformed.
  auto guidBody = [](uint8_t id) {
    NetKit::BitStream s;
    s.Write(id);
    s.Write(uint64_t(77));
    return StreamBytes(s);
  };
  // A port of 0 in the answer means that no relay port was available. The table sends both forms:
  // 7000 leads to OnServerInitialized with -2, and 0 leads to the same message with -1.
  auto proxyAnswer = [](uint16_t port) {
    NetKit::BitStream s;
    NetworkMessage::WriteProxyInitAnswer(s, {1, port});
    return StreamBytes(s);
  };
  // A complete body with a player id and two batches, so that the refusal in the table comes from
  // the state of the peer and not from a damaged message.
  auto serverInit = [] {
    NetKit::BitStream s;
    NetworkMessage::ServerInit init;
    init.newPlayerID = 5;
    init.batches = {0, 1};
    NetworkMessage::WriteServerInit(s, init);
    return StreamBytes(s);
  };
  // A relay header naming kSomeone, then an inner message of one id byte and a 32-bit 1. With 131
  // inside, this is exactly the body of a client init, so the rows that expect a refusal depend on
  // the sender and the proxy setting alone.
  auto relayed = [](uint8_t inner) {
    NetKit::BitStream s;
    NetworkMessage::WriteRelayHeader(s, {NetworkMessage::kRelayedMessage, kSomeone});
    s.Write(inner);
    s.Write(uint32_t(1));
    return StreamBytes(s);
  };
  const std::string someone = kSomeone.ToString();
  const std::string facilitator = kFacilitator.ToString();
  // The rows below fill this struct by position, so a field added or moved here changes the
  // meaning of every row.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // The address the packet claims to come from. Rows in which a role matters use kProxy or
    // kFacilitator, and their counterparts send the same body from another address.
    SystemAddress sender;
    bool useProxy;
    // Set on the manager before the packet goes in. At -1 the password line of id 23 disappears
    // while its message is still sent, which shows that the level governs the log and not the
    // notification.
    int debugLevel;
    std::string line;  // reported or logged, exactly; empty: nothing
    // Compared whole and in order, so an empty list means that the packet must not send any
    // message.
    std::vector<SentMessage> messages;
  };
  const int kInt = kMessageIntParameter;
  // Two rows are worth tracing. For id 73 the top bit of the second byte picks the wording: 0x80
  // is our own attempt and also sends OnFailedToConnect, 0x00 is an attempt from the other side
  // and only logs. The timestamped state is 27, eight bytes of time and then 127 at index 9, where
  // the packet ends, so the id is found but the view id behind it is not.
  const std::vector<Case> cases = {
      {"1 is ignored", {1}, kSomeone, false, 0, "", {}},
      {"15",
       {15},
       kSomeone,
       false,
       0,
       "The connection request to " + someone +
           " failed. Are you sure the server can be connected to?",
       {{"OnFailedToConnect", kInt, 15}}},
      {"16",
       {16},
       kSomeone,
       false,
       0,
       "Failed to connect to " + someone +
           " because this system is already connected. This can occur when the network "
           "connection is disconnected too quickly for the remote system to receive the "
           "disconnect notification, for example when using Network.Disconnect(0).",
       {{"OnFailedToConnect", kInt, 16}}},
      {"18",
       {18},
       kSomeone,
       false,
       0,
       "The system we attempted to connect to is not accepting new connections.",
       {{"OnFailedToConnect", kInt, 18}}},
      {"21",
       {21},
       kSomeone,
       false,
       0,
       "We preset an RSA public key which does not match what the system we connected to is "
       "using.",
       {{"OnFailedToConnect", kInt, 21}}},
      {"22",
       {22},
       kSomeone,
       false,
       0,
       "We are banned from the system we attempted to connect to.",
       {{"OnFailedToConnect", kInt, 22}}},
      {"23 from a server",
       {23},
       kSomeone,
       false,
       0,
       "The remote system is using a password and has refused our connection because we did "
       "not set the correct password.",
       {{"OnFailedToConnect", kInt, 23}}},
      {"23 from the proxy",
       {23},
       kProxy,
       true,
       0,
       "The proxy server is using a password and has refused our connection because we did not "
       "set it correctly.",
       {{"OnFailedToConnect", kInt, 23}}},
      {"23 silenced below level 0",
       {23},
       kSomeone,
       false,
       -1,
       "",
       {{"OnFailedToConnect", kInt, 23}}},
      {"26", {26}, kSomeone, false, 0, "A packet has been tampered with in transit.", {}},
      {"69",
       guidBody(69),
       kFacilitator,
       false,
       0,
       "NAT target 77 not connected to NAT facilitator " + facilitator + "\n",
       {{"OnFailedToConnect", kInt, 69}}},
      {"71",
       guidBody(71),
       kFacilitator,
       false,
       0,
       "Connection to target 77 lost\n",
       {{"OnFailedToConnect", kInt, 71}}},
      {"71 truncated",
       {71, 0, 0},
       kFacilitator,
       false,
       0,
       "Malformed NAT message 71 from " + facilitator,
       {}},
      {"69 from anyone but the facilitator",
       guidBody(69),
       kSomeone,
       false,
       0,
       "NAT message 69 from " + someone + ", which is not the NAT facilitator, refused",
       {}},
      {"71 from anyone but the facilitator",
       guidBody(71),
       kProxy,
       true,
       0,
       "NAT message 71 from " + kProxy.ToString() + ", which is not the NAT facilitator, refused",
       {}},
      {"73 set",
       {73, 0x80},
       kSomeone,
       false,
       0,
       "Initiating NAT punchthrough attempt to target 1234 failed\n",
       {{"OnFailedToConnect", kInt, 73}}},
      {"73 clear",
       {73, 0x00},
       kSomeone,
       false,
       0,
       "Receiving NAT punchthrough attempt from target 1234 failed\n",
       {}},
      {"74 without a punchthrough under way",
       {74, 1},
       kSomeone,
       false,
       0,
       "NAT punchthrough notice from " + someone + " refused: no punchthrough is under way",
       {}},
      {"a timestamped state without its view id",
       {27, 0, 0, 0, 0, 0, 0, 0, 1, 127},
       kSomeone,
       false,
       2,
       "Malformed state update from " + someone,
       {}},
      {"129 on a peer that connects nowhere",
       serverInit(),
       kSomeone,
       false,
       0,
       "Server init from " + someone + " refused: this peer is not connecting to it",
       {}},
      {"131 on a peer that is not a server",
       {131, 0, 0, 0, 1},
       kSomeone,
       false,
       0,
       "Client init from " + someone + " refused: this peer is not a server",
       {}},
      {"135 from anyone but the proxy",
       relayed(131),
       kSomeone,
       true,
       0,
       "Relayed message from " + someone + ", which is not the proxy server, refused",
       {}},
      {"135 without the proxy in use",
       relayed(131),
       kProxy,
       false,
       0,
       "Relayed message from " + kProxy.ToString() + ", which is not the proxy server, refused",
       {}},
      {"135 with an unknown inner id",
       relayed(200),
       kProxy,
       true,
       0,
       "Unhandled relayed message 200 from " + kProxy.ToString(),
       {}},
      {"136 from anyone but the proxy",
       proxyAnswer(7000),
       kSomeone,
       true,
       0,
       "Proxy init answer from " + someone + ", which is not the proxy server, refused",
       {}},
      {"136 with a relay port",
       proxyAnswer(7000),
       kProxy,
       true,
       2,
       "Successfully initialized relay service from proxy server. Using port 7000.",
       {{"OnServerInitialized", kInt, -2}}},
      {"136 without a port",
       proxyAnswer(0),
       kProxy,
       true,
       2,
       "Failed to initialize relay service from proxy server. No available ports reported.",
       {{"OnServerInitialized", kInt, -1}}},
      {"17 on a client", {17}, kSomeone, false, 0, "New incoming connection but not a server.", {}},
      {"an unknown id",
       {200, 1, 2},
       kSomeone,
       false,
       0,
       "Unhandled message 200 from " + someone,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh manager for each row keeps the state left by one packet from deciding how the next
    // one is handled.
    RecordedManager m;
    m->SetDebugLevel(c.debugLevel);
    // The proxy address is set even when the proxy is not in use. The row "135 without the proxy
    // in use" thus comes from the right address and is refused because of the flag.
    m->SetProxy(kProxy, c.useProxy, "");
    m->SetFacilitator(kFacilitator);
    // Opened after the settings are made, so lines that the setters might log are not mistaken for
    // the packet's own.
    LogCapture log;
    NetKit::Packet packet = MakePacket(c.bytes, c.sender);
    m->DispatchPacket(packet);
    std::vector<std::string> lines;
    for (const LogRecord& record : log.Records()) lines.push_back(record.message);
    // An empty line demands complete silence. Otherwise the expected text has to be one of the
    // lines, and further lines beside it are accepted. The calls to front() run only when an
    // expectation fails; in the first branch that means the list is not empty.
    if (c.line.empty())
      EXPECT_TRUE(lines.empty()) << lines.front();
    else
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
          << (lines.empty() ? "nothing" : lines.front());
    EXPECT_EQ(m.messages, c.messages);
    // No row may turn the idle manager into a client or server or add a connection, not even the
    // proxy answer that reports OnServerInitialized.
    EXPECT_EQ(m->GetPeerType(), 0);
    EXPECT_EQ(m->GetConnectionCount(), 0);
  }
}

TEST(NetworkManagerPackets, AServerAcceptsEachPlayerOnceAndRefusesAServerInit) {
  RecordedManager server;
  ASSERT_TRUE(server->InitializeServer(4, 0));
  server->SetDebugLevel(1);
  LogCapture log;
  // The five bytes are the whole client init: id 131 and a big-endian 32-bit 1.
  NetKit::Packet init = MakePacket({131, 0, 0, 0, 1}, kSomeone);
  server->DispatchPacket(init);
  ASSERT_EQ(server->GetConnectionCount(), 1);
  EXPECT_EQ(server->GetPlayers()[0].playerID, 1);
  EXPECT_EQ(server->GetPlayers()[0].guid, "1234");
  EXPECT_EQ(server.messages,
            (std::vector<SentMessage>{{"OnPlayerConnected", kMessageIntParameter, 1}}));
  // The send went nowhere: the sender is no connection of this peer.
  EXPECT_TRUE(log.Contains("Failed to send initialization message to new client"));
  // The first player owns two batches of view ids, one entry for each. They stay assigned to it
  // even though the answer could not be delivered.
  EXPECT_EQ(server->GetViewIDAllocator().GetOwners(), (std::vector<int32_t>{1, 1}));

  // Again from the same address: no second player, no batches.
  server->DispatchPacket(init);
  EXPECT_EQ(server->GetConnectionCount(), 1);
  EXPECT_TRUE(
      log.Contains("Client init from " + kSomeone.ToString() + " ignored: it is already a player"));
  // A second grant of the same size would have made four entries.
  EXPECT_EQ(server->GetViewIDAllocator().GetOwners().size(), 2u);

  // A server init sent to a server would turn it into a client.
  NetKit::BitStream s;
  NetworkMessage::ServerInit message;
  message.batches = {0};
  NetworkMessage::WriteServerInit(s, message);
  NetKit::Packet serverInit = MakePacket(StreamBytes(s), kSomeone);
  server->DispatchPacket(serverInit);
  EXPECT_TRUE(server->IsServer());
  EXPECT_EQ(server->GetPlayerID(), 0);
}

TEST(NetworkManagerPackets, APongFromAnotherAddressDoesNotTakeThePendingConnection) {
  RecordedManager m;
  NetKit::SocketDescriptor socket{0, "127.0.0.1"};
  ASSERT_TRUE(m->GetPeer().Startup(1, 0, socket));
  ASSERT_TRUE(m->ConnectByPing("127.0.0.1", 40100, ""));
  // Both pongs carry the same nine bytes, id 28 and eight zeros, so the sender is the only thing
  // that can tell them apart.
  NetKit::Packet pong = MakePacket({28, 0, 0, 0, 0, 0, 0, 0, 0}, kSomeone);
  m->DispatchPacket(pong);
  // The stray pong must leave the attempt pending. If it had ended the attempt, the matching pong
  // below would find nothing to complete.
  EXPECT_EQ(m->GetServerAddress(), NetKit::kUnassignedSystemAddress);
  NetKit::Packet rightPong =
      MakePacket({28, 0, 0, 0, 0, 0, 0, 0, 0}, SystemAddress::FromOctets(127, 0, 0, 1, 40100));
  m->DispatchPacket(rightPong);
  EXPECT_EQ(m->GetServerAddress(), SystemAddress::FromOctets(127, 0, 0, 1, 40100));
}

// The frame on the manual clock: time-outs and the send tick.
class NetworkManagerFrames : public testing::Test {
 protected:
  void SetUp() override {
    // The clock is set before the time manager is created, so whatever that object reads from the
    // clock at creation already lies at 10 seconds.
    platform.SetTime(10.0);
    time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, time);
  }
  void TearDown() override {
    // The slot is emptied before the object is destroyed, so the context never holds a pointer to
    // a dead time manager.
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(time);
  }
  FakePlatform platform;
  TimeManager* time = nullptr;
};

TEST_F(NetworkManagerFrames, TheSendTickRunsAtMostOncePerSendIntervalAndOnlyWithPlayers) {
  RecordedManager server;
  ASSERT_TRUE(server->InitializeServer(4, 0));
  // Ten frames of 0.02 make 0.2 seconds, about three send intervals at the default rate of 15. A
  // tick that ignored the missing players would have shown by then.
  for (int frame = 0; frame < 10; ++frame) {
    platform.AdvanceTime(0.02);
    server->NetworkUpdate();
  }
  EXPECT_EQ(server->GetLastSendTime(), -1.0f);  // no players, no tick

  LogCapture log;
  NetKit::Packet init = MakePacket({131, 0, 0, 0, 1}, kSomeone);
  server->DispatchPacket(init);
  std::vector<float> ticks;
  // One second in frames of 0.02. An interval of 1/15, about 0.067, ends between the third and
  // fourth frame, so a tick falls due every fourth frame, or 0.08 seconds. That gives about 12
  // ticks, and the bound of 10 leaves some room.
  for (int frame = 0; frame < 50; ++frame) {
    platform.AdvanceTime(0.02);
    server->NetworkUpdate();
    if (ticks.empty() || ticks.back() != server->GetLastSendTime())
      ticks.push_back(server->GetLastSendTime());
  }
  ASSERT_GE(ticks.size(), 10u);
  // The margin of 1e-4 covers rounding in the float times, which near 10 seconds are about a
  // millionth apart.
  for (size_t i = 1; i < ticks.size(); ++i)
    EXPECT_GE(ticks[i] - ticks[i - 1], 1.0f / 15.0f - 1e-4f) << i;
}

TEST_F(NetworkManagerFrames, AConnectByPingWithoutPongGivesUpAfterFiveSeconds) {
  RecordedManager m;
  NetKit::SocketDescriptor socket{0, "127.0.0.1"};
  ASSERT_TRUE(m->GetPeer().Startup(1, 0, socket));
  ASSERT_TRUE(m->ConnectByPing("127.0.0.1", 9, ""));
  LogCapture log;
  // The two steps straddle the limit: 4.9 seconds must still be quiet, and 5.1 must give up.
  platform.AdvanceTime(4.9);
  m->NetworkUpdate();
  EXPECT_TRUE(m.messages.empty());
  platform.AdvanceTime(0.2);
  m->NetworkUpdate();
  EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response."));
  EXPECT_EQ(m.messages,
            (std::vector<SentMessage>{{"OnFailedToConnect", kMessageIntParameter, -5}}));
  // Another frame must not report the failure again, so giving up has to clear the pending
  // attempt.
  m->NetworkUpdate();
  EXPECT_EQ(m.messages.size(), 1u);
}

TEST_F(NetworkManagerFrames, TheQuitHookActsOnlyWhenTheApplicationReallyQuits) {
  InputManager* input = NewObject<InputManager>();
  SetManagerInContext(kInputManagerSlot, input);
  RecordedManager server;
  ASSERT_TRUE(server->InitializeServer(4, 0));
  // The first call comes before any request to quit and must leave the peer running. The same call
  // after QuitApplication shuts it down, so the hook depends on the input manager installed in the
  // context above.
  server->OnPlayerQuit();
  EXPECT_TRUE(server->GetPeer().IsActive());
  input->QuitApplication();
  server->OnPlayerQuit();
  EXPECT_FALSE(server->GetPeer().IsActive());
  EXPECT_EQ(server.messages,
            (std::vector<SentMessage>{{"OnDisconnectedFromServer", kMessageIntParameter, 19}}));
  // The server was started with room for 4 connections. Shutting down takes the limit back to 0.
  EXPECT_EQ(server->GetMaxConnections(), 0);
  // The server object is still alive here and is destroyed at the end of the scope, when the input
  // manager is already gone. Its teardown therefore has to manage with an empty slot.
  SetManagerInContext(kInputManagerSlot, nullptr);
  DestroyObjectNow(input);
}
