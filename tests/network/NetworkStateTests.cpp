// State synchronisation between a server and its clients, each a network manager with its own
// peer over UDP on 127.0.0.1 and its own views (the manager slot is switched to the manager
// whose turn it is): initial states and delta updates per observed type, modes 1 and 2, a
// player joining while the state changes, groups switched off, an unsupported observed
// component, and the receiving side's checks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "NetworkManagerTestKit.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationState.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "network/BitstreamPacker.h"
#include "network/NetworkMessages.h"
#include "network/NetworkView.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;
using NetKit::SystemAddress;

namespace {

// A manager and the scene objects that belong to its side.
struct StateSide : SessionSide {
  // Instance ids rather than pointers, because a test may destroy an object itself; the destructor
  // then finds nothing under the id and skips it.
  std::vector<SInt32> objects;
  // A scene object with a view of the scene id observing `observed` (a Transform by default).
  NetworkView& MakeView(uint32_t sceneID, int mode, const char* observed = nullptr) {
    // The new view links itself to the manager in the slot, so this side's manager has to be there
    // before anything is created.
    Enter();
    GameObject& object = CreateGameObject("Synced", "Transform", nullptr);
    objects.push_back(object.GetInstanceID());
    Korva::Component* target = nullptr;
    // Without a name the target stays null and the view keeps the Transform it observes from its
    // creation.
    if (observed != nullptr) target = AddComponentByName(object, observed);
    auto& view = *static_cast<NetworkView*>(AddComponentByName(object, "NetworkView"));
    view.SetStateSynchronization(mode);
    // The objects of the two sides know nothing of each other. The same scene id with prefix 0 is
    // all that pairs a sending view with its receiving one.
    view.SetViewIDDirect(NetworkViewID::Scene(sceneID, 0));
    if (target != nullptr) view.SetObserved(target);
    // Relinked in the list its mode names.
    view.RemoveFromManager();
    view.AddToManager();
    return view;
  }
  ~StateSide() {
    // The views must unlink from their own manager, so it goes back into the slot before the
    // objects are destroyed. The slot is emptied last, before the base part of the side is torn
    // down.
    Enter();
    for (SInt32 id : objects)
      if (auto* object = static_cast<GameObject*>(Object::LookupInstanceID(id)))
        DestroyGameObjectHierarchy(*object);
    SetManagerInContext(kNetworkManagerSlot, nullptr);
  }
};

Transform& TransformOf(NetworkView& view) {
  // Dereferenced unchecked: this holds for objects from MakeView, which are created with a
  // Transform.
  return *view.GetGameObject().QueryComponent<Transform>();
}

// Each test gets a fresh time and physics manager, a started server, and as many clients as it
// joins. State is sent only where a test calls SendTick, and received while RunUntil or Settle
// runs the sides' frames.
class NetworkState : public SessionTest<StateSide> {
 protected:
  // Both managers are in their slots before the server starts, since the bodies and colliders that
  // tests add later need the physics manager in place.
  void SetUp() override {
    m_Time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, m_Time);
    m_Physics = NewObject<PhysicsManager>();
    SetManagerInContext(kPhysicsManagerSlot, m_Physics);
    m_Physics->AwakeFromLoad(kAwakeFromLoad);
    StartServer();
  }
  // The reverse of SetUp: the session goes first, while the managers its objects use still exist.
  // Each slot is cleared before its object is destroyed, so it is not left pointing at a dead one.
  void TearDown() override {
    StopSession();
    SetManagerInContext(kPhysicsManagerSlot, nullptr);
    DestroyObjectNow(m_Physics);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(m_Time);
  }
  // Every client joins with debug level 2, because the tests count the "Received state update"
  // lines it logs. The server keeps its own level, which a test raises when it needs the sending
  // lines.
  StateSide& Join() {
    return SessionTest::Join([](StateSide& side) { side.manager->SetDebugLevel(2); });
  }
  // One send pass at a moment the test picks, so the messages of each tick can be counted. It does
  // not deliver anything; the caller still has to run frames.
  void SendTick() {
    server->Enter();
    server->manager->SendStates();
  }

  TimeManager* m_Time = nullptr;
  PhysicsManager* m_Physics = nullptr;
};

}  // namespace

