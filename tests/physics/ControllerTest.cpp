// The character controller: landing, walls, sliding, steps, slopes, ceilings, hit reports and
// its kinematic actor.
#include <cmath>

#include "PhysicsTestKit.h"
#include "physics/NxController.h"

namespace {

// Keeps a copy of each reported hit. One log serves all controllers of a test and is not emptied
// between moves, so counts cover everything since the test began.
struct HitLog : NxUserControllerHitReport {
  NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override {
    shapes.push_back(hit);
    return NX_ACTION_NONE;
  }
  NxControllerAction onControllerHit(const NxControllersHit& hit) override {
    controllers.push_back(hit);
    return NX_ACTION_NONE;
  }
  std::vector<NxControllerShapeHit> shapes;
  std::vector<NxControllersHit> controllers;
};

// Radius 0.5, cylinder 1, skin 0.08, step 0.3, slope limit 45 degrees.
class ControllerTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    manager = NxCreateControllerManager(nullptr);
    Ground();
  }
  void TearDown() override {
    // Released before the base class tears down, in reverse order of SetUp, since the controllers
    // were created in the base fixture's scene.
    NxReleaseControllerManager(manager);
    PhysicsTest::TearDown();
  }
  NxController* Make(double x, double y, double z) {
    NxCapsuleControllerDesc desc;
    desc.position = NxExtendedVec3(x, y, z);
    desc.radius = 0.5f;
    desc.height = 1.0f;
    desc.skinWidth = 0.08f;
    desc.stepOffset = 0.3f;
    // The limit is given as a cosine, here about 0.707. Ground whose normal has a smaller y is too
    // steep to climb.
    desc.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
    desc.callback = &hits;
    desc.interactionFlag = NXIF_INTERACTION_USE_FILTER;
    return manager->createController(scene, desc);
  }
  // By default all 32 group bits are set and no minimum distance applies. The result holds the
  // collision flags of this one move.
  NxU32 Move(NxController* c, const NxVec3& d, NxU32 groups = 0xFFFFFFFF, float minDist = 0) {
    NxU32 flags = 0;
    c->move(d, groups, minDist, flags, 1.0f);
    return flags;
  }
  NxVec3 Position(NxController* c) {
    const NxExtendedVec3& p = c->getPosition();
    return NxVec3(float(p.x), float(p.y), float(p.z));
  }
  // Standing height of the centre above a floor at y: half the capsule plus the skin.
  static float Standing(float floor) { return floor + 1.0f + 0.08f; }
  // Turns a box about z through its centre at ground height, so its lower half is buried. Positive
  // angles rise towards +x and negative ones towards -x. The upper face leaves the ground about
  // 0.1 / sin(angle) before the centre: for 25 degrees at x = 5, near x = 4.76.
  NxActor* Ramp(float degrees, float x) {
    const float a = degrees * 3.14159265f / 180.0f;
    NxMat34 pose = RotatedAt(NxQuat(0, 0, std::sin(a / 2), std::cos(a / 2)), NxVec3(x, 0, 0));
    return StaticBox(NxVec3(4, 0.1f, 2), pose);
  }

  NxControllerManager* manager = nullptr;
  HitLog hits;
};

