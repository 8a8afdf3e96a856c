/*
 * Exercises the manager that stands between the components and the physics kit. Make builds
 * objects, Step advances time, and results are read from the kit's own scene as well as from the
 * messages that fake scripts receive. Triggers, contacts and broken joints travel as records
 * queued in the manager, and DeliverRecords turns them into messages, so several tests push
 * records by hand to control exactly what is delivered. The last test shuts down the kit that the
 * other tests share and has to start it again before it ends.
 */
#include <cmath>
#include <cstring>

#include "CallTrace.h"
#include "DynamicsTestSupport.h"
#include "TransferTestSupport.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/Joint.h"
#include "dynamics/PhysicMaterial.h"
#include "dynamics/Rigidbody.h"
#include "dynamics/SphereCollider.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;

namespace {

class PhysicsManagerTest : public DynamicsTest {};

TEST_F(PhysicsManagerTest, StoredLayoutAndSettingConversions) {
  // Each entry is name, type and flags, with indentation for nesting. The order is the stored
  // order, which the byte offsets used further down depend on.
  EXPECT_EQ(Layout(*m_Physics),
            (std::vector<std::string>{
                "m_Gravity Vector3f 0x200800", "  x float 0x0", "  y float 0x0", "  z float 0x0",
                "m_DefaultMaterial PPtr<PhysicMaterial> 0x800", "  m_FileID SInt32 0x1",
                "  m_PathID SInt32 0x1", "m_BounceThreshold float 0x0", "m_SleepVelocity float 0x0",
                "m_SleepAngularVelocity float 0x0", "m_MaxAngularVelocity float 0x0",
                "m_MinPenetrationForPenalty float 0x0", "m_SolverIterationCount int 0x0",
                "m_RaycastsHitTriggers bool 0x0", "Align", "m_LayerCollisionMatrix vector 0x1",
                "  Array Array 0x0 size 32", "    data UInt32 0x0 x32"}));

  // The settings without fields live in the kit, converted.
  m_Physics->SetBounceThreshold(3.0f);
  m_Physics->SetSleepVelocity(0.5f);
  // The bounce threshold is stored negated (3 becomes -3) and the sleep velocity squared (0.5
  // becomes 0.25). The getter has to undo the square to give 0.5 back.
  EXPECT_FLOAT_EQ(GetPhysicsSDK()->getParameter(NX_BOUNCE_THRESHOLD), -3.0f);
  EXPECT_FLOAT_EQ(GetPhysicsSDK()->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED), 0.25f);
  EXPECT_FLOAT_EQ(m_Physics->GetSleepVelocity(), 0.5f);
  EXPECT_FLOAT_EQ(m_Physics->GetMinPenetrationForPenalty(), PhysicsManager::kDefaultSkinWidth);

  // The binary form: 12 + 8 + 5 * 4 + 4 + 1 (+3 alignment) + 4 + 32 * 4 bytes; iteration
  // counts read back clamped.
  for (auto [stored, expected] : {std::pair{0, 1}, {500, 100}, {7, 7}}) {
    PhysicsManager* source = NewObject<PhysicsManager>();
    // 50 differs from every expected result, so a read that left the count untouched would fail
    // each case.
    source->SetSolverIterationCount(50);
    transfer_test::Bytes bytes = transfer_test::WriteBytes(*source);
    // The size must hold before the patch below, because that patch relies on a fixed offset.
    ASSERT_EQ(bytes.size(), 180u);
    // The iteration count starts at byte 40, after gravity (12), the material reference (8) and
    // five floats (20). Patching the bytes gets 0 and 500 into the reader without passing through
    // the setter.
    std::memcpy(&bytes[40], &stored, 4);
    transfer_test::ReadBytes(bytes, *source);
    EXPECT_EQ(source->GetSolverIterationCount(), expected) << stored;
    DestroyObjectNow(source);
  }
}