TEST_F(NetworkState, TransformsReachTheClientsWithInitialStatesThenDeltasInModeOne) {
  StateSide& one = Join();
  // Both views exist before the first tick, as a state that arrives for an unknown id is dropped.
  NetworkView& sent = server->MakeView(1, NetworkView::kReliableDeltaCompressed);
  NetworkView& received = one.MakeView(1, NetworkView::kReliableDeltaCompressed);
  // The rotation has unit length (0.36 + 0.64 = 1).
  TransformOf(sent).SetLocalTRS({1, 2, 3}, Quaternionf(0, 0.6f, 0, 0.8f), {2, 2, 2});
  LogCapture log;
  SendTick();
  ASSERT_TRUE(RunUntil([&] { return received.GetInitialReceived(); })) << log.Console();
  EXPECT_EQ(TransformOf(received).GetLocalPosition(), Vector3f(1, 2, 3));
  EXPECT_EQ(TransformOf(received).GetLocalScale(), Vector3f(2, 2, 2));
  EXPECT_FLOAT_EQ(TransformOf(received).GetLocalRotation().y, 0.6f);
  // These images are the packed values each side keeps as the base for the next delta. If they
  // differed, later deltas would be applied to the wrong state.
  EXPECT_EQ(received.GetLastReceivedState(), sent.GetLastSentState());
  EXPECT_EQ(sent.GetLastSentState().size(), 40u);  // 3 + 4 + 3 floats

  // A transform that stands still sends nothing more.
  log.Clear();
  for (int i = 0; i < 3; ++i) SendTick();
  // Settle runs frames without a condition, so that a message sent by mistake would have arrived
  // before the zero is checked.
  Settle();
  EXPECT_EQ(log.Count("Received state update for view ID SceneID: 1 Level Prefix: 0\n"), 0);

  // A move goes out as a delta; the image stays the same on both sides.
  TransformOf(sent).SetLocalTRS({1, 5, 3}, Quaternionf(0, 0.6f, 0, 0.8f), {2, 2, 2});
  SendTick();
  // The initial flag is already set by now, so the wait has to be on the moved value itself.
  ASSERT_TRUE(
      RunUntil([&] { return TransformOf(received).GetLocalPosition() == Vector3f(1, 5, 3); }));
  EXPECT_EQ(received.GetLastReceivedState(), sent.GetLastSentState());
  // A move below the threshold is not a change.
  TransformOf(sent).SetLocalTRS({1, 5.000001f, 3}, Quaternionf(0, 0.6f, 0, 0.8f), {2, 2, 2});
  // The step is about 0.000001, a tenth of the 0.00001 that StateBody below uses for positions.
  log.Clear();
  SendTick();
  Settle();
  EXPECT_EQ(log.Count("Received state update for view ID SceneID: 1 Level Prefix: 0\n"), 0);
}

// Two views run side by side: id 2 in mode two, which repeats its state each tick, and id 3 in
// mode one, which is silent while nothing changes. The second half looks at one tick that has to
// serve an old and a new player differently.
TEST_F(NetworkState, ModeTwoSendsEveryTickAndAJoinerGetsTheInitialStateWhileOthersGetUpdates) {
  StateSide& one = Join();
  NetworkView& unreliable = server->MakeView(2, NetworkView::kUnreliable);
  NetworkView& moving = server->MakeView(3, NetworkView::kReliableDeltaCompressed);
  NetworkView& unreliableOne = one.MakeView(2, NetworkView::kUnreliable);
  NetworkView& movingOne = one.MakeView(3, NetworkView::kReliableDeltaCompressed);
  SendTick();
  ASSERT_TRUE(RunUntil(
      [&] { return unreliableOne.GetInitialReceived() && movingOne.GetInitialReceived(); }));
  LogCapture log;
  const char* update = "Received state update for view ID SceneID: 2 Level Prefix: 0\n";
  for (int i = 0; i < 3; ++i) {
    SendTick();
    // Each update is awaited before the next tick, so the count rises one at a time and cannot
    // jump past the value being waited for.
    ASSERT_TRUE(RunUntil([&] { return log.Count(update) == i + 1; }));
  }
  Settle();
  EXPECT_EQ(log.Count(update), 3);
  EXPECT_EQ(log.Count("Received state update for view ID SceneID: 3 Level Prefix: 0\n"), 0);

  // A second player joins while the object moves: in one tick the first player gets an
  // update and the second the initial state; both end with the server's image.
  TransformOf(moving).SetLocalTRS({4, 0, 0}, Quaternionf(0, 0, 0, 1), {1, 1, 1});
  // This tick takes the first player to x = 4 before the second has joined. The next one, at x =
  // 5, is then an update for the first and the whole state for the second.
  SendTick();
  StateSide& two = Join();
  NetworkView& movingTwo = two.MakeView(3, NetworkView::kReliableDeltaCompressed);
  // View 2 is sent on every tick to the newcomer as well, so it needs a view to receive it.
  two.MakeView(2, NetworkView::kUnreliable);
  TransformOf(moving).SetLocalTRS({5, 0, 0}, Quaternionf(0, 0, 0, 1), {1, 1, 1});
  // The server's level is raised only now, as the lines about sending are its own.
  server->manager->SetDebugLevel(2);
  log.Clear();
  SendTick();
  EXPECT_EQ(log.Count("Sending generic state update, broadcast on, view ID 'SceneID: 3 Level "
                      "Prefix: 0'\n"),
            1);
  EXPECT_EQ(log.Count("Sending generic initial state update, broadcast on, view ID 'SceneID: 3 "
                      "Level Prefix: 0'\n"),
            1);
  ASSERT_TRUE(RunUntil([&] {
    return TransformOf(movingOne).GetLocalPosition() == Vector3f(5, 0, 0) &&
           TransformOf(movingTwo).GetLocalPosition() == Vector3f(5, 0, 0);
  }));
  EXPECT_EQ(movingOne.GetLastReceivedState(), moving.GetLastSentState());
  EXPECT_EQ(movingTwo.GetLastReceivedState(), moving.GetLastSentState());
  (void)unreliable;
}