TEST_F(ControllerTest, HeightFieldHolesLetRaysBallsAndControllersThrough) {
  // A flat 9 x 9 field at y = 5 over the ground; cells 2..5 x 2..5 are holes (material 1), and
  // of cell (0, 6) only the half on the row side, (x - 0) > (z - 6).
  NxHeightFieldSample samples[81] = {};
  // Every sample gets the same flag, so all cells are split along the same diagonal.
  for (NxHeightFieldSample& sample : samples) sample.tessFlag = 1;
  for (int r = 2; r < 6; ++r)
    for (int c = 2; c < 6; ++c)
      samples[r * 9 + c].materialIndex0 = samples[r * 9 + c].materialIndex1 = 1;
  // Only the first of the cell's two triangles becomes a hole; the other keeps material 0 and
  // stays solid.
  samples[0 * 9 + 6].materialIndex0 = 1;
  NxHeightFieldDesc fieldDesc;
  fieldDesc.nbRows = 9;
  fieldDesc.nbColumns = 9;
  fieldDesc.samples = samples;
  NxHeightField* field = sdk->createHeightField(fieldDesc);
  ASSERT_NE(field, nullptr);
  NxHeightFieldShapeDesc desc;
  desc.heightField = field;
  desc.holeMaterial = 1;
  NxActorDesc actor;
  actor.shapes.push_back(&desc);
  actor.globalPose = At(0, 5, 0);
  ASSERT_NE(scene->createActor(actor), nullptr);

  // The last two rays probe the half cell. At (0.75, 6.25), 0.75 > 0.25 puts the ray in the hole
  // and it reaches the ground at 0. At (0.25, 6.75), 0.25 > 0.75 is false and it stops on the
  // field at 5.
  const struct {
    float x, z, y;  // where a ray straight down lands
  } rays[] = {{4, 4, 0}, {2.5f, 5.5f, 0},   {1, 1, 5},
              {7, 4, 5}, {0.75f, 6.25f, 0}, {0.25f, 6.75f, 5}};
  for (const auto& ray : rays) {
    NxRaycastHit hit;
    ASSERT_NE(scene->raycastClosestShape(NxRay{NxVec3(ray.x, 10, ray.z), NxVec3(0, -1, 0)},
                                         NX_ALL_SHAPES, hit),
              nullptr);
    EXPECT_NEAR(hit.worldImpact.y, ray.y, 1e-3f) << ray.x << ", " << ray.z;
  }

  NxActor* overHole = DynamicSphere(0.4f, At(4, 7, 4));
  NxActor* beside = DynamicSphere(0.4f, At(7, 7, 7));
  NxController* falling = Make(4, 7.5, 4);
  NxController* standing = Make(7.5, 7.5, 1);
  // Controllers move only through Move, so each pass pushes them down by hand while Step advances
  // the balls. 150 moves of 0.2 allow 30 units, far more than the fall needs.
  for (int i = 0; i < 150; ++i) {
    Step();
    Move(falling, NxVec3(0, -0.2f, 0));
    Move(standing, NxVec3(0, -0.2f, 0));
  }
  EXPECT_NEAR(overHole->getGlobalPosition().y, 0.4f, 0.05f);
  EXPECT_NEAR(beside->getGlobalPosition().y, 5.4f, 0.05f);
  EXPECT_NEAR(Position(falling).y, Standing(0), 0.05f);
  EXPECT_NEAR(Position(standing).y, Standing(5), 0.05f);
}

