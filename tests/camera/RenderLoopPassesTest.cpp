// What the render loops choose and set up per pass, on the OpenGL ES 2.0 device of a surfaceless
// EGL context: the two loops' pass-record layouts and quality options, lightmap keywords and
// values, the vertex-lit loop's own lightmap rule, sort order and combiner-reuse flag, and the
// replacement-shader loop's tag matching.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CameraTestKit.h"
#include "LogCapture.h"
#include "camera/RenderLoop.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "image/TextureFormat.h"
#include "settings/QualitySettings.h"
#include "shaderlab/BuiltinParams.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/TexEnv.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Material.h"
#include "textures/BuiltinTextures.h"
#include "textures/LightmapSettings.h"
#include "textures/Texture2D.h"

namespace {

// What was in effect when a renderer drew.
struct Draw {
  std::string name;
  int subset = 0;
  bool lightmapOn = false, lightmapOff = false, dirOn = false, dirOff = false;
  Vector4f lightmapST;
  Matrix4x4f lightmapMatrix;
  unsigned lightmapTexture = 0, indirectTexture = 0;
  bool combinerReuse = false;
};

int Keyword(const char* name) { return ShaderLab::CreateShaderKeyword(name); }

// A renderer that draws nothing and records the state it is drawn with. Not a mesh renderer,
// so the batcher hands every draw to it at once.
class RecordingRenderer : public BaseRenderer {
 public:
  RecordingRenderer(std::string name, std::vector<Draw>& log,
                    std::vector<Korva::Material*> materials)
      : BaseRenderer(kRendererTrail),
        m_Name(std::move(name)),
        m_Log(log),
        m_Materials(std::move(materials)) {}
  void Render(int subset, const ChannelBindings&) override {
    Draw d;
    d.name = m_Name;
    d.subset = subset;
    d.lightmapOn = ShaderLab::IsShaderKeywordEnabled(Keyword("LIGHTMAP_ON"));
    d.lightmapOff = ShaderLab::IsShaderKeywordEnabled(Keyword("LIGHTMAP_OFF"));
    d.dirOn = ShaderLab::IsShaderKeywordEnabled(Keyword("DIRLIGHTMAP_ON"));
    d.dirOff = ShaderLab::IsShaderKeywordEnabled(Keyword("DIRLIGHTMAP_OFF"));
    const BuiltinShaderParamValues& v = GetGfxDevice().GetBuiltinParamValues();
    d.lightmapST = v.GetVector(kShaderVecLightmapST);
    d.lightmapMatrix = v.matrices[kShaderMatLightmapMatrix];
    d.lightmapTexture = ShaderLab::BuiltinTexEnvValue(kShaderTexEnvKorvaLightmap).m_TextureID;
    d.indirectTexture = ShaderLab::BuiltinTexEnvValue(kShaderTexEnvKorvaLightmapInd).m_TextureID;
    d.combinerReuse = IsTextureCombinerReuseAllowed();
    m_Log.push_back(d);
  }
  void UpdateTransformInfo() override {}
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
  PPtr<Korva::Material> GetMaterial(int i) const override {
    return PPtr<Korva::Material>(m_Materials[static_cast<size_t>(i)]);
  }
  int GetSubsetIndex(int i) const override { return 10 + i; }
  int GetStaticBatchIndex() const override { return staticBatchIndex; }
  int staticBatchIndex = 0;

