#include <cmath>
#include <limits>

#include "DynamicsTestSupport.h"
#include "dynamics/CapsuleCollider.h"
#include "dynamics/PhysicMaterial.h"
#include "dynamics/TerrainCollider.h"
#include "math/Quaternionf.h"
#include "physics/NxMeshes.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;

namespace {

class TerrainColliderTest : public DynamicsTest {
 protected:
  void TearDown() override {
    if (m_Terrain != nullptr) DestroyObjectNow(m_Terrain);
    m_Terrain = nullptr;
    for (SInt32 id : m_Prefabs)
      if (auto* prefab = static_cast<GameObject*>(Object::LookupInstanceID(id)))
        DestroyGameObjectHierarchy(*prefab);
    DynamicsTest::TearDown();
  }

  // A 5 x 4 heightmap at scale (2, 30, 3) whose samples rise unevenly, so that each cell's two
  // triangles differ.
  TerrainData& MakeTerrain() {
    m_Terrain = NewObject<TerrainData>();
    Heightmap& map = m_Terrain->GetHeightmap();
    map.SetResolution(5, 4);
    map.SetScale(Vector3f(2, 30, 3));
    for (int x = 0; x < 5; ++x)
      for (int z = 0; z < 4; ++z)
        map.SetHeight(x, z, static_cast<int16_t>(((x * 7 + z * 13) % 11) * 2900));
    return *m_Terrain;
  }
  TerrainCollider& AddTerrainCollider(GameObject& object, TerrainData* terrain) {
    auto& collider = *static_cast<TerrainCollider*>(AddComponentByName(object, "TerrainCollider"));
    collider.SetTerrainData(terrain);
    return collider;
  }
  // An inactive prefab scene object, with a capsule collider when asked.
  GameObject& MakePrefab(bool capsule, float radius, float height, const Vector3f& center,
                         int layer) {
    GameObject& prefab = CreateGameObject("Tree", "Transform", nullptr);
    m_Prefabs.push_back(prefab.GetInstanceID());
    prefab.SetLayer(layer);
    prefab.Deactivate();
    if (capsule) {
      auto& c = *static_cast<CapsuleCollider*>(AddComponentByName(prefab, "CapsuleCollider"));
      c.SetRadius(radius);
      c.SetHeight(height);
      c.SetCenter(center);
      c.SetDirection(0);  // the tree capsules stand upright whatever this says
    }
    return prefab;
  }
  static TreeInstance Tree(const Vector3f& position, float width, float height, int prototype) {
    TreeInstance tree;
    tree.position = position;
    tree.widthScale = width;
    tree.heightScale = height;
    tree.index = prototype;
    return tree;
  }
  bool HitFromAbove(Collider& collider, float x, float z, RaycastHit* hit) {
    return collider.Raycast(Vector3f(x, 500, z), Vector3f(0, -1, 0), 1000.0f, hit);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const LogRecord& record : m_Log.Records()) messages.push_back(record.message);
    return messages;
  }

  TerrainData* m_Terrain = nullptr;
  std::vector<SInt32> m_Prefabs;
};

TEST_F(TerrainColliderTest, StoredLayout) {
  GameObject& object = Make("Terrain", {"TerrainCollider"});
  const std::vector<std::string> fields = Layout(Get<TerrainCollider>(object));
  EXPECT_EQ(std::vector<std::string>(fields.begin() + 3, fields.end()),
            (std::vector<std::string>{
                "m_Material PPtr<PhysicMaterial> 0x800", "  m_FileID SInt32 0x1",
                "  m_PathID SInt32 0x1", "m_IsTrigger bool 0x800", "m_Enabled bool 0x101",
                "Align x2", "m_TerrainData PPtr<TerrainData> 0x0", "  m_FileID SInt32 0x1",
                "  m_PathID SInt32 0x1", "m_CreateTreeColliders bool 0x0"}));
  const TerrainCollider& collider = Get<TerrainCollider>(object);
  EXPECT_TRUE(collider.GetCreateTreeColliders());
  EXPECT_EQ(collider.GetShape(), nullptr);  // no terrain data: no shape, nothing logged
  EXPECT_EQ(collider.GetInverseTerrainSize(), Vector3f(1, 1, 1));
  EXPECT_TRUE(Messages().empty());
}