TEST_F(PhysicsManagerTest, SceneSetUpAndLayerMatrixUpperTriangle) {
  NxScene& scene = Scene();
  // The flags follow the higher of the two actor groups, in either argument order: 0 with 1 and 1
  // with 1 give 6, while 0 with 2 and 2 with 1 give 14, which is 6 with one more bit.
  EXPECT_EQ(scene.getActorGroupPairFlags(0, 0), 0u);
  EXPECT_EQ(scene.getActorGroupPairFlags(0, 1), 6u);
  EXPECT_EQ(scene.getActorGroupPairFlags(1, 1), 6u);
  EXPECT_EQ(scene.getActorGroupPairFlags(0, 2), 14u);
  EXPECT_EQ(scene.getActorGroupPairFlags(2, 1), 14u);
  EXPECT_GE(scene.getNbMaterials(), 3u);
  EXPECT_FLOAT_EQ(scene.getMaterialFromIndex(0)->getDynamicFriction(), 0.6f);

  // Entry 3 without bit 5 separates layers 3 and 5 whatever entry 5 says.
  std::vector<UInt32>& matrix =
      const_cast<std::vector<UInt32>&>(m_Physics->GetLayerCollisionMatrix());
  // The matrix is edited in place through the const_cast, so the kit sees the change only once
  // SetLayerCollisionMatrix is called without arguments below.
  matrix[3] &= ~(1u << 5);
  // Entry 5 now has bit 3 set and so asks for the collision. The pair is still separated because
  // the entry of the lower layer decides.
  matrix[5] = 0xFFFFFFFFu;
  m_Physics->SetLayerCollisionMatrix();
  EXPECT_FALSE(scene.getGroupCollisionFlag(3, 5));
  EXPECT_FALSE(scene.getGroupCollisionFlag(5, 3));
  EXPECT_TRUE(scene.getGroupCollisionFlag(3, 3));
  EXPECT_TRUE(m_Physics->GetIgnoreLayerCollision(5, 3));
}