 private:
  std::string m_Name;
  std::vector<Draw>& m_Log;
  std::vector<Korva::Material*> m_Materials;
};

// A drawable of the render manager that records the combiner-reuse flag while it draws.
struct FlagRenderable : Renderable {
  std::vector<bool> seen;
  void RenderRenderable(const VisibleNodes&) override {
    seen.push_back(IsTextureCombinerReuseAllowed());
  }
};

// Passes for unlit (mode 1) and lightmapped (mode 2) objects, a second unlit pass that needs
// soft vegetation, and an opaque render type.
const char kVertexShader[] =
    "Shader \"VertexLM\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }"
    " Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting On }"
    " Pass { Tags { \"LightMode\" = \"Vertex\" \"RequireOptions\" = \"SoftVegetation\" }"
    " Lighting On }"
    " Pass { Tags { \"LightMode\" = \"VertexLM\" } } } }";

class RenderLoopPassesTest : public CameraTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Context.Create(2, 16, 16)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
    InitializeBuiltinTextures();
    CameraTest::SetUp();
    quality = NewObject<QualitySettings>();
    quality->Reset();
    SetSoftVegetation(false);
    SetManagerInContext(kQualitySettingsSlot, quality);
    lightmaps = NewObject<LightmapSettings>();
    SetManagerInContext(kLightmapSettingsSlot, lightmaps);
    camera = MakeCamera("c").camera;
    manager->SetActiveCamera(camera);
  }
  void TearDown() override {
    manager->SetActiveCamera(nullptr);
    SetManagerInContext(kLightmapSettingsSlot, nullptr);
    DestroyObjectNow(lightmaps);
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    DestroyObjectNow(quality);
    for (Object* o : owned) DestroyObjectNow(o);
    CameraTest::TearDown();
    CleanupBuiltinTextures();
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    m_Context.Destroy();
  }
  Korva::Material* MakeMaterial(const char* shaderText) {
    Korva::Material* m = Korva::Material::CreateMaterialFromShaderText(shaderText, 0);
    owned.push_back(m);
    return m;
  }
  RecordingRenderer& Add(const std::string& name, std::vector<Korva::Material*> materials,
                         const Vector3f& position = Vector3f(0, 0, 5)) {
    renderers.emplace_back(new RecordingRenderer(name, log, std::move(materials)));
    VisibleNode node;
    node.transformInfo.worldMatrix.SetTranslate(position);
    node.transformInfo.worldAABB = AABB(position, Vector3f(1, 1, 1));
    node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    node.renderer = renderers.back().get();
    nodes.push_back(node);
    return *renderers.back();
  }
  void SetSoftVegetation(bool on) {
    quality->GetLevels()[static_cast<size_t>(quality->GetCurrentIndex())].softVegetation = on;
  }
  // The opaque pass records the loop of the path builds for the nodes (one material each):
  // (object, flags) in drawing order.
  std::vector<std::pair<int, uint32_t>> OpaqueRecords(int path) {
    RenderLoop& loop = camera->GetRenderLoop();
    loop.Prepare();
    RenderQueue queue;
    for (const VisibleNode& node : nodes) {
      RenderQueueRecord q;
      q.material = node.renderer->GetMaterial(0).Dereference();
      q.shader = q.material->GetShader();
      q.queue = static_cast<int16_t>(q.material->GetActualRenderQueue());
      q.node = &node;
      queue.push_back(q);
    }
    return BuiltRecords(loop, queue, true, path);
  }
  // The pass records the loop of the path builds for the queue: (object, flags) in drawing
  // order.
  static std::vector<std::pair<int, uint32_t>> BuiltRecords(RenderLoop& loop,
                                                            const RenderQueue& queue, bool opaque,
                                                            int path) {
    BuildPassRecords(loop, queue, opaque, path);
    std::vector<std::pair<int, uint32_t>> out;
    if (path == 0)
      for (const VertexLitPassRecord& r : loop.GetLastVertexLitPassRecords())
        out.emplace_back(r.object, r.flags);
    else
      for (const ForwardPassRecord& r : loop.GetLastPassRecords())
        out.emplace_back(r.object, r.flags);
    return out;
  }
  void RenderLoopOfPath(int path) {
    log.clear();
    GetGfxDevice().SetProjectionMatrix(camera->GetProjectionMatrix());
    DoRenderLoop(camera->GetRenderLoop(), path, nodes);
  }
  Texture2D* MakeTexture() {
    auto* t = NewObject<Texture2D>();
    t->Reset();
    t->AwakeFromLoad(4);
    t->InitTexture(4, 4, kTexFormatRGBA32, 0);
    t->UpdateImageData();
    owned.push_back(t);
    return t;
  }

  EglHeadlessContext m_Context;
  QualitySettings* quality = nullptr;
  LightmapSettings* lightmaps = nullptr;
  Camera* camera = nullptr;
  std::vector<Object*> owned;
  std::vector<std::unique_ptr<RecordingRenderer>> renderers;
  VisibleNodes nodes;
  std::vector<Draw> log;
};

