// Contact and trigger reports, group filtering and materials.
#include <cmath>

#include "PhysicsTestKit.h"

namespace {

// Fifty steps make one second.
constexpr float kEventsDt = 0.02f;

// Keeps a copy of each contact pair in the order of the callbacks, so a test can step first and
// look afterwards. The actor pointers are stored as they are and dangle once an actor is released.
struct ContactLog : NxUserContactReport {
  struct Entry {
    NxU32 step;
    NxU32 events;
    NxActor* actors[2];
    NxVec3 normalForce;
    std::vector<NxContactPoint> points;
  };
  // pair holds a pointer to its points and a count, so the points are copied here rather than
  // referred to after the callback. A count of 0 gives an empty list.
  void onContactNotify(NxContactPair& pair, NxU32 events) override {
    Entry e{step, events, {pair.actors[0], pair.actors[1]}, pair.sumNormalForce, {}};
    e.points.assign(pair.points, pair.points + pair.pointCount);
    entries.push_back(e);
  }
  // Counts entries and not bits: an entry for start and touch together counts once for either, and
  // a mask of several bits counts an entry once if any of them is set.
  int Count(NxU32 bit) const {
    int n = 0;
    for (const Entry& e : entries) n += (e.events & bit) ? 1 : 0;
    return n;
  }
  NxU32 step = 0;
  std::vector<Entry> entries;
};

// Stores shape pointers for comparison only; nothing here follows them, so a shape released later
// does no harm.
struct TriggerLog : NxUserTriggerReport {
  struct Entry {
    NxShape* trigger;
    NxShape* other;
    NxTriggerFlag status;
  };
  void onTrigger(NxShape& trigger, NxShape& other, NxTriggerFlag status) override {
    entries.push_back({&trigger, &other, status});
  }
  std::string Statuses() const {
    // Runs of equal statuses collapse: "1 4 2" = enter, stays, leave.
    std::string s;
    // Neighbours are compared across the whole log and not per pair of shapes, so the result reads
    // as one passage only while a single pair is involved. An empty log gives an empty string.
    for (size_t i = 0; i < entries.size(); ++i)
      if (i == 0 || entries[i].status != entries[i - 1].status)
        s += (s.empty() ? "" : " ") + std::to_string(int(entries[i].status));
    return s;
  }
  std::vector<Entry> entries;
};

// The scene calls the two logs during a step, and tests clear them to look at just the steps that
// follow. As members they outlive TearDown, so the scene never holds a pointer to a dead log.
class EventsTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // The base SetUp has to run first, as it provides the scene.
    scene->setUserContactReport(&contacts);
    scene->setUserTriggerReport(&triggers);
  }
  void StepLogged(int count) {
    for (int i = 0; i < count; ++i) {
      // Raised before stepping, so events of the first step carry 1. Tests that call Step directly
      // still fill the logs but leave this counter alone.
      ++contacts.step;
      Step(1, kEventsDt);
    }
  }
  // No body is set, so the actor is static. flags decides which statuses are reported; the default
  // gives enter, stay and leave.
  NxActor* StaticTrigger(const NxVec3& halfExtents, const NxMat34& pose,
                         NxU32 flags = NX_TRIGGER_ENABLE) {
    NxBoxShapeDesc box;
    box.dimensions = halfExtents;
    box.shapeFlags = flags;
    NxActorDesc actor;
    actor.shapes.push_back(&box);
    actor.globalPose = pose;
    return scene->createActor(actor);
  }
  ContactLog contacts;
  TriggerLog triggers;
};

