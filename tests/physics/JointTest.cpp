// Revolute and distance joints: pendulum period, hinge limits, motor and spring, breaking by
// force and by torque, unbinding, and the descriptor rules.
#include <cmath>

#include "PhysicsTestKit.h"

namespace {

constexpr float kPi = 3.14159265f;

// Collects joint breaks for the tests. The value returned from onJointBreak decides the joint's
// fate: true lets the scene release it, false keeps it in the scene as broken. A test that still
// needs the joint afterwards must clear release before the step that breaks it.
struct BreakLog : NxUserNotify {
  bool onJointBreak(NxReal impulse, NxJoint& joint) override {
    values.push_back(impulse);
    joints.push_back(&joint);
    return release;
  }
  bool release = true;
  std::vector<float> values;
  std::vector<NxJoint*> joints;
};

class JointTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // The base SetUp has to run first because it creates the scene. The scene keeps pointing at
    // breaks, which outlives it: TearDown releases the SDK before the fixture's members are
    // destroyed.
    scene->setUserNotify(&breaks);
  }
  // A hinge from the world at the given point about the axis, to the actor.
  NxJoint* WorldHinge(NxActor* actor, const NxVec3& anchor, const NxVec3& axis, NxU32 flags = 0,
                      float low = 0, float high = 0) {
    NxRevoluteJointDesc desc;
    // A null actor stands for the fixed world. Both actors must be set before the global anchor
    // and axis, since those calls convert world values into each actor's local frame.
    desc.actor[0] = nullptr;
    desc.actor[1] = actor;
    desc.setGlobalAnchor(anchor);
    desc.setGlobalAxis(axis);
    desc.flags = flags;
    desc.limit.low.value = low;
    desc.limit.high.value = high;
    return scene->createJoint(desc);
  }
  BreakLog breaks;
};

TEST_F(JointTest, PendulumSwingsWithThePhysicalPendulumPeriod) {
  const float length = 2.0f, radius = 0.1f, angle = 0.1f;
  // The bob starts at rest 0.1 rad from the vertical, at about (0.2, 3.01), exactly one rod length
  // from the pivot. At so small an angle the true period exceeds the small-angle formula by only
  // about 0.06 %, well inside the 1 % tolerance below.
  NxActor* bob =
      DynamicSphere(radius, At(length * std::sin(angle), 5.0f - length * std::cos(angle), 0));
  // Damping would drain the swing, while the formula assumes none.
  bob->setAngularDamping(0);
  ASSERT_NE(WorldHinge(bob, NxVec3(0, 5, 0), NxVec3(0, 0, 1)), nullptr);
  // Sphere about the pivot: I = m (L^2 + 2/5 r^2); T = 2 pi sqrt(I / (m g L)).
  const float expected =
      2 * kPi * std::sqrt((length * length + 0.4f * radius * radius) / (9.81f * length));
  const float dt = 1.0f / 480.0f;
  float previous = bob->getGlobalPosition().x, time = 0;
  std::vector<float> crossings;  // times the bob passes x = 0 moving in -x
  // Starting from +x, the bob crosses in -x after 1/4, 5/4, 9/4 and 13/4 periods, so 3.5 periods
  // give the three crossings needed with one to spare.
  while (time < 3.5f * expected) {
    Step(1, dt);
    time += dt;
    const float x = bob->getGlobalPosition().x;
    // Interpolates linearly inside the step. With previous = 0.003 and x = -0.001 the fraction is
    // 0.25, so the crossing lies a quarter of a step before the current time.
    if (previous > 0 && x <= 0) crossings.push_back(time - dt * x / (x - previous));
    previous = x;
  }
  ASSERT_GE(crossings.size(), 3u);
  // The first and third crossings are two full periods apart; taking the difference cancels the
  // starting phase.
  EXPECT_NEAR((crossings[2] - crossings[0]) / 2, expected, 0.01f * expected);
  // The rod length holds.
  EXPECT_NEAR((bob->getGlobalPosition() - NxVec3(0, 5, 0)).magnitude(), length, 5e-3f);
}

TEST_F(JointTest, HingeLimitsStopAMotorAtBothEnds) {
  // The centre is half a width from the axis, so the door's edge lies on the hinge line at x = 0.
  NxActor* door = DynamicBox(NxVec3(0.5f, 1, 0.05f), At(0.5f, 1, 0), 1, NX_BF_DISABLE_GRAVITY);
  NxRevoluteJointDesc desc;
  desc.actor[1] = door;
  desc.setGlobalAnchor(NxVec3(0, 1, 0));
  desc.setGlobalAxis(NxVec3(0, 1, 0));
  desc.flags = NX_RJF_LIMIT_ENABLED | NX_RJF_MOTOR_ENABLED;
  desc.limit.low.value = -0.5f;
  desc.limit.high.value = 0.7f;
  desc.motor.velTarget = 3.0f;
  desc.motor.maxForce = 100.0f;
  NxJoint* hinge = scene->createJoint(desc);
  ASSERT_NE(hinge, nullptr);
  // One second at 3 rad/s would turn the door 3 rad, far past 0.7, so the motor is still pushing
  // against the limit when the angle is read.
  Step(100, 0.01f);
  const float high = hinge->getAngle();
  desc.motor.velTarget = -3.0f;
  // Only the motor target differs from the creation descriptor. The limits must still be measured
  // from the original zero angle, although the door has turned by now.
  ASSERT_TRUE(hinge->loadFromDesc(desc));
  Step(150, 0.01f);
  const float low = hinge->getAngle();
  // A positive target velocity turns the angle up to the high limit.
  EXPECT_NEAR(high, 0.7f, 0.03f);
  EXPECT_NEAR(low, -0.5f, 0.03f);
  NxRevoluteJointDesc saved;
  hinge->saveToDesc(saved);
  EXPECT_EQ(saved.motor.velTarget, -3.0f);
  EXPECT_EQ(saved.flags, desc.flags);
}