TEST_F(RenderLoopPassesTest, EachLoopKeepsItsOwnRecordLayoutAndDropsPassesTheQualityLacks) {
  Korva::Material* material = MakeMaterial(kVertexShader);
  Add("a", {material});
  using Records = std::vector<std::pair<int, uint32_t>>;
  for (bool soft : {false, true}) {
    SetSoftVegetation(soft);
    EXPECT_EQ(IsPassEnabledByQuality(1, *material), soft);
    EXPECT_TRUE(IsPassEnabledByQuality(0, *material));
    EXPECT_FALSE(IsPassEnabledByQuality(3, *material)) << "no such pass";
    if (!soft) {
      // The soft-vegetation pass neither draws nor makes the object multi-pass.
      EXPECT_EQ(OpaqueRecords(0), (Records{{0, 1u << 16}}));
      EXPECT_EQ(OpaqueRecords(1), (Records{{0, 1u << 24 | 1u << 8}}));
    } else {
      EXPECT_EQ(OpaqueRecords(0), (Records{{0, 1u << 16 | 1u << 17}, {0, 1u << 17 | 1}}));
      EXPECT_EQ(OpaqueRecords(1),
                (Records{{0, 1u << 24 | 1u << 25 | 1u << 8}, {0, 1u << 25 | 1u << 8 | 1}}));
    }
    RenderLoopOfPath(1);
    EXPECT_EQ(log.size(), soft ? 2u : 1u);
  }
}