TEST_F(EventsTest, ContactPairReportsStartTouchAndEndByGroupFlags) {
  scene->setActorGroupPairFlags(
      1, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH);
  // Set as (1, 0) and read as (0, 1): the order of the groups does not matter. 14 is the three
  // flags combined, and later tests pass it as a number.
  EXPECT_EQ(scene->getActorGroupPairFlags(0, 1), 14u);
  NxActor* ground = Ground();
  // The box starts 0.1 m above the ground, so the first contact happens during the steps and not
  // at creation.
  NxActor* box = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0.6f, 0));
  // This is the actor group used for reports, separate from the shape group that filters
  // collisions.
  box->setGroup(1);
  StepLogged(30);
  ASSERT_FALSE(contacts.entries.empty());
  // Start and touch come in the same step, once.
  EXPECT_EQ(contacts.entries[0].events, NxU32(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));
  EXPECT_EQ(contacts.Count(NX_NOTIFY_ON_START_TOUCH), 1);
  EXPECT_EQ(contacts.Count(NX_NOTIFY_ON_END_TOUCH), 0);
  // A reference into the log: it must not be used after the clear further down.
  const ContactLog::Entry& resting = contacts.entries.back();
  ASSERT_FALSE(resting.points.empty());
  for (const NxContactPoint& p : resting.points) {
    EXPECT_TRUE(p.shapes[0] && p.shapes[1]);
    EXPECT_NEAR(std::fabs(p.normal.y), 1.0f, 1e-3f);
  }
  // Resting contact: the normal force carries the weight (acting on actor 0).
  const float weight = box->getMass() * 9.81f;
  // Either actor may come first in the pair, and the force is the one on actor 0, so the sign
  // flips when the box is second.
  const float sign = resting.actors[0] == box ? 1.0f : -1.0f;
  EXPECT_TRUE(resting.actors[0] == ground || resting.actors[1] == ground);
  EXPECT_NEAR(resting.normalForce.y * sign, weight, 0.05f * weight);

  box->setGlobalPosition(NxVec3(0, 5, 0));
  contacts.entries.clear();
  // The box is 4.5 m up, so its pair ends in this step, and an end report has no contact points.
  // The three steps after it must not report the end again.
  StepLogged(1);
  ASSERT_EQ(contacts.entries.size(), 1u);
  EXPECT_EQ(contacts.entries[0].events, NxU32(NX_NOTIFY_ON_END_TOUCH));
  EXPECT_EQ(contacts.entries[0].points.size(), 0u);
  StepLogged(3);
  EXPECT_EQ(contacts.entries.size(), 1u);
}

TEST_F(EventsTest, PairFlagsSelectWhichEventsAreReported) {
  scene->setActorGroupPairFlags(2, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH);
  Ground();
  NxActor* reported = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0.55f, 0));
  reported->setGroup(2);
  DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(3, 0.55f, 0));  // group 0 with group 0: flags 0
  StepLogged(20);
  EXPECT_EQ(contacts.Count(NX_NOTIFY_ON_TOUCH), 0);
  EXPECT_EQ(contacts.Count(NX_NOTIFY_ON_START_TOUCH), 1);
  // One start and nothing else: the touch flag was not asked for, and the second box's pair has no
  // flags at all.
  ASSERT_EQ(contacts.entries.size(), 1u);
}

TEST_F(EventsTest, ReleasingATouchingActorEndsItsPairsSilently) {
  scene->setActorGroupPairFlags(1, 0, 14);
  Ground();
  NxActor* box = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0.55f, 0));
  box->setGroup(1);
  StepLogged(10);
  ASSERT_GT(contacts.entries.size(), 0u);
  scene->releaseActor(*box);
  // The log is cleared after the release, so the check covers the steps that follow: an end report
  // there would carry a pointer to an actor that no longer exists.
  contacts.entries.clear();
  StepLogged(3);
  EXPECT_TRUE(contacts.entries.empty());
}