TEST_F(PhysicsManagerTest, FixedStepWritesFallingPoseBackByDepth) {
  GameObject& box = Make("Box", {"Rigidbody", "BoxCollider"}, Vector3f(0, 10, 0));
  Rigidbody& body = Get<Rigidbody>(box);
  // Step(10) may run more than ten kit steps, so the expected fall is computed from the real
  // count. For n = 10 the factor n (n + 1) / 2 is 55, the sum of 1 to 10, since each step moves
  // the body with the speed it has just gained.
  const NxU32 before = Scene().getStepCount();
  Step(10);
  const float n = static_cast<float>(Scene().getStepCount() - before);
  ASSERT_GE(n, 10.0f);
  const float y = TransformOf(box).GetPosition().y;
  EXPECT_FLOAT_EQ(y, body.GetActor()->getGlobalPosition().y);
  // Semi-implicit Euler: after n steps the fall is g dt^2 n (n + 1) / 2.
  EXPECT_NEAR(10.0f - y, 9.81f * kFixedDelta * kFixedDelta * n * (n + 1) / 2, 1e-3f);

  // A body 70 levels deep is ordered last, with the message.
  std::vector<GameObject*> chain;
  // Null only for the first link, which stays a root. After the loop it points at the deepest
  // transform, the one that gets the body.
  Transform* parent = nullptr;
  for (int i = 0; i < 70; ++i) {
    GameObject& link = Make("Link", {});
    if (parent != nullptr) TransformOf(link).SetParent(parent);
    parent = &TransformOf(link);
  }
  m_Log.Clear();
  // The depth is checked when the component is added, so the message is expected before any step
  // runs.
  AddComponentByName(parent->GetGameObject(), "Rigidbody");
  EXPECT_TRUE(m_Log.Contains(
      "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
  Rigidbody& deep = Get<Rigidbody>(parent->GetGameObject());
  Step(1);
  // The message is only a warning: the pose of the deep body is still written back to its
  // transform.
  EXPECT_FLOAT_EQ(parent->GetPosition().y, deep.GetActor()->getGlobalPosition().y);
}

// Records go out in order: triggers Enter/Exit/Stay by status, collisions Enter, Exit, Stay to
// both sides with the side byte, a side without receiver skipped, destruction blocked.
TEST_F(PhysicsManagerTest, DeliversRecordsInOrderToBothSides) {
  GameObject& a = Make("A", {"BoxCollider"});
  GameObject& b = Make("B", {"Rigidbody", "SphereCollider"}, Vector3f(5, 0, 0));
  std::vector<std::string> seen;
  // Runs inside the delivery, which is why the destruction block can be checked here. The message
  // being handled is already the last one received, and its side byte is appended for collisions
  // only, so trigger entries carry no digit.
  auto record = [&](FakeMonoBehaviour& behaviour, const std::string& message) {
    EXPECT_TRUE(Object::IsImmediateDestroyBlocked());
    std::string entry = behaviour.GetScript()->name + "." + message;
    const MessageData& data = behaviour.GetReceived().back().data;
    if (data.type == kMessageCollisionParameter)
      entry += std::to_string(data.GetPointer<CollisionRecord>()->flipped);
    seen.push_back(entry);
  };
  const std::set<std::string> all = {"OnTriggerEnter",   "OnTriggerExit",   "OnTriggerStay",
                                     "OnCollisionEnter", "OnCollisionExit", "OnCollisionStay"};
  AddScript(a, "a", all, record);
  AddScript(b, "b", all, record);
  Collider* ca = &Get<BoxCollider>(a);
  Collider* cb = &Get<SphereCollider>(b);
  // Status 1 is delivered as Enter and 2 as Exit. Both 4 and 3 come out as Stay, so the expected
  // list holds two Stay pairs.
  for (int status : {1, 2, 4, 3})
    m_Physics->GetTriggerRecords().push_back(TriggerRecord{status, ca, cb});
  CollisionRecord both;
  // One record with two events gives both sides their Enter before either gets its Stay.
  both.events = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH;
  // Side 1 is named only by its body and side 0 only by its collider; either is enough to find the
  // receiver.
  both.body1 = &Get<Rigidbody>(b);
  both.collider0 = ca;
  m_Physics->GetCollisionRecords().push_back(both);
  CollisionRecord noReceiver;  // an actor without shapes or body on side 1
  noReceiver.events = NX_NOTIFY_ON_END_TOUCH;
  noReceiver.collider0 = ca;
  m_Physics->GetCollisionRecords().push_back(noReceiver);
  m_Physics->DeliverRecords();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "a.OnTriggerEnter", "b.OnTriggerEnter", "a.OnTriggerExit", "b.OnTriggerExit",
                      "a.OnTriggerStay", "b.OnTriggerStay", "a.OnTriggerStay", "b.OnTriggerStay",
                      "a.OnCollisionEnter0", "b.OnCollisionEnter1", "a.OnCollisionStay0",
                      "b.OnCollisionStay1", "a.OnCollisionExit0"}));
  // The block lasts only as long as the delivery, and the emptied queues keep a second delivery
  // from sending the same records again.
  EXPECT_FALSE(Object::IsImmediateDestroyBlocked());
  EXPECT_TRUE(m_Physics->GetTriggerRecords().empty());
  EXPECT_TRUE(m_Physics->GetCollisionRecords().empty());
}

