/*
 * Checks how hinge joints, spring joints and constant forces carry component settings into the
 * physics kit. The joint tests build objects, change fields or call setters, and read the result
 * back with saveToDesc, so they compare what the kit holds rather than the component's own fields.
 * Fields written directly are followed by Create or AwakeFromLoad, while the setters are expected
 * to reach the kit without either. The kit joint is fetched again after each change instead of
 * being kept in a variable.
 */
#include <cfloat>
#include <cmath>

#include "DynamicsTestSupport.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/ConstantForce.h"
#include "dynamics/Joint.h"
#include "dynamics/Rigidbody.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;
using Korva::HingeJoint;
using Korva::SpringJoint;

namespace {

class JointTest : public DynamicsTest {};

// Joint fields hold degrees and the kit descriptor holds radians, so 30 degrees is expected as
// about 0.5236.
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

TEST_F(JointTest, StoredLayouts) {
  GameObject& object = Make("O", {"Rigidbody", "HingeJoint", "SpringJoint"});
  const std::vector<std::string> hinge = Layout(Get<HingeJoint>(object));
  // The comparison skips the first three lines, so Layout must return at least that many. Order,
  // names, types and flag values all count: moving a field or changing a flag fails the test.
  EXPECT_EQ(std::vector<std::string>(hinge.begin() + 3, hinge.end()),
            (std::vector<std::string>{"m_ConnectedBody PPtr<Rigidbody> 0x800",
                                      "  m_FileID SInt32 0x1",
                                      "  m_PathID SInt32 0x1",
                                      "m_Anchor Vector3f 0x200800",
                                      "  x float 0x0",
                                      "  y float 0x0",
                                      "  z float 0x0",
                                      "m_Axis Vector3f 0x200800",
                                      "  x float 0x0",
                                      "  y float 0x0",
                                      "  z float 0x0",
                                      "m_UseSpring bool 0x0",
                                      "Align",
                                      "m_Spring JointSpring 0x0",
                                      "  spring float 0x800",
                                      "  damper float 0x800",
                                      "  targetPosition float 0x800",
                                      "m_UseMotor bool 0x0",
                                      "Align",
                                      "m_Motor JointMotor 0x0",
                                      "  targetVelocity float 0x800",
                                      "  force float 0x0",
                                      "  freeSpin int 0x100",
                                      "m_UseLimits bool 0x0",
                                      "Align",
                                      "m_Limits JointLimits 0x0",
                                      "  min float 0x800",
                                      "  max float 0x800",
                                      "  minBounce float 0x800",
                                      "  maxBounce float 0x800",
                                      "m_BreakForce float 0x0",
                                      "m_BreakTorque float 0x0"}));
  const std::vector<std::string> spring = Layout(Get<SpringJoint>(object));
  // Ten skipped lines match the hinge's three, plus m_ConnectedBody with two children and m_Anchor
  // with three: 3 + 3 + 4. A line added to those leading fields moves this offset as well.
  EXPECT_EQ(std::vector<std::string>(spring.begin() + 10, spring.end()),
            (std::vector<std::string>{"m_Spring float 0x800", "m_Damper float 0x800",
                                      "m_MinDistance float 0x800", "m_MaxDistance float 0x800",
                                      "m_BreakForce float 0x0", "m_BreakTorque float 0x0"}));
}

TEST_F(JointTest, HingeDescriptionFromTheComponent) {
  GameObject& object = Make("Door", {"Rigidbody", "BoxCollider"});
  // The Rigidbody is in place before the hinge is added, because the kit joint is expected
  // straight away and a joint without a body gets none.
  auto& hinge = *static_cast<HingeJoint*>(AddComponentByName(object, "HingeJoint"));
  ASSERT_NE(hinge.GetKitJoint(), nullptr);
  NxRevoluteJointDesc desc;
  hinge.GetKitJoint()->saveToDesc(desc);
  // Unbreakable limits reach the kit as the largest float; no connected body is the world.
  EXPECT_EQ(desc.maxForce, FLT_MAX);
  EXPECT_EQ(desc.maxTorque, FLT_MAX);
  EXPECT_EQ(desc.actor[1], nullptr);
  // An anchor at the origin still gets a unit normal perpendicular to the axis.
  const NxVec3 normal = desc.localNormal[0];
  EXPECT_NEAR(normal.magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(normal.dot(desc.localAxis[0]), 0.0f, 1e-5f);

  // Limits in degrees, swapped whole when min > max.
  hinge.m_Limits.min = 30;
  hinge.m_Limits.max = -30;
  hinge.m_Limits.minBounce = 0.25f;
  hinge.m_Limits.maxBounce = 0.5f;
  hinge.m_UseLimits = true;
  hinge.m_Motor.targetVelocity = 90;
  hinge.m_UseMotor = true;
  // The limits and motor were written as plain fields, so Create has to run before the descriptor
  // is read again.
  hinge.Create();
  hinge.GetKitJoint()->saveToDesc(desc);
  EXPECT_FLOAT_EQ(desc.limit.low.value, -30 * kRadiansPerDegree);
  EXPECT_FLOAT_EQ(desc.limit.low.restitution, 0.5f);
  EXPECT_FLOAT_EQ(desc.limit.high.value, 30 * kRadiansPerDegree);
  EXPECT_FLOAT_EQ(desc.limit.high.restitution, 0.25f);
  EXPECT_FLOAT_EQ(desc.motor.velTarget, 90 * kRadiansPerDegree);
  // Exact equality also proves that no other flag is set; m_UseSpring was not turned on here.
  EXPECT_EQ(desc.flags, NxU32(NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED));
}

TEST_F(JointTest, ConnectedBodiesAndFrames) {
  GameObject& a = Make("A", {"Rigidbody", "BoxCollider"});
  GameObject& b = Make("B", {"Rigidbody", "BoxCollider"}, Vector3f(2, 0, 0));
  auto& hinge = *static_cast<HingeJoint*>(AddComponentByName(a, "HingeJoint"));
  // With A at the origin and B at x = 2, the anchor's world point x = 1 lies at 1 - 2 = -1 in B's
  // space.
  hinge.SetAnchor(Vector3f(1, 0, 0));
  hinge.SetConnectedBody(&Get<Rigidbody>(b));
  NxRevoluteJointDesc desc;
  hinge.GetKitJoint()->saveToDesc(desc);
  EXPECT_EQ(desc.actor[1], Get<Rigidbody>(b).GetActor());
  EXPECT_NEAR(desc.localAnchor[1].x, -1.0f, 1e-5f);

  // A running joint keeps its first frames when re-applied after the bodies moved.
  Get<Rigidbody>(b).SetPosition(Vector3f(5, 0, 0));
  TransformOf(b).SetPosition(Vector3f(5, 0, 0));
  hinge.Create();
  hinge.GetKitJoint()->saveToDesc(desc);
  EXPECT_NEAR(desc.localAnchor[1].x, -1.0f, 1e-5f);

  // A connected body on an inactive object joins the world; the frames are computed anew.
  b.Deactivate();
  hinge.Create();
  ASSERT_NE(hinge.GetKitJoint(), nullptr);
  hinge.GetKitJoint()->saveToDesc(desc);
  EXPECT_EQ(desc.actor[1], nullptr);
  // Against the world the anchor is the world point itself, x = 1; a frame kept from before would
  // still read -1.
  EXPECT_NEAR(desc.localAnchor[1].x, 1.0f, 1e-5f);

  // A joint connected to its own body is cleared by the consistency check.
  hinge.SetConnectedBody(&Get<Rigidbody>(a));
  hinge.CheckConsistency();
  EXPECT_EQ(hinge.GetConnectedBody(), nullptr);
  b.Activate();
}

TEST_F(JointTest, SpringDistancesOrderedByTheLiveMinimum) {
  GameObject& object = Make("Spring", {"Rigidbody", "BoxCollider"});
  // Built by hand so that the distances are in place before the first awake. The order is Reset,
  // which would otherwise overwrite the fields, then the field writes, AttachComponent and
  // AwakeFromLoad.
  auto* spring = static_cast<SpringJoint*>(
      Object::CreateObjectOfClass(SpringJoint::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  spring->Reset();
  spring->m_MaxDistance = 0;
  spring->m_MinDistance = 1;
  object.AttachComponent(*spring);
  spring->AwakeFromLoad(kAwakeCreatedAtRuntime | kAwakeActivate);
  ASSERT_NE(spring->GetKitJoint(), nullptr);
  NxDistanceJointDesc desc;
  spring->GetKitJoint()->saveToDesc(desc);
  // The stored pair is reversed, minimum 1 and maximum 0, so the kit receives 0 as the smaller
  // distance and 1 as the larger.
  EXPECT_FLOAT_EQ(desc.maxDistance, 1.0f);
  EXPECT_FLOAT_EQ(desc.minDistance, 0.0f);
  EXPECT_EQ(desc.flags, 7u);
  // Nothing above sets the spring strength, so 2 is the component's default.
  EXPECT_FLOAT_EQ(desc.spring.spring, 2.0f);
  spring->SetSpring(5.0f);
  spring->SetMaxDistance(3.0f);
  spring->GetKitJoint()->saveToDesc(desc);
  EXPECT_FLOAT_EQ(desc.spring.spring, 5.0f);
  EXPECT_FLOAT_EQ(desc.maxDistance, 3.0f);
  // The minimum is 1 again because the earlier swap changed only what the kit received;
  // m_MinDistance kept its value. With the maximum at 3 the pair is in order and passes through
  // unswapped.
  EXPECT_FLOAT_EQ(desc.minDistance, 1.0f);

  // Without its own body a joint makes no kit joint.
  GameObject& lonely = Make("Lonely", {"BoxCollider"});
  auto* orphan = static_cast<HingeJoint*>(
      Object::CreateObjectOfClass(HingeJoint::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
  orphan->Reset();
  lonely.AttachComponent(*orphan);
  // The same awake that gave the spring its kit joint leaves this one null, so users of
  // GetKitJoint must be ready for that.
  orphan->AwakeFromLoad(kAwakeCreatedAtRuntime | kAwakeActivate);
  EXPECT_EQ(orphan->GetKitJoint(), nullptr);
}

TEST_F(JointTest, ConstantForcePushesEveryFixedStep) {
  GameObject& object = Make("Pushed", {"Rigidbody", "BoxCollider", "ConstantForce"});
  Rigidbody& body = Get<Rigidbody>(object);
  // Without gravity the measured velocity comes from the constant force alone.
  body.SetUseGravity(false);
  ConstantForce& force = Get<ConstantForce>(object);
  force.m_Force = Vector3f(2, 0, 0);
  force.m_RelativeForce = Vector3f(0, 0, 1);
  TransformOf(object).SetRotation(AxisAngleToQuaternion(Vector3f::kAxisY, 3.1415927f / 2));
  // Step calls FixedUpdate on the physics manager only, so the component's own FixedUpdate is
  // called here. It comes first, so that the step that follows integrates the force.
  auto fixedStep = [&] {
    force.FixedUpdate();
    Step(1);
  };
  fixedStep();
  // The world force along x plus the local z force, turned onto x by the quarter turn.
  const Vector3f v = body.GetVelocity();
  // One step gives force / mass * time: 3 / 1 * 0.02 = 0.06, which relies on a body mass of 1.
  EXPECT_NEAR(v.x, (2.0f + 1.0f) * kFixedDelta, 1e-4f);
  body.SetIsKinematic(true);
  // Clears the speed left by the first step, so that anything other than zero afterwards would
  // have to come from the force.
  body.SetVelocity(Vector3f::kZero);
  fixedStep();
  EXPECT_EQ(body.GetVelocity(), Vector3f::kZero);
  // Only enabled forces on active objects join the fixed-update list.
  EXPECT_TRUE(force.IsAddedToManager());
  // Disabling takes the force off the list at once, with no further step needed.
  force.SetEnabled(false);
  EXPECT_FALSE(force.IsAddedToManager());
}

}  // namespace
