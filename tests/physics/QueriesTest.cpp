// Capsule sweeps and overlap checks.
#include "PhysicsTestKit.h"

namespace {

// The queries run straight after the actors are created, without any Step, so bodies are still
// exactly where they were placed.
class QueriesTest : public PhysicsTest {
 protected:
  // p0 and p1 are the centres of the end spheres, so the lower one sits a radius above bottom.
  // Upright(0, 4) has centres at y = 4.5 and 5.5 and reaches from 4 to 6.
  NxCapsule Upright(float x, float bottom, float radius = 0.5f, float segment = 1.0f) {
    NxCapsule c;
    c.radius = radius;
    c.p0 = NxVec3(x, bottom + radius, 0);
    c.p1 = NxVec3(x, bottom + radius + segment, 0);
    return c;
  }
  // Each sweep writes from the start of this buffer, so results must be checked before the next
  // one. The capacity passed to a sweep must not exceed 128.
  NxSweepQueryHit hits[128];
};

TEST_F(QueriesTest, CapsuleSweepFindsTheFirstHitAtTheAnalyticFraction) {
  NxActor* ground = Ground();
  const NxCapsule capsule = Upright(0, 4.0f);
  const NxU32 n = scene->linearCapsuleSweep(capsule, NxVec3(0, -10, 0),
                                            NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 128, hits);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(hits[0].hitShape, ground->getShapes()[0]);
  EXPECT_NEAR(hits[0].t, 0.4f, 2e-3f);  // the bottom travels 4 of 10
  // The normal points from the ground up towards the capsule, against the motion.
  EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(hits[0].point.y, 0.0f, 2e-2f);
}

TEST_F(QueriesTest, AllHitsAreSortedAndCappedAndFirstHitKeepsOne) {
  // The top faces are at y = 0.5, -2.5 and -5.5, all within the 20 units the capsule travels down
  // from y = 2.
  for (int i = 0; i < 3; ++i) StaticBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, -float(i) * 3.0f, 0));
  const NxCapsule capsule = Upright(0, 2.0f, 0.25f, 0.5f);
  const NxVec3 motion(0, -20, 0);
  const NxU32 all = scene->linearCapsuleSweep(capsule, motion, NX_SF_STATICS | NX_SF_ALL_HITS,
                                              nullptr, 128, hits);
  ASSERT_EQ(all, 3u);
  EXPECT_LT(hits[0].t, hits[1].t);
  EXPECT_LT(hits[1].t, hits[2].t);
  // t is a fraction of the motion: the bottom moves 1.5 from 2.0 to the first top face, so t is
  // 0.075. The next two hits come after 4.5 and 7.5 units.
  EXPECT_NEAR(hits[0].t * 20.0f, 1.5f, 0.01f);
  // With room for two, the return value is the number written, not the three that exist.
  EXPECT_EQ(
      scene->linearCapsuleSweep(capsule, motion, NX_SF_STATICS | NX_SF_ALL_HITS, nullptr, 2, hits),
      2u);
  EXPECT_EQ(scene->linearCapsuleSweep(capsule, motion, NX_SF_STATICS, nullptr, 128, hits), 1u);
  EXPECT_NEAR(hits[0].t * 20.0f, 1.5f, 0.01f);
}

TEST_F(QueriesTest, SweepFiltersByKindGroupTriggerAndIgnoredActor) {
  NxActor* dynamic = DynamicBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, 0, 0), 1, NX_BF_DISABLE_GRAVITY);
  NxBoxShapeDesc trigger;
  trigger.shapeFlags = NX_TRIGGER_ENABLE;
  trigger.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  NxActorDesc triggerActor;
  triggerActor.shapes = {&trigger};
  triggerActor.globalPose = At(0, -2, 0);
  scene->createActor(triggerActor);
  NxBoxShapeDesc grouped;
  grouped.group = 6;
  grouped.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
  NxActorDesc groupedActor;
  groupedActor.shapes = {&grouped};
  groupedActor.globalPose = At(0, -4, 0);
  scene->createActor(groupedActor);
  // The path runs from y = 2 to -8 through all three boxes, at 0, -2 and -4, so a missing hit can
  // only come from filtering.
  const NxCapsule capsule = Upright(0, 2.0f, 0.25f, 0.5f);
  const NxVec3 motion(0, -10, 0);
  EXPECT_EQ(scene->linearCapsuleSweep(capsule, motion, NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr,
                                      128, hits),
            1u);
  EXPECT_EQ(hits[0].hitShape, dynamic->getShapes()[0]);
  // Statics: the trigger is never hit, the group-6 box only with its bit.
  EXPECT_EQ(scene->linearCapsuleSweep(capsule, motion, NX_SF_STATICS | NX_SF_ALL_HITS, nullptr, 128,
                                      hits),
            1u);
  // Clears only bit 6 of the group mask, which removes the one static box left after the trigger
  // is skipped.
  EXPECT_EQ(scene->linearCapsuleSweep(capsule, motion, NX_SF_STATICS | NX_SF_ALL_HITS, nullptr, 128,
                                      hits, ~(1u << 6)),
            0u);
  // The last argument names an actor to leave out, as a character would do with its own body. All
  // group bits are set, so only that exclusion can empty the result.
  EXPECT_EQ(scene->linearCapsuleSweep(capsule, motion, NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr,
                                      128, hits, 0xFFFFFFFF, dynamic),
            0u);
}

