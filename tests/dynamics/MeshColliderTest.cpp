#include <cstring>
#include <thread>

#include "DynamicsTestSupport.h"
#include "dynamics/CollisionMeshData.h"
#include "dynamics/MemoryStream.h"
#include "dynamics/MeshCollider.h"
#include "dynamics/PhysicMaterial.h"
#include "dynamics/Rigidbody.h"
#include "mesh/Mesh.h"
#include "physics/NxMeshes.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;

namespace {

class MeshColliderTest : public DynamicsTest {
 protected:
  void TearDown() override {
    for (Mesh* mesh : m_Meshes) DestroyObjectNow(mesh);
    m_Meshes.clear();
    DynamicsTest::TearDown();
    // Every shared and private kit mesh went with its colliders and meshes.
    EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 0u);
    EXPECT_EQ(GetPhysicsSDK()->getNbConvexMeshes(), 0u);
  }

  Mesh& NewMesh(const std::vector<Vector3f>& positions, const std::vector<SInt32>& triangles) {
    Mesh* mesh = NewObject<Mesh>();
    m_Meshes.push_back(mesh);
    mesh->SetVertices(positions.data(), static_cast<UInt32>(positions.size()));
    if (!triangles.empty())
      mesh->SetTriangles(triangles.data(), static_cast<UInt32>(triangles.size()));
    return *mesh;
  }
  // A closed unit cube around the origin: 8 corners, 12 triangles.
  Mesh& Cube() {
    std::vector<Vector3f> p;
    for (int i = 0; i < 8; ++i)
      p.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    return NewMesh(p, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
  }
  // The kit mesh behind a collider's shape (triangles or convex).
  static const NxMeshData* KitMesh(MeshCollider& collider) {
    NxShape* shape = collider.GetShape();
    if (shape == nullptr) return nullptr;
    if (shape->getType() == NX_SHAPE_CONVEX) return shape->getConvexMesh();
    return shape->getTriangleMesh();
  }
  MeshCollider& AddMeshCollider(GameObject& object, Mesh* mesh) {
    auto& collider = *static_cast<MeshCollider*>(AddComponentByName(object, "MeshCollider"));
    collider.SetSharedMesh(mesh);
    return collider;
  }
  bool HitsFromAbove(MeshCollider& collider, const Vector3f& over, float* distance = nullptr) {
    RaycastHit hit;
    if (!collider.Raycast(over + Vector3f(0, 10, 0), Vector3f(0, -1, 0), 100.0f, &hit))
      return false;
    if (distance != nullptr) *distance = hit.distance;
    return true;
  }

  std::vector<Mesh*> m_Meshes;
};

std::vector<Vector3f> Positions(const Mesh& mesh) {
  std::vector<Vector3f> out;
  StrideIterator<Vector3f> it = mesh.GetVertexBegin();
  for (UInt32 i = 0; i < mesh.GetVertexCount(); ++i, ++it) out.push_back(*it);
  return out;
}

// The cooked kit mesh of a mesh, cooked through a stream as a private copy would be.
struct Cooked {
  bool ok = false;
  std::vector<float> vertices;
  std::vector<NxU32> triangles;
};
Cooked CookTriangles(const Mesh& mesh, const Matrix4x4f& matrix = Matrix4x4f::kIdentity,
                     int type = kNoScaleTransform) {
  Cooked result;
  auto* kit =
      static_cast<NxTriangleMesh*>(CollisionMeshData::CookKitMesh(mesh, false, matrix, type));
  if (kit == nullptr) return result;
  result.ok = true;
  result.vertices.assign(kit->getVertices(), kit->getVertices() + kit->getNbVertices() * 3);
  result.triangles.assign(kit->getTriangles(), kit->getTriangles() + kit->getNbTriangles() * 3);
  GetPhysicsSDK()->releaseTriangleMesh(*kit);
  return result;
}

TEST_F(MeshColliderTest, CookingInput) {
  // One triangle is given to the kit twice.
  Mesh& single = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  EXPECT_EQ(CookTriangles(single).triangles, (std::vector<NxU32>{0, 1, 2, 0, 1, 2}));

  // Two coincident vertices of different triangles become one.
  Mesh& shared =
      NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {0, 1, 2, 3, 4, 2});
  Cooked welded = CookTriangles(shared);
  EXPECT_EQ(welded.vertices.size(), 12u);
  EXPECT_EQ(welded.triangles, (std::vector<NxU32>{0, 1, 2, 1, 3, 2}));

