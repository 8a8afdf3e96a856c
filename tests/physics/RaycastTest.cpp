// Static shapes and raycasts, checked against the analytic distances, normals, face indices and
// barycentric coordinates of the test geometry.
#include "PhysicsTestKit.h"

namespace {

constexpr float kHalfPi = 1.57079633f;

// The half-angle form gives a unit quaternion only if axis has length 1, which callers must see
// to. A quarter turn about Z gives about (0, 0, 0.707, 0.707).
NxQuat AxisAngle(const NxVec3& axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  return NxQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// Scales the direction to length 1, so hit distances come out in world units. A zero direction
// would divide by zero, so callers must pass one with some length.
NxRay Ray(const NxVec3& origin, const NxVec3& direction) {
  NxRay ray;
  ray.orig = origin;
  ray.dir = direction * (1.0f / direction.magnitude());
  return ray;
}

// Runs down the Y axis from y = 10, so a shape whose top on that axis lies at height h is hit at
// distance 10 - h.
const NxRay kDown = Ray(NxVec3(0, 10, 0), NxVec3(0, -1, 0));

class RaycastTest : public PhysicsTest {
 protected:
  // With no body in the description the actor is static. The description holds only a pointer to
  // the shape's description, so the caller's object must live until createActor returns. A refused
  // description comes back as null, which InvalidShapeDescriptionsAreRefused relies on.
  NxActor* StaticShape(NxShapeDesc& shape, const NxMat34& pose) {
    NxActorDesc actor;
    actor.shapes.push_back(&shape);
    actor.globalPose = pose;
    return scene->createActor(actor);
  }
  // A 10 x 10 quad in the plane y = 0, two triangles: (0,1,2) and (0,2,3).
  NxTriangleMesh* Quad(NxU32 flags = 0) {
    return MakeMesh({-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5}, {0, 1, 2, 0, 2, 3}, flags);
  }
};

struct ClosestCase {
  const char* name;
  int shape;  // 0 box, 1 sphere, 2 capsule upright, 3 capsule lying along X, 4 offset sphere
  // Along kDown this is 10 minus the height of the shape's top. The offset sphere tops out at 2 +
  // 1 = 3, hence 7.
  float distance;
};

TEST_F(RaycastTest, ClosestHitDistanceAndNormalPerShape) {
  const ClosestCase cases[] = {
      {"box of half size 1", 0, 9.0f},
      {"sphere of radius 2", 1, 8.0f},
      {"upright capsule r 0.5 h 2", 2, 8.5f},
      {"capsule turned onto X", 3, 9.5f},
      {"sphere r 1 at local (0, 2, 0)", 4, 7.0f},
  };
  for (const ClosestCase& c : cases) {
    SCOPED_TRACE(c.name);
    NxBoxShapeDesc box;
    NxSphereShapeDesc sphere;
    NxCapsuleShapeDesc capsule;
    // The three descriptions stand outside the switch because shape points at one of them until
    // the actor is made. Case 0 leaves the box as constructed, and its expected 9 takes the
    // default half height to be 1.
    NxShapeDesc* shape = &box;
    NxMat34 pose;
    switch (c.shape) {
      case 1:
        sphere.radius = 2;
        shape = &sphere;
        break;
      case 2:
        capsule.radius = 0.5f;
        // The height leaves out the round ends: half of 2 plus the radius 0.5 puts the top at 1.5,
        // hence 8.5.
        capsule.height = 2;
        shape = &capsule;
        break;
      case 3:
        capsule.radius = 0.5f;
        capsule.height = 2;
        shape = &capsule;
        // The quarter turn about Z lays the capsule's long Y axis along X, so only the radius
        // rises above the origin: 10 - 0.5 = 9.5.
        pose = RotatedAt(AxisAngle(NxVec3(0, 0, 1), kHalfPi), NxVec3());
        break;
      case 4:
        sphere.radius = 1;
        sphere.localPose = At(0, 2, 0);
        shape = &sphere;
        break;
      default:
        break;
    }
    NxActor* actor = StaticShape(*shape, pose);
    ASSERT_NE(actor, nullptr);
    NxRaycastHit hit;
    NxShape* result = scene->raycastClosestShape(kDown, NX_ALL_SHAPES, hit);
    ASSERT_EQ(result, actor->getShapes()[0]);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit.worldImpact.y, 10.0f - c.distance, 1e-4f);
    EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-4f);
    EXPECT_TRUE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES));
    // The cases share the same spot, so this actor has to go before the next ray is cast.
    scene->releaseActor(*actor);
  }
}