TEST_F(QueriesTest, ShapesOverlappingAtTheStartAreReportedAtZero) {
  NxActor* box = StaticBox(NxVec3(1, 1, 1), At(0, 0, 0));
  // The capsule spans y = 0.5 to 1.5 and so starts partly inside the box, whose top is at 1. The
  // sideways motion must not matter: the hit is at once, with t exactly 0.
  const NxCapsule capsule = Upright(0, 0.5f, 0.25f, 0.5f);
  const NxU32 n =
      scene->linearCapsuleSweep(capsule, NxVec3(5, 0, 0), NX_SF_STATICS, nullptr, 128, hits);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(hits[0].hitShape, box->getShapes()[0]);
  EXPECT_EQ(hits[0].t, 0.0f);
}

TEST_F(QueriesTest, OverlapChecksCountTouchingSolidShapesOfTheGroups) {
  StaticBox(NxVec3(1, 1, 1), At(0, 0, 0), 2);
  NxSphere sphere;
  sphere.radius = 0.5f;
  struct Case {
    NxVec3 centre;
    NxU32 groups;
    bool expected;
  };
  // A sphere of radius 0.5 at 1.4 reaches down to 0.9, below the top face at 1; at 1.6 it ends at
  // 1.1 and misses. The last case repeats the first with the box's group 2 masked out.
  const Case cases[] = {
      {NxVec3(0, 1.4f, 0), 0xFFFFFFFF, true},  // overlapping the top face
      {NxVec3(0, 1.6f, 0), 0xFFFFFFFF, false},
      {NxVec3(0, 0, 0), 0xFFFFFFFF, true},  // inside
      {NxVec3(0, 1.4f, 0), ~(1u << 2), false},
  };
  for (const Case& c : cases) {
    sphere.center = c.centre;
    EXPECT_EQ(scene->checkOverlapSphere(sphere, NX_ALL_SHAPES, c.groups), c.expected)
        << c.centre.y << " " << c.groups;
  }
  sphere.center = NxVec3(0, 1.4f, 0);
  // The position overlaps, but the box is static and only dynamic shapes are asked for.
  EXPECT_FALSE(scene->checkOverlapSphere(sphere, NX_DYNAMIC_SHAPES));
  NxCapsule lying;
  lying.radius = 0.3f;
  // Both ends lie 2 units beyond the box's sides, so only the middle of the capsule touches it. A
  // check of the end spheres alone would miss this. It reaches down to 1.2 - 0.3 = 0.9, and to 1.1
  // once raised to 1.4.
  lying.p0 = NxVec3(-3, 1.2f, 0);
  lying.p1 = NxVec3(3, 1.2f, 0);
  EXPECT_TRUE(scene->checkOverlapCapsule(lying));
  lying.p0.y = lying.p1.y = 1.4f;
  EXPECT_FALSE(scene->checkOverlapCapsule(lying));
}

TEST_F(QueriesTest, OverlapChecksIgnoreTriggers) {
  NxBoxShapeDesc trigger;
  // Triggers must stay out of overlap checks as they do out of sweeps, even when the caller passes
  // no shape type or group filter.
  trigger.shapeFlags = NX_TRIGGER_ENABLE;
  NxActorDesc actor;
  actor.shapes = {&trigger};
  scene->createActor(actor);
  NxSphere sphere;
  sphere.radius = 0.5f;
  EXPECT_FALSE(scene->checkOverlapSphere(sphere));
}

}  // namespace