// Rays from above meet the height field at the heightmap's own interpolated heights, on both
// triangles of every cell, with the terrain placed axis-aligned at its object's position even
// when that object is rotated and scaled; the hit's texture coordinate is its place on the
// terrain.
TEST_F(TerrainColliderTest, RaysMeetInterpolatedHeights) {
  TerrainData& terrain = MakeTerrain();
  const Vector3f origin(10, -4, 5);
  GameObject& object = Make("Terrain", {}, origin);
  TransformOf(object).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
  TransformOf(object).SetLocalScale(Vector3f(3, 3, 3));
  TerrainCollider& collider = AddTerrainCollider(object, &terrain);
  ASSERT_NE(collider.GetShape(), nullptr);
  const Heightmap& map = terrain.GetHeightmap();
  EXPECT_EQ(map.GetColliderCount(), 1u);
  const Vector3f size = map.GetSize();  // (8, 30, 9)
  EXPECT_FLOAT_EQ(collider.GetInverseTerrainSize().x, 1.0f / 8);
  EXPECT_FLOAT_EQ(collider.GetInverseTerrainSize().z, 1.0f / 9);

  const float cases[][2] = {{0.1f, 0.05f}, {0.05f, 0.1f}, {0.3f, 0.62f}, {0.62f, 0.3f},
                            {0.5f, 0.5f},  {0.91f, 0.2f}, {0.2f, 0.91f}, {0.99f, 0.99f},
                            {0.0f, 0.5f},  {0.77f, 0.01f}};
  for (const auto& uv : cases) {
    const float x = origin.x + uv[0] * size.x, z = origin.z + uv[1] * size.z;
    RaycastHit hit;
    ASSERT_TRUE(HitFromAbove(collider, x, z, &hit)) << uv[0] << ", " << uv[1];
    EXPECT_NEAR(hit.point.y, origin.y + map.InterpolateHeight(uv[0], uv[1]), 2e-3)
        << uv[0] << ", " << uv[1];
    EXPECT_EQ(hit.collider, &collider);
    const Vector2f texture =
        CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, hit.faceIndex, 0);
    EXPECT_NEAR(texture.x, uv[0], 1e-4);
    EXPECT_NEAR(texture.y, uv[1], 1e-4);
  }
  RaycastHit miss;
  EXPECT_FALSE(HitFromAbove(collider, origin.x - 0.5f, origin.z + 1, &miss));
  EXPECT_FALSE(HitFromAbove(collider, origin.x + size.x + 0.5f, origin.z + 1, &miss));

  // Moving the object moves the field with it, still unrotated.
  TransformOf(object).SetPosition(Vector3f(0, 0, 0));
  RaycastHit moved;
  ASSERT_TRUE(HitFromAbove(collider, 0.5f * size.x, 0.25f * size.z, &moved));
  EXPECT_NEAR(moved.point.y, map.InterpolateHeight(0.5f, 0.25f), 2e-3);
}

// New samples after a load reach every listed collider; a terrain going away cleans its
// colliders up, whether its users were told (flags 256) or not.
TEST_F(TerrainColliderTest, RebuildAndTerrainDestruction) {
  TerrainData& terrain = MakeTerrain();
  GameObject& a = Make("A", {});
  GameObject& b = Make("B", {}, Vector3f(100, 0, 0));
  TerrainCollider& first = AddTerrainCollider(a, &terrain);
  TerrainCollider& second = AddTerrainCollider(b, &terrain);
  Heightmap& map = terrain.GetHeightmap();
  ASSERT_EQ(map.GetColliderCount(), 2u);
  NxHeightField* field = map.GetHeightField();

  for (int x = 0; x < 5; ++x)
    for (int z = 0; z < 4; ++z) map.SetHeight(x, z, Heightmap::kMaxHeight / 2);
  map.RebuildPhysics();
  EXPECT_EQ(map.GetHeightField(), field);  // refreshed in place
  EXPECT_EQ(map.GetColliderCount(), 2u);
  for (TerrainCollider* collider : {&first, &second}) {
    RaycastHit hit;
    const float x = collider == &first ? 3.0f : 103.0f;
    ASSERT_TRUE(HitFromAbove(*collider, x, 4.0f, &hit));
    EXPECT_NEAR(hit.point.y, 15.0f, 1e-3);
  }

  // Flags other than 256 are ignored.
  MessageData trees = MessageData::Int(TerrainData::kTreePrototypesChanged);
  a.SendMessage(kOnTerrainChanged, trees);
  EXPECT_NE(first.GetShape(), nullptr);

  terrain.AddUser(a.GetInstanceID());  // b is not a user of the terrain
  DestroyObjectNow(m_Terrain);
  m_Terrain = nullptr;
  EXPECT_EQ(first.GetShape(), nullptr);
  EXPECT_EQ(second.GetShape(), nullptr);
  EXPECT_EQ(Scene().getNbActors(), 0u);
  EXPECT_EQ(GetPhysicsSDK()->getNbHeightFields(), 0u);
  first.CreateIfNeeded();  // the reference is dead now
  EXPECT_EQ(first.GetShape(), nullptr);
}