// Records not yet delivered (a paused game runs frames without a fixed step) stop naming the
// colliders and bodies destroyed meanwhile, as when a level load unloads them: the rest still
// goes out, and nothing is sent to the destroyed side.
TEST_F(PhysicsManagerTest, RecordsForgetTheCollidersAndBodiesDestroyedBeforeDelivery) {
  GameObject& a = Make("A", {"BoxCollider"});
  GameObject& b = Make("B", {"Rigidbody", "SphereCollider"}, Vector3f(5, 0, 0));
  std::vector<std::string> seen;
  auto record = [&](FakeMonoBehaviour& behaviour, const std::string& message) {
    seen.push_back(behaviour.GetScript()->name + "." + message);
  };
  AddScript(a, "a", {"OnTriggerEnter", "OnCollisionEnter"}, record);
  Collider* ca = &Get<BoxCollider>(a);
  // The sphere of b is named in three more places below: as the body and collider of the contact's
  // side 1, and inside its contact point. Destroying b has to clear all of them.
  m_Physics->GetTriggerRecords().push_back(TriggerRecord{1, ca, &Get<SphereCollider>(b)});
  CollisionRecord contact;
  contact.events = NX_NOTIFY_ON_START_TOUCH;
  contact.collider0 = ca;
  contact.body1 = &Get<Rigidbody>(b);
  contact.collider1 = &Get<SphereCollider>(b);
  ContactPointRecord point;
  point.collider0 = ca;
  point.collider1 = contact.collider1;
  contact.points.push_back(point);
  m_Physics->GetCollisionRecords().push_back(contact);
  DestroyGameObjectHierarchy(b);
  // The records stay queued after the destruction. Only the pointers into b become null, while
  // those to the surviving collider are kept.
  const TriggerRecord& trigger = m_Physics->GetTriggerRecords()[0];
  EXPECT_EQ(trigger.trigger, ca);
  EXPECT_EQ(trigger.other, nullptr);
  const CollisionRecord& kept = m_Physics->GetCollisionRecords()[0];
  EXPECT_EQ(kept.body1, nullptr);
  EXPECT_EQ(kept.collider1, nullptr);
  EXPECT_EQ(kept.points[0].collider1, nullptr);
  EXPECT_EQ(kept.points[0].collider0, ca);
  m_Physics->DeliverRecords();
  // A null partner does not hold a message back: a still gets one trigger and one collision
  // message.
  EXPECT_EQ(seen, (std::vector<std::string>{"a.OnTriggerEnter", "a.OnCollisionEnter"}));
}

TEST_F(PhysicsManagerTest, RealContactsAndTriggersReachScripts) {
  Make("Ground", {"BoxCollider"});
  // The slab is 1 high and centred at -0.5, so its top lies at y = 0, and the box at the origin
  // stands out above it under the falling ball.
  Get<BoxCollider>(Make("Ground2", {"BoxCollider"}, Vector3f(0, -0.5f, 0)))
      .SetSize(Vector3f(20, 1, 20));
  GameObject& zone = Make("Zone", {"SphereCollider"}, Vector3f(0, 3, 0));
  Get<SphereCollider>(zone).SetIsTrigger(true);
  GameObject& ball = Make("Ball", {"Rigidbody", "SphereCollider"}, Vector3f(0, 5, 0));
  FakeMonoBehaviour& ballScript =
      AddScript(ball, "ball", {"OnCollisionEnter", "OnTriggerEnter", "OnTriggerExit"});
  FakeMonoBehaviour& zoneScript = AddScript(zone, "zone", {"OnTriggerEnter"});
  // Long enough for the ball to drop from 5 through the zone at 3 and land, which gives the order
  // checked below: zone entered, zone left, ground touched.
  Step(150);
  const std::vector<std::string> names = Names(ballScript);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "OnTriggerEnter");
  EXPECT_NE(std::find(names.begin(), names.end(), "OnTriggerExit"), names.end());
  EXPECT_EQ(names.back(), "OnCollisionEnter");
  ASSERT_EQ(Names(zoneScript), std::vector<std::string>{"OnTriggerEnter"});
  // A trigger message carries the other collider, so the zone's script is handed the ball's.
  EXPECT_EQ(zoneScript.GetReceived()[0].data.GetPointer<Collider>(), &Get<SphereCollider>(ball));
}

