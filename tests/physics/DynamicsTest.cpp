// Dynamic bodies and stepping against analytic oracles: semi-implicit Euler free fall per step,
// resting contact, force modes, damping, mass properties, kinematic targets and sleep.
#include <cmath>
#include <limits>

#include "PhysicsTestKit.h"

namespace {

// Fifty steps make one second, which the step counts below build on.
constexpr float kDt = 0.02f;
// The expected values take the kit's scene to have this gravity along negative y.
constexpr float kG = 9.81f;

// Adds nothing to the kit's fixture; it groups these tests under their own name. They create
// actors in the fixture's scene, step it, and compare the state with values worked out by hand.
class DynamicsTest : public PhysicsTest {};

TEST_F(DynamicsTest, FreeFallFollowsTheIntegratorStepByStep) {
  NxActor* ball = DynamicSphere(0.5f, At(0, 100, 0));
  ASSERT_NE(ball, nullptr);
  // The velocity is updated before the position, hence n (n + 1) and not n^2: after 10 steps the
  // ball has dropped 9.81 x 0.0004 x 55 = 0.216 m, where the continuous formula gives 0.196 m. The
  // ball starts high and there is no ground, so nothing disturbs the fall.
  for (int n = 1; n <= 10; ++n) {
    Step(1, kDt);
    // v_n = -g n dt, y_n = y_0 - g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(ball->getLinearVelocity().y, -kG * kDt * n, 1e-4f) << "step " << n;
    EXPECT_NEAR(ball->getGlobalPosition().y, 100.0f - kG * kDt * kDt * n * (n + 1) / 2, 1e-4f)
        << "step " << n;
  }
}

TEST_F(DynamicsTest, FixedTimingSplitsTheElapsedTimeIntoSteps) {
  // 0.05 s makes five steps of 0.01 s, within the limit of 8.
  scene->setTiming(0.01f, 8, NX_TIMESTEP_FIXED);
  NxActor* ball = DynamicSphere(0.5f, At(0, 100, 0));
  scene->simulate(0.05f);
  scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
  const int n = 5;
  EXPECT_NEAR(ball->getLinearVelocity().y, -kG * 0.01f * n, 1e-4f);
  // Five small steps drop the ball by 0.0147 m; one step of 0.05 s would drop it by 0.0245 m, so
  // the tolerance tells the two apart.
  EXPECT_NEAR(ball->getGlobalPosition().y, 100.0f - kG * 0.0001f * n * (n + 1) / 2, 1e-4f);
}

TEST_F(DynamicsTest, BoxComesToRestOnTheGroundAndFallsAsleep) {
  Ground();
  NxActor* box = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 1.5f, 0));
  // The fall of 1 m takes about 0.45 s; the rest of the 3 s is for settling and for the sleep
  // delay.
  Step(150, kDt);
  EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.03f);
  EXPECT_NEAR(box->getLinearVelocity().magnitude(), 0.0f, 1e-3f);
  EXPECT_TRUE(box->isSleeping());
  box->wakeUp();
  EXPECT_FALSE(box->isSleeping());
}

TEST_F(DynamicsTest, WakeCounterRunsOutAfterItsTime) {
  NxActor* body = DynamicSphere(0.5f, At(0, 0, 0));
  // Without gravity or any contact the body is at rest from the start, so the wake counter alone
  // decides when it sleeps.
  body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  // The two checks below hold for an interval longer than 0.3 s and at most 0.6 s.
  body->wakeUp(NX_SLEEP_INTERVAL);
  Step(15, kDt);  // 0.3 s
  EXPECT_FALSE(body->isSleeping());
  Step(15, kDt);  // 0.6 s
  EXPECT_TRUE(body->isSleeping());
  body->putToSleep();
  EXPECT_TRUE(body->isSleeping());
}

// Mass and inertia are both 2, so the linear and angular values agree for each mode.
struct ForceCase {
  NxForceMode mode;
  float expectedLinear;   // velocity after one step for a force of 4 on mass 2
  float expectedAngular;  // for a torque of 4 on inertia 2 (x axis)
};

