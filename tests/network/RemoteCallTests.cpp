// Remote procedure calls, network instantiation and destruction between a server and its
// clients (network managers over UDP on 127.0.0.1, the manager slot switched per turn), with a
// recording stand-in for the script host: arrival, relaying with the sender's timestamp, kept
// calls replayed to a late joiner, removal restricted to the sender's own calls, targeted
// relays, and the refusals of calls and instantiations a player has no right to.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "graphics/Transform.h"
#include "network/BitstreamPacker.h"
#include "network/NetworkMessages.h"
#include "network/NetworkScriptHooks.h"
#include "network/NetworkView.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;
using NetKit::SystemAddress;

namespace {

struct Invocation {
  NetworkManager* where;
  std::string name;
  std::string object;
  int32_t argument;
  NetworkMessageInfo info;
};
std::vector<Invocation> g_Invocations;
std::vector<std::pair<NetworkManager*, std::string>> g_Instantiated;

void RecordRPC(GameObject& object, const std::string& name, NetKit::BitStream& parameters,
               const NetworkMessageInfo& info, NetworkView&) {
  int32_t argument = 0;
  parameters.Read(argument);
  g_Invocations.push_back({GetNetworkManagerPtr(), name, object.GetName(), argument, info});
}

void RecordInstantiated(GameObject& object, const NetworkMessageInfo&) {
  g_Instantiated.push_back({GetNetworkManagerPtr(), object.GetName()});
}

constexpr uint32_t kPrefabGUID[4] = {1, 2, 3, 0x80000000u};

struct CallSide : SessionSide {
  std::vector<SInt32> objects;
  GameObject* prefab = nullptr;
  GameObject& MakeObject(const char* name) {
    GameObject& object = CreateGameObject(name, "Transform", nullptr);
    objects.push_back(object.GetInstanceID());
    return object;
  }
  NetworkView& AddView(GameObject& object, const NetworkViewID& id) {
    Enter();
    auto& view = *static_cast<NetworkView*>(AddComponentByName(object, "NetworkView"));
    view.SetViewIDDirect(id);
    return view;
  }
  // An inactive prefab: a root and two children, each with a view.
  void MakePrefab() {
    Enter();
    prefab = &MakeObject("Squad");
    for (const char* name : {"Left", "Right"}) {
      GameObject& child = MakeObject(name);
      child.QueryComponent<Transform>()->SetParent(prefab->QueryComponent<Transform>());
      AddView(child, {});
    }
    AddView(*prefab, {});
    GUID guid;
    for (int i = 0; i < 4; ++i) guid.data[i] = kPrefabGUID[i];
    manager->GetAssetToPrefab()[guid] = prefab;
  }
  ~CallSide() {
    Enter();
    for (SInt32 id : objects)
      if (auto* object = static_cast<GameObject*>(Object::LookupInstanceID(id)))
        DestroyObjectImmediate(object);
    // Instantiated copies.
    for (auto& view : manager->GetAllViews())
      if (GameObject* object = view->GetGameObjectPtr()) objects.push_back(object->GetInstanceID());
    for (SInt32 id : objects)
      if (auto* object = static_cast<GameObject*>(Object::LookupInstanceID(id)))
        DestroyObjectImmediate(object);
    SetManagerInContext(kNetworkManagerSlot, nullptr);
  }
};

class RemoteCalls : public SessionTest<CallSide> {
 protected:
  void SetUp() override {
    g_Invocations.clear();
    g_Instantiated.clear();
    NetworkScriptHooks hooks;
    hooks.invokeRPC = &RecordRPC;
    hooks.notifyInstantiated = &RecordInstantiated;
    SetNetworkScriptHooks(hooks);
    NetworkManager::RegisterScriptProcedure("Hit");
    StartServer();
    server->manager->SetDebugLevel(1);
  }
  void TearDown() override {
    StopSession();
    SetNetworkScriptHooks({});
  }
  // A scene object with the view on every side.
  void SceneViewEverywhere(uint32_t id) {
    for (CallSide* side : Sides())
      side->AddView(side->MakeObject("Target"), NetworkViewID::Scene(id, 0));
  }
  static bool Call(CallSide& from, const std::string& name, const NetworkMessage::CallBlock& block,
                   int32_t argument, uint64_t timestamp = 4000) {
    NetKit::BitStream parameters;
    NetworkMessage::WriteCallBlock(parameters, block);
    parameters.Write(argument);
    return from.manager->GetPeer().RPC(name, &parameters, NetKit::kHighPriority,
                                       NetKit::kReliableOrdered, 0,
                                       from.manager->GetServerAddress(), false, &timestamp);
  }
  int InvocationsAt(CallSide& side, int32_t argument) {
    int n = 0;
    for (const Invocation& i : g_Invocations)
      n += i.where == side.manager.manager && i.argument == argument;
    return n;
  }
};

NetworkMessage::CallBlock Block(uint32_t scene, uint8_t mode) {
  NetworkMessage::CallBlock block;
  block.view = NetworkViewID::Scene(scene, 0);
  block.mode = mode;
  return block;
}

}  // namespace

