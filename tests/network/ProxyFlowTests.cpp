// The proxy server's flows against a fake proxy (a kit peer on 127.0.0.1): the server's proxy
// init and its answer, a proxied client's init, relayed messages, and a client connecting
// through the proxy; the facilitator's notices and the connection results.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "netkit/StringCompressor.h"
#include "network/NetworkMessages.h"
#include "network/NetworkView.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

namespace {

// Stands in for the proxy. Port 0 lets the system pick a free port, which Address() then reports.
// Drain must have kept a packet before Send is used, because replies go to the sender of the last
// one kept.
struct FakeProxy {
  FakeProxy() { peer.Startup(4, 0, {0, "127.0.0.1"}); }
  NetKit::SystemAddress Address() const { return peer.GetOwnAddress(); }
  void Drain() {
    while (NetKit::Packet* p = peer.Receive()) {
      // Packets whose first byte is below 100, such as the connection notices 14, 19 and 20, are
      // dropped, so a wait for a non-empty list is not ended by the connection being set up. The
      // bytes are copied because the packet is given back to the peer right after.
      if (p->length > 0 && p->data[0] >= 100) {
        packets.emplace_back(p->data, p->data + p->length);
        from = p->systemAddress;
      }
      peer.DeallocatePacket(p);
    }
  }
  void Send(const NetKit::BitStream& s) {
    peer.Send(s, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, from, false);
  }
  NetKit::Peer peer;
  std::vector<std::vector<uint8_t>> packets;
  NetKit::SystemAddress from;
};

// Both ends have to be pumped in the same loop: the manager sends and receives in NetworkUpdate,
// and the proxy sees nothing until it is drained.
bool RunProxyUntil(RecordedManager& m, FakeProxy& proxy, const std::function<bool()>& done) {
  return RunFramesUntil(
      [&] {
        m->NetworkUpdate();
        proxy.Drain();
      },
      done);
}

// The tests open no socket at this address. It exists only inside relay headers, so anything
// addressed to this client has to travel through the proxy.
const NetKit::SystemAddress kProxiedClient = NetKit::SystemAddress::FromOctets(10, 9, 8, 7, 3333);

// Builds a message as the proxy would forward it: the relay header naming the client first, then
// the client's own bytes written by the callback.
NetKit::BitStream Relayed(const std::function<void(NetKit::BitStream&)>& inner) {
  NetKit::BitStream s;
  NetworkMessage::WriteRelayHeader(s, {NetworkMessage::kRelayedMessage, kProxiedClient});
  inner(s);
  return s;
}

}  // namespace