TEST_F(DynamicsTest, ForceModesChangeVelocityAsTheirUnitsSay) {
  // NX_FORCE and NX_IMPULSE divide by the mass, the other two do not; NX_FORCE and NX_ACCELERATION
  // multiply by the step. In order this gives 0.04, 2, 4 and 0.08.
  const ForceCase cases[] = {
      {NX_FORCE, 4.0f / 2 * kDt, 4.0f / 2 * kDt},
      {NX_IMPULSE, 4.0f / 2, 4.0f / 2},
      {NX_VELOCITY_CHANGE, 4.0f, 4.0f},
      {NX_ACCELERATION, 4.0f * kDt, 4.0f * kDt},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(int(c.mode));
    NxActor* body = DynamicSphere(0.5f, At(0, 0, 0));
    body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    // Damping would take a little off the expected spin.
    body->setAngularDamping(0);
    body->setMass(2);
    // Equal inertia on all axes makes the result independent of how the mass frame is turned.
    body->setMassSpaceInertiaTensor(NxVec3(2, 2, 2));
    // The largest spin expected is 4, so a limit of 1000 stays out of the way.
    body->setMaxAngularVelocity(1000);
    body->addForce(NxVec3(4, 0, 0), c.mode);
    body->addTorque(NxVec3(4, 0, 0), c.mode);
    Step(1, kDt);
    EXPECT_NEAR(body->getLinearVelocity().x, c.expectedLinear, 1e-5f);
    EXPECT_NEAR(body->getAngularVelocity().x, c.expectedAngular, 1e-5f);
    // The next body is created at the same point and would collide with this one.
    scene->releaseActor(*body);
  }
}

TEST_F(DynamicsTest, LocalForceFollowsTheBodyRotation) {
  // A quaternion holds the sine and cosine of half the angle, here 45 degrees, with w last. The
  // rotation takes the body's x axis to the world's y axis.
  NxActor* body =
      DynamicSphere(0.5f, RotatedAt(NxQuat(0, 0, std::sin(0.785398f), std::cos(0.785398f)),
                                    NxVec3()));  // 90 degrees about z
  body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  body->addLocalForce(NxVec3(1, 0, 0), NX_VELOCITY_CHANGE);
  // Read without a step in between: a velocity change takes effect in the call itself.
  EXPECT_NEAR(body->getLinearVelocity().y, 1.0f, 1e-5f);
  EXPECT_NEAR(body->getLinearVelocity().x, 0.0f, 1e-5f);
}

TEST_F(DynamicsTest, KinematicBodiesIgnoreForcesAndReachTheirTarget) {
  NxActor* body = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0, 0), 1.0f, NX_BF_KINEMATIC);
  body->addForce(NxVec3(100, 0, 0), NX_VELOCITY_CHANGE);
  EXPECT_EQ(body->getLinearVelocity().x, 0.0f);
  // This only sets a target; the next step carries the body there.
  body->moveGlobalPosition(NxVec3(1, 2, 3));
  EXPECT_NEAR(body->getGlobalPosition().x, 0.0f, 0);  // not before the step
  Step(1, kDt);
  EXPECT_NEAR(body->getGlobalPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(body->getGlobalPosition().z, 3.0f, 1e-5f);
  Step(10, kDt);
  EXPECT_NEAR(body->getGlobalPosition().y, 2.0f, 1e-5f);  // no gravity, stays
  EXPECT_FALSE(body->isSleeping());
}

TEST_F(DynamicsTest, KinematicBodyPushesADynamicBody) {
  NxActor* pusher = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(-2, 0.5f, 0), 1.0f, NX_BF_KINEMATIC);
  NxActor* box = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0.5f, 0));
  // There is no ground in this scene; without gravity the box stays level with the pusher.
  box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  // The pusher advances 0.05 m per step, or 2.5 m/s. The faces meet when its centre is at x = -1,
  // after 20 steps, and at the end its front face is at x = 1, past where the box's centre began.
  for (int i = 1; i <= 50; ++i) {
    pusher->moveGlobalPosition(NxVec3(-2 + 0.05f * i, 0.5f, 0));
    Step(1, kDt);
  }
  EXPECT_GT(box->getGlobalPosition().x, 0.4f);
}