// u is the weight of a triangle's second corner and v that of its third, with 1 - u - v left for
// the first. Both hit points have u different from v, so a swapped pair of corners would fail the
// test.
TEST_F(RaycastTest, MeshHitReportsFaceIndexAndBarycentricsInCookedOrder) {
  NxTriangleMeshShapeDesc desc;
  desc.meshData = Quad();
  ASSERT_NE(desc.meshData, nullptr);
  StaticShape(desc, At(0, 0, 0));
  NxRaycastHit hit;
  ASSERT_NE(scene->raycastClosestShape(Ray(NxVec3(1, 10, 2), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit),
            nullptr);
  // (1, 0, 2) - v0 = 0.6 (v2 - v0) + 0.1 (v3 - v0) in triangle 1 = (0, 2, 3).
  EXPECT_EQ(hit.faceID, 1u);
  EXPECT_NEAR(hit.u, 0.6f, 1e-5f);
  EXPECT_NEAR(hit.v, 0.1f, 1e-5f);
  EXPECT_NEAR(hit.distance, 10.0f, 1e-4f);

  // The other triangle: (2, 0, -1) - v0 = 0.7 (v1 - v0) + 0.4 (v2 - v1) -> u 0.3, v 0.4.
  ASSERT_NE(
      scene->raycastClosestShape(Ray(NxVec3(2, 10, -1), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit),
      nullptr);
  EXPECT_EQ(hit.faceID, 0u);
  EXPECT_NEAR(hit.u, 0.3f, 1e-5f);
  EXPECT_NEAR(hit.v, 0.4f, 1e-5f);
}

// Flipping turns triangle 1 from (0, 2, 3) into (0, 3, 2). The same ray as in the unflipped test
// therefore gives its two weights swapped, 0.1 for v3 and 0.6 for v2, while the face index stays.
TEST_F(RaycastTest, FlippedMeshSwapsTheLastTwoCornersOfEachTriangle) {
  NxTriangleMeshShapeDesc desc;
  desc.meshData = Quad(NX_MF_FLIPNORMALS);
  StaticShape(desc, At(0, 0, 0));
  NxRaycastHit hit;
  ASSERT_NE(scene->raycastClosestShape(Ray(NxVec3(1, 10, 2), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit),
            nullptr);
  EXPECT_EQ(hit.faceID, 1u);
  EXPECT_NEAR(hit.u, 0.1f, 1e-5f);
  EXPECT_NEAR(hit.v, 0.6f, 1e-5f);
}

// The ray starts 3 below the quad and goes up. The reported normal must oppose the ray, so its y
// is -1 here.
TEST_F(RaycastTest, MeshBackFacesAreHitWithTheNormalFacingTheRay) {
  NxTriangleMeshShapeDesc desc;
  desc.meshData = Quad();
  StaticShape(desc, At(0, 0, 0));
  NxRaycastHit hit;
  ASSERT_NE(scene->raycastClosestShape(Ray(NxVec3(1, -3, 2), NxVec3(0, 1, 0)), NX_ALL_SHAPES, hit),
            nullptr);
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
  EXPECT_NEAR(hit.worldNormal.y, -1.0f, 1e-4f);
}

// The ray starts at the first box's centre, and that box must give no hit, neither at 0 nor at its
// far side at 1. The second box's near face at 10 - 1 = 9 is the answer.
TEST_F(RaycastTest, RayStartingInsideAConvexShapeSkipsItAndHitsTheNextOne) {
  StaticBox(NxVec3(1, 1, 1), At(0, 0, 0));
  NxActor* far = StaticBox(NxVec3(1, 1, 1), At(10, 0, 0));
  NxRaycastHit hit;
  EXPECT_EQ(scene->raycastClosestShape(Ray(NxVec3(0, 0, 0), NxVec3(1, 0, 0)), NX_ALL_SHAPES, hit),
            far->getShapes()[0]);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
}

TEST_F(RaycastTest, GroupsExclusionFlagShapeTypesAndDistanceFilterHits) {
  NxActor* grouped = StaticBox(NxVec3(1, 1, 1), At(0, 0, 0), 3);
  NxRaycastHit hit;
  // Bit g of the mask lets group g through. Clearing bit 3 alone hides the box, and setting bit 3
  // alone is enough to find it.
  EXPECT_FALSE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES, ~(1u << 3)));
  EXPECT_TRUE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES, 1u << 3));
  EXPECT_FALSE(scene->raycastAnyShape(kDown, NX_DYNAMIC_SHAPES));
  // The box top is 9 away, just past the limit of 8.5.
  EXPECT_FALSE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES, 0xFFFFFFFF, 8.5f));
  // An infinite ray keeps the exact distance.
  ASSERT_NE(scene->raycastClosestShape(kDown, NX_ALL_SHAPES, hit, 0xFFFFFFFF, NX_MAX_F32), nullptr);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-5f);
  // The flag acts on a live shape and can be taken back, with no simulation step needed in
  // between.
  grouped->getShapes()[0]->setFlag(NX_SF_DISABLE_RAYCASTING, true);
  EXPECT_FALSE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES));
  grouped->getShapes()[0]->setFlag(NX_SF_DISABLE_RAYCASTING, false);
  EXPECT_TRUE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES));
}