TEST_F(ControllerTest, FallingLandsOnTheGroundAndReportsBelow) {
  NxController* c = Make(0, 3, 0);
  ASSERT_NE(c, nullptr);
  // From y = 3 the move ends at 2, still 0.92 above the standing height of 1.08, so nothing is
  // touched and no flag is set.
  EXPECT_EQ(Move(c, NxVec3(0, -1, 0)), 0u);
  EXPECT_NEAR(Position(c).y, 2.0f, 1e-5f);
  EXPECT_EQ(Move(c, NxVec3(0, -5, 0)), NxU32(NXCC_COLLISION_DOWN));
  EXPECT_NEAR(Position(c).y, Standing(0), 2e-3f);
  ASSERT_EQ(hits.shapes.size(), 1u);
  EXPECT_NEAR(hits.shapes[0].worldNormal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(hits.shapes[0].dir.y, -1.0f, 1e-5f);
  // The reported length is the requested 5, not the 0.92 actually travelled.
  EXPECT_NEAR(hits.shapes[0].length, 5.0f, 1e-5f);
}

TEST_F(ControllerTest, WallStopsAndSlidesTheCapsule) {
  NxActor* wall = StaticBox(NxVec3(0.5f, 3, 10), At(3, 3, 0));
  NxController* c = Make(0, Standing(0), 0);
  // The small downward part keeps the capsule pressed to the ground, which is why the down flag is
  // expected along with the side flag.
  NxU32 flags = Move(c, NxVec3(5, -0.1f, 0));
  EXPECT_TRUE(flags & NXCC_COLLISION_SIDES);
  EXPECT_TRUE(flags & NXCC_COLLISION_DOWN);
  // The wall is centred at x = 3 with half width 0.5, so its face is at 2.5. Taking off the radius
  // and the skin leaves 1.92.
  EXPECT_NEAR(Position(c).x, 2.5f - 0.5f - 0.08f, 2e-3f);
  bool wallReported = false;
  // The ground is reported to the same log, so the wall is searched for instead of being expected
  // at a fixed place.
  for (const NxControllerShapeHit& h : hits.shapes) wallReported |= h.shape == wall->getShapes()[0];
  EXPECT_TRUE(wallReported);
  // Diagonally into the wall: the x part is blocked, the z part goes on.
  Move(c, NxVec3(1, -0.1f, 2));
  EXPECT_NEAR(Position(c).x, 1.92f, 2e-3f);
  EXPECT_NEAR(Position(c).z, 2.0f, 1e-2f);
}

TEST_F(ControllerTest, ClimbsStepsUpToTheStepOffsetOnly) {
  StaticBox(NxVec3(1, 0.1f, 5), At(2, 0.1f, 0));   // 0.2 high
  StaticBox(NxVec3(1, 0.3f, 5), At(2, 0.3f, 10));  // 0.6 high
  NxController* low = Make(0, Standing(0), 0);
  NxController* high = Make(0, Standing(0), 10);
  // Twenty moves of 0.1 add up to x = 2, the middle of the low step, which spans 1 to 3. The high
  // box blocks its controller's way at x = 1, less radius and skin.
  for (int i = 0; i < 20; ++i) {
    Move(low, NxVec3(0.1f, -0.05f, 0));
    Move(high, NxVec3(0.1f, -0.05f, 0));
  }
  EXPECT_NEAR(Position(low).x, 2.0f, 3e-2f);
  EXPECT_NEAR(Position(low).y, Standing(0.2f), 1e-2f);
  EXPECT_LT(Position(high).x, 1.0f - 0.5f + 0.01f);
  EXPECT_NEAR(Position(high).y, Standing(0), 1e-2f);
}

TEST_F(ControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
  Ramp(25, 5);
  NxController* walker = Make(0, Standing(0), 0);
  NxU32 flags = 0;
  // Up to 8 units of travel end on the ramp, which reaches x of about 8.6. The surface there is
  // about 1.5 high, enough for the required rise of 1.
  for (int i = 0; i < 80; ++i) flags = Move(walker, NxVec3(0.1f, -0.1f, 0));
  EXPECT_GT(Position(walker).y, Standing(0) + 1.0f);
  EXPECT_TRUE(flags & NXCC_COLLISION_DOWN);

  // A 65 degree slope has a normal with y of about 0.42, below the 0.707 limit. It leaves the
  // ground near x = -4.9, and 4 units of travel from -3 are enough to meet it.
  Ramp(-65, -5);
  NxController* climber = Make(-3, Standing(0), 0);
  for (int i = 0; i < 40; ++i) flags = Move(climber, NxVec3(-0.1f, -0.1f, 0));
  EXPECT_LT(Position(climber).y, Standing(0) + 0.35f);
  EXPECT_TRUE(flags & NXCC_COLLISION_SIDES);
}

TEST_F(ControllerTest, CeilingReportsAbove) {
  StaticBox(NxVec3(5, 0.1f, 5), At(0, 2.5f, 0));
  NxController* c = Make(0, Standing(0), 0);
  EXPECT_EQ(Move(c, NxVec3(0, 2, 0)), NxU32(NXCC_COLLISION_UP));
  // The underside of the ceiling is at 2.4, so the centre stops at 1.32, after 0.24 of the 2 units
  // asked for.
  EXPECT_NEAR(Position(c).y, 2.4f - 1.0f - 0.08f, 2e-3f);
}

TEST_F(ControllerTest, ShortMovesGroupsAndTheCollisionSwitch) {
  StaticBox(NxVec3(0.5f, 3, 10), At(3, 3, 0), 5);
  NxController* c = Make(0, Standing(0), 0);
  // A move of 0.01 is shorter than the minimum of 0.05 and is dropped entirely, so x stays exactly
  // 0.
  EXPECT_EQ(Move(c, NxVec3(0.01f, 0, 0), 0xFFFFFFFF, 0.05f), 0u);
  EXPECT_EQ(Position(c).x, 0.0f);
  // Group 5 not active: the wall is passed.
  Move(c, NxVec3(6, 0, 0), ~(1u << 5));
  EXPECT_NEAR(Position(c).x, 6.0f, 1e-4f);
  c->setCollision(false);
  Move(c, NxVec3(0, -5, 0));
  // With collision off, the controller sinks through the ground by the full 5 units, to about
  // -3.92.
  EXPECT_NEAR(Position(c).y, Standing(0) - 5.0f, 1e-4f);
}

TEST_F(ControllerTest, KinematicActorFollowsAndOtherControllersAreControllerHits) {
  NxController* a = Make(0, Standing(0), 0);
  NxController* b = Make(3, Standing(0), 0);
  NxActor* actor = a->getActor();
  ASSERT_NE(actor, nullptr);
  ASSERT_EQ(actor->getNbShapes(), 1u);
  EXPECT_EQ(actor->getShapes()[0]->getType(), NX_SHAPE_CAPSULE);
  EXPECT_TRUE(actor->readBodyFlag(NX_BF_KINEMATIC));
  EXPECT_EQ(manager->getNbControllers(), 2u);
  Move(a, NxVec3(5, 0, 0));
  // Two capsules of radius 0.5 touch when their centres are 1 apart, so a must stop short of x =
  // 2.
  EXPECT_LT(Position(a).x, 3.0f - 1.0f);  // stopped by b's capsule
  EXPECT_EQ(hits.controllers.size(), 1u);
  EXPECT_EQ(hits.controllers[0].other, b);
  // The actor is compared only after this update and a step, because a kinematic body reaches its
  // target during simulation.
  manager->updateControllers();
  Step(1, 0.02f);
  EXPECT_NEAR(actor->getGlobalPosition().x, Position(a).x, 1e-5f);
  // Resizing the controller must also resize the shape of its actor. 0.25 and 2 are exact in
  // binary, so plain equality works.
  EXPECT_TRUE(a->setRadius(0.25f));
  EXPECT_EQ(actor->getShapes()[0]->getRadius(), 0.25f);
  EXPECT_TRUE(a->setHeight(2.0f));
  EXPECT_EQ(actor->getShapes()[0]->getHeight(), 2.0f);
  manager->releaseController(*b);
  EXPECT_EQ(manager->getNbControllers(), 1u);
}

TEST_F(ControllerTest, InvalidDescriptionsAreRefused) {
  NxCapsuleControllerDesc desc;
  desc.radius = 0;
  EXPECT_EQ(manager->createController(scene, desc), nullptr);
  // The radius is made valid again, so the second refusal is due to the slope limit alone: 1.5
  // cannot be a cosine.
  desc.radius = 0.5f;
  desc.slopeLimit = 1.5f;
  EXPECT_EQ(manager->createController(scene, desc), nullptr);
  EXPECT_TRUE(output.Has("invalid controller description"));
}

}  // namespace