TEST_F(PhysicsManagerTest, BrokenJointIsReportedThenDestroyedOnce) {
  GameObject& hanging = Make("Hanging", {"Rigidbody", "BoxCollider", "HingeJoint"});
  Korva::HingeJoint& joint = Get<Korva::HingeJoint>(hanging);
  joint.SetBreakForce(1.0f);  // the body's weight breaks it
  joint.Create();
  // Taken while the joint is alive. The delivery destroys it, after which the reference must not
  // be used and only a lookup by ID can tell that it is gone.
  const SInt32 jointID = joint.GetInstanceID();
  // A negative start value marks that no message has arrived.
  float impulse = -1.0f;
  AddScript(hanging, "s", {"OnJointBreak"}, [&](FakeMonoBehaviour& behaviour, const std::string&) {
    impulse = behaviour.GetReceived().back().data.GetFloat();
  });
  Step(3);
  EXPECT_GT(impulse, 1.0f);
  EXPECT_EQ(Object::LookupInstanceID(jointID), nullptr);
  EXPECT_EQ(Scene().getNbJoints(), 0u);

  // A joint gone before the delivery gets nothing.
  m_Physics->GetBrokenJointRecords().push_back(BrokenJointRecord{5.0f, jointID});
  // Back to the marker, so a message wrongly sent for the stale record would show up as 5.
  impulse = -1.0f;
  m_Physics->DeliverRecords();
  EXPECT_EQ(impulse, -1.0f);
}

TEST_F(PhysicsManagerTest, InterpolationAndExtrapolationBetweenSteps) {
  GameObject& smooth = Make("Smooth", {"Rigidbody", "SphereCollider"}, Vector3f(0, 10, 0));
  GameObject& ahead = Make("Ahead", {"Rigidbody", "SphereCollider"}, Vector3f(10, 10, 0));
  Get<Rigidbody>(smooth).SetInterpolation(Rigidbody::kInterpolate);
  Get<Rigidbody>(ahead).SetInterpolation(Rigidbody::kExtrapolate);
  // Without gravity the velocities stay constant, so the extrapolated pose has a simple closed
  // form: x grows by t and the rotation about y by 2t.
  Get<Rigidbody>(ahead).SetUseGravity(false);
  Get<Rigidbody>(ahead).SetVelocity(Vector3f(1, 0, 0));
  Get<Rigidbody>(ahead).SetAngularVelocity(Vector3f(0, 2, 0));
  Step(3);
  // Read from the body, not the transform. The last two simulated heights are the ends of the
  // interval that the smoothed transform is blended between.
  const float before = Get<Rigidbody>(smooth).GetPosition().y;
  Step(1);
  const float after = Get<Rigidbody>(smooth).GetPosition().y;
  // Half a fixed step into the next frame.
  m_Now += kFixedDelta * 0.5;
  m_Time->AdvanceTo(m_Now);
  m_Physics->Interpolate();
  // Time elapsed since the latest fixed step. Halfway through a step f is 0.5, and the
  // interpolated height is the midpoint of before and after.
  const double t = m_Time->GetFrameTime().m_CurTime - m_Time->GetFixedTime().m_CurTime;
  const float f = static_cast<float>(t / kFixedDelta);
  // At exactly 0 or 1 the blend would equal one of the end poses and prove nothing about
  // interpolation.
  ASSERT_GT(f, 0.0f);
  ASSERT_LT(f, 1.0f);
  EXPECT_NEAR(TransformOf(smooth).GetPosition().y, before + (after - before) * f, 1e-4f);
  const Rigidbody& a = Get<Rigidbody>(ahead);
  EXPECT_NEAR(TransformOf(ahead).GetPosition().x, a.GetPosition().x + t, 1e-4f);
  const Quaternionf expected =
      AxisAngleToQuaternion(Vector3f::kAxisY, 2.0f * static_cast<float>(t)) * a.GetRotation();
  // A quaternion and its negation describe the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::fabs(Dot(TransformOf(ahead).GetRotation(), expected)), 1.0f, 1e-4f);

  // Before the next frame's steps the actor pose comes back.
  m_Physics->ResetInterpolations();
  EXPECT_FLOAT_EQ(TransformOf(smooth).GetPosition().y, after);
}

TEST_F(PhysicsManagerTest, ZeroTimeSimulateRefreshesTriggers) {
  GameObject& zone = Make("Zone", {"BoxCollider"});
  Get<BoxCollider>(zone).SetIsTrigger(true);
  FakeMonoBehaviour& script = AddScript(zone, "zone", {"OnTriggerEnter"});
  GameObject& body = Make("Body", {"Rigidbody", "SphereCollider"});
  // The body sits inside the zone from the start, and no Step runs, so the Enter message can come
  // only from SimulateZero.
  Get<Rigidbody>(body).SetIsKinematic(true);
  const Vector3f before = TransformOf(body).GetPosition();
  m_Physics->SimulateZero();
  m_Physics->DeliverRecords();
  EXPECT_EQ(Names(script), std::vector<std::string>{"OnTriggerEnter"});
  EXPECT_EQ(TransformOf(body).GetPosition(), before);
}

