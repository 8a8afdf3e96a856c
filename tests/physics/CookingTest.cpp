// Cooking into the kit's byte format and creating meshes from untrusted streams; convex hulls;
// continuous-collision skeletons.
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "PhysicsTestKit.h"
#include "physics/BulletGlue.h"

namespace {

// FNV-1a over the first size bytes, relying on unsigned wrap-around. The size is separate from the
// vector so that Reseal can leave the end of the stream out of the hash. There is no bounds check:
// size may not exceed bytes.size().
NxU32 Fnv1a(const std::vector<NxU8>& bytes, size_t size) {
  NxU32 hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

// Overwrites four bytes in place, lowest byte first, so 0x7F800000 is stored as 00 00 80 7F. The
// vector does not grow: at + 4 must lie within it.
void PutU32(std::vector<NxU8>& bytes, size_t at, NxU32 v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = NxU8(v >> (8 * i));
}

// Re-seals a modified stream so that only the intended fault remains.
void Reseal(std::vector<NxU8>& bytes) {
  // The checksum sits eight bytes before the end and covers all that precedes it; the last four
  // bytes stay as they are. The stream needs at least eight bytes, or the unsigned subtraction
  // wraps around.
  PutU32(bytes, bytes.size() - 8, Fnv1a(bytes, bytes.size() - 8));
}

// The tests share one path: a desc is cooked into a TestStream, the stream is handed to the sdk,
// and the mesh or the refusal is checked. Cooking is given the fixture's output, so its messages
// can be looked up with output.Has.
class CookingTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    NxInitCooking(nullptr, &output);
  }
  void TearDown() override {
    // Cooking closes before the base fixture is torn down, the reverse of SetUp.
    NxCloseCooking();
    PhysicsTest::TearDown();
  }
  // A unit square in the plane y = 0, cut into two triangles along the diagonal from vertex 0 to
  // vertex 2. The arrays are locals, so only the cooked stream outlives the call.
  TestStream CookQuad() {
    const float points[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const NxU16 indices[] = {0, 1, 2, 0, 2, 3};
    NxTriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = points;
    // Three 16-bit indices take 6 bytes. This stride and the 16-bit flag below belong together;
    // 32-bit indices would need 12.
    desc.triangles = indices;
    desc.flags = NX_MF_16_BIT_INDICES;
    TestStream stream;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns a stream.
    EXPECT_TRUE(NxCookTriangleMesh(desc, stream));
    return stream;
  }
};

TEST_F(CookingTest, TriangleMeshRoundTripsThroughTheStream) {
  TestStream stream = CookQuad();
  NxTriangleMesh* mesh = sdk->createTriangleMesh(stream);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getNbVertices(), 4u);
  ASSERT_EQ(mesh->getNbTriangles(), 2u);
  // The indices went in as 16-bit values and are compared as 32-bit ones. Their order must survive
  // too, since it carries each triangle's winding.
  const NxU32 expected[] = {0, 1, 2, 0, 2, 3};
  EXPECT_TRUE(std::equal(expected, expected + 6, mesh->getTriangles()));
  // Float 3 is the x of vertex 1, which is (1, 0, 0).
  EXPECT_EQ(mesh->getVertices()[3], 1.0f);
  EXPECT_EQ(sdk->getNbTriangleMeshes(), 1u);
}