TEST_F(RemoteCalls, CallsRunWhereTheirModeSaysAndKeptOnesReachALateJoiner) {
  CallSide& one = Join();
  CallSide& two = Join();
  SceneViewEverywhere(1);
  // Mode 1 (others): run on the server and relayed to player two with the sender's time.
  ASSERT_TRUE(Call(one, "Hit", Block(1, NetworkMessage::kOthers), 11));
  ASSERT_TRUE(RunUntil([&] { return InvocationsAt(two, 11) == 1; }));
  Settle();
  EXPECT_EQ(InvocationsAt(*server, 11), 1);
  EXPECT_EQ(InvocationsAt(one, 11), 0);
  for (const Invocation& i : g_Invocations) {
    EXPECT_DOUBLE_EQ(i.info.timestamp, 4.0);
    EXPECT_EQ(i.info.viewID, NetworkViewID::Scene(1, 0));
    EXPECT_EQ(i.object, "Target");
  }
  EXPECT_EQ(g_Invocations[0].info.sender, 1);  // on the server: player one
  // Mode 0 (server only) is not relayed.
  ASSERT_TRUE(Call(two, "Hit", Block(1, NetworkMessage::kServer), 12));
  ASSERT_TRUE(RunUntil([&] { return InvocationsAt(*server, 12) == 1; }));
  Settle();
  EXPECT_EQ(InvocationsAt(one, 12), 0);

  // Mode 6 (all, buffered) is kept; a player joining later gets it after its server init,
  // stamped with the replay time.
  ASSERT_TRUE(Call(one, "Hit", Block(1, NetworkMessage::kAll | NetworkMessage::kBuffered), 13));
  ASSERT_TRUE(RunUntil([&] { return InvocationsAt(two, 13) == 1; }));
  ASSERT_EQ(server->manager->GetBufferedRPCs().size(), 1u);
  EXPECT_EQ(server->manager->GetBufferedRPCs()[0].playerID, 1);
  const uint64_t beforeJoin = NetKit::GetTime();
  CallSide& three = Join(
      [](CallSide& side) { side.AddView(side.MakeObject("Target"), NetworkViewID::Scene(1, 0)); });
  ASSERT_TRUE(RunUntil([&] { return InvocationsAt(three, 13) == 1; }));
  for (const Invocation& i : g_Invocations)
    if (i.where == three.manager.manager) EXPECT_GE(i.info.timestamp, double(beforeJoin) / 1000.0);

  // A targeted call relayed by the server runs at the target only.
  NetworkMessage::CallBlock targeted = Block(1, NetworkMessage::kOnePlayer);
  targeted.relay = true;
  targeted.target = 2;
  ASSERT_TRUE(Call(one, "Hit", targeted, 14));
  ASSERT_TRUE(RunUntil([&] { return InvocationsAt(two, 14) == 1; }));
  Settle();
  EXPECT_EQ(InvocationsAt(*server, 14), 0);
  EXPECT_EQ(InvocationsAt(three, 14), 0);
}