TEST_F(DynamicsTest, FreezeFlagsHoldPositionAndRotationAxes) {
  NxActor* body = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 10, 0), 1.0f,
                             NX_BF_FROZEN_POS_Y | NX_BF_FROZEN_ROT_X);
  // 1 m/s over 10 steps of 0.02 s gives the 0.2 m checked below.
  body->addForce(NxVec3(1, 0, 0), NX_VELOCITY_CHANGE);
  // The torque has a part on the frozen x axis and one on the free z axis; only the second may
  // turn the body.
  body->addTorque(NxVec3(5, 0, 5), NX_VELOCITY_CHANGE);
  Step(10, kDt);
  EXPECT_NEAR(body->getGlobalPosition().y, 10.0f, 1e-5f);
  EXPECT_NEAR(body->getGlobalPosition().x, 0.2f, 1e-4f);
  EXPECT_NEAR(body->getAngularVelocity().x, 0.0f, 1e-6f);
  EXPECT_GT(std::fabs(body->getAngularVelocity().z), 1.0f);
  // Clearing the flag must let gravity act again on a body that is already in the scene.
  body->clearBodyFlag(NX_BF_FROZEN_POS_Y);
  Step(5, kDt);
  EXPECT_LT(body->getGlobalPosition().y, 10.0f);
}

TEST_F(DynamicsTest, MassFromShapesUsesDensityOrTotalMassAndSkipsTriggers) {
  NxActor* box = DynamicBox(NxVec3(1, 1, 1), At(0, 0, 0), 2.0f);
  EXPECT_NEAR(box->getMass(), 16.0f, 1e-4f);                                    // 2 x 8
  EXPECT_NEAR(box->getMassSpaceInertiaTensor().x, 16.0f * 2.0f / 3.0f, 1e-3f);  // m (b^2 + c^2) / 3

  // Two equal spheres at x = 0 and x = 2, and a trigger far away: the centre is between the
  // spheres, the inertia about it gains m d^2 per sphere.
  NxSphereShapeDesc a, b;
  a.radius = b.radius = 0.5f;
  b.localPose = At(2, 0, 0);
  NxBoxShapeDesc trigger;
  trigger.localPose = At(-10, 0, 0);
  trigger.shapeFlags = NX_TRIGGER_ENABLE;
  NxBodyDesc body;
  NxActorDesc desc;
  desc.shapes = {&a, &b, &trigger};
  desc.body = &body;
  desc.density = 1;
  NxActor* pair = scene->createActor(desc);
  ASSERT_NE(pair, nullptr);
  // A density of 0 selects the total mass, here 10, so each sphere weighs 5. This replaces the
  // mass that desc.density gave at creation.
  ASSERT_TRUE(pair->updateMassFromShapes(0, 10));
  EXPECT_NEAR(pair->getMass(), 10.0f, 1e-4f);
  EXPECT_NEAR(pair->getCMassLocalPosition().x, 1.0f, 1e-5f);
  const float sphere = 0.4f * 0.25f * 5;  // 2/5 m r^2 per sphere of mass 5
  const NxVec3 inertia = pair->getMassSpaceInertiaTensor();
  // Only the extremes are compared, so the order of the principal axes does not matter. The
  // smallest is about the line through both centres, 2 x 0.5 = 1; the largest adds 5 x 1^2 per
  // sphere and is 11.
  float largest = std::max({inertia.x, inertia.y, inertia.z});
  float smallest = std::min({inertia.x, inertia.y, inertia.z});
  EXPECT_NEAR(smallest, 2 * sphere, 1e-3f);
  EXPECT_NEAR(largest, 2 * sphere + 2 * 5 * 1.0f, 1e-3f);
  // The actor frame is still where it was put.
  EXPECT_NEAR(pair->getGlobalPosition().x, 0.0f, 1e-6f);
  EXPECT_NEAR(pair->getCMassGlobalPosition().x, 1.0f, 1e-5f);

  NxBoxShapeDesc onlyTrigger;
  onlyTrigger.shapeFlags = NX_TRIGGER_ENABLE;
  NxBodyDesc given;
  // A trigger has no mass to derive, so the body's mass and inertia are given outright.
  given.mass = 3;
  given.massSpaceInertia = NxVec3(1, 1, 1);
  NxActorDesc triggerBody;
  triggerBody.shapes = {&onlyTrigger};
  triggerBody.body = &given;
  NxActor* t = scene->createActor(triggerBody);
  ASSERT_NE(t, nullptr);
  // With no solid shape the update returns false.
  EXPECT_FALSE(t->updateMassFromShapes(0, 3));
  EXPECT_NEAR(t->getMass(), 3.0f, 0);
}