TEST_F(PhysicsManagerTest, EmptySceneIsRecreatedKeepingMaterials) {
  PhysicMaterial* material = NewObject<PhysicMaterial>();
  material->Reset();
  material->bounciness = 0.7f;
  material->AwakeFromLoad(kAwakeFromLoad);
  NxScene* old = GetDynamicsScene();
  m_Physics->RecreateSceneIfEmpty();
  NxScene* fresh = GetDynamicsScene();
  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(material->GetKitMaterial(), nullptr);
  // The material has to be made again in the new scene. Its index is therefore read after the
  // recreation, and the restitution found there must still be 0.7.
  EXPECT_EQ(&material->GetKitMaterial()->getScene(), fresh);
  EXPECT_FLOAT_EQ(fresh->getMaterialFromIndex(material->GetMaterialIndex())->getRestitution(),
                  0.7f);
  EXPECT_EQ(fresh->getUserContactReport() != nullptr, true);
  (void)old;
  // A scene with an actor is kept.
  Make("Keep", {"BoxCollider"});
  m_Physics->RecreateSceneIfEmpty();
  EXPECT_EQ(GetDynamicsScene(), fresh);
  DestroyObjectNow(material);
}

TEST_F(PhysicsManagerTest, QueriesOverTheScene) {
  GameObject& near = Make("Near", {"BoxCollider"}, Vector3f(0, 0, 5));
  GameObject& far = Make("Far", {"BoxCollider"}, Vector3f(0, 0, 10));
  // Near keeps its layer, so a mask can select either box alone.
  far.SetLayer(8);
  RaycastHit hit;
  ASSERT_TRUE(
      m_Physics->Raycast(Vector3f::kZero, Vector3f::kAxisZ, Vector3f::infinity, 0xFFFFFFFFu, &hit));
  EXPECT_EQ(hit.collider, &Get<BoxCollider>(near));
  // The box is centred at z = 5 and reaches 0.5 towards the ray, so its face is at 4.5. The ray of
  // length 4 further down stops short of it.
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  EXPECT_EQ(CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, hit.faceIndex, 0),
            Vector2f(0, 0));
  // Masks pick layers; the test form only answers.
  EXPECT_TRUE(m_Physics->Raycast(Vector3f::kZero, Vector3f::kAxisZ, 100, 1u << 8, &hit));
  EXPECT_EQ(hit.collider, &Get<BoxCollider>(far));
  EXPECT_FALSE(m_Physics->RaycastTest(Vector3f::kZero, Vector3f::kAxisZ, 4.0f, 0xFFFFFFFFu));

  EXPECT_EQ(m_Physics->RaycastAll(Vector3f::kZero, Vector3f::kAxisZ, 100, ~0u).size(), 2u);
  // The vector holds only the latest call's hits.
  EXPECT_EQ(m_Physics->RaycastAll(Vector3f::kZero, Vector3f::kAxisZ, 7, ~0u).size(), 1u);

  // Infinite sweeps report the fraction of a 1,000,000 long sweep.
  const std::vector<RaycastHit>& swept =
      m_Physics->CapsuleCastAll(Vector3f(0, -0.5f, 0), Vector3f(0, 0.5f, 0), 0.25f,
                                Vector3f::kAxisZ, Vector3f::infinity, ~0u);
  ASSERT_EQ(swept.size(), 2u);
  // A fraction left unscaled would be about 0.000004, so this bound shows that it was turned back
  // into a distance.
  for (const RaycastHit& h : swept) EXPECT_GT(h.distance, 4.0f);
  ASSERT_TRUE(m_Physics->CapsuleCast(Vector3f(0, -0.5f, 0), Vector3f(0, 0.5f, 0), 0.25f,
                                     Vector3f::kAxisZ, 100.0f, ~0u, &hit));
  // The capsule's radius of 0.25 touches the face at 4.5 that much earlier.
  EXPECT_NEAR(hit.distance, 4.25f, 1e-3f);

  // The face at 4.5 is 0.5 away from the centre, between the two radii tried.
  EXPECT_TRUE(m_Physics->CheckSphere(Vector3f(0, 0, 4), 0.6f, ~0u));
  EXPECT_FALSE(m_Physics->CheckSphere(Vector3f(0, 0, 4), 0.4f, ~0u));
  // The capsule does overlap Far, but mask 1 selects layer 0 only and Far is on layer 8.
  EXPECT_FALSE(m_Physics->CheckCapsule(Vector3f(0, 0, 10), Vector3f(0, 1, 10), 0.1f, 1u));
}

}  // namespace