TEST_F(RemoteCalls, RemovingKeptCallsReachesOnlyTheSendersOwn) {
  CallSide& one = Join();
  CallSide& two = Join();
  SceneViewEverywhere(2);
  SceneViewEverywhere(3);
  const uint8_t kept = NetworkMessage::kOthers | NetworkMessage::kBuffered;
  ASSERT_TRUE(Call(one, "Hit", Block(2, kept), 1));
  ASSERT_TRUE(Call(one, "Hit", Block(3, kept), 2));
  ASSERT_TRUE(Call(two, "Hit", Block(2, kept), 3));
  ASSERT_TRUE(RunUntil([&] { return server->manager->GetBufferedRPCs().size() == 3; }));

  // Player two asks to remove every call of every player: only its own go.
  LogCapture log;
  two.Enter();
  two.manager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
  ASSERT_TRUE(RunUntil([&] { return server->manager->GetBufferedRPCs().size() == 2; }));
  EXPECT_TRUE(log.Contains("1 RPC function were removed with RemoveRPC"));
  for (const BufferedRPC& call : server->manager->GetBufferedRPCs()) EXPECT_EQ(call.playerID, 1);
  // A client never acts on a removal it receives.
  one.Enter();
  NetKit::BitStream remove;
  NetworkMessage::WriteRemoveBufferedCalls(remove, {});
  NetKit::Packet packet = MakePacket(StreamBytes(remove), one.manager->GetServerAddress());
  log.Clear();
  one.manager->DispatchPacket(packet);
  EXPECT_TRUE(log.Contains("Request to remove buffered calls from", true));

  // The server itself: by view (zero: any), player (-1: any) and group mask.
  server->Enter();
  server->manager->RemoveRPCs(1, NetworkViewID::Scene(3, 0), 0xFFFFFFFFu);
  ASSERT_EQ(server->manager->GetBufferedRPCs().size(), 1u);
  server->manager->RemoveRPCs(-1, NetworkViewID(), 0x2u);  // group 0 is not in the mask
  EXPECT_EQ(server->manager->GetBufferedRPCs().size(), 1u);
  server->manager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
  EXPECT_TRUE(server->manager->GetBufferedRPCs().empty());

  // Kept calls are capped per player.
  server->manager->SetMaximumKeptCallsPerPlayer(1);
  ASSERT_TRUE(Call(one, "Hit", Block(2, kept), 4));
  ASSERT_TRUE(Call(one, "Hit", Block(2, kept), 5));
  ASSERT_TRUE(RunUntil([&] { return InvocationsAt(*server, 4) == 1; }));
  Settle();
  EXPECT_EQ(server->manager->GetBufferedRPCs().size(), 1u);
  EXPECT_EQ(InvocationsAt(*server, 5), 0);
  EXPECT_TRUE(log.Contains("Buffered call 'Hit' of player 1 refused: it already has 1 kept calls"));
}