TEST_F(EventsTest, ReleasingTheLastTouchingShapeEndsThePairWithTheActorsIntact) {
  scene->setActorGroupPairFlags(1, 0, 14);
  Ground();
  NxBoxShapeDesc left, right;
  left.dimensions = right.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  left.localPose = At(-1, 0, 0);
  right.localPose = At(1, 0, 0);
  NxBodyDesc bodyDesc;
  NxActorDesc desc;
  desc.shapes = {&left, &right};
  desc.body = &bodyDesc;
  desc.density = 1;
  desc.globalPose = At(0, 0.55f, 0);
  desc.group = 1;
  NxActor* body = scene->createActor(desc);
  ASSERT_NE(body, nullptr);
  StepLogged(10);
  // Two shapes touch the ground, but a pair is two actors, so there is one start.
  ASSERT_EQ(contacts.Count(NX_NOTIFY_ON_START_TOUCH), 1);
  // The remaining shape moves to index 0, which is why the same expression further down releases
  // the other one.
  body->releaseShape(*body->getShapes()[0]);
  contacts.entries.clear();
  StepLogged(2);
  EXPECT_EQ(contacts.Count(NX_NOTIFY_ON_END_TOUCH), 0);  // the other shape still touches
  // One touch report for each of the two steps.
  EXPECT_EQ(contacts.Count(NX_NOTIFY_ON_TOUCH), 2);
  body->releaseShape(*body->getShapes()[0]);
  contacts.entries.clear();
  StepLogged(2);
  // With the last shape gone the pair ends, and here the end is reported because both actors still
  // exist.
  ASSERT_EQ(contacts.entries.size(), 1u);
  EXPECT_EQ(contacts.entries[0].events, NxU32(NX_NOTIFY_ON_END_TOUCH));
  EXPECT_TRUE(contacts.entries[0].actors[0] == body || contacts.entries[0].actors[1] == body);
}

TEST_F(EventsTest, GroupCollisionFlagLetsShapesPassThrough) {
  StaticBox(NxVec3(50, 0.5f, 50), At(0, -0.5f, 0), 4);
  NxBoxShapeDesc box;
  box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  box.group = 7;
  NxActor* body = DynamicShape(box, At(0, 1, 0));
  // Set as (7, 4) and read as (4, 7); switching it back on below uses the other order.
  scene->setGroupCollisionFlag(7, 4, false);
  EXPECT_FALSE(scene->getGroupCollisionFlag(4, 7));
  Step(50, kEventsDt);
  EXPECT_LT(body->getGlobalPosition().y, -2.0f);
  scene->setGroupCollisionFlag(4, 7, true);
  body->setGlobalPosition(NxVec3(0, 1, 0));
  // A second of free fall has built up nearly 10 m/s, which has to go before the box is put back
  // above the ground.
  body->setLinearVelocity(NxVec3());
  Step(50, kEventsDt);
  EXPECT_NEAR(body->getGlobalPosition().y, 0.5f, 0.05f);
}

TEST_F(EventsTest, GroupsAreAppliedPerShapeInsideACompoundBody) {
  StaticBox(NxVec3(50, 0.5f, 50), At(0, -0.5f, 0), 0);
  scene->setGroupCollisionFlag(0, 3, false);
  // The lower shape is in group 3 and passes through; the upper one (group 0) lands.
  NxBoxShapeDesc lower, upper;
  lower.dimensions = upper.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  lower.group = 3;
  upper.localPose = At(0, 2, 0);
  NxBodyDesc bodyDesc;
  NxActorDesc desc;
  desc.shapes = {&lower, &upper};
  desc.body = &bodyDesc;
  desc.density = 1;
  desc.globalPose = At(0, 1, 0);
  NxActor* body = scene->createActor(desc);
  ASSERT_NE(body, nullptr);
  Step(100, kEventsDt);
  // The upper shape rests with its centre at 0.5 and sits 2 m above the actor's origin, so the
  // origin ends at 0.5 - 2 = -1.5, below the ground.
  EXPECT_NEAR(body->getGlobalPosition().y, -1.5f, 0.05f);
}

