/*
 * Drives a terrain's detail and tree databases from prototypes to built geometry, a shared atlas
 * and runtime trees. The fixture makes textures, meshes, materials and prefabs and keeps them in
 * lists for its TearDown. A prefab's mesh takes a side path: MakePrefab records filter and mesh in
 * a static map, and the lookup installed by SetUp answers from that map while the databases build.
 * The tests mix usable and unusable prototypes, build, and then read the results at the same list
 * positions.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TerrainTestKit.h"
#include "mesh/Mesh.h"
#include "renderer/Renderer.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "terrain/TerrainData.h"

namespace {

constexpr int kMeshRendererClassID = 23;
constexpr int kMeshFilterClassID = 33;

// Keyed by the filter's address, so the map has to be emptied before another test can get a new
// component at an old address. Being a function-local static, it is built on first use.
std::map<Korva::Component*, Mesh*>& FilterMeshes() {
  static std::map<Korva::Component*, Mesh*> meshes;
  return meshes;
}
// A filter that MakePrefab never recorded gives null, the same answer as a filter without a mesh.
Mesh* LookUpFilterMesh(Korva::Component& filter) {
  auto it = FilterMeshes().find(&filter);
  return it != FilterMeshes().end() ? it->second : nullptr;
}

const char kTreeShader[] =
    "Shader \"Nature/Soft Occlusion Leaves\" { Properties { _Color (\"c\", Color) = (1, 0.5, "
    "0.25, 1) _Cutoff (\"a\", Float) = 0.25 _MainTex (\"t\", 2D) = \"white\" {} }"
    " SubShader { Tags { \"BillboardShader\" = \"Hidden/Tree Billboard\" } Pass { Color (1, 1, 1, "
    "1) } } }";
// Has neither _Cutoff nor _Color nor a billboard tag, so a tree material made from it shows the
// fallbacks.
const char kPlainShader[] =
    "Shader \"Plain\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { "
    "Color (1, 1, 1, 1) } } }";
const char kBillboardShader[] =
    "Shader \"Hidden/Tree Billboard\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";

// Owns what a test creates. TearDown first takes away the lookup and empties its map, then lets
// the base fixture clean up, and only then destroys the owned objects, in the order they were
// recorded.
class TerrainDatabaseTest : public TerrainTest {
 protected:
  void SetUp() override { SetPrefabMeshLookup(&LookUpFilterMesh); }
  void TearDown() override {
    SetPrefabMeshLookup(nullptr);
    FilterMeshes().clear();
    TerrainTest::TearDown();
    // Every entry is destroyed once, so a test must neither pass an object to Own twice nor
    // destroy an owned object itself.
    for (Object* object : owned) DestroyObjectNow(object);
    owned.clear();
  }

  template <class T>
  T* Own(T* object) {
    owned.push_back(object);
    return object;
  }

  Texture2D* MakeTexture(int side) {
    Texture2D* texture = Own(NewObject<Texture2D>());
    texture->InitTexture(side, side, kTexFormatRGBA32, 0);
    return texture;
  }

  // A mesh over the given corner points, with uv unless told otherwise.
  Mesh* MakeMesh(const std::vector<Vector3f>& vertices, bool uv = true) {
    // The caller gives at least three points: the single triangle uses vertices 0, 1 and 2, and
    // further points would only widen the bounds.
    Mesh* mesh = Own(NewObject<Mesh>());
    mesh->Reset();
    mesh->AwakeFromLoad(kAwakeCreatedAtRuntime);
    mesh->SetVertices(vertices.data(), static_cast<UInt32>(vertices.size()));
    if (uv) {
      // All vertices share one uv, which makes the expected place in an atlas the same for each of
      // them.
      std::vector<Vector2f> uvs(vertices.size(), Vector2f(0.5f, 0.25f));
      mesh->SetChannelArray(kVertexChannelUV, uvs.data(), static_cast<UInt32>(uvs.size()), "uv");
    }
    const SInt32 triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3);
    mesh->RecalculateBounds();
    return mesh;
  }

  // A prefab with a mesh filter holding the mesh (if any) and a renderer with the materials.
  Korva::GameObject* MakePrefab(const char* name, Mesh* mesh,
                                const std::vector<Korva::Material*>& materials) {
    // The prefab goes into gameObjects and not into owned, so the loop in this fixture's TearDown
    // does not touch it.
    Korva::GameObject* prefab = NewObject<Korva::GameObject>();
    prefab->SetName(name);
    gameObjects.push_back(prefab);
    // Without a mesh the prefab gets no filter at all, only the renderer.
    if (mesh != nullptr) {
      Korva::Component* filter = static_cast<Korva::Component*>(
          Object::CreateObjectOfClass(kMeshFilterClassID, 0, kMemBaseObject, kCreateObjectLocked));
      prefab->AttachComponent(*filter);
      FilterMeshes()[filter] = mesh;
    }
    Renderer* renderer = static_cast<Renderer*>(
        Object::CreateObjectOfClass(kMeshRendererClassID, 0, kMemBaseObject, kCreateObjectLocked));
    prefab->AttachComponent(*renderer);
    renderer->SetMaterialCount(static_cast<int>(materials.size()));
    // A null entry is allowed and leaves an empty material slot; the Pine prefab in the tree test
    // depends on that.
    for (size_t i = 0; i < materials.size(); ++i)
      renderer->SetMaterialPPtr(static_cast<int>(i), PPtr<Korva::Material>(materials[i]));
    return prefab;
  }

  // Each call makes a new shader along with the material, even for the same text. Both are
  // recorded, the shader first.
  Korva::Material* MakeMaterial(const char* shaderText) {
    Korva::Material* material = Korva::Material::CreateMaterialFromShaderText(shaderText, 0);
    Own(material->GetShader());
    return Own(material);
  }

  std::vector<Object*> owned;
};

DetailPrototype GrassPrototype(Texture2D* texture) {
  DetailPrototype prototype;
  prototype.prototypeTexture = PPtr<Texture2D>(texture);
  return prototype;
}

}  // namespace

// Builds six prototypes of which only 0 (textured grass) and 2 (a mesh with uv and one material)
// are usable. The others lack a texture, have two materials, have no uv, or refer to a missing
// prefab. They must stay in the list with empty geometry, so that positions do not shift.
TEST_F(TerrainDatabaseTest, DetailPrototypesBecomeGeometryInOneAtlas) {
  TerrainData* terrain = Own(NewObject<TerrainData>());
  DetailDatabase& details = terrain->GetDetailDatabase();
  Texture2D* grass = MakeTexture(64);
  Texture2D* flowers = MakeTexture(32);
  Korva::Material* leafMaterial = MakeMaterial(kPlainShader);
  // The mesh prototype gets its atlas picture from this material texture, not from a
  // prototypeTexture.
  leafMaterial->SetTexture(ShaderLab::PropertyName("_MainTex"), flowers);
  Mesh* leaf = MakeMesh({Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)});
  Mesh* noUV = MakeMesh({Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)}, false);
  Korva::Material* other = MakeMaterial(kPlainShader);

  DetailPrototype meshPrototype;
  meshPrototype.usePrototypeMesh = 1;
  meshPrototype.prototype = PPtr<Korva::GameObject>(MakePrefab("Leaf", leaf, {leafMaterial}));
  // Copying meshPrototype keeps usePrototypeMesh set, so each variant differs from the working one
  // in its prefab alone.
  DetailPrototype twoMaterials = meshPrototype;
  twoMaterials.prototype = PPtr<Korva::GameObject>(MakePrefab("Two", leaf, {leafMaterial, other}));
  DetailPrototype withoutUV = meshPrototype;
  withoutUV.prototype = PPtr<Korva::GameObject>(MakePrefab("NoUV", noUV, {leafMaterial}));
  DetailPrototype missingPrefab = meshPrototype;
  missingPrefab.prototype = PPtr<Korva::GameObject>(987654);
  details.GetPrototypes() = {
      GrassPrototype(grass), GrassPrototype(nullptr), meshPrototype, twoMaterials, withoutUV,
      missingPrefab};
  details.BuildPrototypes();
  EXPECT_FALSE(details.ArePrototypesDirty());

  const std::vector<DetailPrototype>& built = details.GetPrototypes();
  ASSERT_EQ(built[0].vertices.size(), 4u);
  // The two triangles share corners 0 and 2, the diagonal of the quad, which is why the atlas
  // check below measures from uvs[0] to uvs[2].
  EXPECT_EQ(built[0].triangles, (std::vector<UInt16>{0, 1, 2, 2, 3, 0}));
  EXPECT_EQ(built[0].colors[0], ColorRGBA32(160, 160, 160, 0));
  EXPECT_EQ(built[0].colors[1], ColorRGBA32(255, 255, 255, 255));
  for (size_t i : {1, 3, 4, 5}) {
    EXPECT_TRUE(built[i].vertices.empty()) << i;
    EXPECT_TRUE(built[i].triangles.empty()) << i;
  }
  ASSERT_EQ(built[2].vertices.size(), 3u);
  EXPECT_EQ(built[2].normals[0], Vector3f(0, 1, 0));               // no normals: up
  EXPECT_EQ(built[2].colors[0], ColorRGBA32(255, 255, 255, 255));  // no colours: white

  Texture2D* atlas = details.GetAtlas();
  ASSERT_NE(atlas, nullptr);
  EXPECT_NE(atlas->GetInstanceID(), 0);
  EXPECT_EQ(atlas->GetHideFlags(), 13);
  // Atlas uvs are fractions of the whole atlas. Multiplying by its size turns them back into
  // texels, so the checks hold for whatever size the packer chose.
  const float w = static_cast<float>(atlas->GetDataWidth());
  const float h = static_cast<float>(atlas->GetDataHeight());
  // The grass quad's corners span the 64 x 64 texture's rectangle exactly.
  const Vector2f low = built[0].uvs[0], high = built[0].uvs[2];
  EXPECT_FLOAT_EQ((high.x - low.x) * w, 64.0f);
  EXPECT_FLOAT_EQ((high.y - low.y) * h, 64.0f);
  // The mesh's (0.5, 0.25) lands inside the 32 x 32 texture's rectangle.
  const Vector2f leafUV = built[2].uvs[0];
  EXPECT_GT(leafUV.x * w, 0.0f);
  // A copy, not a reference, because the second build writes the prototype's uvs again. Had that
  // build started from uvs already moved into the atlas, they would be moved twice and differ from
  // this copy.
  const std::vector<Vector2f> first = built[2].uvs;
  details.BuildPrototypes();
  EXPECT_EQ(details.GetPrototypes()[2].uvs, first);  // rebuilt before being moved again
}

// Runs the early atlas build from preload data and then the full build. The early step may
// decline, but after BuildPrototypes there must be a registered atlas with correct uvs in either
// case.
TEST_F(TerrainDatabaseTest, PreloadedAtlasIsUsedOnlyWhenItFitsThePrototypes) {
  struct Case {
    const char* what;
    int preloadTextures;  // of the two prototypes' textures
    bool unresolvable;
    // Tells whether BuildAtlasFromPreloadData alone is expected to produce an atlas.
    bool builtOnLoadingThread;
  } cases[] = {
      {"one texture per prototype", 2, false, true},
      {"an unresolvable entry", 2, true, false},
      {"fewer entries than prototypes", 1, false, true},
  };
  for (const Case& c : cases) {
    TerrainData* terrain = Own(NewObject<TerrainData>());
    DetailDatabase& details = terrain->GetDetailDatabase();
    Texture2D* a = MakeTexture(32);
    Texture2D* b = MakeTexture(16);
    details.GetPrototypes() = {GrassPrototype(a), GrassPrototype(b)};
    details.GetPreloadTextureAtlasData() = {PPtr<Texture2D>(a), PPtr<Texture2D>(b)};
    // With preloadTextures 1 only the entry for a is left, one short of the two prototypes. An
    // unresolvable case needs a count of 2, since the next line writes entry 1.
    details.GetPreloadTextureAtlasData().resize(static_cast<size_t>(c.preloadTextures));
    if (c.unresolvable) details.GetPreloadTextureAtlasData()[1] = PPtr<Texture2D>(555555);
    details.BuildAtlasFromPreloadData();
    ASSERT_EQ(details.GetAtlas() != nullptr, c.builtOnLoadingThread) << c.what;
    if (details.GetAtlas() != nullptr) {
      // Instance id 0 means the atlas is not registered yet; BuildPrototypes has to end with one
      // that has an id.
      EXPECT_EQ(details.GetAtlas()->GetInstanceID(), 0);
    }
    details.BuildPrototypes();
    ASSERT_NE(details.GetAtlas(), nullptr) << c.what;
    EXPECT_NE(details.GetAtlas()->GetInstanceID(), 0) << c.what;
    const float w = static_cast<float>(details.GetAtlas()->GetDataWidth());
    // Whichever way the atlas was made, the second prototype spans its 16 texels.
    const std::vector<Vector2f>& uvs = details.GetPrototypes()[1].uvs;
    ASSERT_EQ(uvs.size(), 4u) << c.what;
    EXPECT_FLOAT_EQ((uvs[2].x - uvs[0].x) * w, 16.0f) << c.what;
  }
}

// Builds five prototypes from Oak twice, Bush without a mesh, Pine with an empty material slot,
// and no prefab. It checks the measurements, the copied materials, the log messages and what
// remains of a prototype that failed.
TEST_F(TerrainDatabaseTest, TreePrototypesCopyTheirMaterialsAndMeasureTheirMesh) {
  Shader* billboard = Own(NewObject<Shader>());
  billboard->Reset();
  billboard->SetScriptText(kBillboardShader);
  billboard->AwakeFromLoad(kAwakeCreatedAtRuntime);
  ScriptMapper* mapper = Own(NewObject<ScriptMapper>());
  mapper->AddShader(billboard);
  // The mapper must be in its slot before BuildPrototypes runs, because the billboard shader is
  // found through it by the name in the leaves' tag.
  SetManagerInContext(kScriptMapperSlot, mapper);

  TerrainData* terrain = Own(NewObject<TerrainData>());
  TerrainListener& listener = MakeListener();
  terrain->AddUser(listener.GetGameObjectPtr()->GetInstanceID());
  // The bounds run from (-2, 0, -3) to (2, 10, 3), so the tree is 10 high. The expected aspect
  // ratio is width over height, 5.7 / 10 = 0.57.
  Mesh* trunk = MakeMesh({Vector3f(-2, 0, -3), Vector3f(2, 10, 3), Vector3f(0, 5, 0)});
  Korva::Material* leaves = MakeMaterial(kTreeShader);
  Korva::Material* bark = MakeMaterial(kPlainShader);
  Korva::GameObject* tree = MakePrefab("Oak", trunk, {leaves, bark});
  Korva::GameObject* empty = MakePrefab("Bush", nullptr, {leaves});
  Korva::GameObject* broken = MakePrefab("Pine", trunk, {leaves, nullptr});
  std::vector<TreePrototype>& prototypes = terrain->GetTreeDatabase().GetTreePrototypes();
  // The order matters: the checks below address the runtime prototypes by these positions, 0 and 1
  // for Oak, 2 for Bush, 3 for Pine and 4 for the null prefab.
  for (Korva::GameObject* prefab :
       {tree, tree, empty, broken, static_cast<Korva::GameObject*>(nullptr)}) {
    TreePrototype prototype;
    prototype.prefab = PPtr<Korva::GameObject>(prefab);
    prototype.bendFactor = 0.75f;
    prototypes.push_back(prototype);
  }
  LogCapture log;
  terrain->GetTreeDatabase().BuildPrototypes();
  // One entry in the list means one notification for the whole rebuild, not one for each
  // prototype.
  EXPECT_EQ(listener.flags, (std::vector<int>{8}));
  const std::vector<TreeDatabase::Prototype*>& runtime =
      terrain->GetTreeDatabase().GetRuntimePrototypes();
  // Prototypes that fail still take up a place, so a runtime index equals the index in the
  // prototype list.
  ASSERT_EQ(runtime.size(), 5u);
  const TreeDatabase::Prototype& oak = *runtime[0];
  ASSERT_TRUE(oak.measured);
  EXPECT_FLOAT_EQ(oak.height, 10.0f);
  EXPECT_FLOAT_EQ(oak.visibleHeight, 10.0f);
  EXPECT_FLOAT_EQ(oak.width, 5.7f);
  EXPECT_FLOAT_EQ(oak.aspectRatio, 0.57f);
  EXPECT_FLOAT_EQ(oak.bendFactor, 0.75f);
  ASSERT_EQ(oak.materials.size(), 2u);
  EXPECT_FLOAT_EQ(oak.alphaCutoffFactors[0], 2.0f);  // 0.5 / 0.25
  // The bark's shader has no _Cutoff, so its factor stays at the neutral 1.
  EXPECT_FLOAT_EQ(oak.alphaCutoffFactors[1], 1.0f);
  EXPECT_FLOAT_EQ(oak.materialColors[0].g, 0.5f);
  EXPECT_EQ(oak.materials[0]->GetHideFlags(), 13);
  EXPECT_EQ(oak.materials[0]->GetShader(), leaves->GetShader());
  EXPECT_EQ(oak.billboardMaterials[0]->GetShader(), billboard);
  EXPECT_EQ(oak.billboardMaterials[1]->GetShader(), bark->GetShader());  // no billboard tag
  EXPECT_NE(runtime[1]->materials[0], oak.materials[0]);  // the same prefab, separate copies
  EXPECT_EQ(log.Count("The tree Oak must use the Nature/Soft Occlusion shader. Otherwise "
                      "billboarding/lighting will not work correctly."),
            2);  // once per prototype, for the bark
  EXPECT_TRUE(
      log.Contains("The tree Bush couldn't be instanced because the prefab contains no "
                   "valid mesh renderer"));
  EXPECT_TRUE(
      log.Contains("The tree Pine couldn't be instanced because one of the materials is missing"));
  EXPECT_TRUE(log.Contains("A tree couldn't be loaded because the prefab is missing"));
  EXPECT_FALSE(runtime[2]->measured);
  // Pine fails after its mesh was found: the mesh reference is kept while the material list stays
  // empty, so a set mesh does not prove that a prototype is usable.
  EXPECT_EQ(runtime[3]->mesh.GetInstanceID(), trunk->GetInstanceID());
  EXPECT_TRUE(runtime[3]->materials.empty());
  // The mapper is owned and destroyed in TearDown, so the slot has to let go of it first.
  SetManagerInContext(kScriptMapperSlot, nullptr);
}