  // A strip submesh gives its non-degenerate triangles, the odd ones turned back.
  Mesh& strip = NewMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}}, {});
  const UInt16 stripIndices[] = {0, 1, 2, 2, 3, 4};  // 0 1 2, two degenerate, then odd 2 3 4
  ASSERT_TRUE(strip.SetIndexData(stripIndices, 6, 0, 2, true, true));
  EXPECT_EQ(CookTriangles(strip).triangles, (std::vector<NxU32>{0, 1, 2, 3, 2, 4}));

  // Nothing to cook: no vertices, or indices that point outside the vertices.
  EXPECT_FALSE(CookTriangles(NewMesh({}, {})).ok);
  Mesh& outside = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  UInt16* indices = reinterpret_cast<UInt16*>(outside.GetIndexBufferMutable().data());
  indices[2] = 7;
  EXPECT_FALSE(CookTriangles(outside).ok);
  MemoryStream stream(nullptr, 0);
  EXPECT_FALSE(CollisionMeshData::Cook(outside, true, Matrix4x4f::kIdentity, 1, stream));
}

// A stored mesh whose channel mask drops the positions has vertices but no position data: the
// collider refuses it with a message rather than cook from a null channel.
TEST_F(MeshColliderTest, MeshWithoutPositionsIsRefused) {
  Mesh& mesh = Cube();
  mesh.SetName("Rock");
  mesh.GetVertexData().Resize(8, 1u << kVertexChannelNormal);
  ASSERT_EQ(mesh.GetVertexCount(), 8u);
  ASSERT_FALSE(mesh.IsAvailable(kVertexChannelPosition));
  EXPECT_FALSE(CookTriangles(mesh).ok);
  GameObject& object = Make("Holder", {});
  MeshCollider& collider = AddMeshCollider(object, &mesh);
  EXPECT_EQ(collider.GetShape(), nullptr);
  EXPECT_TRUE(
      m_Log.Contains("Mesh 'Rock' has no vertex positions; no collision mesh is made", true));
}

TEST_F(MeshColliderTest, ScaleAndMirroring) {
  Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 1, 3, 2});
  Matrix4x4f scale;
  scale.SetScale(Vector3f(2, 3, 4));
  scale.Get(0, 3) = 100;  // translation never reaches the vertices
  // Without a scale bit the matrix is not applied.
  EXPECT_FLOAT_EQ(CookTriangles(mesh, scale, kNoScaleTransform).vertices[3], 1.0f);
  const Cooked scaled = CookTriangles(mesh, scale, kNonUniformScaleTransform);
  EXPECT_EQ(scaled.vertices, (std::vector<float>{0, 0, 0, 2, 0, 0, 0, 0, 4, 2, 0, 4}));
  EXPECT_EQ(scaled.triangles, (std::vector<NxU32>{0, 1, 2, 1, 3, 2}));
  // A mirroring scale turns the windings so the faces keep pointing outwards.
  scale.SetScale(Vector3f(-1, 1, 1));
  const Cooked mirrored =
      CookTriangles(mesh, scale, kNonUniformScaleTransform | kOddNegativeScaleTransform);
  EXPECT_EQ(mirrored.triangles, (std::vector<NxU32>{0, 2, 1, 1, 2, 3}));
  EXPECT_FLOAT_EQ(mirrored.vertices[3], -1.0f);
}

TEST_F(MeshColliderTest, DirtyOnlyOnceSharedMeshesExist) {
  Mesh& mesh = Cube();
  CollisionMeshData* data = CollisionMeshData::Of(mesh);
  ASSERT_NE(data, nullptr);
  std::vector<Vector3f> moved = Positions(mesh);
  moved[0].x -= 0.1f;
  mesh.SetVertices(moved.data(), 8);
  EXPECT_FALSE(data->IsDirty());
  ASSERT_NE(data->GetSharedTriangleMesh(mesh), nullptr);
  EXPECT_EQ(data->GetSharedTriangleMesh(mesh), data->GetSharedTriangleMesh(mesh));
  mesh.SetVertices(moved.data(), 8);
  EXPECT_TRUE(data->IsDirty());
}