TEST_F(EventsTest, TriggerReportsEnterStaysAndLeaveForABodyFallingThrough) {
  NxActor* trigger = StaticTrigger(NxVec3(1, 1, 1), At(0, 0, 0));
  // With a radius of 0.25 the ball overlaps the trigger while its centre is between y = 1.25 and
  // -1.25. The 1.2 s below take it well past that.
  NxActor* ball = DynamicSphere(0.25f, At(0, 2, 0));
  StepLogged(60);
  EXPECT_EQ(triggers.Statuses(), "1 4 2");
  for (const TriggerLog::Entry& e : triggers.entries) {
    EXPECT_EQ(e.trigger, trigger->getShapes()[0]);
    EXPECT_EQ(e.other, ball->getShapes()[0]);
  }
  EXPECT_LT(ball->getGlobalPosition().y, -1.5f);  // no collision response
}

TEST_F(EventsTest, TriggerFlagsSelectStatuses) {
  // One status flag in place of NX_TRIGGER_ENABLE still makes the shape a trigger, but the stays
  // and the leave are left out.
  StaticTrigger(NxVec3(1, 1, 1), At(0, 0, 0), NX_TRIGGER_ON_ENTER);
  DynamicSphere(0.25f, At(0, 2, 0));
  StepLogged(60);
  EXPECT_EQ(triggers.Statuses(), "1");
  EXPECT_EQ(triggers.entries.size(), 1u);
}

TEST_F(EventsTest, TriggerPairRules) {
  struct Case {
    const char* name;
    int other;  // 0 static box, 1 static trigger, 2 kinematic box, 3 dynamic box filtered by group
    bool reported;
  };
  const Case cases[] = {
      {"static trigger and static box never meet", 0, false},
      {"triggers never meet triggers", 1, false},
      {"a kinematic body meets a static trigger", 2, true},
      {"the group matrix applies", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops what the last case logged, including anything sent while its actors were released.
    triggers.entries.clear();
    NxActor* trigger = StaticTrigger(NxVec3(1, 1, 1), At(0, 0, 0));
    NxActor* other = nullptr;
    switch (c.other) {
      case 0:
        other = StaticBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0, 0));
        break;
      case 1:
        other = StaticTrigger(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0, 0));
        break;
      case 2:
        // A kinematic box does not fall, so it stays inside the trigger for all three steps.
        other = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0, 0), 1, NX_BF_KINEMATIC);
        break;
      case 3: {
        NxBoxShapeDesc box;
        box.group = 9;
        box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
        // The flag stays off for the rest of the scene's life. This case is the last; one added
        // after it would find groups 0 and 9 still apart.
        scene->setGroupCollisionFlag(0, 9, false);
        // Without gravity the box keeps overlapping, so the missing report can only come from the
        // filter.
        other = DynamicShape(box, At(0, 0, 0), 1, NX_BF_DISABLE_GRAVITY);
        break;
      }
    }
    ASSERT_NE(other, nullptr);
    StepLogged(3);
    EXPECT_EQ(!triggers.entries.empty(), c.reported);
    scene->releaseActor(*trigger);
    scene->releaseActor(*other);
  }
}