// Kept calls with parameters of `bytes` bytes each: capped in bytes per player and in all.
TEST_F(RemoteCalls, KeptCallsAreCappedInBytesPerPlayerAndInAll) {
  CallSide& one = Join();
  CallSide& two = Join();
  SceneViewEverywhere(2);
  const uint8_t kept = NetworkMessage::kAll | NetworkMessage::kBuffered;
  auto callWith = [&](CallSide& from, int32_t argument, size_t bytes) {
    NetKit::BitStream parameters;
    NetworkMessage::WriteCallBlock(parameters, Block(2, kept));
    parameters.Write(argument);
    std::vector<uint8_t> filler(bytes, 0x5A);
    parameters.WriteBytes(filler.data(), filler.size());
    const uint64_t timestamp = 4000;
    return from.manager->GetPeer().RPC("Hit", &parameters, NetKit::kHighPriority,
                                       NetKit::kReliableOrdered, 0,
                                       from.manager->GetServerAddress(), false, &timestamp);
  };
  server->manager->SetMaximumKeptBytes(4096, 6144);
  LogCapture log;
  // Player one: two calls of 2000 bytes fit its 4096, a third does not.
  for (int32_t argument : {1, 2, 3}) ASSERT_TRUE(callWith(one, argument, 2000));
  ASSERT_TRUE(RunUntil([&] { return log.Contains("of player 1 refused", true); }));
  // Player two: its first fits the 6144 of all kept calls, its second (within its own share)
  // does not.
  for (int32_t argument : {4, 5}) ASSERT_TRUE(callWith(two, argument, 2000));
  // A refused call is not run either.
  ASSERT_TRUE(RunUntil([&] { return log.Contains("of player 2 refused", true); }));
  Settle();
  for (int32_t argument : {1, 2, 4}) EXPECT_EQ(InvocationsAt(*server, argument), 1) << argument;
  std::vector<int32_t> keptPlayers;
  for (const BufferedRPC& call : server->manager->GetBufferedRPCs())
    keptPlayers.push_back(call.playerID);
  EXPECT_EQ(keptPlayers, (std::vector<int32_t>{1, 1, 2}));
  // About 2015 bytes each: the name, the call block, the argument and the 2000.
  EXPECT_TRUE(log.Contains("Buffered call 'Hit' of player 1 refused: 20", true)) << log.Console();
  EXPECT_TRUE(log.Contains("Buffered call 'Hit' of player 2 refused: 20", true));
  // A late joiner gets the three kept calls and nothing of the refused ones.
  CallSide& three = Join(
      [](CallSide& side) { side.AddView(side.MakeObject("Target"), NetworkViewID::Scene(2, 0)); });
  ASSERT_TRUE(RunUntil([&] { return InvocationsAt(three, 4) == 1; }));
  Settle();
  for (int32_t argument : {1, 2, 4}) EXPECT_EQ(InvocationsAt(three, argument), 1) << argument;
  for (int32_t argument : {3, 5}) EXPECT_EQ(InvocationsAt(three, argument), 0) << argument;
}

// One host (127.0.0.3) with seventeen connections floods kept calls, each of them within its
// own share, while the server is on 127.0.0.1: the host holds at most its share of the budget,
// and a player on another host (127.0.0.2), there already or joining after the flood, still has
// its kept call kept, run and replayed.
TEST_F(RemoteCalls, OneHostWithManyConnectionsHoldsOnlyItsShareOfKeptCalls) {
  const uint8_t kept = NetworkMessage::kAll | NetworkMessage::kBuffered;
  auto callWith = [&](CallSide& from, int32_t argument) {
    NetKit::BitStream parameters;
    NetworkMessage::WriteCallBlock(parameters, Block(2, kept));
    parameters.Write(argument);
    std::vector<uint8_t> filler(1000, 0x5A);
    parameters.WriteBytes(filler.data(), filler.size());
    const uint64_t timestamp = 4000;
    return from.manager->GetPeer().RPC("Hit", &parameters, NetKit::kHighPriority,
                                       NetKit::kReliableOrdered, 0,
                                       from.manager->GetServerAddress(), false, &timestamp);
  };
  auto on = [](const char* address) {
    return [address](CallSide& side) {
      side.manager->SetBindAddress(address);
      side.AddView(side.MakeObject("Target"), NetworkViewID::Scene(2, 0));
    };
  };
  // Scaled down: four calls a player, sixteen players' worth in all.
  constexpr size_t kPerPlayer = 4096, kTotal = 16 * kPerPlayer;
  for (const bool otherFirst : {true, false}) {
    SCOPED_TRACE(otherFirst ? "the other player there first" : "the other player joins later");
    clients.clear();
    StartServer(20);
    server->manager->SetMaximumKeptBytes(kPerPlayer, kTotal);
    server->AddView(server->MakeObject("Target"), NetworkViewID::Scene(2, 0));
    CallSide* other = otherFirst ? &Join(on("127.0.0.2")) : nullptr;
    std::vector<CallSide*> flood;
    for (int i = 0; i < 17; ++i) flood.push_back(&Join(on("127.0.0.3")));
    LogCapture log;
    int32_t argument = 0;
    for (CallSide* side : flood)
      for (int i = 0; i < 5; ++i) ASSERT_TRUE(callWith(*side, ++argument));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("share of its host 127.0.0.3 (", true); }));
    Settle();
    if (other == nullptr) other = &Join(on("127.0.0.2"));
    const int32_t mine = otherFirst ? 998 : 999;
    ASSERT_TRUE(callWith(*other, mine));
    ASSERT_TRUE(RunUntil([&] { return InvocationsAt(*server, mine) == 1; })) << log.Console();
    size_t floodBytes = 0;
    bool otherKept = false;
    for (const BufferedRPC& call : server->manager->GetBufferedRPCs()) {
      if (call.address.ip == flood[0]->manager->GetPeer().GetOwnAddress().ip)
        floodBytes += call.Bytes();
      otherKept = otherKept || call.address.ip == other->manager->GetPeer().GetOwnAddress().ip;
    }
    EXPECT_TRUE(otherKept);
    // The hosts during the flood: the server's, the flood's and, when there, the other's.
    const size_t share = kTotal / (otherFirst ? 3 : 2);
    EXPECT_LE(floodBytes, share);
    EXPECT_GT(floodBytes, share - 2 * 1100);
    // A late joiner gets the other host's call.
    CallSide& late = Join(on("127.0.0.4"));
    ASSERT_TRUE(RunUntil([&] { return InvocationsAt(late, mine) == 1; }));
  }
}