TEST_F(NetworkState, RigidbodiesAndAnimationStatesArriveThroughTheirSetters) {
  StateSide& one = Join();
  NetworkView& body = server->MakeView(4, NetworkView::kReliableDeltaCompressed, "Rigidbody");
  NetworkView& bodyOne = one.MakeView(4, NetworkView::kReliableDeltaCompressed, "Rigidbody");
  // The observed component is the Rigidbody itself, so the cast relies on the name given to
  // MakeView.
  auto& rigidbody = static_cast<Rigidbody&>(*body.GetObserved());
  rigidbody.SetPosition({0, 3, 0});
  rigidbody.SetVelocity({1, 0, 0});
  rigidbody.SetAngularVelocity({0, 0, 2});
  SendTick();
  ASSERT_TRUE(RunUntil([&] { return bodyOne.GetInitialReceived(); }));
  auto& rigidbodyOne = static_cast<Rigidbody&>(*bodyOne.GetObserved());
  EXPECT_EQ(rigidbodyOne.GetPosition(), Vector3f(0, 3, 0));
  EXPECT_EQ(rigidbodyOne.GetVelocity(), Vector3f(1, 0, 0));
  EXPECT_EQ(rigidbodyOne.GetAngularVelocity(), Vector3f(0, 0, 2));
  EXPECT_EQ(bodyOne.GetLastReceivedState(), body.GetLastSentState());

  NetworkView& animated = server->MakeView(5, NetworkView::kReliableDeltaCompressed, "Animation");
  NetworkView& animatedOne = one.MakeView(5, NetworkView::kReliableDeltaCompressed, "Animation");
  std::vector<AnimationClip*> clips;
  // Each side gets clip objects of its own under the same two names, so the sides have only names
  // and order in common. The pointers are also gathered in `clips` for the clean-up at the end.
  for (NetworkView* view : {&animated, &animatedOne}) {
    auto& animation = static_cast<Animation&>(*view->GetObserved());
    Animation::Clips own;
    for (const char* name : {"walk", "run"}) {
      AnimationClip* clip = NewObject<AnimationClip>();
      clip->SetName(name);
      clips.push_back(clip);
      own.push_back(clip);
    }
    animation.SetClips(own);
  }
  auto& animation = static_cast<Animation&>(*animated.GetObserved());
  AnimationState* run = animation.GetState("run");
  ASSERT_NE(run, nullptr);
  // Only "run" is changed. Finding "walk" still disabled on the client shows that the values
  // reached the right state.
  run->SetEnabled(true);
  run->SetWeight(0.5f);
  run->SetTime(1.25f);
  SendTick();
  ASSERT_TRUE(RunUntil([&] { return animatedOne.GetInitialReceived(); }));
  auto& animationOne = static_cast<Animation&>(*animatedOne.GetObserved());
  AnimationState* runOne = animationOne.GetState("run");
  ASSERT_NE(runOne, nullptr);
  EXPECT_TRUE(runOne->IsEnabled());
  EXPECT_FLOAT_EQ(runOne->GetWeight(), 0.5f);
  EXPECT_FLOAT_EQ(float(runOne->GetTime()), 1.25f);
  EXPECT_FALSE(animationOne.GetState("walk")->IsEnabled());
  EXPECT_EQ(animatedOne.GetLastReceivedState(), animated.GetLastSentState());
  // The Animation components refer to the clips, so their objects go first, each with its own
  // side's manager in the slot. The side's destructor later finds these ids gone and passes over
  // them.
  server->Enter();
  DestroyGameObjectHierarchy(animated.GetGameObject());
  one.Enter();
  DestroyGameObjectHierarchy(animatedOne.GetGameObject());
  for (AnimationClip* clip : clips) DestroyObjectNow(clip);
}