TEST_F(RaycastTest, ShapesOfACompoundAreFilteredOneByOne) {
  // Upper sphere in group 5, lower box in group 0, one static actor.
  NxSphereShapeDesc upper;
  upper.radius = 1;
  upper.localPose = At(0, 4, 0);
  upper.group = 5;
  NxBoxShapeDesc lower;
  lower.dimensions = NxVec3(1, 1, 1);
  NxActorDesc desc;
  desc.shapes = {&upper, &lower};
  NxActor* actor = scene->createActor(desc);
  ASSERT_NE(actor, nullptr);
  NxRaycastHit hit;
  // The upper sphere's top is at 4 + 1 = 5, hence distance 5. With group 5 masked out the ray must
  // go on to the box of the same actor, top at 1, so the filter works per shape and not per actor.
  EXPECT_EQ(scene->raycastClosestShape(kDown, NX_ALL_SHAPES, hit), actor->getShapes()[0]);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
  EXPECT_EQ(scene->raycastClosestShape(kDown, NX_ALL_SHAPES, hit, ~(1u << 5)),
            actor->getShapes()[1]);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
}

TEST_F(RaycastTest, TriggerShapesAreHitUnlessExcluded) {
  NxBoxShapeDesc box;
  box.shapeFlags = NX_TRIGGER_ENABLE;
  NxActor* trigger = StaticShape(box, At(0, 0, 0));
  EXPECT_TRUE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES));
  trigger->getShapes()[0]->setFlag(NX_SF_DISABLE_RAYCASTING, true);
  EXPECT_FALSE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES));
}

// Returning false from onHit ends the cast after that hit. Distances are stored in the order of
// the reports, so a caller that needs them sorted has to sort them.
struct CollectAll : NxUserRaycastReport {
  bool onHit(const NxRaycastHit& hit) override {
    distances.push_back(hit.distance);
    return keepGoing;
  }
  std::vector<float> distances;
  bool keepGoing = true;
};