TEST_F(DynamicsTest, PoseOfAnOffCentreBodyRoundTripsAndItRotatesAboutItsCentre) {
  NxSphereShapeDesc sphere;
  sphere.radius = 0.5f;
  // Puts the centre of mass 1 m above the actor's origin, so actor pose and centre pose differ and
  // each call has to convert between them.
  sphere.localPose = At(0, 1, 0);
  NxActor* body = DynamicShape(sphere, At(3, 0, 0));
  body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  EXPECT_NEAR(body->getGlobalPosition().x, 3.0f, 1e-6f);
  EXPECT_NEAR(body->getCMassGlobalPosition().y, 1.0f, 1e-6f);
  // A unit quaternion, since 0.36 + 0.64 = 1: about 74 degrees around z.
  const NxMat34 pose = RotatedAt(NxQuat(0, 0, 0.6f, 0.8f), NxVec3(1, 2, 3));
  body->setGlobalPose(pose);
  const NxMat34 back = body->getGlobalPose();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.M.m[r][c], pose.M.m[r][c], 1e-5f);
  EXPECT_NEAR(back.t.x, 1.0f, 1e-5f);
  // Spinning about its centre keeps the centre in place and swings the actor frame around it.
  const NxVec3 centre = body->getCMassGlobalPosition();
  // Damping would slow the spin; without it, 50 steps at pi rad/s make the half turn.
  body->setAngularDamping(0);
  body->setAngularVelocity(NxVec3(0, 0, 3.14159f));
  Step(50, kDt);  // about half a turn
  EXPECT_NEAR((body->getCMassGlobalPosition() - centre).magnitude(), 0.0f, 1e-4f);
  EXPECT_NEAR((body->getGlobalPosition() - centre).magnitude(), 1.0f, 1e-4f);
}

TEST_F(DynamicsTest, LinearDampingDecaysExponentially) {
  NxActor* body = DynamicSphere(0.5f, At(0, 0, 0));
  body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  body->setLinearDamping(2.0f);
  EXPECT_EQ(body->getLinearDamping(), 2.0f);
  body->setLinearVelocity(NxVec3(10, 0, 0));
  Step(50, kDt);
  // One second at damping 2 leaves 1.353 m/s. Scaling by 1 - 2 x 0.02 per step would leave 1.299,
  // which the tolerance rejects.
  EXPECT_NEAR(body->getLinearVelocity().x, 10.0f * std::exp(-2.0f), 1e-3f);
  // Damping far above 1 still only slows the body down.
  body->setLinearDamping(500.0f);
  Step(1, kDt);
  // Here damping times step is 10; a plain factor of 1 - 10 would reverse the motion.
  EXPECT_GE(body->getLinearVelocity().x, 0.0f);
}

TEST_F(DynamicsTest, AngularVelocityIsClampedToTheSdkMaximum) {
  NxActor* body = DynamicSphere(0.5f, At(0, 0, 0));
  body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  body->setAngularVelocity(NxVec3(0, 100, 0));
  Step(1, kDt);
  EXPECT_NEAR(body->getAngularVelocity().magnitude(), 7.0f, 1e-3f);
  // The new maximum must reach a body that already exists and has set none of its own.
  sdk->setParameter(NX_MAX_ANGULAR_VELOCITY, 50.0f);
  body->setAngularVelocity(NxVec3(0, 100, 0));
  Step(1, kDt);
  EXPECT_NEAR(body->getAngularVelocity().magnitude(), 50.0f, 1e-2f);
}