TEST_F(NetworkState, GroupsSwitchedOffAndUnsupportedObservedComponentsSendNothing) {
  StateSide& one = Join();
  NetworkView& grouped = server->MakeView(6, NetworkView::kUnreliable);
  grouped.SetGroup(3);
  PlayerEntry* player = server->manager->GetPlayer(one.manager->GetPlayerID());
  ASSERT_NE(player, nullptr);
  // Clears bit 3 alone: a mask of all ones becomes 0xFFFFFFF7, so the other groups still go to
  // this player.
  player->sendGroupMask &= ~(1u << 3);
  NetworkView& collider = server->MakeView(7, NetworkView::kUnreliable, "BoxCollider");
  LogCapture log;
  SendTick();
  SendTick();
  // A state held back must not count as sent. Otherwise the player would later get updates without
  // an initial state, and the receiver ignores those.
  EXPECT_FALSE(grouped.GetInitialSent(player->scopeIndex));
  // The line comes once per tick, and two ticks were run.
  EXPECT_EQ(log.Count("Network View synchronization of  BoxCollider is not supported. Pack the "
                      "state manually from a script."),
            2);
  // The client's views are made before Settle runs its frames, so a stray state would log the line
  // searched for below. For a missing view the wording differs and would slip through.
  one.MakeView(6, NetworkView::kUnreliable);
  one.MakeView(7, NetworkView::kUnreliable);
  Settle();
  EXPECT_FALSE(log.Contains("Received state update for view ID", true));
  (void)collider;
}

namespace {

// A state message as a peer would send it for the view, with the transform's three values.
std::vector<uint8_t> StateBody(uint8_t id, const NetworkViewID& view, const Vector3f& position,
                               bool delta) {
  // Builds the message in the order it is read: header, then position, rotation and scale. The
  // tests pass id 128 for an initial state and 127 for an update.
  NetKit::BitStream stream;
  NetworkMessage::StateHeader header;
  header.id = id;
  header.time = 2500;
  header.view = view;
  NetworkMessage::WriteStateHeader(stream, header);
  // The image starts empty on every call, so a body never depends on the one built before. Without
  // delta the packer gets no image, which suits the views in mode two.
  std::vector<uint8_t> image;
  BitstreamPacker packer(stream, delta ? &image : nullptr, nullptr, 0, false);
  Vector3f p = position, s(1, 1, 1);
  Quaternionf r(0, 0, 0, 1);
  // The values carry no names in the stream, so this order has to match the one in which the
  // receiver unpacks a Transform.
  packer.Serialize(p, 0.00001f);
  packer.Serialize(r, 0.0001f);
  packer.Serialize(s, 0.00001f);
  return StreamBytes(stream);
}

}  // namespace