TEST_F(RaycastTest, AllShapesReportsEveryHitUntilTheReportStops) {
  // The tops lie at 0.5, 3.5 and 6.5, which gives 9.5, 6.5 and 3.5 from the ray's origin.
  for (float y : {0.0f, 3.0f, 6.0f}) StaticBox(NxVec3(0.5f, 0.5f, 0.5f), At(0, y, 0));
  CollectAll all;
  EXPECT_EQ(scene->raycastAllShapes(kDown, all, NX_ALL_SHAPES), 3u);
  std::sort(all.distances.begin(), all.distances.end());
  ASSERT_EQ(all.distances.size(), 3u);
  EXPECT_NEAR(all.distances[0], 3.5f, 1e-4f);
  EXPECT_NEAR(all.distances[1], 6.5f, 1e-4f);
  EXPECT_NEAR(all.distances[2], 9.5f, 1e-4f);
  CollectAll first;
  first.keepGoing = false;
  // The hit whose report asked to stop is still counted.
  EXPECT_EQ(scene->raycastAllShapes(kDown, first, NX_ALL_SHAPES), 1u);
}

TEST_F(RaycastTest, HeightFieldStartsAtTheShapeOriginAndScalesSamples) {
  // 3 x 3 samples; height(row, column) = row * 10 + column, scaled by 0.5.
  NxHeightFieldSample samples[9] = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) samples[r * 3 + c].height = int16_t(r * 10 + c);
  NxHeightFieldDesc fieldDesc;
  fieldDesc.nbRows = 3;
  fieldDesc.nbColumns = 3;
  fieldDesc.samples = samples;
  NxHeightField* field = sdk->createHeightField(fieldDesc);
  ASSERT_NE(field, nullptr);
  NxHeightFieldShapeDesc desc;
  desc.heightField = field;
  desc.heightScale = 0.5f;
  // Rows advance along X and columns along Z. Sample (1, 1) has height 11, so it lies at (1 * 2,
  // 11 * 0.5, 1 * 1).
  desc.rowScale = 2.0f;
  desc.columnScale = 1.0f;
  // The pose places sample (0, 0), a corner and not the middle of the field, so row 1 is at world
  // x = 102.
  StaticShape(desc, At(100, 0, 0));
  NxRaycastHit hit;
  // Sample (1, 1) at local (2, 5.5, 1).
  ASSERT_NE(
      scene->raycastClosestShape(Ray(NxVec3(102, 50, 1), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit),
      nullptr);
  EXPECT_NEAR(hit.worldImpact.y, 5.5f, 1e-3f);
  // Half way between samples (0, 0) and (1, 0) along the edge: (0 + 10) / 2 * 0.5.
  ASSERT_NE(
      scene->raycastClosestShape(Ray(NxVec3(101, 50, 0), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit),
      nullptr);
  EXPECT_NEAR(hit.worldImpact.y, 2.5f, 1e-3f);
  EXPECT_EQ(field->getReferenceCount(), 1u);
}

TEST_F(RaycastTest, SingleShapeRaycastAndWorldBounds) {
  NxActor* box = StaticBox(NxVec3(1, 2, 3), At(5, 0, 0));
  // Stands in the way of kDown, so the miss below shows that shape->raycast looks at its own shape
  // and at nothing else in the scene.
  StaticBox(NxVec3(1, 1, 1), At(0, 0, 0));
  NxShape* shape = box->getShapes()[0];
  NxRaycastHit hit;
  EXPECT_TRUE(
      shape->raycast(Ray(NxVec3(5, 10, 0), NxVec3(0, -1, 0)), NX_MAX_F32, 0xFFFFFFFF, hit, false));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
  EXPECT_FALSE(shape->raycast(kDown, NX_MAX_F32, 0xFFFFFFFF, hit, false));
  NxBounds3 bounds;
  shape->getWorldBounds(bounds);
  EXPECT_NEAR(bounds.min.x, 4.0f, 0.05f);
  EXPECT_NEAR(bounds.max.z, 3.0f, 0.05f);
}

TEST_F(RaycastTest, MovedStaticActorIsHitAtItsNewPlace) {
  NxActor* box = StaticBox(NxVec3(1, 1, 1), At(0, 0, 0));
  box->setGlobalPosition(NxVec3(20, 0, 0));
  // No simulation step runs between the move and the query, so raycasts must see the new pose at
  // once.
  EXPECT_FALSE(scene->raycastAnyShape(kDown, NX_ALL_SHAPES));
  NxRaycastHit hit;
  EXPECT_NE(
      scene->raycastClosestShape(Ray(NxVec3(20, 10, 0), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit),
      nullptr);
  EXPECT_NEAR(box->getGlobalPosition().x, 20.0f, 0);
}

TEST_F(RaycastTest, InvalidShapeDescriptionsAreRefused) {
  NxBoxShapeDesc negative;
  negative.dimensions = NxVec3(-1, 1, 1);
  NxSphereShapeDesc nan;
  nan.radius = std::nanf("");
  NxBoxShapeDesc badMaterial;
  badMaterial.materialIndex = 0xFFFF;
  NxTriangleMeshShapeDesc noMesh;
  NxBoxShapeDesc badGroup;
  // Groups are bits of a 32-bit mask, so 31 is the last valid one.
  badGroup.group = 32;
  for (NxShapeDesc* desc :
       std::initializer_list<NxShapeDesc*>{&negative, &nan, &badMaterial, &noMesh, &badGroup}) {
    EXPECT_FALSE(desc->isValid());
    EXPECT_EQ(StaticShape(*desc, At(0, 0, 0)), nullptr);
  }
  EXPECT_EQ(scene->getNbActors(), 0u);
  EXPECT_TRUE(output.Has("invalid actor description"));
  NxBoxShapeDesc zero;
  zero.dimensions = NxVec3(0, 0, 0);
  EXPECT_TRUE(zero.isValid());
}

}  // namespace

namespace {

class RaycastRefreshTest : public PhysicsTest {};

TEST_F(RaycastRefreshTest, HeightFieldRefreshAndMeshShapeDescriptionsReadBack) {
  NxHeightFieldSample samples[4] = {};
  NxHeightFieldDesc fieldDesc;
  fieldDesc.nbRows = 2;
  fieldDesc.nbColumns = 2;
  fieldDesc.samples = samples;
  NxHeightField* field = sdk->createHeightField(fieldDesc);
  NxHeightFieldShapeDesc desc;
  desc.heightField = field;
  NxActorDesc actor;
  actor.shapes = {&desc};
  ASSERT_NE(scene->createActor(actor), nullptr);
  NxRay ray;
  ray.orig = NxVec3(0.5f, 10, 0.5f);
  ray.dir = NxVec3(0, -1, 0);
  NxRaycastHit hit;
  ASSERT_NE(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit), nullptr);
  EXPECT_NEAR(hit.worldImpact.y, 0.0f, 1e-4f);
  // fieldDesc still points at this array, so loadFromDesc reads the new heights. The existing
  // shape must then answer with 3 without being created again.
  for (NxHeightFieldSample& s : samples) s.height = 3;
  ASSERT_TRUE(field->loadFromDesc(fieldDesc));
  ASSERT_NE(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit), nullptr);
  EXPECT_NEAR(hit.worldImpact.y, 3.0f, 1e-4f);
  fieldDesc.nbRows = 3;  // a different size while shapes use it
  EXPECT_FALSE(field->loadFromDesc(fieldDesc));

  NxTriangleMeshShapeDesc meshDesc;
  meshDesc.meshData = MakeMesh({0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2});
  meshDesc.meshFlags = NX_MESH_SMOOTH_SPHERE_COLLISIONS;
  NxActorDesc meshActor;
  meshActor.shapes = {&meshDesc};
  NxActor* a = scene->createActor(meshActor);
  ASSERT_NE(a, nullptr);
  NxTriangleMeshShapeDesc saved;
  a->getShapes()[0]->saveToDesc(saved);
  EXPECT_EQ(saved.meshFlags, NxU32(NX_MESH_SMOOTH_SPHERE_COLLISIONS));
  EXPECT_EQ(saved.meshData, meshDesc.meshData);
  // The actor's shape still uses the mesh, so its release is refused.
  EXPECT_FALSE(sdk->releaseTriangleMesh(*meshDesc.meshData));
}

}  // namespace