TEST_F(DynamicsTest, BodyStateCarriesIntoAnotherScene) {
  NxActor* body = DynamicSphere(0.5f, At(0, 10, 0));
  body->setLinearVelocity(NxVec3(1, 2, 3));
  body->setAngularVelocity(NxVec3(0.5f, 0, 0));
  body->setLinearDamping(0.25f);
  NxBodyDesc saved;
  // The desc takes over mass, velocities and damping; the shape and the pose are passed on
  // separately below.
  ASSERT_TRUE(body->saveBodyToDesc(saved));
  EXPECT_EQ(saved.mass, body->getMass());
  NxSceneDesc parkingDesc;
  NxScene* parking = sdk->createScene(parkingDesc);
  NxSphereShapeDesc sphere;
  sphere.radius = 0.5f;
  NxActorDesc desc;
  desc.shapes = {&sphere};
  desc.body = &saved;
  desc.globalPose = body->getGlobalPose();
  NxActor* moved = parking->createActor(desc);
  ASSERT_NE(moved, nullptr);
  // Neither scene is stepped, so gravity and damping have not touched the copied values.
  EXPECT_NEAR(moved->getLinearVelocity().z, 3.0f, 1e-6f);
  EXPECT_NEAR(moved->getAngularVelocity().x, 0.5f, 1e-6f);
  EXPECT_NEAR(moved->getMass(), body->getMass(), 1e-6f);
  EXPECT_EQ(moved->getLinearDamping(), 0.25f);
  // The fixture's scene and the parking one.
  EXPECT_EQ(sdk->getNbScenes(), 2u);
}

TEST_F(DynamicsTest, TriangleMeshesAreRefusedOnSimulatedBodies) {
  NxTriangleMeshShapeDesc mesh;
  mesh.meshData = MakeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2});
  ASSERT_NE(mesh.meshData, nullptr);
  EXPECT_EQ(DynamicShape(mesh, At(0, 0, 0)), nullptr);
  EXPECT_TRUE(output.Has("need a static or kinematic actor"));
  NxBodyDesc body;
  body.flags = NX_BF_KINEMATIC;
  // Mass and inertia are given so that none has to be worked out from the mesh.
  body.mass = 1;
  body.massSpaceInertia = NxVec3(1, 1, 1);
  NxActorDesc desc;
  desc.shapes = {&mesh};
  desc.body = &body;
  NxActor* kinematic = scene->createActor(desc);
  ASSERT_NE(kinematic, nullptr);
  // Clearing the flag would leave a simulated body with a triangle mesh, so the body must stay
  // kinematic.
  kinematic->clearBodyFlag(NX_BF_KINEMATIC);
  EXPECT_TRUE(kinematic->readBodyFlag(NX_BF_KINEMATIC));
}

TEST_F(DynamicsTest, SceneCountsActorsAndStaticShapes) {
  Ground();
  StaticBox(NxVec3(1, 1, 1), At(5, 0, 0));
  DynamicSphere(0.5f, At(0, 5, 0));
  EXPECT_EQ(scene->getNbActors(), 3u);
  // The ground counts as an actor and as a static shape, just like the box.
  EXPECT_EQ(scene->getNbStaticShapes(), 2u);
  EXPECT_EQ(scene->getNbDynamicShapes(), 1u);
  scene->releaseActor(*scene->getActors()[0]);
  EXPECT_EQ(scene->getNbActors(), 2u);
}

TEST_F(DynamicsTest, ShapeResizedInPlaceChangesCollision) {
  Ground();
  NxActor* ball = DynamicSphere(0.5f, At(0, 0.5f, 0));
  Step(50, kDt);
  EXPECT_NEAR(ball->getGlobalPosition().y, 0.5f, 0.03f);
  ball->getShapes()[0]->setRadius(1.0f);
  // After a second at rest the ball may be asleep. It now reaches 0.5 m into the ground, and only
  // an awake body is pushed up to its new rest height of 1.
  ball->wakeUp();
  Step(50, kDt);
  EXPECT_NEAR(ball->getGlobalPosition().y, 1.0f, 0.03f);
  EXPECT_EQ(ball->getShapes()[0]->getRadius(), 1.0f);
}

}  // namespace