TEST_F(NetworkState, ArrivingStatesAreCheckedForViewGroupSenderAndOwner) {
  StateSide& one = Join();
  NetworkView& own = one.MakeView(8, NetworkView::kReliableDeltaCompressed);
  NetworkView& scene = one.MakeView(9, NetworkView::kReliableDeltaCompressed);
  one.Enter();
  const SystemAddress serverAddress = one.manager->GetServerAddress();
  // With the client's own address as owner, view 8 counts as its own and the server may not move
  // it. View 9 keeps no owner.
  own.SetOwnerAddress(one.manager->GetPeer().GetOwnAddress());
  // Hands a packet with a chosen sender straight to the manager, so its effect can be checked at
  // once without waiting. The body is taken by value because it is moved into the packet.
  auto dispatch = [&](StateSide& side, std::vector<uint8_t> body, SystemAddress from) {
    side.Enter();
    NetKit::Packet packet = MakePacket(std::move(body), from);
    side.manager->DispatchPacket(packet);
  };
  const NetworkViewID nine = NetworkViewID::Scene(9, 0);
  // Each case breaks one condition: the view exists, it is not the client's own, the sender is the
  // server, an initial state came first. `what` names the case in a failure.
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    SystemAddress from;
    std::vector<std::string> lines;
  } cases[] = {
      {"a missing view",
       StateBody(128, NetworkViewID::Scene(77, 0), {}, true),
       serverAddress,
       {"View ID SceneID: 77 Level Prefix: 0 not found during lookup. Strange behaviour may occur",
        "Received state update for view id' SceneID: 77 Level Prefix: 0' but the NetworkView "
        "doesn't exist"}},
      {"an own view",
       StateBody(128, NetworkViewID::Scene(8, 0), {}, true),
       serverAddress,
       {"State update for an object this players owns has been received. Packet was ignored."}},
      {"someone but the server",
       StateBody(128, nine, {}, true),
       SystemAddress::FromOctets(127, 0, 0, 1, 40999),
       {"State update was received from someone else than the server. Packet was ignored. "
        "Sender was 127.0.0.1:40999"}},
      {"an update before any initial state",
       StateBody(127, nine, {1, 0, 0}, true),
       serverAddress,
       {"Received state update for view ID SceneID: 9 Level Prefix: 0 but no initial state has "
        "ever been sent. Ignoring message.\n"}},
  };
  for (Case& c : cases) {
    LogCapture log;
    dispatch(one, c.body, c.from);
    for (const std::string& line : c.lines) EXPECT_TRUE(log.Contains(line)) << c.what;
    // View 9 has to stay untouched by all the cases, as the steps after the loop start from a view
    // that has received nothing.
    EXPECT_FALSE(scene.GetInitialReceived()) << c.what;
  }
  // After an initial state, deltas apply.
  dispatch(one, StateBody(128, nine, {1, 0, 0}, true), serverAddress);
  EXPECT_EQ(TransformOf(scene).GetLocalPosition(), Vector3f(1, 0, 0));
  dispatch(one, StateBody(127, nine, {2, 0, 0}, true), serverAddress);
  EXPECT_EQ(TransformOf(scene).GetLocalPosition(), Vector3f(2, 0, 0));
  // A receive mask without the group drops it.
  one.manager->GetPlayer(0)->receiveGroupMask = 0;
  {
    LogCapture log;
    // The entry with id 0 is the server's. Its mask is now 0, so group 0, where the view is, is
    // closed along with the others.
    dispatch(one, StateBody(127, nine, {3, 0, 0}, true), serverAddress);
    EXPECT_TRUE(
        log.Contains("Received state update for view 'SceneID: 9 Level Prefix: 0' and "
                     "ignored it because the channel 0 is disabled.\n"));
  }
  EXPECT_EQ(TransformOf(scene).GetLocalPosition(), Vector3f(2, 0, 0));

  // On the server only the owner moves a view: a scene view has none among the players.
  NetworkView& onServer = server->MakeView(9, NetworkView::kReliableDeltaCompressed);
  const SystemAddress player = server->manager->GetPlayers()[0].address;
  LogCapture log;
  dispatch(*server, StateBody(128, nine, {5, 0, 0}, true), player);
  EXPECT_FALSE(onServer.GetInitialReceived());
  EXPECT_TRUE(log.Contains("which does not own it, was ignored", true));
  onServer.SetOwnerAddress(player);
  // The same body that was refused a moment ago is now applied; the owner address is all that has
  // changed.
  dispatch(*server, StateBody(128, nine, {5, 0, 0}, true), player);
  EXPECT_EQ(TransformOf(onServer).GetLocalPosition(), Vector3f(5, 0, 0));
  // A receiving view whose observed component is not supported, or gone.
  NetworkView& unsupported = server->MakeView(10, NetworkView::kUnreliable, "BoxCollider");
  // Without an owner the packet would be refused for its sender before the observed component is
  // looked at.
  unsupported.SetOwnerAddress(player);
  log.Clear();
  dispatch(*server, StateBody(128, NetworkViewID::Scene(10, 0), {}, false), player);
  EXPECT_TRUE(
      log.Contains("Network View synchronization error. Received packet but the observed "
                   "class is not supported as a synchronization type"));
  // Only the component goes. The view remains and is found by its id, but what it observes no
  // longer resolves.
  DestroyObjectImmediate(unsupported.GetObserved());
  dispatch(*server, StateBody(128, NetworkViewID::Scene(10, 0), {}, false), player);
  EXPECT_TRUE(
      log.Contains("Receiving state for an object whose network view exists but the "
                   "observed object no longer exists"));

  // A truncated state keeps what was received.
  std::vector<uint8_t> cut = StateBody(127, nine, {6, 0, 0}, true);
  // The cut takes the end of the packet, while the position is packed first. That the view stays
  // at 5 shows that a state is applied whole or not at all.
  cut.resize(cut.size() - 6);
  dispatch(*server, cut, player);
  EXPECT_EQ(TransformOf(onServer).GetLocalPosition(), Vector3f(5, 0, 0));
  // The kept image is still the complete 40 bytes, so a later delta has a sound base.
  EXPECT_EQ(onServer.GetLastReceivedState().size(), 40u);
}