// A player that leaves and joins again (a new id, the same host) does not get a new share:
// the calls a departed player left behind still count for its address.
TEST_F(RemoteCalls, TheKeptCallCapSurvivesLeavingAndJoiningAgain) {
  server->manager->SetMaximumKeptCallsPerPlayer(3);
  const uint8_t kept = NetworkMessage::kAll | NetworkMessage::kBuffered;
  LogCapture log;
  server->AddView(server->MakeObject("Target"), NetworkViewID::Scene(2, 0));
  int32_t argument = 0;
  for (int round = 0; round < 2; ++round) {
    CallSide& player = Join([](CallSide& side) {
      side.AddView(side.MakeObject("Target"), NetworkViewID::Scene(2, 0));
    });
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Call(player, "Hit", Block(2, kept), ++argument));
    const std::string refused = "of player " + std::to_string(round + 1) + " refused";
    ASSERT_TRUE(RunUntil([&] { return log.Contains(refused, true); }));
    Settle();
    player.Enter();
    player.manager->Disconnect(200);
    ASSERT_TRUE(RunUntil([&] { return server->manager->GetConnectionCount() == 0; }));
  }
  EXPECT_EQ(server->manager->GetBufferedRPCs().size(), 3u);
  EXPECT_TRUE(log.Contains("Buffered call 'Hit' of player 2 refused: it already has 3 kept calls"))
      << log.Console();
  CallSide& late = Join(
      [](CallSide& side) { side.AddView(side.MakeObject("Target"), NetworkViewID::Scene(2, 0)); });
  ASSERT_TRUE(RunUntil([&] { return InvocationsAt(late, 3) == 1; }));
  Settle();
  int replayed = 0;
  for (const Invocation& i : g_Invocations) replayed += i.where == late.manager.manager;
  EXPECT_EQ(replayed, 3);
}

TEST_F(RemoteCalls, CallsForMissingViewsOrDisabledGroupsAreNotInvoked) {
  CallSide& one = Join();
  SceneViewEverywhere(4);
  LogCapture log;
  ASSERT_TRUE(Call(one, "Hit", Block(99, NetworkMessage::kOthers), 21));
  ASSERT_TRUE(RunUntil([&] {
    return log.Contains(
        "Could't invoke RPC function 'Hit' because the networkView 'SceneID: 99 "
        "Level Prefix: 0' doesn't exist");
  }));
  EXPECT_TRUE(log.Contains(
      "View ID SceneID: 99 Level Prefix: 0 not found during lookup. Strange behaviour may occur"));
  server->manager->GetPlayer(1)->receiveGroupMask = 0;
  ASSERT_TRUE(Call(one, "Hit", Block(4, NetworkMessage::kOthers), 22));
  ASSERT_TRUE(RunUntil([&] {
    return log.Contains("RPC Hit is ignored since the group of the network view is disabled.");
  }));
  EXPECT_TRUE(g_Invocations.empty());
}