TEST_F(JointTest, HingeSpringSettlesAtItsTarget) {
  NxActor* door = DynamicBox(NxVec3(0.5f, 1, 0.05f), At(0.5f, 1, 0), 1, NX_BF_DISABLE_GRAVITY);
  NxRevoluteJointDesc desc;
  desc.actor[1] = door;
  desc.setGlobalAnchor(NxVec3(0, 1, 0));
  desc.setGlobalAxis(NxVec3(0, 1, 0));
  desc.flags = NX_RJF_SPRING_ENABLED;
  desc.spring.spring = 20;
  desc.spring.damper = 3;
  desc.spring.targetValue = 0.4f;
  NxJoint* hinge = scene->createJoint(desc);
  ASSERT_NE(hinge, nullptr);
  // The door weighs 0.2 and has an inertia of about 0.067 about its edge, so critical damping is 2
  // sqrt(20 * 0.067), about 2.3. A damper of 3 creeps to the target without overshoot and is at
  // rest long before these 4 s end.
  Step(400, 0.01f);
  EXPECT_NEAR(hinge->getAngle(), 0.4f, 0.02f);
  EXPECT_NEAR(hinge->getVelocity(), 0.0f, 0.02f);
}

TEST_F(JointTest, JointBreaksWhenItsForceExceedsTheLimit) {
  NxActor* weight = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 4, 0), 10.0f);  // mass 10
  NxJoint* joint = WorldHinge(weight, NxVec3(0, 5, 0), NxVec3(0, 0, 1));
  ASSERT_NE(joint, nullptr);
  // Only the force can break the joint here, as the torque limit is out of reach. The weight hangs
  // straight below the anchor, so the load is a steady 98.1 N, under the 200 N limit.
  joint->setBreakable(200.0f, NX_MAX_F32);
  Step(10, 0.02f);
  EXPECT_TRUE(breaks.values.empty());
  EXPECT_EQ(joint->getState(), NX_JS_SIMULATING);
  joint->setBreakable(50.0f, NX_MAX_F32);  // below the weight of 98.1 N
  Step(1, 0.02f);
  ASSERT_EQ(breaks.values.size(), 1u);
  EXPECT_GT(breaks.values[0], 50.0f);
  // The reported value is a force, despite the parameter's name: an impulse over this 0.02 s step
  // would be about 1.96.
  EXPECT_NEAR(breaks.values[0], 98.1f, 10.0f);
  EXPECT_EQ(scene->getNbJoints(), 0u);  // the notify answered true: released
  Step(10, 0.02f);
  EXPECT_LT(weight->getGlobalPosition().y, 3.85f);  // falls free: 0.2 m in 0.2 s
}

TEST_F(JointTest, JointBreaksByTorqueAboutItsAnchor) {
  // A beam held at its end with a hinge along the beam: the joint must carry the beam's moment
  // m g L/2 about the anchor, but hardly any of it is force above the weight.
  NxActor* beam = DynamicBox(NxVec3(1, 0.1f, 0.1f), At(1, 5, 0), 10.0f / 0.08f);  // mass 10
  // The hinge leaves only rotation about x free. Gravity bends the beam about z, with its centre 1
  // m from the anchor, so the joint carries 10 * 9.81 * 1 = 98.1 Nm.
  NxJoint* joint = WorldHinge(beam, NxVec3(0, 5, 0), NxVec3(1, 0, 0));
  ASSERT_NE(joint, nullptr);
  // Keeps the joint after the break, so that its state can still be read below.
  breaks.release = false;
  // The force limit stays far above the 98.1 N weight throughout, which leaves torque as the only
  // possible cause of the break.
  joint->setBreakable(1000.0f, 200.0f);
  Step(5, 0.02f);
  EXPECT_TRUE(breaks.values.empty());
  joint->setBreakable(1000.0f, 50.0f);  // below the moment of 98.1 Nm
  Step(1, 0.02f);
  ASSERT_EQ(breaks.values.size(), 1u);
  EXPECT_NEAR(breaks.values[0], 98.1f, 15.0f);
  // The notify kept it: it stays, broken.
  EXPECT_EQ(scene->getNbJoints(), 1u);
  EXPECT_EQ(joint->getState(), NX_JS_BROKEN);
  // A joint that is already broken must not be reported again.
  Step(2, 0.02f);
  EXPECT_EQ(breaks.values.size(), 1u);
}