namespace {

TEST_F(DynamicsTest, MovingAStaticSupportWakesTheBodiesOnIt) {
  NxActor* platform = StaticBox(NxVec3(2, 0.5f, 2), At(0, -0.5f, 0));
  NxActor* box = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0.5f, 0));
  Step(100, kDt);
  ASSERT_TRUE(box->isSleeping());
  platform->setGlobalPosition(NxVec3(10, -0.5f, 0));
  // Checked before any step: moving the platform must itself wake the box, which would otherwise
  // stay asleep in mid-air.
  EXPECT_FALSE(box->isSleeping());
  Step(20, kDt);
  EXPECT_LT(box->getGlobalPosition().y, 0.0f);
}

TEST_F(DynamicsTest, GroupMatrixChangesApplyToPairsThatAlreadyExist) {
  // The last argument is the collision group, 1 here against the box's 2.
  NxActor* floor = StaticBox(NxVec3(5, 0.5f, 5), At(0, -0.5f, 0), 1);
  NxBoxShapeDesc box;
  box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  box.group = 2;
  NxActor* body = DynamicShape(box, At(0, 0.5f, 0));
  Step(20, kDt);
  EXPECT_NEAR(body->getGlobalPosition().y, 0.5f, 0.03f);
  // Rewrites the whole matrix, with j starting at i because a flag holds for both orders of a
  // pair. Only groups 1 and 2 stop colliding, and the contact they already have must go with the
  // flag.
  for (int i = 0; i < 32; ++i)
    for (int j = i; j < 32; ++j)
      scene->setGroupCollisionFlag(NxU16(i), NxU16(j), !(i == 1 && j == 2));
  body->wakeUp();
  Step(20, kDt);
  EXPECT_LT(body->getGlobalPosition().y, 0.0f);
  EXPECT_NE(floor, nullptr);
}

}  // namespace

namespace {

TEST_F(DynamicsTest, GravityChangesSkipBodiesWithoutGravityAndReachSleepingOnes) {
  NxActor* floating = DynamicSphere(0.5f, At(0, 10, 0));
  floating->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  NxActor* sleeper = DynamicSphere(0.5f, At(5, 10, 0));
  // Asleep before the change, so the new gravity has to reach a body that is not being simulated.
  // Bullet keeps gravity in each rigid body rather than reading it from the world at each step.
  sleeper->putToSleep();
  scene->setGravity(NxVec3(0, -20, 0));
  NxVec3 g;
  scene->getGravity(g);
  EXPECT_EQ(g.y, -20.0f);
  sleeper->wakeUp();
  Step(1, kDt);
  EXPECT_EQ(floating->getLinearVelocity().y, 0.0f);
  EXPECT_NEAR(sleeper->getLinearVelocity().y, -20.0f * kDt, 1e-5f);

  // A gravity that is not finite is refused and reported; the last one stays.
  scene->setGravity(NxVec3(0, std::nanf(""), 0));
  scene->setGravity(NxVec3(std::numeric_limits<float>::infinity(), 0, 0));
  scene->getGravity(g);
  EXPECT_EQ(g.x, 0.0f);
  EXPECT_EQ(g.y, -20.0f);
  EXPECT_TRUE(output.Has("setGravity: the gravity must be finite; it is unchanged"));
}

}  // namespace

namespace {

TEST_F(DynamicsTest, TeleportingOrPushingASleepingBodyWakesIt) {
  Ground();
  NxActor* box = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0.5f, 0));
  Step(100, kDt);
  ASSERT_TRUE(box->isSleeping());
  // Without waking, the box would stay asleep at its new height.
  box->setGlobalPosition(NxVec3(0, 5, 0));
  Step(10, kDt);
  EXPECT_LT(box->getGlobalPosition().y, 5.0f);
  // The fall of 4.5 m takes just under a second, which leaves about two for settling and falling
  // asleep.
  Step(150, kDt);
  ASSERT_TRUE(box->isSleeping());
  box->setLinearVelocity(NxVec3(0, 3, 0));
  Step(1, kDt);
  // One step gives (3 - 0.196) x 0.02 = 0.056 m of rise from a rest height near 0.5.
  EXPECT_GT(box->getGlobalPosition().y, 0.52f);
}

}  // namespace