TEST_F(MeshColliderTest, PreparedOnTheLoadingThread) {
  struct Case {
    int usage;
    int mode;
    bool convex, triangles, dirty;
  };
  for (const Case& c : {Case{6, kAwakeFromLoadThreaded, true, true, false},
                        Case{6, kAwakeFromLoad, true, true, false},
                        Case{4, kAwakeFromLoadThreaded, false, true, false},
                        Case{2, kAwakeCreatedAtRuntime, true, false, true}}) {
    SCOPED_TRACE(c.usage * 10 + c.mode);
    Mesh& mesh = Cube();
    mesh.SetMeshUsageFlags(c.usage);
    CollisionMeshData* data = CollisionMeshData::Of(mesh);
    const NxU32 trianglesBefore = GetPhysicsSDK()->getNbTriangleMeshes();
    const NxU32 convexBefore = GetPhysicsSDK()->getNbConvexMeshes();
    std::thread loader([&] { mesh.AwakeFromLoadThreaded(kAwakeFromLoadThreaded); });
    loader.join();
    EXPECT_TRUE(data->HasPreparedStreams());
    mesh.AwakeFromLoad(c.mode);
    EXPECT_FALSE(data->HasPreparedStreams());
    EXPECT_EQ(data->IsDirty(), c.dirty);
    EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes() - trianglesBefore, c.triangles ? 1u : 0u);
    EXPECT_EQ(GetPhysicsSDK()->getNbConvexMeshes() - convexBefore, c.convex ? 1u : 0u);
  }
}

TEST_F(MeshColliderTest, StoredLayout) {
  GameObject& object = Make("O", {"MeshCollider"});
  const std::vector<std::string> layout = Layout(Get<MeshCollider>(object));
  EXPECT_EQ(layout.front(), "Version 2");
  EXPECT_EQ(std::vector<std::string>(layout.end() - 6, layout.end()),
            (std::vector<std::string>{"m_SmoothSphereCollisions bool 0x0", "m_Convex bool 0x0",
                                      "Align", "m_Mesh PPtr<Mesh> 0x0", "  m_FileID SInt32 0x1",
                                      "  m_PathID SInt32 0x1"}));
}

TEST_F(MeshColliderTest, UnscaledCollidersShareOneKitMesh) {
  Mesh& mesh = Cube();
  GameObject& a = Make("A", {});
  GameObject& b = Make("B", {}, Vector3f(5, 0, 0));
  MeshCollider& first = AddMeshCollider(a, &mesh);
  MeshCollider& second = AddMeshCollider(b, &mesh);
  ASSERT_NE(KitMesh(first), nullptr);
  EXPECT_EQ(KitMesh(first), KitMesh(second));
  EXPECT_TRUE(first.UsesSharedMesh());
  EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 1u);
  DestroyObjectImmediate(&first);
  float distance = 0;
  ASSERT_TRUE(HitsFromAbove(second, Vector3f(5, 0, 0), &distance));
  EXPECT_FLOAT_EQ(distance, 9.5f);
  // The shared mesh outlives its colliders and goes with the mesh.
  DestroyObjectImmediate(&second);
  EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 1u);
}