namespace {

NetKit::BitStream InstantiateCall(std::vector<NetworkViewID> views, uint8_t component = 255,
                                  int32_t group = 0, uint32_t lastGUIDWord = kPrefabGUID[3]) {
  NetworkMessage::InstantiateParameters p;
  p.group = group;
  for (int i = 0; i < 3; ++i) p.prefab[i] = kPrefabGUID[i];
  p.prefab[3] = lastGUIDWord;
  p.componentIndex = component;
  p.position = {1, 2, 3};
  p.views = std::move(views);
  NetKit::BitStream stream;
  NetworkMessage::WriteInstantiateParameters(stream, p);
  return stream;
}

bool SendToServer(CallSide& from, const char* name, const NetKit::BitStream& parameters) {
  uint64_t time = 7000;
  return from.manager->GetPeer().RPC(name, &parameters, NetKit::kHighPriority,
                                     NetKit::kReliableOrdered, 0, from.manager->GetServerAddress(),
                                     false, &time);
}

// The views of the instantiated copies on a side (the prefab's own have no id).
std::vector<NetworkView*> CopiesOn(CallSide& side) {
  std::vector<NetworkView*> views;
  for (auto& view : side.manager->GetAllViews())
    if (!view->GetViewID().IsUnassigned()) views.push_back(view.GetData());
  return views;
}

}  // namespace