TEST_F(CookingTest, MalformedStreamsAreRefusedWithAReport) {
  const TestStream good = CookQuad();
  const size_t size = good.bytes.size();
  // corrupt is a plain function pointer, so the lambdas below cannot capture anything; every
  // offset they use is a constant or comes from the vector itself.
  struct Case {
    const char* name;
    void (*corrupt)(std::vector<NxU8>&);
    const char* report;
  };
  // The offsets follow the cooked quad: magic at 0, version at 4, vertex count at 8, triangle
  // count at 12, then 4 x 12 = 48 bytes of vertices from 16 and the indices from 64. Cases that
  // skip Reseal also pin the order of the checks: a huge count must report its range, and a
  // surplus triangle the missing data, before the stale checksum is noticed.
  const Case cases[] = {
      {"empty", [](std::vector<NxU8>& b) { b.clear(); }, "wrong magic"},
      {"wrong magic",
       [](std::vector<NxU8>& b) {
         b[0] = 'X';
         Reseal(b);
       },
       "wrong magic"},
      {"convex magic",
       [](std::vector<NxU8>& b) {
         b[2] = 'C';
         b[3] = 'X';
         Reseal(b);
       },
       "wrong magic"},
      {"newer version",
       [](std::vector<NxU8>& b) {
         PutU32(b, 4, 2);
         Reseal(b);
       },
       "unsupported version"},
      {"huge vertex count", [](std::vector<NxU8>& b) { PutU32(b, 8, 0xFFFFFFFFu); },
       "out of range"},
      {"no triangles",
       [](std::vector<NxU8>& b) {
         // Zero is refused as a count in its own right, although the header and the checksum are
         // otherwise consistent.
         PutU32(b, 12, 0);
         Reseal(b);
       },
       "out of range"},
      {"truncated", [](std::vector<NxU8>& b) { b.pop_back(); }, "truncated"},
      {"more triangles than stored", [](std::vector<NxU8>& b) { PutU32(b, 12, 3); }, "truncated"},
      {"flipped payload byte", [](std::vector<NxU8>& b) { b[20] ^= 0x40; }, "bad checksum"},
      {"index past the vertices",
       [](std::vector<NxU8>& b) {
         // Lands in the index data behind the header and the 48 vertex bytes. With four vertices
         // the valid indices are 0 to 3, so 4 is the smallest bad one.
         PutU32(b, 16 + 48 + 4, 4);
         Reseal(b);
       },
       "index out of range"},
      {"non-finite vertex",
       [](std::vector<NxU8>& b) {
         // The bit pattern of positive infinity, written over the first vertex's x.
         PutU32(b, 16, 0x7F800000u);
         Reseal(b);
       },
       "non-finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStream stream;
    stream.bytes = good.bytes;
    ASSERT_EQ(stream.bytes.size(), size);
    c.corrupt(stream.bytes);
    // Several cases in a row expect the same text, so a report left from the case before would
    // satisfy the check below.
    output.reports.clear();
    EXPECT_EQ(sdk->createTriangleMesh(stream), nullptr);
    EXPECT_TRUE(output.Has(c.report));
  }
  // A refused stream must not leave a half-made mesh in the sdk's count.
  EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
  EXPECT_EQ(sdk->createConvexMesh(good), nullptr);  // a triangle mesh is no convex mesh
}

TEST_F(CookingTest, ConvexHullKeepsOnlyTheCornersAndGivesTheBoxMass) {
  std::vector<float> points;
  // Each bit of i picks the sign of one axis: i = 5 gives (1, -1, 1). The eight values are the
  // corners of a cube of half size 1.
  for (int i = 0; i < 8; ++i)
    points.insert(points.end(), {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  // They run from (-0.5, -0.3, 0.5) to (0.45, 0.27, -0.26), well inside the cube, so none may show
  // up in the hull.
  for (int i = 0; i < 20; ++i)  // interior points
    points.insert(points.end(), {0.05f * i - 0.5f, 0.03f * i - 0.3f, 0.5f - 0.04f * i});
  NxConvexMeshDesc desc;
  desc.numVertices = NxU32(points.size() / 3);
  desc.pointStrideBytes = 12;
  desc.points = points.data();
  desc.flags = NX_CF_COMPUTE_CONVEX;
  TestStream stream;
  ASSERT_TRUE(NxCookConvexMesh(desc, stream));
  NxConvexMesh* hull = sdk->createConvexMesh(stream);
  ASSERT_NE(hull, nullptr);
  ASSERT_EQ(hull->getNbVertices(), 8u);
  // Eight distinct points whose coordinates are all exactly 1 or -1 can only be the eight corners.
  // The comparison is exact, so cooking may not shrink or round them.
  std::set<std::tuple<float, float, float>> corners;
  for (NxU32 i = 0; i < 8; ++i) {
    const float* v = hull->getVertices() + 3 * i;
    corners.insert({v[0], v[1], v[2]});
    for (int k = 0; k < 3; ++k) EXPECT_EQ(std::fabs(v[k]), 1.0f);
  }
  EXPECT_EQ(corners.size(), 8u);
  // Six square faces of two triangles each.
  EXPECT_EQ(hull->getNbTriangles(), 12u);

  NxConvexShapeDesc shape;
  shape.meshData = hull;
  NxActor* body = DynamicShape(shape, At(0, 0, 0), 2.0f);
  ASSERT_NE(body, nullptr);
  // Density 2 times the volume 8. The inertia below is m (b^2 + c^2) / 3 with half sizes of 1,
  // about 10.67.
  EXPECT_NEAR(body->getMass(), 16.0f, 1e-3f);
  EXPECT_NEAR(body->getMassSpaceInertiaTensor().y, 16.0f * 2.0f / 3.0f, 1e-2f);
  EXPECT_NEAR(body->getCMassLocalPosition().magnitude(), 0.0f, 1e-5f);
  // A shape still refers to the hull, so the release is refused; once the actor is gone the same
  // call succeeds.
  EXPECT_FALSE(sdk->releaseConvexMesh(*hull));  // still used
  scene->releaseActor(*body);
  EXPECT_TRUE(sdk->releaseConvexMesh(*hull));
}

TEST_F(CookingTest, LargeHullsAreReducedToTheVertexCap) {
  std::vector<float> points;
  // The half offset keeps y off the poles, where r would be 0: i = 0 gives y = 0.99967 and r =
  // 0.026. As the points lie on a sphere, nearly all are hull corners, far more than the cap
  // allows.
  for (int i = 0; i < 3000; ++i) {
    // Points on a sphere (golden-angle spiral).
    const float y = 1.0f - 2.0f * (float(i) + 0.5f) / 3000.0f;
    const float r = std::sqrt(1 - y * y), a = 2.39996323f * float(i);
    points.insert(points.end(), {r * std::cos(a), y, r * std::sin(a)});
  }
  NxConvexMeshDesc desc;
  desc.numVertices = 3000;
  desc.pointStrideBytes = 12;
  desc.points = points.data();
  desc.flags = NX_CF_COMPUTE_CONVEX;
  TestStream stream;
  ASSERT_TRUE(NxCookConvexMesh(desc, stream));
  NxConvexMesh* hull = sdk->createConvexMesh(stream);
  ASSERT_NE(hull, nullptr);
  EXPECT_LE(hull->getNbVertices(), kNxMaxHullVertices);
  // The lower bound catches a reduction that meets the cap by collapsing the sphere into a crude
  // solid.
  EXPECT_GE(hull->getNbVertices(), 20u);
}

// Large clouds drop their deep interior before they are hulled, which leaves the hull's corners
// as they were; the cooked bytes must be those of hulling the whole cloud, for clouds round, flat,
// far from the origin, on grids (duplicates and ties), mostly near their surface and of two lumps.
TEST_F(CookingTest, DroppingTheDeepInteriorOfLargeCloudsCooksTheSameBytes) {
  // The fixed seed repeats the same clouds on each run with one standard library. All clouds draw
  // from this one generator in turn, so adding or reordering one changes those after it.
  std::mt19937 random(95);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  // Points of the unit ball (radius at least inner), scaled, moved and snapped to step.
  auto cloud = [&](size_t count, float inner, btVector3 scale, btVector3 offset, float step) {
    std::vector<float> points;
    // Rejection sampling: draws outside the ball or inside the inner radius are thrown away, and
    // the loop counts stored floats, three per point. inner must stay below 1, or the loop does
    // not end.
    while (points.size() < 3 * count) {
      btVector3 p(unit(random), unit(random), unit(random));
      const float r = p.length();
      if (r > 1.0f || r < inner) continue;
      p = p * scale + offset;
      for (int axis = 0; axis < 3; ++axis) {
        // A step of 0 means no snapping. With a step of 1/16, 0.49 becomes round(7.84) / 16 = 0.5,
        // so neighbours fall onto the same point or into a common plane.
        const float v = step > 0 ? std::round(p[axis] / step) * step : p[axis];
        points.push_back(v);
      }
    }
    return points;
  };
  const btVector3 one(1, 1, 1), origin(0, 0, 0);
  // The lumps span x from -2.5 to -0.5 and from 0.5 to 2.5, so the middle of this cloud is empty.
  std::vector<float> lumps = cloud(8000, 0, one, btVector3(-1.5f, 0, 0), 0);
  const std::vector<float> other =
      cloud(8000, 0, btVector3(1, 1.5f, 1), btVector3(1.5f, 0.5f, 0), 0);
  lumps.insert(lumps.end(), other.begin(), other.end());
  const std::pair<const char*, std::vector<float>> clouds[] = {
      {"ball 10k", cloud(10000, 0, one, origin, 0)},
      {"ball 3k", cloud(3000, 0, one, origin, 0)},
      {"ellipsoid", cloud(10000, 0, btVector3(3, 0.5f, 1), origin, 0)},
      {"far away", cloud(6000, 0, one, btVector3(1000, -2000, 500), 0)},
      {"fine grid", cloud(10000, 0, one, origin, 1.0f / 64)},
      {"coarse grid", cloud(10000, 0, one, origin, 1.0f / 16)},
      {"thick shell", cloud(6000, 0.9f, one, origin, 0)},
      {"two lumps", lumps},
  };
  // The hull's corners, sorted.
  auto corners = [](const std::vector<float>& points) {
    btConvexHullComputer hull;
    // The two zeros turn off shrinking, so the hull's corners are input points and can be compared
    // exactly.
    hull.compute(points.data(), 3 * sizeof(float), int(points.size() / 3), 0, 0);
    std::vector<std::tuple<float, float, float>> found;
    for (int i = 0; i < hull.vertices.size(); ++i)
      found.emplace_back(hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z());
    // The order of the hull's vertices may depend on which points went in, so it is removed before
    // comparing.
    std::sort(found.begin(), found.end());
    return found;
  };
  for (const auto& [name, points] : clouds) {
    // Only points that are no corner of the whole cloud's hull are dropped.
    const std::vector<float> kept = physics_detail::WithoutDeepInterior(points);
    ASSERT_FALSE(kept.empty()) << name;
    // Checks the dropping by itself; the byte comparison below then covers the whole cooking path,
    // including vertex order and counts.
    EXPECT_EQ(corners(kept), corners(points)) << name;
    TestStream whole, dropped;
    ASSERT_TRUE(physics_detail::CookConvexPoints(points, false, whole)) << name;
    ASSERT_TRUE(physics_detail::CookConvexPoints(points, true, dropped)) << name;
    EXPECT_EQ(dropped.bytes, whole.bytes) << name;
  }
}

TEST_F(CookingTest, InvalidDescriptionsDoNotCook) {
  const float points[] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  const NxU32 indices[] = {0, 1, 3};  // 3 is past the vertices
  NxTriangleMeshDesc desc;
  desc.numVertices = 3;
  desc.numTriangles = 1;
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 12;
  desc.points = points;
  desc.triangles = indices;
  TestStream stream;
  EXPECT_FALSE(NxCookTriangleMesh(desc, stream));
  // The index is checked before anything is written, so a failed cook leaves no partial stream
  // behind.
  EXPECT_TRUE(stream.bytes.empty());
  EXPECT_TRUE(output.Has("invalid triangle mesh"));
}

TEST_F(CookingTest, MeshesCanBeCookedAndCreatedOnALoadingThread) {
  Ground();
  NxActor* ball = DynamicSphere(0.5f, At(0, 3, 0));
  NxTriangleMesh* loaded = nullptr;
  // loaded is a plain pointer written by this thread; the main thread may not read it before the
  // join.
  std::thread loader([&] {
    std::vector<float> points;
    std::vector<NxU32> indices;
    for (int z = 0; z <= 20; ++z)
      for (int x = 0; x <= 20; ++x) points.insert(points.end(), {float(x), 0.0f, float(z)});
    for (NxU32 z = 0; z < 20; ++z)
      for (NxU32 x = 0; x < 20; ++x) {
        // Rows hold 21 vertices, so i + 21 is the neighbour in the next row. The first cell gives
        // (0, 21, 1) and (1, 21, 22); 20 x 20 cells give the 800 triangles expected below.
        const NxU32 i = z * 21 + x;
        indices.insert(indices.end(), {i, i + 21, i + 1, i + 1, i + 21, i + 22});
      }
    loaded = MakeMesh(points, indices);
  });
  for (int i = 0; i < 20; ++i) Step(1, 0.02f);
  // The join must come before the first ASSERT: a fatal return with the thread still joinable
  // would end the program in its destructor.
  loader.join();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getNbTriangles(), 800u);
  NxTriangleMeshShapeDesc shape;
  shape.meshData = loaded;
  NxActorDesc actor;
  actor.shapes = {&shape};
  actor.globalPose = At(50, 0, 0);
  ASSERT_NE(scene->createActor(actor), nullptr);
  EXPECT_LT(ball->getGlobalPosition().y, 3.0f);
}

TEST_F(CookingTest, SkeletonInnerRadiusAndFastBodiesStopWithContinuousCollision) {
  // The box skeleton of the collider parts: 8 corners, 12 triangles, inner radius = half size.
  const float a = 0.1f;
  // Here a set bit 4 means negative x, while bits 2 and 1 set mean positive y and z. The triangle
  // list depends on this order: 0, 1, 3 and 2 are the face at x = a.
  std::vector<float> corners;
  for (int i = 0; i < 8; ++i)
    corners.insert(corners.end(), {i & 4 ? -a : a, i & 2 ? a : -a, i & 1 ? a : -a});
  const NxU32 triangles[] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                             4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
  NxSimpleTriangleMesh mesh;
  mesh.numVertices = 8;
  mesh.numTriangles = 12;
  mesh.pointStrideBytes = 12;
  mesh.triangleStrideBytes = 12;
  mesh.points = corners.data();
  mesh.triangles = triangles;
  NxCCDSkeleton* skeleton = sdk->createCCDSkeleton(mesh);
  ASSERT_NE(skeleton, nullptr);
  // The distance from the centre to a face, 0.1, and not the 0.173 to a corner.
  EXPECT_NEAR(skeleton->getInnerRadius(), a, 1e-6f);
  EXPECT_EQ(skeleton->getNbVertices(), 8u);

  // A 0.2 m box at 300 m/s crosses a 0.1 m wall in one step unless continuous collision is on.
  for (bool ccd : {false, true}) {
    SCOPED_TRACE(ccd);
    sdk->setParameter(NX_CONTINUOUS_CD, ccd ? 1.0f : 0.0f);
    NxActor* wall = StaticBox(NxVec3(0.05f, 5, 5), At(5, 0, 0));
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(a, a, a);
    box.ccdSkeleton = skeleton;
    NxActor* bullet = DynamicShape(box, At(0, 0, 0), 1, NX_BF_DISABLE_GRAVITY);
    bullet->setLinearVelocity(NxVec3(300, 0, 0));
    // At 300 m/s a step covers 5 m, fifty times the wall's thickness; three unhindered steps would
    // carry the box 15 m.
    Step(3, 1.0f / 60.0f);
    if (ccd)
      EXPECT_LT(bullet->getGlobalPosition().x, 5.0f);
    else
      EXPECT_GT(bullet->getGlobalPosition().x, 5.0f);
    // Both actors go, so the second round starts with a clear path and no shape still uses the
    // skeleton when it is released after the loop.
    scene->releaseActor(*bullet);
    scene->releaseActor(*wall);
  }
  sdk->releaseCCDSkeleton(*skeleton);

  // Index 8 is the first past the eight corners. The mesh keeps its points and strides, so the
  // index is the one thing wrong with it.
  const NxU32 bad[] = {0, 1, 8};
  mesh.numTriangles = 1;
  mesh.triangles = bad;
  EXPECT_EQ(sdk->createCCDSkeleton(mesh), nullptr);
}

}  // namespace