TEST_F(EventsTest, TriggerShapeOnABodyFollowsItAndDoesNotChangeItsMass) {
  NxActor* target = StaticBox(NxVec3(0.5f, 0.5f, 0.5f), At(5, 0, 0));
  NxSphereShapeDesc solid;
  solid.radius = 0.5f;
  NxBoxShapeDesc sensor;
  sensor.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  // The sensor spans x from 1.5 to 2.5 at first, clear of the target, which begins at 4.5.
  sensor.localPose = At(2, 0, 0);
  sensor.shapeFlags = NX_TRIGGER_ENABLE;
  NxBodyDesc bodyDesc;
  bodyDesc.flags = NX_BF_DISABLE_GRAVITY;
  NxActorDesc desc;
  desc.shapes = {&solid, &sensor};
  desc.body = &bodyDesc;
  desc.density = 1;
  NxActor* body = scene->createActor(desc);
  ASSERT_NE(body, nullptr);
  // The volume of the sphere alone, about 0.524, at density 1. A counted sensor would add its own
  // volume and pull the centre towards positive x.
  EXPECT_NEAR(body->getMass(), 4.0f / 3.0f * 3.14159265f * 0.125f, 1e-4f);
  EXPECT_NEAR(body->getCMassLocalPosition().x, 0.0f, 1e-6f);
  StepLogged(2);
  EXPECT_TRUE(triggers.entries.empty());
  // The solid sphere now ends at x = 3.5 and stays clear of the target, so only the sensor meets
  // it. Unlike a trigger on a static actor, one on a body does report static shapes.
  body->setGlobalPosition(NxVec3(3, 0, 0));  // sensor now at x = 5
  StepLogged(2);
  ASSERT_FALSE(triggers.entries.empty());
  EXPECT_EQ(triggers.entries[0].status, NX_STATUS_ENTER);
  EXPECT_EQ(triggers.entries[0].trigger, body->getShapes()[1]);
  EXPECT_EQ(triggers.entries[0].other, target->getShapes()[0]);
  // Turning the trigger back into a solid shape ends its trigger pairs silently.
  triggers.entries.clear();
  body->getShapes()[1]->setFlag(NX_TRIGGER_ENABLE, false);
  StepLogged(2);
  EXPECT_TRUE(triggers.entries.empty());
}

TEST_F(EventsTest, ReleasingATriggerShapeDropsItsPairs) {
  NxActor* trigger = StaticTrigger(NxVec3(1, 1, 1), At(0, 0, 0));
  DynamicSphere(0.25f, At(0, 0, 0))->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
  StepLogged(2);
  ASSERT_FALSE(triggers.entries.empty());
  // The actor lives on without shapes. The log is cleared afterwards, so the steps below must
  // bring neither a stay nor a leave.
  trigger->releaseShape(*trigger->getShapes()[0]);
  triggers.entries.clear();
  StepLogged(2);
  EXPECT_TRUE(triggers.entries.empty());
}

TEST_F(EventsTest, ZeroTimeSimulateRefreshesContactsWithoutMoving) {
  StaticTrigger(NxVec3(1, 1, 1), At(0, 0, 0));
  NxActor* ball = DynamicSphere(0.25f, At(0, 0, 0));
  // A step of no length still finds overlaps and reports the enter, but gravity has no time to
  // act, so position and velocity can be compared with exactly 0.
  scene->simulate(0);
  scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
  EXPECT_EQ(triggers.Statuses(), "1");
  EXPECT_EQ(ball->getGlobalPosition().y, 0.0f);
  EXPECT_EQ(ball->getLinearVelocity().y, 0.0f);
}

// ---- materials
// --------------------------------------------------------------------------------------

TEST_F(EventsTest, CombineRulesHigherModeWins) {
  // x and y serve as both friction and restitution, so one expected value covers both rules.
  struct Case {
    NxCombineMode a, b;
    float x, y, expected;
  };
  // Together the rows rank the modes: minimum beats average, multiply beats minimum (0.5 x 0.6 =
  // 0.3 and not 0.5), and maximum beats multiply.
  const Case cases[] = {
      {NX_CM_AVERAGE, NX_CM_AVERAGE, 0.2f, 0.6f, 0.4f},
      {NX_CM_AVERAGE, NX_CM_MIN, 0.2f, 0.6f, 0.2f},
      {NX_CM_MULTIPLY, NX_CM_MIN, 0.5f, 0.6f, 0.3f},
      {NX_CM_MULTIPLY, NX_CM_MAX, 0.2f, 0.6f, 0.6f},
  };
  for (const Case& c : cases) {
    NxMaterialDesc a, b;
    a.dynamicFriction = c.x;
    a.frictionCombineMode = c.a;
    a.restitution = c.x;
    a.restitutionCombineMode = c.a;
    b.dynamicFriction = c.y;
    b.frictionCombineMode = c.b;
    b.restitution = c.y;
    b.restitutionCombineMode = c.b;
    NxMaterial* ma = scene->createMaterial(a);
    NxMaterial* mb = scene->createMaterial(b);
    EXPECT_NEAR(NxMaterial::CombineFriction(*ma, *mb), c.expected, 1e-6f);
    // Swapping the materials must not change the result.
    EXPECT_NEAR(NxMaterial::CombineFriction(*mb, *ma), c.expected, 1e-6f);
    EXPECT_NEAR(NxMaterial::CombineRestitution(*ma, *mb), c.expected, 1e-6f);
    scene->releaseMaterial(*ma);
    scene->releaseMaterial(*mb);
  }
  NxMaterialDesc slippery;
  slippery.flags = NX_MF_DISABLE_FRICTION;
  // One material without friction is enough to make the pair frictionless, whatever the other one
  // says.
  EXPECT_EQ(NxMaterial::CombineFriction(*scene->createMaterial(slippery),
                                        *scene->getMaterialFromIndex(0)),
            0.0f);
}

