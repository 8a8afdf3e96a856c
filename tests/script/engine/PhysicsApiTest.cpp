// The physics API as scripts reach it: scene queries, the component members, and the collision
// and controller reports delivered to script behaviours, with real bodies in the physics world.
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <map>
#include <sstream>

#include "ScriptEngineTestRuntime.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/CharacterController.h"
#include "dynamics/Joint.h"
#include "dynamics/MeshCollider.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "dynamics/SphereCollider.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "mesh/Mesh.h"
#include "physics/NxPhysicsSDK.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptingUtilities.h"

namespace {

// Each test gets its own PhysicsManager, and simulation time passes only through Step. That keeps
// the number of fixed steps, and so the reports a test reads, under its control.
class PhysicsApiTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    m_Time->SetFixedDeltaTime(0.02f);
    m_Physics = NewObject<PhysicsManager>();
    SetManagerInContext(kPhysicsManagerSlot, m_Physics);
    // The slot is filled first, so a lookup of the manager during its own awakening finds this
    // one.
    m_Physics->AwakeFromLoad(kAwakeFromLoad);
  }
  // The base class destroys the game objects first, while their bodies and colliders still have a
  // manager in the slot. The slot is then emptied before the manager is destroyed, so it never
  // holds a dead pointer.
  void TearDown() override {
    ScriptEngineTest::TearDown();
    SetManagerInContext(kPhysicsManagerSlot, nullptr);
    DestroyObjectNow(m_Physics);
  }
  std::string Call(const char* method, std::initializer_list<void*> arguments = {}) {
    return CallStaticText("PhysicsApi", method, arguments);
  }
  void Step(int count) {
    // Thirty steps at the fixed delta of 0.02 set in SetUp stand for 0.6 seconds.
    for (int i = 0; i < count; ++i) m_Physics->FixedUpdate();
  }

  PhysicsManager* m_Physics = nullptr;
};

TEST_F(PhysicsApiTest, QueriesCheckDirectionsDistancesAndMasks) {
  // The script joins all its results into one string with '|' between the groups, so the position
  // of a difference tells which query went wrong.
  EXPECT_EQ(Call("Queries"),
            "True:Near:4.5:4.5:-1|True:4.5|True:4.5|False:null|False|0|False|False:True|2:True|"
            "True:Near:5.25|True|2|True:False:False|-9.81");
}

TEST_F(PhysicsApiTest, SweepsReportAtMost128Hits) { EXPECT_EQ(Call("ManyHits"), "128:128"); }

TEST_F(PhysicsApiTest, ColliderMembers) {
  EXPECT_EQ(Call("ColliderMembers"), "3:3|5|True:Box:10|True:True|False:null:0|2:3:2|True");
}

TEST_F(PhysicsApiTest, TextureCoordinateOfAMeshHit) {
  EXPECT_EQ(Call("TextureCoordinates"), "True:True:0:0|0.25:0.75|True:False:True");
}

TEST_F(PhysicsApiTest, RigidbodyMembers) {
  EXPECT_EQ(Call("RigidbodyMembers"), "0.5:0.25:1|True:0|0|True:False");
  // The body the script left moves on without gravity and keeps its rotation.
  std::vector<Object*> bodies;
  // The script made the body itself, so it is found by type. Expecting exactly one relies on
  // TearDown having destroyed the game objects of earlier tests.
  Object::FindObjectsOfType(Rigidbody::kClassID, &bodies, false);
  ASSERT_EQ(bodies.size(), 1u);
  auto* body = static_cast<Rigidbody*>(bodies[0]);
  EXPECT_FALSE(body->GetUseGravity());
  // A moved body that is not kinematic is placed at once.
  EXPECT_FLOAT_EQ(body->GetActor()->getGlobalPosition().x, 5.0f);
  // Comparing the masked value with 0x70 requires all three bits; a test for nonzero would pass
  // with just one of them set.
  EXPECT_EQ(body->GetConstraints() & 0x70, 0x70);
  MonoObject* wrapper = GetMonoWrapper(body);
  DestroyObjectImmediate(body);
  EXPECT_EQ(Call("Destroyed", {wrapper}), "NullReferenceException");
}

TEST_F(PhysicsApiTest, JointMembers) {
  EXPECT_EQ(Call("JointMembers"), "True:True");
  std::vector<Object*> joints;
  // The script's text says only True:True, so the values it assigned are read from the native
  // joint.
  Object::FindObjectsOfType(Korva::SpringJoint::kClassID, &joints, false);
  ASSERT_EQ(joints.size(), 1u);
  auto& joint = *static_cast<Korva::SpringJoint*>(joints[0]);
  EXPECT_NE(joint.GetKitJoint(), nullptr);
  EXPECT_EQ(joint.m_Spring, 5.0f);
  EXPECT_EQ(joint.m_Damper, 1.0f);
  EXPECT_EQ(joint.m_MaxDistance, 2.0f);
  EXPECT_EQ(joint.GetAnchor(), Vector3f(0, 1, 0));
}