TEST_F(RenderLoopPassesTest, LightmapsSetTheirKeywordsTexturesAndTiling) {
  Texture2D* lightmap = MakeTexture();
  LightmapData data;
  data.m_Lightmap = PPtr<Texture2D>(lightmap);
  lightmaps->SetLightmaps({data});
  Korva::Material* material = MakeMaterial(kVertexShader);
  RecordingRenderer& baked = Add("baked", {material}, Vector3f(0, 0, 3));
  baked.SetLightmapIndex(0);
  baked.SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.125f, 0.75f));
  // An index past the lightmaps: lightmapped for the forward loop, unlit for the vertex-lit one.
  RecordingRenderer& missing = Add("missing", {material}, Vector3f(0, 0, 4));
  missing.SetLightmapIndex(5);
  Add("unlit", {material}, Vector3f(0, 0, 5));
  const unsigned whiteID = static_cast<unsigned>(GetWhiteTexture()->GetTextureID());

  for (int mode : {1, 2}) {
    lightmaps->SetLightmapsMode(mode);
    RenderLoopOfPath(0);
    ASSERT_EQ(log.size(), 3u);
    for (const Draw& d : log) {
      if (d.name != "baked") {
        EXPECT_TRUE(!d.lightmapOn && d.lightmapOff && d.dirOff && !d.dirOn) << d.name;
        continue;
      }
      EXPECT_TRUE(d.lightmapOn && !d.lightmapOff);
      EXPECT_EQ(d.dirOn, mode == 2);
      EXPECT_EQ(d.dirOff, mode != 2);
      EXPECT_EQ(d.lightmapTexture, static_cast<unsigned>(lightmap->GetTextureID()));
      EXPECT_EQ(d.indirectTexture, whiteID) << "a missing indirect lightmap binds white";
      EXPECT_EQ(d.lightmapST, Vector4f(0.5f, 0.25f, 0.125f, 0.75f));
      EXPECT_EQ(d.lightmapMatrix[0], 0.5f);
      EXPECT_EQ(d.lightmapMatrix[5], 0.25f);
      EXPECT_EQ(d.lightmapMatrix[12], 0.125f);
      EXPECT_EQ(d.lightmapMatrix[13], 0.75f);
      EXPECT_EQ(d.lightmapMatrix[10], 1.0f);
    }
  }
  // Which pass each object draws: the lightmapped pass (2) or the unlit one (0).
  auto passes = [&](int path) {
    std::vector<int> out(3, -1);
    for (const auto& [object, flags] : OpaqueRecords(path))
      out[static_cast<size_t>(object)] = static_cast<int>(flags & 0xFF);
    return out;
  };
  EXPECT_EQ(passes(0), (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(passes(1), (std::vector<int>{2, 2, 0}));
}

TEST_F(RenderLoopPassesTest, VertexLitLoopOrdersStaticBatchesUpAndAllowsCombinerReuse) {
  Korva::Material* material = MakeMaterial(kVertexShader);
  Add("one", {material}).staticBatchIndex = 1;
  Add("two", {material}).staticBatchIndex = 2;
  Korva::Material* transparent = MakeMaterial(
      "Shader \"T\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { Lighting On } } }");
  Add("glass", {transparent});
  FlagRenderable renderable;
  manager->RegisterRenderable(2000, &renderable);
  auto order = [&](int path) {
    RenderLoopOfPath(path);
    std::vector<std::string> names;
    for (const Draw& d : log) names.push_back(d.name + (d.combinerReuse ? "+" : ""));
    return names;
  };
  EXPECT_EQ(order(0), (std::vector<std::string>{"one+", "two+", "glass+"}));
  EXPECT_FALSE(IsTextureCombinerReuseAllowed());
  EXPECT_EQ(order(1), (std::vector<std::string>{"two", "one", "glass"}));
  // The renderable at 2000 drew inside each loop's opaque pass, with the flag lowered.
  EXPECT_EQ(renderable.seen, (std::vector<bool>{false, false}));
  manager->UnregisterRenderable(&renderable);
}

// The pass order over generated queues (shared and distinct shaders, queues, tied distances,
// material and static batch indices) is the order of the queue-record comparison the loops
// always sorted by: ascending queue; for transparent queues farther first; first passes first;
// static batches (descending in the forward loop, ascending in the vertex-lit one); material
// index; shader (forward loop only) and material by instance ID; pass index; for opaque queues
// nearer first; object.
TEST_F(RenderLoopPassesTest, PassRecordsFollowTheQueueOrderOnGeneratedQueues) {
  std::vector<Korva::Material*> materials = {MakeMaterial(kVertexShader),
                                             MakeMaterial(kVertexShader)};
  for (int i = 0; i < 4; ++i) {
    auto* shared = NewObject<Korva::Material>();
    shared->Reset();
    shared->SetShader(materials[static_cast<size_t>(i % 2)]->GetShader());
    owned.push_back(shared);
    materials.push_back(shared);
  }
  SetSoftVegetation(true);  // two passes per object
  std::mt19937 random(11);
  constexpr int kObjects = 400;
  for (int i = 0; i < kObjects; ++i) Add("n", {materials[random() % materials.size()]});
  const int16_t queues[] = {2000, 2000, 2450, 3000};
  const float distances[] = {-1.0f, -2.0f, 0.5f, -2.0f, 7.0f};
  const int32_t batches[] = {0, 0, 0, 1, 2};
  RenderLoop& loop = camera->GetRenderLoop();
  for (int round = 0; round < 4; ++round) {
    RenderQueue queue;
    for (const VisibleNode& node : nodes) {
      RenderQueueRecord q;
      q.material = node.renderer->GetMaterial(0).Dereference();
      q.shader = q.material->GetShader();
      q.queue = queues[random() % 4];
      q.sortDistance = distances[random() % 5];
      q.staticBatchIndex = batches[random() % 5];
      q.materialIndex = static_cast<int32_t>(random() % 3);
      q.node = &node;
      queue.push_back(q);
    }
    for (int path : {0, 1}) {
      for (bool opaque : {true, false}) {
        loop.Prepare();
        const std::vector<std::pair<int, uint32_t>> got = BuiltRecords(loop, queue, opaque, path);
        ASSERT_EQ(got.size(), 2u * kObjects);
        const uint32_t firstBit = path == 0 ? 1u << 16 : 1u << 24;
        auto id = [](const Object* o) { return o != nullptr ? o->GetInstanceID() : 0; };
        auto less = [&](const std::pair<int, uint32_t>& x, const std::pair<int, uint32_t>& y) {
          const RenderQueueRecord& a = queue[static_cast<size_t>(x.first)];
          const RenderQueueRecord& b = queue[static_cast<size_t>(y.first)];
          if (a.queue != b.queue) return a.queue < b.queue;
          if (!opaque && a.sortDistance != b.sortDistance) return a.sortDistance < b.sortDistance;
          const bool fa = (x.second & firstBit) != 0, fb = (y.second & firstBit) != 0;
          if (fa != fb) return fa;
          if (a.staticBatchIndex != b.staticBatchIndex)
            return path == 0 ? a.staticBatchIndex < b.staticBatchIndex
                             : a.staticBatchIndex > b.staticBatchIndex;
          if (a.staticBatchIndex == 0 && a.materialIndex != b.materialIndex)
            return a.materialIndex < b.materialIndex;
          if (path == 1 && a.shader != b.shader) return id(a.shader) < id(b.shader);
          if (a.material != b.material) return id(a.material) < id(b.material);
          if ((x.second & 0xFF) != (y.second & 0xFF)) return (x.second & 0xFF) < (y.second & 0xFF);
          if (opaque && a.sortDistance != b.sortDistance) return a.sortDistance > b.sortDistance;
          return x.first < y.first;
        };
        std::vector<std::pair<int, uint32_t>> expected = got;
        std::sort(expected.begin(), expected.end(), less);
        ASSERT_EQ(got, expected) << "round " << round << " path " << path << " opaque " << opaque;
      }
    }
  }
}

// The records of a queue mixing subshaders (forward base and add passes, vertex-lit passes, a
// pass with an invalid light mode) are per object the records of that object queued alone, and
// the invalid light mode is logged as often: what one object's passes said is reused for the
// next object of its subshader only while every pass of it was valid.
TEST_F(RenderLoopPassesTest, EachObjectsRecordsAreThoseOfTheObjectQueuedAlone) {
  std::vector<Korva::Material*> materials = {
      MakeMaterial(kVertexShader),
      MakeMaterial("Shader \"F\" { SubShader {"
                   " Pass { Tags { \"LightMode\" = \"ForwardBase\" } }"
                   " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } } } }"),
      MakeMaterial("Shader \"S\" { SubShader {"
                   " Pass { Tags { \"LightMode\" = \"Sideways\" } }"
                   " Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } }")};
  auto* shared = NewObject<Korva::Material>();
  shared->Reset();
  shared->SetShader(materials[1]->GetShader());
  owned.push_back(shared);
  materials.push_back(shared);
  std::mt19937 random(5);
  constexpr int kObjects = 60;
  for (int i = 0; i < kObjects; ++i) Add("n", {materials[random() % materials.size()]});
  SetSoftVegetation(true);
  auto queued = [&](size_t first, size_t count) {
    RenderQueue queue;
    for (size_t i = first; i < first + count; ++i) {
      RenderQueueRecord q;
      q.material = nodes[i].renderer->GetMaterial(0).Dereference();
      q.shader = q.material->GetShader();
      q.queue = 2000;
      q.node = &nodes[i];
      queue.push_back(q);
    }
    return queue;
  };
  const std::string invalid = "Invalid lightMode: Sideways";
  RenderLoop& loop = camera->GetRenderLoop();
  for (int path : {0, 1}) {
    loop.Prepare();
    LogCapture log;
    std::vector<std::vector<uint32_t>> together(kObjects);
    for (const auto& [object, flags] : BuiltRecords(loop, queued(0, kObjects), true, path))
      together[static_cast<size_t>(object)].push_back(flags);
    const int togetherLogged = log.Count(invalid);
    EXPECT_GT(togetherLogged, 0);
    log.Clear();
    for (size_t i = 0; i < kObjects; ++i) {
      std::vector<uint32_t> alone;
      for (const auto& record : BuiltRecords(loop, queued(i, 1), true, path))
        alone.push_back(record.second);
      std::sort(together[i].begin(), together[i].end());
      std::sort(alone.begin(), alone.end());
      EXPECT_EQ(together[i], alone) << "path " << path << " object " << i;
    }
    EXPECT_EQ(log.Count(invalid), togetherLogged) << "path " << path;
  }
}

// Replacement shader: an opaque and a transparent subshader by "RenderType".
const char kReplacement[] =
    "Shader \"Replace\" {"
    " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } }"
    " SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } } }";

TEST_F(RenderLoopPassesTest, ReplacementLoopMatchesRenderTypesAndDrawsNearerFirst) {
  Korva::Material* opaque = MakeMaterial(kVertexShader);
  Korva::Material* clear = MakeMaterial(
      "Shader \"C\" { SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } } }");
  Korva::Material* untagged = MakeMaterial("Shader \"U\" { SubShader { Pass { } } }");
  Korva::Material* other =
      MakeMaterial("Shader \"O\" { SubShader { Tags { \"RenderType\" = \"Cutout\" } Pass { } } }");
  Korva::Material* replacement = MakeMaterial(kReplacement);
  Add("far", {opaque, clear}, Vector3f(0, 0, 9));
  Add("near", {opaque, untagged, other}, Vector3f(0, 0, 2));
  auto drawn = [&](const std::string& tag) {
    log.clear();
    RenderReplacementShaderLoop(nodes, *replacement->GetShader(), tag);
    std::vector<std::string> out;
    for (const Draw& d : log) out.push_back(d.name + "/" + std::to_string(d.subset));
    return out;
  };
  // Opaque subshader first (nearer first), then the transparent one; the untagged and the
  // unmatched materials are not drawn.
  EXPECT_EQ(drawn("RenderType"), (std::vector<std::string>{"near/10", "far/10", "far/11"}));
  // No tag: every material with the first subshader, nearer first (one renderer's materials
  // in no particular order).
  std::vector<std::string> any = drawn("");
  ASSERT_EQ(any.size(), 5u);
  std::sort(any.begin(), any.begin() + 3);
  std::sort(any.begin() + 3, any.end());
  EXPECT_EQ(any, (std::vector<std::string>{"near/10", "near/11", "near/12", "far/10", "far/11"}));
}

}  // namespace