TEST_F(EventsTest, MaterialsAreIndexedAndValidated) {
  // A new scene already has its default material at index 0, so the first one created gets index
  // 1.
  EXPECT_EQ(scene->getNbMaterials(), 1u);
  NxMaterialDesc bouncy;
  bouncy.restitution = 1.5f;
  // A restitution above 1 is refused and uses up no index; exactly 1 is accepted below.
  EXPECT_EQ(scene->createMaterial(bouncy), nullptr);
  bouncy.restitution = 1.0f;
  NxMaterial* m1 = scene->createMaterial(bouncy);
  NxMaterial* m2 = scene->createMaterial(bouncy);
  EXPECT_EQ(m1->getMaterialIndex(), 1u);
  EXPECT_EQ(m2->getMaterialIndex(), 2u);
  scene->releaseMaterial(*m1);
  EXPECT_EQ(scene->createMaterial(bouncy)->getMaterialIndex(), 1u);  // slot reused
  scene->releaseMaterial(*scene->getMaterialFromIndex(0));           // refused
  EXPECT_EQ(scene->getMaterialFromIndex(0)->getMaterialIndex(), 0u);
  // An index with no material falls back to the default instead of giving null.
  EXPECT_EQ(scene->getMaterialFromIndex(99), scene->getMaterialFromIndex(0));
  NxMaterialDesc saved;
  m2->saveToDesc(saved);
  EXPECT_EQ(saved.restitution, 1.0f);
}

TEST_F(EventsTest, RestitutionBouncesAboveTheBounceThresholdOnly) {
  Ground();
  NxMaterialDesc bouncy;
  bouncy.restitution = 1.0f;
  // Maximum beats the other modes, so the ground's default material cannot weaken the bounce.
  bouncy.restitutionCombineMode = NX_CM_MAX;
  const NxU16 index = scene->createMaterial(bouncy)->getMaterialIndex();
  NxSphereShapeDesc sphere;
  sphere.radius = 0.25f;
  sphere.materialIndex = index;
  // Falling 3 m hits at about 7.7 m/s: it bounces back up most of the way.
  NxActor* high = DynamicShape(sphere, At(0, 3.25f, 0));
  // Falling 0.1 m hits at 1.4 m/s, below the default threshold of 2: no bounce.
  NxActor* low = DynamicShape(sphere, At(5, 0.35f, 0));
  float highestAfterBounce = 0, lowMaxUpSpeed = 0;
  bool bounced = false;
  // 400 steps of 0.005 s make 2 s. The fall of 3 m takes about 0.78 s and the way back up about as
  // long, so the top of the bounce falls within the loop.
  for (int i = 0; i < 400; ++i) {
    Step(1, 0.005f);
    if (high->getLinearVelocity().y > 0) bounced = true;
    // Heights count only once the ball has moved upwards; otherwise its start at 3.25 would pass
    // the check without a bounce.
    if (bounced) highestAfterBounce = std::max(highestAfterBounce, high->getGlobalPosition().y);
    lowMaxUpSpeed = std::max(lowMaxUpSpeed, low->getLinearVelocity().y);
  }
  EXPECT_TRUE(bounced);
  EXPECT_GT(highestAfterBounce, 2.0f);
  EXPECT_LT(lowMaxUpSpeed, 0.2f);
}