// A box falls on a kinematic floor: each side hears of the other, with the pair's velocity and
// contact normals turned to face it.
TEST_F(PhysicsApiTest, CollisionReportsAreSeenFromTheReceiver) {
  Korva::GameObject* floor = nullptr;
  AddScript("CollisionProbe", &floor);
  // AddScript names an object after its script class, which would make both sides
  // "CollisionProbe"; the reports can be told apart only with names of their own.
  floor->SetName("Floor");
  AddComponent(*floor, BoxCollider::kClassID);
  static_cast<BoxCollider*>(floor->QueryComponent<BoxCollider>())->SetSize(Vector3f(10, 1, 10));
  auto* floorBody = static_cast<Rigidbody*>(AddComponent(*floor, Rigidbody::kClassID));
  // The floor has a body so that the box's report has another body to name, and it is kinematic so
  // that it stays in place while the box falls.
  floorBody->SetIsKinematic(true);
  Korva::GameObject* box = nullptr;
  AddScript("CollisionProbe", &box);
  box->SetName("Box");
  // The floor is 1 high and centred on the origin, so its top is at 0.5; the box starts above it
  // with its centre at 1.2.
  box->QueryComponent<Transform>()->SetPosition(Vector3f(0, 1.2f, 0));
  AddComponent(*box, BoxCollider::kClassID);
  AddComponent(*box, Rigidbody::kClassID);
  // Takes whatever was traced during the setup, so the text read after the steps holds the reports
  // of those steps.
  Trace();
  Step(30);
  // One report per side: "receiver>other collider:other body:relative velocity y:contacts:
  // first normal's y sign:this collider:other collider".
  std::istringstream reports(Trace());
  std::map<std::string, std::vector<std::string>> bySide;
  for (std::string report; reports >> report;) {
    std::vector<std::string> fields;
    std::istringstream parts(report);
    for (std::string field; std::getline(parts, field, ':');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 7u) << report;
    // A later report from the same side replaces the earlier one, so the checks below look at the
    // last report of each. The map then has one entry per receiver and other collider, which makes
    // two.
    bySide[fields[0]] = fields;
  }
  ASSERT_EQ(bySide.size(), 2u);
  // Indexing the map with a missing key adds an empty vector; the two emptiness checks catch that
  // before any field is read.
  const std::vector<std::string>& seenByBox = bySide["Box>Floor"];
  const std::vector<std::string>& seenByFloor = bySide["Floor>Box"];
  ASSERT_FALSE(seenByBox.empty());
  ASSERT_FALSE(seenByFloor.empty());
  EXPECT_EQ(seenByBox[1], "Floor");  // the other side's body
  EXPECT_EQ(seenByFloor[1], "Box");
  // Both sides describe one relative velocity, so the two values differ only in sign.
  EXPECT_EQ(std::stof(seenByBox[2]), -std::stof(seenByFloor[2]));
  EXPECT_EQ(seenByBox[3], seenByFloor[3]);
  // Normals point into the receiver: up for the box, down for the floor; each contact names
  // the receiver's collider first.
  EXPECT_EQ(seenByBox[4], "1");
  EXPECT_EQ(seenByFloor[4], "-1");
  EXPECT_EQ(seenByBox[5] + seenByBox[6], "BoxFloor");
  EXPECT_EQ(seenByFloor[5] + seenByFloor[6], "FloorBox");
}

TEST_F(PhysicsApiTest, ControllerHitsReachTheScript) {
  Korva::GameObject* floor = nullptr;
  floor = &CreateGameObject("Floor", "Transform", "BoxCollider", nullptr);
  floor->QueryComponent<BoxCollider>()->SetSize(Vector3f(10, 1, 10));
  Korva::GameObject* walker = nullptr;
  MonoBehaviour* probe = AddScript("ControllerProbe", &walker);
  walker->QueryComponent<Transform>()->SetPosition(Vector3f(0, 2, 0));
  AddComponent(*walker, CharacterController::kClassID);
  m_Platform.AdvanceTime(0.02);
  m_Time->Update();
  // Calls a method on the probe instance itself, which CallStatic cannot do, and expects that the
  // script raised no exception.
  auto call = [&](const char* method) {
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(
        mono_class_get_method_from_name(mono_object_get_class(probe->GetInstance()), method, 0),
        probe->GetInstance(), nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result));
  };
  EXPECT_EQ(call("Fall"), "Below:True:True");
  // The whole trace is compared, so a second hit reported during the same fall would fail the test
  // too.
  EXPECT_EQ(Trace(), "hit:True:Floor:1");
  m_Platform.AdvanceTime(0.02);
  m_Time->Update();
  EXPECT_EQ(call("Walk"), "True:1:True");
}

}  // namespace