TEST(ProxyFlow, AServerRegistersWithTheProxyAndServesAProxiedClient) {
  FakeProxy proxy;
  RecordedManager server;
  ASSERT_TRUE(server->InitializeServer(4, 0));
  server->SetDebugLevel(2);
  server->SetProxy(proxy.Address(), true, "");
  ASSERT_TRUE(server->GetPeer().Connect("127.0.0.1", proxy.Address().port, nullptr, 0));
  // The proxy init: 136 and a 32-bit 1; the answer gives the relay port.
  ASSERT_TRUE(RunProxyUntil(server, proxy, [&] { return !proxy.packets.empty(); }));
  // The 32-bit value goes out high byte first, so 1 is 0, 0, 0, 1.
  EXPECT_EQ(proxy.packets[0], (std::vector<uint8_t>{136, 0, 0, 0, 1}));
  NetKit::BitStream answer;
  NetworkMessage::WriteProxyInitAnswer(answer, {1, 7000});
  proxy.Send(answer);
  ASSERT_TRUE(RunProxyUntil(server, proxy, [&] { return server->GetRelayPort() == 7000; }));
  EXPECT_EQ(server.messages.back().name, "OnServerInitialized");
  EXPECT_EQ(server.messages.back().argument, -2);

  // A relayed client init makes a proxied player; its server init goes back behind 134.
  proxy.packets.clear();
  proxy.Send(Relayed([](NetKit::BitStream& s) {
    s.Write(uint8_t(NetworkMessage::kClientInit));
    s.Write(uint32_t(1));
  }));
  ASSERT_TRUE(RunProxyUntil(server, proxy, [&] { return !proxy.packets.empty(); }));
  ASSERT_EQ(server->GetConnectionCount(), 1);
  EXPECT_TRUE(server->GetPlayers()[0].proxied);
  // The player is known by the address in the relay header, not by that of the proxy that
  // delivered the packet.
  EXPECT_EQ(server->GetPlayers()[0].address, kProxiedClient);
  NetKit::BitStream init(proxy.packets[0].data(), proxy.packets[0].size());
  NetworkMessage::ServerInit read;
  ASSERT_TRUE(NetworkMessage::ReadServerInit(init, read));
  EXPECT_TRUE(read.relayed);
  EXPECT_EQ(read.client, kProxiedClient);
  EXPECT_EQ(read.newPlayerID, 1);

  // A view's initial state reaches the proxied player through the proxy, behind the relay
  // header that names the player.
  SetManagerInContext(kNetworkManagerSlot, server.manager);
  Korva::GameObject& synced = CreateGameObject("Synced", "Transform", nullptr);
  auto& view = *static_cast<NetworkView*>(AddComponentByName(synced, "NetworkView"));
  view.SetViewIDDirect(NetworkViewID::Scene(9, 0));
  // The view leaves the manager and enters it again with its id already set, so this registration
  // happens under scene id 9.
  view.RemoveFromManager();
  view.AddToManager();
  proxy.packets.clear();
  server->SendStates();
  ASSERT_TRUE(RunProxyUntil(server, proxy, [&] { return !proxy.packets.empty(); }));
  NetKit::BitStream relayedState(proxy.packets[0].data(), proxy.packets[0].size());
  NetworkMessage::RelayHeader relay;
  // The two headers lie back to back in one stream, so the relay header must be read first to
  // leave the read position at the state header.
  ASSERT_TRUE(NetworkMessage::ReadRelayHeader(relayedState, relay));
  EXPECT_EQ(relay.id, NetworkMessage::kRelayHeader);
  EXPECT_EQ(relay.address, kProxiedClient);
  NetworkMessage::StateHeader state;
  ASSERT_TRUE(NetworkMessage::ReadStateHeader(relayedState, state));
  EXPECT_EQ(state.id, 128);
  EXPECT_EQ(state.view, NetworkViewID::Scene(9, 0));
  EXPECT_FALSE(state.proxied);
  // The object is destroyed while the server is still in the manager slot; the slot is emptied
  // only afterwards.
  DestroyGameObjectHierarchy(synced);
  SetManagerInContext(kNetworkManagerSlot, nullptr);

  // A relayed call is run with the client as its sender; a relayed state is logged.
  LogCapture log;
  // The procedure is not registered, so the call ends in an error message, and that message shows
  // whom the server took for the caller.
  proxy.Send(Relayed([](NetKit::BitStream& s) {
    NetKit::Peer::WriteRPCMessage(s, "NoSuchProcedure", nullptr, nullptr);
  }));
  proxy.Send(Relayed([](NetKit::BitStream& s) {
    s.Write(uint8_t(127));
    s.Write(uint16_t(0x4005));
  }));
  // A relayed goodbye removes the proxied player.
  proxy.Send(Relayed([](NetKit::BitStream& s) { s.Write(uint8_t(19)); }));
  // The three messages are sent reliable and ordered on one channel, so once the goodbye has taken
  // effect the call and the state before it have been handled too. That is why the log can be
  // checked below without another wait.
  ASSERT_TRUE(RunProxyUntil(server, proxy, [&] { return server->GetConnectionCount() == 0; }));
  EXPECT_TRUE(
      log.Contains("Error receiving proxy RPC: Unknown remote procedure 'NoSuchProcedure' "
                   "called by " +
                   kProxiedClient.ToString()));
  EXPECT_TRUE(
      log.Contains("State update from client " + kProxiedClient.ToString() + ", through proxy"));
  EXPECT_EQ(server.messages.back().name, "OnPlayerDisconnected");
  EXPECT_EQ(server.messages.back().argument, 1);
}