TEST_F(EventsTest, DynamicFrictionStopsASlidingBoxAfterTheAnalyticDistance) {
  NxMaterialDesc rough;
  rough.dynamicFriction = 0.5f;
  rough.staticFriction = 0.9f;  // stored, not used by the solver
  // Maximum makes the pair use 0.5 although the ground's own friction is set to 0 below.
  rough.frictionCombineMode = NX_CM_MAX;
  const NxU16 index = scene->createMaterial(rough)->getMaterialIndex();
  NxMaterialDesc none;
  none.dynamicFriction = 0;
  none.staticFriction = 0;
  // Changes the default material in place, so whatever uses index 0, here the ground and the
  // glider, becomes frictionless.
  scene->getMaterialFromIndex(0)->loadFromDesc(none);
  Ground();
  NxBoxShapeDesc box;
  box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  box.materialIndex = index;
  NxActor* slider = DynamicShape(box, At(0, 0.5f, 0));
  NxBoxShapeDesc plain;
  plain.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  NxActor* glider = DynamicShape(plain, At(0, 0.5f, 5));
  // Lets both boxes settle into contact before they are pushed off.
  Step(5, kEventsDt);
  slider->setLinearVelocity(NxVec3(4, 0, 0));
  glider->setLinearVelocity(NxVec3(4, 0, 0));
  // Friction slows the slider by 0.5 x 9.81 = 4.9 m/s^2, so it stops after about 0.8 s and has to
  // stay there for the rest of the 3 s.
  Step(150, kEventsDt);
  // v^2 / (2 mu g) = 16 / 9.81 = 1.63 m.
  EXPECT_NEAR(slider->getGlobalPosition().x, 16.0f / (2 * 0.5f * 9.81f), 0.15f);
  EXPECT_NEAR(glider->getLinearVelocity().x, 4.0f, 0.05f);  // frictionless default now
}

TEST_F(EventsTest, AMaterialSetWhileSlidingReachesTheNewContacts) {
  NxMaterialDesc rough;
  rough.dynamicFriction = 0.5f;
  rough.frictionCombineMode = NX_CM_MAX;
  const NxU16 index = scene->createMaterial(rough)->getMaterialIndex();
  NxMaterialDesc none;
  none.dynamicFriction = 0;
  none.staticFriction = 0;
  scene->getMaterialFromIndex(0)->loadFromDesc(none);
  Ground();
  NxBoxShapeDesc box;
  box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  NxActor* slider = DynamicShape(box, At(0, 0.5f, 0));
  Step(5, kEventsDt);
  slider->setLinearVelocity(NxVec3(4, 0, 0));
  Step(20, kEventsDt);
  // Shows that the slide is frictionless up to this point, so any slowing afterwards comes from
  // the new material.
  EXPECT_NEAR(slider->getLinearVelocity().x, 4.0f, 0.05f);
  const float x = slider->getGlobalPosition().x;
  // The box is already touching the ground, and its contacts were made with the old friction. The
  // new one has to take effect without the shape being created again.
  slider->getShapes()[0]->setMaterial(index);
  Step(150, kEventsDt);
  // The sliding box's points are renewed as it moves: it stops as if rough from the start.
  EXPECT_NEAR(slider->getLinearVelocity().x, 0.0f, 0.05f);
  // At 4 m/s a step covers 0.08 m, so the tolerance leaves room for about two steps on the old
  // friction.
  EXPECT_NEAR(slider->getGlobalPosition().x - x, 16.0f / (2 * 0.5f * 9.81f), 0.2f);
}

}  // namespace