TEST_F(JointTest, ReleasingAnActorUnbindsItsJoints) {
  NxActor* a = DynamicSphere(0.5f, At(0, 5, 0));
  NxActor* b = DynamicSphere(0.5f, At(2, 5, 0));
  NxRevoluteJointDesc desc;
  desc.actor[0] = a;
  desc.actor[1] = b;
  desc.setGlobalAnchor(NxVec3(1, 5, 0));
  desc.setGlobalAxis(NxVec3(0, 0, 1));
  NxJoint* joint = scene->createJoint(desc);
  ASSERT_NE(joint, nullptr);
  scene->releaseActor(*b);
  EXPECT_EQ(joint->getState(), NX_JS_UNBOUND);
  // Both start non-null, so the null checks prove that getActors writes both outputs, including
  // the one for the actor that still exists.
  NxActor *first = a, *second = a;
  joint->getActors(&first, &second);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  // Stepping with an unbound joint must work, and the joint stays counted in the scene until it is
  // released itself.
  Step(5, 0.02f);
  EXPECT_EQ(scene->getNbJoints(), 1u);
}

TEST_F(JointTest, InvalidDescriptionsAreRefused) {
  NxActor* a = DynamicSphere(0.5f, At(0, 5, 0));
  NxActor* ground = Ground();
  struct Case {
    const char* name;
    int kind;
  };
  const Case cases[] = {{"same actor twice", 0},
                        {"no dynamic actor", 1},
                        {"bounce above 1", 2},
                        {"low above high with limits", 3},
                        {"max below min", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh descriptors in each pass keep one case's bad value from leaking into the next.
    NxRevoluteJointDesc hinge;
    hinge.actor[1] = a;
    NxDistanceJointDesc distance;
    distance.actor[1] = a;
    // Every kind but 4 tests the hinge; kind 4 redirects this pointer to the distance joint.
    NxJointDesc* desc = &hinge;
    switch (c.kind) {
      case 0:
        hinge.actor[0] = a;
        break;
      case 1:
        hinge.actor[1] = ground;
        break;
      case 2:
        hinge.limit.high.restitution = 1.5f;
        break;
      case 3:
        hinge.flags = NX_RJF_LIMIT_ENABLED;
        hinge.limit.low.value = 1;
        hinge.limit.high.value = -1;
        break;
      case 4:
        distance.flags = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED;
        distance.minDistance = 2;
        distance.maxDistance = 1;
        desc = &distance;
        break;
    }
    EXPECT_FALSE(desc->isValid());
    EXPECT_EQ(scene->createJoint(*desc), nullptr);
  }
  EXPECT_TRUE(output.Has("invalid joint description"));
}

TEST_F(JointTest, DistanceSpringHoldsTheWeightAtTheAnalyticStretch) {
  NxActor* weight = DynamicSphere(0.2f, At(0, 4, 0));
  // Replaces the mass derived from density, about 0.034, so that the expected stretch is simply
  // 9.81 / 400.
  weight->setMass(1.0f);
  NxDistanceJointDesc desc;
  desc.actor[1] = weight;
  desc.setGlobalAnchor(NxVec3(0, 5, 0));
  // setGlobalAnchor put both anchors at the same world point, which would make the starting
  // distance zero. Moving this one to the sphere's centre makes the joint span the 1 m between
  // them.
  desc.localAnchor[1] = NxVec3();
  desc.maxDistance = 1.0f;
  desc.minDistance = 0.0f;
  desc.spring.spring = 400;
  // For mass 1 and stiffness 400 this is exactly critical damping, 2 sqrt(400) = 40, so the weight
  // settles without swinging within the 3 s.
  desc.spring.damper = 40;
  desc.flags = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
  ASSERT_NE(scene->createJoint(desc), nullptr);
  Step(300, 0.01f);
  // k x = m g.
  EXPECT_NEAR(5.0f - weight->getGlobalPosition().y, 1.0f + 9.81f / 400.0f, 2e-3f);
}

TEST_F(JointTest, HardDistanceLimitStopsAFallingBody) {
  NxActor* weight = DynamicSphere(0.2f, At(0, 4.5f, 0));
  NxDistanceJointDesc desc;
  desc.actor[1] = weight;
  desc.setGlobalAnchor(NxVec3(0, 5, 0));
  desc.localAnchor[1] = NxVec3();
  desc.maxDistance = 2.0f;
  // Without the spring flag the limit is hard, and without a minimum the body falls freely from
  // 0.5 m to 2 m below the anchor. That takes about 0.55 s of the 2 s simulated.
  desc.flags = NX_DJF_MAX_DISTANCE_ENABLED;
  NxJoint* rope = scene->createJoint(desc);
  ASSERT_NE(rope, nullptr);
  Step(200, 0.01f);
  EXPECT_NEAR(5.0f - weight->getGlobalPosition().y, 2.0f, 0.02f);
  NxDistanceJointDesc saved;
  rope->saveToDesc(saved);
  EXPECT_EQ(saved.maxDistance, 2.0f);
}

}  // namespace