TEST(ProxyFlow, AClientConnectsThroughTheProxyWithAndWithoutAPassword) {
  for (const std::string password : {"", "open sesame"}) {
    SCOPED_TRACE(password);
    FakeProxy proxy;
    RecordedManager client;
    // The proxy has to be set before ClientConnect, which then contacts it instead of the address
    // it is given.
    client->SetProxy(proxy.Address(), true, "");
    NetKit::SocketDescriptor socket{0, "127.0.0.1"};
    // The peer must be running first; ClientConnect returns -3 otherwise, as the next test checks.
    ASSERT_TRUE(client->GetPeer().Startup(1, 0, socket));
    ASSERT_EQ(client->ClientConnect("127.0.0.1", 25000, password), 0);
    ASSERT_TRUE(RunProxyUntil(client, proxy, [&] { return !proxy.packets.empty(); }));
    NetKit::BitStream s(proxy.packets[0].data(), proxy.packets[0].size());
    NetworkMessage::ClientInitProxy init;
    ASSERT_TRUE(NetworkMessage::ReadClientInitProxy(s, init));
    // The test starts no server on port 25000. The wanted address only travels as data in the
    // init, for the proxy to act on.
    EXPECT_EQ(init.server, NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 25000));
    EXPECT_EQ(init.hasPassword, !password.empty());
    EXPECT_EQ(init.password, password);
    EXPECT_FALSE(init.useNat);

    // The server init comes from the proxy; the proxy becomes the server address.
    NetKit::BitStream serverInit;
    NetworkMessage::ServerInit message;
    message.newPlayerID = 4;
    message.batches = {8, 9};
    NetworkMessage::WriteServerInit(serverInit, message);
    proxy.Send(serverInit);
    // IsClient turns true only when the server init has been handled, so the player id and server
    // address are settled after this wait.
    ASSERT_TRUE(RunProxyUntil(client, proxy, [&] { return client->IsClient(); }));
    EXPECT_EQ(client->GetPlayerID(), 4);
    EXPECT_EQ(client->GetServerAddress(), proxy.Address());
  }
}

TEST(ProxyFlow, ConnectResultsAndTheFacilitatorsNotices) {
  RecordedManager idle;
  LogCapture log;
  EXPECT_EQ(idle->ClientConnect("127.0.0.1", 25000, ""), -3);  // the peer does not run
  idle->SetProxy(NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 25001), true, "");
  // The peer still does not run, but with a proxy set the failure is reported as -2, and the log
  // names the proxy's address, not the requested one.
  EXPECT_EQ(idle->ClientConnect("127.0.0.1", 25000, ""), -2);
  EXPECT_TRUE(log.Contains("Failed to connect to proxy server at 127.0.0.1:25001\n"));

  // A server that loses the facilitator connects to it again.
  RecordedManager server;
  ASSERT_TRUE(server->InitializeServer(4, 0));
  const NetKit::SystemAddress facilitator = NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 25002);
  server->SetFacilitator(facilitator);
  // The notice is made by hand and dispatched directly, so no facilitator has to run and the log
  // can be read at once. Nothing is started to answer the new attempt, so the check is for a
  // connection being opened, not an open one.
  NetKit::Packet lost = MakePacket({20}, facilitator);
  log.Clear();
  server->DispatchPacket(lost);
  EXPECT_TRUE(log.Contains("Connection lost to NAT facilitator, reconnecting.\n"));
  EXPECT_EQ(server->GetPeer().GetConnectionState(facilitator), NetKit::kIsConnecting);
  // Notices from the previous facilitator and from the tester are ignored.
  server->SetFacilitator(NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 25003));
  log.Clear();
  // The facilitator is now on port 25003, so this notice from port 25002 must leave neither a log
  // record nor a script message.
  NetKit::Packet previous = MakePacket({19}, facilitator);
  server->DispatchPacket(previous);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_TRUE(server.messages.empty());
  // The facilitator's accept on a server is only logged.
  server->SetDebugLevel(1);
  NetKit::Packet accepted = MakePacket({14}, server->GetFacilitatorAddress());
  server->DispatchPacket(accepted);
  EXPECT_TRUE(log.Contains("Connected to facilitator at 127.0.0.1:25003\n"));
  server->SetUseNat(true);
  EXPECT_TRUE(server->GetUseNat());
}

TEST(NatFlow, APunchthroughNoticeCountsOnlyWhileOneIsUnderWay) {
  RecordedManager m;
  m->SetDebugLevel(1);
  NetKit::SocketDescriptor socket{0, "127.0.0.1"};
  // The punchthrough handling below opens a connection to the target, which needs a running peer.
  ASSERT_TRUE(m->GetPeer().Startup(1, 0, socket));
  m->SetUseNat(true);
  LogCapture log;
  const NetKit::SystemAddress target = NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 25010);
  NetKit::Packet accepted = MakePacket({74, 0}, target);
  m->DispatchPacket(accepted);
  EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from " +
                           target.ToString() + "\n"));
  // The second byte tells the two cases apart: 0 is a punchthrough accepted from the other side, 1
  // one that this side began. After the latter the target becomes the server address and a
  // connection to it is started.
  NetKit::Packet initiated = MakePacket({74, 1}, target);
  m->DispatchPacket(initiated);
  EXPECT_TRUE(
      log.Contains("Successfully performed NAT punchthrough to " + target.ToString() + "\n"));
  EXPECT_EQ(m->GetServerAddress(), target);
  EXPECT_EQ(m->GetPeer().GetConnectionState(target), NetKit::kIsConnecting);
}