TEST_F(MeshColliderTest, ScaledTransformCooksAPrivateCopy) {
  Mesh& mesh = Cube();
  GameObject& object = Make("O", {});
  TransformOf(object).SetLocalScale(Vector3f(2, 2, 2));
  MeshCollider& collider = AddMeshCollider(object, &mesh);
  EXPECT_FALSE(collider.UsesSharedMesh());
  float distance = 0;
  ASSERT_TRUE(HitsFromAbove(collider, Vector3f::kZero, &distance));
  EXPECT_FLOAT_EQ(distance, 9.0f);
  EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 1u);
  // A new scale cooks again and releases the old copy.
  TransformOf(object).SetLocalScale(Vector3f(4, 4, 4));
  ASSERT_TRUE(HitsFromAbove(collider, Vector3f::kZero, &distance));
  EXPECT_FLOAT_EQ(distance, 8.0f);
  EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 1u);
  // Back to no scale: the mesh's shared form.
  TransformOf(object).SetLocalScale(Vector3f(1, 1, 1));
  EXPECT_TRUE(collider.UsesSharedMesh());
  TransformOf(object).SetLocalScale(Vector3f(3, 3, 3));
  EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 2u);  // shared + private
  DestroyObjectImmediate(&collider);
  EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 1u);
}

// Stored indices past the vertex count (the index buffer of a corrupt mesh) are refused before
// cooking, with the mesh named, for triangles and convex hulls alike.
TEST_F(MeshColliderTest, IndicesPastTheVerticesAreRefusedBeforeCooking) {
  Mesh& mesh = Cube();
  mesh.SetName("Broken");
  IndexContainer& indices = mesh.GetIndexBufferMutable();
  ASSERT_GE(indices.size(), 6u);
  const UInt16 past = 8;  // the cube has vertices 0 to 7
  std::memcpy(indices.data() + 4, &past, sizeof past);
  for (bool convex : {false, true}) {
    MemoryStream stream(nullptr, 0);
    EXPECT_FALSE(CollisionMeshData::Cook(mesh, convex, Matrix4x4f::kIdentity, 0, stream));
  }
  GameObject& object = Make("Holder", {});
  MeshCollider& collider = AddMeshCollider(object, &mesh);
  EXPECT_EQ(collider.GetShape(), nullptr);
  EXPECT_TRUE(
      m_Log.Contains("Mesh 'Broken' has triangles outside its index buffer or vertices", true));
}

TEST_F(MeshColliderTest, ChangedMeshIsCookedPrivatelyOnTheNextCreate) {
  Mesh& mesh = Cube();
  GameObject& object = Make("O", {});
  MeshCollider& collider = AddMeshCollider(object, &mesh);
  const NxMeshData* shared = KitMesh(collider);
  std::vector<Vector3f> raised = Positions(mesh);
  for (Vector3f& p : raised) p.y += 1.0f;
  mesh.SetVertices(raised.data(), 8);
  // Existing shapes keep what they had.
  EXPECT_EQ(KitMesh(collider), shared);
  collider.SetConvex(true);
  EXPECT_FALSE(collider.UsesSharedMesh());
  EXPECT_EQ(collider.GetShape()->getType(), NX_SHAPE_CONVEX);
  float distance = 0;
  ASSERT_TRUE(HitsFromAbove(collider, Vector3f::kZero, &distance));
  EXPECT_NEAR(distance, 8.5f, 0.02f);  // the hull keeps a small margin
}

TEST_F(MeshColliderTest, SettersOnlyStoreWithoutAShape) {
  Mesh& mesh = Cube();
  Mesh& other = Cube();
  GameObject& object = Make("O", {"MeshCollider"});
  MeshCollider& collider = Get<MeshCollider>(object);
  EXPECT_EQ(collider.GetShape(), nullptr);  // no mesh: no shape, no message
  collider.SetConvex(true);
  collider.SetSmoothSphereCollisions(true);
  EXPECT_EQ(collider.GetShape(), nullptr);
  collider.SetSharedMesh(&mesh);
  ASSERT_NE(collider.GetShape(), nullptr);
  EXPECT_EQ(collider.GetShape()->getType(), NX_SHAPE_CONVEX);
  NxConvexShapeDesc desc;
  collider.GetShape()->saveToDesc(desc);
  EXPECT_EQ(desc.meshFlags, NxU32(NX_MESH_SMOOTH_SPHERE_COLLISIONS));
  // The same mesh again changes nothing.
  NxShape* shape = collider.GetShape();
  collider.SetSharedMesh(&mesh);
  EXPECT_EQ(collider.GetShape(), shape);
  // While inactive (or disabled) a new mesh is only stored.
  object.Deactivate();
  collider.SetSharedMesh(&other);
  EXPECT_EQ(collider.GetShape(), nullptr);
  EXPECT_EQ(collider.GetSharedMesh(), &other);
  object.Activate();
  ASSERT_NE(collider.GetShape(), nullptr);
  collider.SetEnabled(false);
  collider.SetSharedMesh(&mesh);
  EXPECT_EQ(collider.GetShape(), nullptr);
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(MeshColliderTest, DestroyedMeshLeavesTheColliderWithoutAShape) {
  Mesh& mesh = Cube();
  GameObject& plain = Make("Plain", {});
  GameObject& scaled = Make("Scaled", {}, Vector3f(5, 0, 0));
  TransformOf(scaled).SetLocalScale(Vector3f(1, 2, 1));
  MeshCollider& a = AddMeshCollider(plain, &mesh);
  MeshCollider& b = AddMeshCollider(scaled, &mesh);
  ASSERT_NE(a.GetShape(), nullptr);
  ASSERT_NE(b.GetShape(), nullptr);
  m_Meshes.clear();
  DestroyObjectNow(&mesh);
  EXPECT_EQ(a.GetShape(), nullptr);
  EXPECT_EQ(b.GetShape(), nullptr);
  EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 0u);
}