namespace {

// When the kit cannot start, start-up stops at the SDK and every physics entry point does
// nothing instead of reaching for missing scenes.
TEST_F(PhysicsManagerTest, WithoutTheKitEverythingIsANoOp) {
  SetManagerInContext(kPhysicsManagerSlot, nullptr);
  DestroyObjectNow(m_Physics);
  PhysicsManager::CleanupClass();
  // While this SDK exists, InitializeClass cannot get one of its own, which produces the failed
  // start.
  NxPhysicsSDK* competitor = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr);
  ASSERT_NE(competitor, nullptr);
  m_Log.Clear();
  PhysicsManager::InitializeClass();
  EXPECT_TRUE(m_Log.Contains("Couldn't load physics"));
  // The trailing space rules out a longer message that continues after the word.
  EXPECT_FALSE(m_Log.Contains("Couldn't load physics "));
  ASSERT_EQ(GetPhysicsSDK(), nullptr);
  EXPECT_EQ(GetDynamicsScene(), nullptr);

  m_Physics = NewObject<PhysicsManager>();
  SetManagerInContext(kPhysicsManagerSlot, m_Physics);
  m_Physics->Reset();
  m_Physics->AwakeFromLoad(kAwakeFromLoad);
  // With no kit to ask, the getter answers with a fixed 1.
  EXPECT_FLOAT_EQ(m_Physics->GetMinPenetrationForPenalty(), 1.0f);
  GameObject& object =
      Make("Body", {"Rigidbody", "BoxCollider", "HingeJoint", "CharacterController"});
  // The components are still created, only without anything behind them in the kit.
  EXPECT_EQ(Get<Rigidbody>(object).GetActor(), nullptr);
  Get<Rigidbody>(object).AddForce(Vector3f(1, 0, 0), 0);
  Step(2);
  m_Physics->Interpolate();
  m_Physics->SimulateZero();
  m_Physics->ResetInterpolations();
  m_Physics->UpdateControllers();
  m_Physics->RecreateSceneIfEmpty();
  EXPECT_FALSE(m_Physics->Raycast(Vector3f::kZero, Vector3f::kAxisZ, 10, ~0u, nullptr));
  EXPECT_TRUE(m_Physics->RaycastAll(Vector3f::kZero, Vector3f::kAxisZ, 10, ~0u).empty());
  EXPECT_FALSE(m_Physics->CheckSphere(Vector3f::kZero, 1, ~0u));
  DestroyGameObjectHierarchy(object);

  // The kit back for the other tests.
  SetManagerInContext(kPhysicsManagerSlot, nullptr);
  DestroyObjectNow(m_Physics);
  // The competitor has to go before InitializeClass, or the start would fail again and leave later
  // tests without a kit.
  NxReleasePhysicsSDK(competitor);
  PhysicsManager::InitializeClass();
  ASSERT_NE(GetPhysicsSDK(), nullptr);
  // Created only once the kit is running, then put back in the slot so that m_Physics and the
  // context name the same live manager.
  m_Physics = NewObject<PhysicsManager>();
  SetManagerInContext(kPhysicsManagerSlot, m_Physics);
}

}  // namespace