TEST_F(RemoteCalls, InstantiationsCarryTheSendersIdsEverywhereAndDestroysNeedTheOwner) {
  CallSide& one = Join();
  CallSide& two = Join();
  for (CallSide* side : Sides()) side->MakePrefab();
  const int32_t first = one.manager->GetViewIDAllocator().GetAvailableRanges()[0].first;
  const std::vector<NetworkViewID> ids = {NetworkViewID::Allocated(uint32_t(first + 1)),
                                          NetworkViewID::Allocated(uint32_t(first + 2)),
                                          NetworkViewID::Allocated(uint32_t(first + 3))};
  ASSERT_TRUE(SendToServer(one, NetworkMessage::kInstantiateProcedure, InstantiateCall(ids)));
  ASSERT_TRUE(RunUntil([&] { return CopiesOn(two).size() == 3; }));
  EXPECT_EQ(CopiesOn(*server).size(), 3u);
  ASSERT_EQ(server->manager->GetBufferedRPCs().size(), 1u);
  // Depth first: the root's view takes the first id, the children the next ones in order.
  for (CallSide* side : {server.get(), &two}) {
    side->Enter();
    NetworkView* root = side->manager->FindView(ids[0]);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetGameObject().GetName(), "Squad(Clone)");
    EXPECT_EQ(root->GetGameObject().QueryComponent<Transform>()->GetPosition(), Vector3f(1, 2, 3));
    EXPECT_STREQ(side->manager->FindView(ids[1])->GetGameObject().GetName(), "Left");
    EXPECT_STREQ(side->manager->FindView(ids[2])->GetGameObject().GetName(), "Right");
  }
  // On the server the copy's views belong to player one.
  EXPECT_EQ(server->manager->FindView(ids[0])->GetOwnerAddress(),
            server->manager->GetPlayer(1)->address);

  // A late joiner gets the kept instantiation.
  CallSide& three = Join([](CallSide& side) { side.MakePrefab(); });
  ASSERT_TRUE(RunUntil([&] { return CopiesOn(three).size() == 3; }));

  // Refused: ids of another player's batch, and any id count mismatch is reported.
  LogCapture log;
  const int32_t others = two.manager->GetViewIDAllocator().GetAvailableRanges()[0].first;
  ASSERT_TRUE(SendToServer(one, NetworkMessage::kInstantiateProcedure,
                           InstantiateCall({NetworkViewID::Allocated(uint32_t(others))})));
  ASSERT_TRUE(RunUntil([&] { return log.Contains("is not one of its own", true); }));
  EXPECT_EQ(server->manager->GetBufferedRPCs().size(), 1u);
  ASSERT_TRUE(SendToServer(one, NetworkMessage::kInstantiateProcedure,
                           InstantiateCall({NetworkViewID::Allocated(uint32_t(first + 4)),
                                            NetworkViewID::Allocated(uint32_t(first + 5))})));
  ASSERT_TRUE(RunUntil([&] {
    return log.Contains(
        "Network.Instantiate received non-matching number of view id's as contained in prefab");
  }));
  // An out-of-range component index and an unknown prefab.
  ASSERT_TRUE(SendToServer(one, NetworkMessage::kInstantiateProcedure, InstantiateCall({}, 5)));
  ASSERT_TRUE(RunUntil(
      [&] { return log.Contains("Network.Instantiate component index is out of bounds."); }));
  ASSERT_TRUE(SendToServer(one, NetworkMessage::kInstantiateProcedure,
                           InstantiateCall({}, 255, 0, 0x7FFFFFFFu)));
  ASSERT_TRUE(RunUntil([&] {
    return log.Contains(
        "Network.Instantiate on the receiving client failed because the asset couldn't be found "
        "in the project");
  }));

  // The prefab's second component (its view) copies the whole object; an instantiation in a
  // group switched off for the sender is neither made nor kept.
  const size_t keptBefore = server->manager->GetBufferedRPCs().size();
  const size_t copiesBefore = CopiesOn(two).size();
  ASSERT_TRUE(SendToServer(one, NetworkMessage::kInstantiateProcedure,
                           InstantiateCall({NetworkViewID::Allocated(uint32_t(first + 6))}, 1)));
  ASSERT_TRUE(RunUntil([&] { return CopiesOn(two).size() == copiesBefore + 1; }));
  EXPECT_EQ(server->manager->GetBufferedRPCs().size(), keptBefore + 1);
  server->manager->GetPlayer(1)->receiveGroupMask = ~(1u << 2);
  log.Clear();
  ASSERT_TRUE(
      SendToServer(one, NetworkMessage::kInstantiateProcedure,
                   InstantiateCall({NetworkViewID::Allocated(uint32_t(first + 7))}, 255, 2)));
  ASSERT_TRUE(RunUntil([&] {
    return log.Contains(
        "Network.Instantiate was ignored since the group of the network view is disabled.");
  }));
  Settle();
  EXPECT_EQ(server->manager->GetBufferedRPCs().size(), keptBefore + 1);
  EXPECT_EQ(CopiesOn(two).size(), copiesBefore + 1);
  server->manager->GetPlayer(1)->receiveGroupMask = 0xFFFFFFFFu;

  // A destroy of an unknown view is reported, and still relayed (in group 0) to the others.
  NetKit::BitStream unknown;
  NetworkMessage::WriteDestroyParameters(unknown, NetworkViewID::Allocated(uint32_t(first + 40)));
  two.manager->SetDebugLevel(0);
  log.Clear();
  ASSERT_TRUE(SendToServer(one, NetworkMessage::kDestroyProcedure, unknown));
  ASSERT_TRUE(RunUntil([&] {
    return log.Count(
               "Couldn't perform remote Network.Destroy because the network view "
               "'AllocatedID: " +
               std::to_string(first + 40) + "' could not be located.") == 3;
  }));

  // Destroy: player two may not destroy player one's copy; player one may.
  NetKit::BitStream destroy;
  NetworkMessage::WriteDestroyParameters(destroy, ids[0]);
  ASSERT_TRUE(SendToServer(two, NetworkMessage::kDestroyProcedure, destroy));
  ASSERT_TRUE(RunUntil([&] { return log.Contains("it does not own the view", true); }));
  server->Enter();
  EXPECT_NE(server->manager->FindView(ids[0]), nullptr);
  ASSERT_TRUE(SendToServer(one, NetworkMessage::kDestroyProcedure, destroy));
  ASSERT_TRUE(RunUntil([&] {
    server->Enter();
    bool gone = true;
    for (auto& view : server->manager->GetAllViews()) gone &= view->GetViewID() != ids[0];
    two.Enter();
    for (auto& view : two.manager->GetAllViews()) gone &= view->GetViewID() != ids[0];
    return gone;
  }));
  // Destroys are not kept (the kept calls: the first copy, the mismatch, the refused index and
  // the unknown prefab, which are relayed like any other, and the copy of the component).
  EXPECT_EQ(server->manager->GetBufferedRPCs().size(), 5u);
}