TEST_F(MeshColliderTest, ReCreateKeepsTheCookedMesh) {
  Mesh& mesh = Cube();
  GameObject& body = Make("Body", {"Rigidbody"}, Vector3f(0, 3, 0));
  GameObject& child = Make("Child", {});
  TransformOf(child).SetLocalScale(Vector3f(2, 1, 1));
  MeshCollider& collider = AddMeshCollider(child, nullptr);
  collider.SetConvex(true);
  collider.SetSharedMesh(&mesh);
  const NxMeshData* cooked = KitMesh(collider);
  ASSERT_NE(cooked, nullptr);
  EXPECT_EQ(collider.GetAttachedRigidbody(), nullptr);
  // Joining the body re-cooks for the scale the parent change reports.
  TransformOf(child).SetParent(&TransformOf(body), Transform::kWorldPositionStays);
  EXPECT_EQ(collider.GetAttachedRigidbody(), &Get<Rigidbody>(body));
  EXPECT_EQ(GetPhysicsSDK()->getNbConvexMeshes(), 1u);
  // A new shape on the body, on the same private mesh.
  cooked = KitMesh(collider);
  collider.ReCreate();
  EXPECT_NE(collider.GetShape(), nullptr);
  EXPECT_EQ(KitMesh(collider), cooked);
  EXPECT_EQ(GetPhysicsSDK()->getNbConvexMeshes(), 1u);
}

}  // namespace

namespace {

TEST_F(MeshColliderTest, TextureCoordinateOfAHit) {
  Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  GameObject& object = Make("O", {});
  MeshCollider& collider = AddMeshCollider(object, &mesh);
  const Vector2f barycentric(0.25f, 0.5f);  // (1-u-v) v0 + u v1 + v v2
  EXPECT_EQ(CalculateRaycastTexCoord(&collider, barycentric, Vector3f::kZero, 0, 0), Vector2f());
  const Vector2f uv[] = {{0, 0}, {1, 0}, {0, 1}};
  ASSERT_TRUE(mesh.SetChannelArray(kVertexChannelUV, uv, 3, "uv"));
  // Set 1 falls back to set 0 while the mesh has no second set.
  for (int set : {0, 1})
    EXPECT_EQ(CalculateRaycastTexCoord(&collider, barycentric, Vector3f::kZero, 0, set),
              Vector2f(0.25f, 0.5f));
  const Vector2f uv2[] = {{1, 1}, {1, 1}, {1, 1}};
  ASSERT_TRUE(mesh.SetChannelArray(kVertexChannelUV2, uv2, 3, "uv2"));
  EXPECT_EQ(CalculateRaycastTexCoord(&collider, barycentric, Vector3f::kZero, 0, 1),
            Vector2f(1, 1));
  // A face the mesh does not have.
  EXPECT_EQ(CalculateRaycastTexCoord(&collider, barycentric, Vector3f::kZero, 7, 0), Vector2f());
}

}  // namespace