TEST_F(TerrainColliderTest, TreeCapsules) {
  TerrainData& terrain = MakeTerrain();
  GameObject& withCapsule = MakePrefab(true, 0.5f, 2.0f, Vector3f(0.25f, 1, -0.5f), 9);
  GameObject& withoutCapsule = MakePrefab(false, 0, 0, Vector3f::kZero, 0);
  GameObject& slim = MakePrefab(true, 0.2f, 4.0f, Vector3f::kZero, 3);
  TreeDatabase& trees = terrain.GetTreeDatabase();
  trees.GetTreePrototypes().resize(3);
  trees.GetTreePrototypes()[0].prefab = &withCapsule;
  trees.GetTreePrototypes()[1].prefab = &withoutCapsule;
  trees.GetTreePrototypes()[2].prefab = &slim;
  trees.GetInstances() = {
      Tree(Vector3f(0.5f, 0.1f, 0.25f), 2, 1, 0),  // radius 1, height 2 - 2 raised to 1e-5
      Tree(Vector3f(0.1f, 0, 0.1f), 1, 1, 1),      // no capsule: silently none
      Tree(Vector3f(0.2f, 0, 0.2f), 1, 1, 3),      // index = count: missing
      Tree(Vector3f(0.9f, 0.5f, 0.8f), -1.5f, 0.5f, 2),
  };
  const Vector3f origin(10, 2, -6);
  GameObject& object = Make("Terrain", {}, origin);
  TransformOf(object).SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.4f));
  TerrainCollider& collider = AddTerrainCollider(object, &terrain);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Prototype for tree missing."});

  const std::vector<NxShape*>& shapes = collider.GetTreeColliderShapes();
  ASSERT_EQ(shapes.size(), 2u);
  // The terrain's size is (8, 30, 9).
  struct Expected {
    float radius, height;
    Vector3f position;
    int group;
  } expected[] = {
      {1.0f, 0.00001f, origin + Vector3f(0.5f * 8 + 2 * 0.25f, 0.1f * 30 + 1, 0.25f * 9 - 1), 9},
      {0.3f, 2.0f - 0.6f, origin + Vector3f(0.9f * 8, 0.5f * 30, 0.8f * 9), 3},
  };
  for (size_t i = 0; i < 2; ++i) {
    NxShape& shape = *shapes[i];
    EXPECT_EQ(shape.getType(), NX_SHAPE_CAPSULE);
    EXPECT_NEAR(shape.getRadius(), expected[i].radius, 1e-6);
    EXPECT_NEAR(shape.getHeight(), expected[i].height, 1e-5);
    EXPECT_EQ(shape.getGroup(), expected[i].group);
    EXPECT_EQ(shape.userData, static_cast<Collider*>(&collider));
    const NxMat34 pose = shape.getGlobalPose();
    EXPECT_NEAR(pose.t.x, expected[i].position.x, 1e-4);
    EXPECT_NEAR(pose.t.y, expected[i].position.y, 1e-4);
    EXPECT_NEAR(pose.t.z, expected[i].position.z, 1e-4);
    EXPECT_NEAR(pose.M.m[1][1], 1.0f, 1e-6);  // upright: the terrain's rotation is ignored
  }
  EXPECT_EQ(Scene().getNbActors(), 3u);  // the terrain and two trees

  // Without tree colliders only the terrain's own actor stays.
  collider.SetCreateTreeColliders(false);
  EXPECT_TRUE(collider.GetTreeColliderShapes().empty());
  EXPECT_EQ(Scene().getNbActors(), 1u);

  // A tree the kit refuses (a position that is not finite) drops every tree collider and keeps
  // the terrain shape.
  m_Log.Clear();
  trees.GetInstances()[3].position.x = std::numeric_limits<float>::infinity();
  collider.SetCreateTreeColliders(true);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Prototype for tree missing.", "createActor: invalid actor description",
                            "Could not create tree colliders. Maybe there are more Trees "
                            "then PhysX can handle?"}));
  EXPECT_TRUE(collider.GetTreeColliderShapes().empty());
  EXPECT_NE(collider.GetShape(), nullptr);
  EXPECT_EQ(Scene().getNbActors(), 1u);
}

// The samples and the shape carry the kit index of the terrain's default physic material.
TEST_F(TerrainColliderTest, DefaultPhysicMaterialIndex) {
  TerrainData& terrain = MakeTerrain();
  Heightmap& map = terrain.GetHeightmap();
  EXPECT_EQ(map.GetMaterialIndex(), 0);
  PhysicMaterial* material = NewObject<PhysicMaterial>();
  material->AwakeFromLoad(kAwakeFromLoad);
  ASSERT_GT(material->GetMaterialIndex(), 0);
  map.SetDefaultPhysicMaterialID(material->GetInstanceID());
  EXPECT_EQ(map.GetMaterialIndex(), material->GetMaterialIndex());
  NxHeightFieldDesc desc;
  std::vector<NxHeightFieldSample> samples;
  map.BuildHeightFieldDesc(&desc, &samples);
  EXPECT_EQ(samples[7].materialIndex0, material->GetMaterialIndex() & 0x7F);
  DestroyObjectNow(material);
  EXPECT_EQ(map.GetMaterialIndex(), 0);  // the reference no longer resolves
}

}  // namespace
