#include "camera/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "camera/Camera.h"
#include "camera/CameraUtility.h"
#include "camera/LightCullSetup.h"
#include "camera/PassRecordSort.h"
#include "camera/RenderManager.h"
#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "lighting/Light.h"
#include "lighting/LightManager.h"
#include "lighting/LightShaderSetup.h"
#include "lighting/RenderSettings.h"
#include "math/ColorSpace.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/Pass.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/SubShader.h"
#include "shaderlab/TagNames.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/LightmapSettings.h"
#include "textures/RenderTexture.h"

namespace {

constexpr int kOpaqueQueueLimit = 2500;
// Index into IntShader's chosen subshaders by render path bit.
enum { kChosenVertexLit = 0, kChosenVertexLM = 1, kChosenForward = 2 };

int LodFadeKeyword() {
  static const int keyword = ShaderLab::CreateShaderKeyword("ENABLE_LOD_FADE");
  return keyword;
}

// The subshader an object draws with in the loop of the path, or -1.
int ChooseSubShader(const ShaderLab::IntShader& shader, int path, bool lightmapped,
                    bool& vertexLitOnly) {
  vertexLitOnly = false;
  if (path == 1 && shader.GetChosenSubShader(kChosenForward) != -1)
    return shader.GetChosenSubShader(kChosenForward);
  vertexLitOnly = true;
  if (lightmapped && shader.GetChosenSubShader(kChosenVertexLM) != -1)
    return shader.GetChosenSubShader(kChosenVertexLM);
  if (shader.GetChosenSubShader(kChosenVertexLit) != -1)
    return shader.GetChosenSubShader(kChosenVertexLit);
  // A shader made of always-drawn passes only: its first subshader.
  return shader.GetSubShaderCount() > 0 && !lightmapped ? 0 : -1;
}

// Whether the quality level enables every option the pass requires.
bool OptionsEnabled(ShaderLab::Pass& pass, int enabledOptions) {
  pass.GetLightMode();  // computes the option bits
  const int options = pass.GetLightModeAndOptions() & 0xFFFF;
  return (options & ~enabledOptions) == 0;
}

// Additional-light passes draw only for objects that have additional pixel lights.
bool PassesFilter(int mode, bool vertexLitOnly, bool lightmapped, bool hasAdditionalLights) {
  if (vertexLitOnly) {
    switch (mode) {
      case ShaderLab::kLightModeAlways:
        return true;
      case ShaderLab::kLightModeVertex:
        return !lightmapped;
      case ShaderLab::kLightModeVertexLM:
        return lightmapped;  // RGBM lightmaps are off on both devices
      default:
        return false;
    }
  }
  return mode == ShaderLab::kLightModeAlways || mode == ShaderLab::kLightModeForwardBase ||
         (mode == ShaderLab::kLightModeForwardAdd && hasAdditionalLights);
}

bool HasPassOfMode(ShaderLab::SubShader& subShader, int mode) {
  for (int p = 0; p < subShader.GetValidPassCount(); ++p)
    if (subShader.GetPass(p)->GetLightMode() == mode) return true;
  return false;
}

// The additional lights' passes of consecutive mesh renderers of one material and pass without
// property overrides (a mesh renderer's draw changes no state a pass sets), drawn as one run of
// the device: after the run's first draw each draw sets
// only the program's values (the light's, the object's) and matrices, for the pass's state and
// textures are those the first draw set. A light binds a texture of its own (its cookie or
// attenuation): where it differs from the last draw's, that draw sets up in full. Between the
// run's draws nothing but built-in values and keywords changes, so the pass is set again only
// where the keywords differ from those it was last set with (the light's kind, the fade).
class LightPassRun {
 public:
  // Whether the record's additional-light passes continue the open run; opens one if not, or
  // none for a renderer that is not a plain mesh renderer.
  void Enter(const RenderQueueRecord& q, int subShader, int passIndex,
             const BaseRenderer& renderer) {
    const bool plain =
        renderer.GetRendererType() == kRendererMesh && renderer.GetCustomProperties() == nullptr;
    if (m_Open && plain && q.material == m_Material && q.shader == m_Shader &&
        subShader == m_SubShader && passIndex == m_Pass)
      return;
    End();
    if (!plain) return;
    GetGfxDevice().BeginSamePassRun(true);
    m_Open = true;
    m_Material = q.material;
    m_Shader = q.shader;
    m_SubShader = subShader;
    m_Pass = passIndex;
    m_Texture = nullptr;
    m_Drawn = false;
    m_Channels = nullptr;
  }
  // Before a light's draw: whether the global sheet already holds the light's texture. A light
  // that binds another texture than the last draw's sets up in full.
  bool BeforeLight(const Texture* texture) {
    if (!m_Open) return false;
    const bool bound = m_Drawn && texture == m_Texture;
    GfxDevice& device = GetGfxDevice();
    // Only the light's built-in values change between the run's draws; SetPass marks the rest.
    device.MarkSamePassRunBuiltinValues();
    if (m_Drawn && !bound) device.RestartSamePassRun();
    m_Texture = texture;
    m_Drawn = true;
    return bound;
  }
  // The pass set up for the draw: kept from the run's last setup while the keywords are those it
  // was set with and the material's properties unchanged, else set again.
  const ChannelBindings* SetPass(RenderQueueRecord& q, int passIndex, int subShader) {
    if (m_Open && m_Channels != nullptr && ShaderLab::g_ShaderKeywords == m_Keywords &&
        !q.material->ArePropertiesChanged() && GetGfxDevice().IsShaderActive())
      return m_Channels;
    const ChannelBindings* channels = q.material->SetPassWithShader(passIndex, q.shader, subShader);
    // The pass set again may have brought the material's changed values into its sheet.
    if (m_Open) GetGfxDevice().MarkSamePassRunValues();
    m_Channels = channels;
    m_Keywords = ShaderLab::g_ShaderKeywords;
    return channels;
  }
  void End() {
    if (!m_Open) return;
    GetGfxDevice().EndSamePassRun();
    m_Open = false;
    m_Channels = nullptr;
  }

 private:
  bool m_Open = false, m_Drawn = false;
  const ChannelBindings* m_Channels = nullptr;
  uint64_t m_Keywords = 0;
  const Korva::Material* m_Material = nullptr;
  const Shader* m_Shader = nullptr;
  int m_SubShader = -1, m_Pass = -1;
  const Texture* m_Texture = nullptr;
};

// Batches of one forward base or always-drawn pass of one material on mesh renderers without
// lightmaps or property overrides that stand apart only by their lights (the loop batches
// objects lit alike) or, for a multi-pass shader, whose objects are batches of their own, drawn
// as one run of the device: a later batch's first draw sets the
// program's values again (its lights' built-ins) and keeps the textures and state, as long as
// the main light binds the texture it bound for the batch before.
class BasePassRun {
 public:
  // At a batch's first pass: continues the open run where the batch continues the last one but
  // for its lights (apartByLights); else ends it and opens one where the batch may start one.
  void AtBatch(bool apartByLights, bool qualifies, const Texture* mainLightTexture) {
    GfxDevice& device = GetGfxDevice();
    if (m_Open && apartByLights && qualifies && mainLightTexture == m_Texture) {
      device.MarkSamePassRunValues();
      return;
    }
    End();
    if (!qualifies) return;
    device.BeginSamePassRun(true);
    m_Open = true;
    m_Texture = mainLightTexture;
  }
  void End() {
    if (!m_Open) return;
    GetGfxDevice().EndSamePassRun();
    m_Open = false;
  }

 private:
  bool m_Open = false;
  const Texture* m_Texture = nullptr;
};

// One draw of the pass per additional pixel light of the object; the last one with the block's
// fade.
void DrawAdditionalLightPasses(const ObjectForwardLights& block, RenderQueueRecord& q,
                               int passIndex, int subShader, LightPassRun& run) {
  GfxDevice& device = GetGfxDevice();
  Light* const* lights = block.GetLights();
  for (int k = 0; k < block.addLightCount; ++k) {
    const bool textureBound = run.BeforeLight(lights[k]->GetCookieTexture());
    SetupForwardAddLight(*lights[k], k == block.addLightCount - 1 ? block.lastAddLightBlend : 1.0f,
                         textureBound);
    const ChannelBindings* channels = run.SetPass(q, passIndex, subShader);
    if (channels == nullptr) continue;
    const VisibleNode& node = *q.node;
    device.SetWorldMatrixAndType(node.transformInfo.worldMatrix,
                                 static_cast<int>(node.transformInfo.transformType));
    node.renderer->Render(q.subset, *channels);
  }
}

// Starts fetching the first three cache lines of a renderer (its vtable pointer and the fields the
// loops read): over thousands of renderers they are scattered over memory, so the loops ask a few
// objects ahead.
void PrefetchRenderer(const BaseRenderer* renderer) {
  const char* bytes = reinterpret_cast<const char*>(renderer);
  for (int line = 0; line < 3; ++line) __builtin_prefetch(bytes + 64 * line);
}

// Starts fetching every cache line of a visible node. A node is not aligned to the lines (nor a
// multiple of them long), so its renderer pointer and fade at its end often sit in a third line
// past the first two.
void PrefetchNode(const VisibleNode* node) {
  const char* bytes = reinterpret_cast<const char*>(node);
  for (size_t at = 0; at < sizeof(VisibleNode); at += 64) __builtin_prefetch(bytes + at);
  __builtin_prefetch(bytes + sizeof(VisibleNode) - 1);
}

// The draw loop's fetch also takes a renderer's sixth line: a mesh renderer keeps the mesh it
// draws (its source and its scaled copy, and whether that copy is stale) there, the first thing
// its draw reads.
void PrefetchRendererForDraw(const BaseRenderer* renderer) {
  PrefetchRenderer(renderer);
  __builtin_prefetch(reinterpret_cast<const char*>(renderer) + 64 * 5);
}

// The walk over the render manager's renderables, each drawn at most once per loop. It starts at
// the range's start: the transparent loop does not draw again what the opaque one drew.
class RenderableWalk {
 public:
  RenderableWalk(const VisibleNodes& nodes, int rangeStart)
      : m_Nodes(nodes),
        m_Renderables(GetRenderManager().GetRenderables()),
        m_Next(m_Renderables.lower_bound(rangeStart)) {}
  void UpTo(int queue) {
    for (; m_Next != m_Renderables.end() && m_Next->first <= queue; ++m_Next)
      m_Next->second->RenderRenderable(m_Nodes);
  }
  void InRange(int start, int end) {
    while (m_Next != m_Renderables.end() && m_Next->first < start) ++m_Next;
    for (; m_Next != m_Renderables.end() && m_Next->first < end; ++m_Next)
      m_Next->second->RenderRenderable(m_Nodes);
  }

 private:
  const VisibleNodes& m_Nodes;
  const RenderManager::Renderables& m_Renderables;
  RenderManager::Renderables::const_iterator m_Next;
};

const VisibleNodes* gCurrentNodes = nullptr;

// What two consecutive passes must share to go into one batch without setting the pass again.
struct PassDrawState {
  int rendererType = -1;
  uint32_t transformType = 0;
  float invScale = 0.0f;
  float lodFade = 0.0f;
  const Korva::Material* material = nullptr;
  const Shader* shader = nullptr;
  int subShader = -1;
  int lightMode = -1;
  int passIndex = -1;
  int lightmapIndex = -1;
  Vector4f lightmapST;
  int object = -1;  // whose lights the pass was set up with

  bool Matches(const PassDrawState& o) const {
    return rendererType == o.rendererType && transformType == o.transformType &&
           material == o.material && shader == o.shader && subShader == o.subShader &&
           lightMode == o.lightMode && passIndex == o.passIndex &&
           std::fabs(invScale - o.invScale) <= 1e-6f && std::fabs(lodFade - o.lodFade) <= 0.0625f &&
           lightmapIndex == o.lightmapIndex && lightmapST.x == o.lightmapST.x &&
           lightmapST.y == o.lightmapST.y && lightmapST.z == o.lightmapST.z &&
           lightmapST.w == o.lightmapST.w;
  }
};

// Raised while the vertex-lit loop draws its queue records, so the fixed-function device may
// keep the texture combiners of an unchanged pass.
class CombinerReuse {
 public:
  explicit CombinerReuse(bool active) : m_Active(active) { Raise(); }
  ~CombinerReuse() { Lower(); }
  void Raise() {
    if (m_Active) SetTextureCombinerReuseAllowed(true);
  }
  void Lower() {
    if (m_Active) SetTextureCombinerReuseAllowed(false);
  }

 private:
  bool m_Active;
};

// Draws the sorted pass records of either loop, sending runs of equal pass state to the batcher.
template <class Record>
void DrawPassRecords(RenderLoop& loop, RenderQueue& queue, const std::vector<Record>& records,
                     bool linear) {
  constexpr bool vertexLit = std::is_same_v<Record, VertexLitPassRecord>;
  GfxDevice& device = GetGfxDevice();
  if (vertexLit) device.InvalidateTextureCombiners();
  device.SetViewMatrix(loop.GetViewMatrix());
  static const VisibleNodes kNoNodes;
  RenderableWalk renderables(gCurrentNodes != nullptr ? *gCurrentNodes : kNoNodes,
                             loop.GetRangeStart());
  RenderBatchQueue& batcher = loop.GetBatcher();
  const LightmapSettings* lightmaps = GetLightmapSettings();
  // Only what the renderables draw between queues might replace the render settings.
  const RenderSettings* settings = GetRenderSettings();
  int currentQueue = loop.GetRangeStart();
  device.SetSRGBWrite(linear);
  CombinerReuse reuse(vertexLit);
  PassDrawState cached;
  LightPassRun lightRun;
  BasePassRun baseRun;
  // The batch begun continues the last one's pass but for its lights (or, a multi-pass object,
  // its object).
  bool apartByLights = false;
  // The ambient comes from the render settings alone, which only change between queues: it is
  // set at each queue's first record rather than at every one.
  bool ambientSet = false;
  int batchRun = 0;
  const ChannelBindings* channels = nullptr;
  const size_t recordCount = records.size();
  for (size_t r = 0; r < recordCount; ++r) {
    const Record& record = records[r];
    // In pass order the queue records, nodes, renderers and light blocks of thousands of objects
    // are scattered over memory: each is fetched a few passes ahead, from what was fetched
    // before it.
    if (r + 6 < recordCount) __builtin_prefetch(&queue[records[r + 6].object]);
    if (r + 4 < recordCount) {
      PrefetchNode(queue[records[r + 4].object].node);
    }
    if (r + 2 < recordCount) {
      const int object = records[r + 2].object;
      PrefetchRendererForDraw(queue[object].node->renderer);
      loop.ObjectLights().Prefetch(object);
    }
    RenderQueueRecord& q = queue[record.object];
    int mode = ShaderLab::kLightModeVertex;
    if constexpr (!vertexLit) mode = record.LightMode();
    RenderLoopLights& lights = loop.ObjectLights();
    const bool additionalLights = mode == ShaderLab::kLightModeForwardAdd && lights.GetPath() == 1;
    if (!additionalLights || q.queue > currentQueue) lightRun.End();
    if (q.queue > currentQueue) {
      batcher.Flush();
      baseRun.End();
      reuse.Lower();
      renderables.UpTo(q.queue);
      settings = GetRenderSettings();
      ambientSet = false;
      reuse.Raise();
      currentQueue = q.queue;
      batchRun = 0;
      cached = PassDrawState();
    }
    const VisibleNode& node = *q.node;
    BaseRenderer& renderer = *node.renderer;
    const int subShader = loop.ObjectSubShaders()[static_cast<size_t>(record.object)];

    PassDrawState state;
    state.rendererType = renderer.GetRendererType();
    state.transformType = node.transformInfo.transformType;
    state.invScale = node.transformInfo.invScale;
    state.lodFade = node.lodFade;
    state.material = q.material;
    state.shader = q.shader;
    state.subShader = subShader;
    state.lightMode = mode;
    state.passIndex = record.PassIndex();
    state.object = record.object;
    state.lightmapIndex = renderer.GetLightmapIndex();
    state.lightmapST = q.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f)
                                               : renderer.GetLightmapTilingOffset();
    // Another lightmap binds other textures: the fixed-function combiners are set again.
    if (vertexLit && state.lightmapIndex != cached.lightmapIndex)
      device.InvalidateTextureCombiners();
    const bool mayContinue = mode != ShaderLab::kLightModeForwardAdd &&
                             (q.staticBatchIndex != 0 || (record.flags & Record::kMultiPass) == 0);
    // The record draws the pass the last one drew, in the same state: a batch goes on where the
    // lights are the same too; else a pass run may (a multi-pass object is a batch of its own).
    const bool samePass =
        mode != ShaderLab::kLightModeForwardAdd && channels != nullptr && state.Matches(cached);
    if (mayContinue && samePass && lights.SameLights(state.object, cached.object)) {
      ++batchRun;
    } else {
      batcher.Flush();
      apartByLights = samePass;
      cached = state;
      batchRun = 0;
    }
    if (vertexLit) device.SetWorldMatrix(Matrix4x4f::kIdentity);
    if (!ambientSet) {
      SetupAmbientForPass(settings);
      ambientSet = true;
    }
    SetObjectScaleAndFade(node.transformInfo.invScale, node.lodFade);
    // Per-renderer property overrides change what the pass binds: no batch runs across them.
    if (renderer.GetCustomProperties() != nullptr) {
      batcher.Flush();
      device.InvalidateTextureCombiners();
      cached.material = nullptr;
      batchRun = 0;
    }
    if (additionalLights) {
      baseRun.End();
      lightRun.Enter(q, subShader, record.PassIndex(), renderer);
      DrawAdditionalLightPasses(lights.Forward(record.object), q, record.PassIndex(), subShader,
                                lightRun);
      channels = nullptr;  // the next pass sets itself up again
      continue;
    }
    if (batchRun == 0) {
      if constexpr (!vertexLit) {
        const bool qualifies =
            lights.GetPath() == 1 &&
            (mode == ShaderLab::kLightModeForwardBase || mode == ShaderLab::kLightModeAlways) &&
            state.rendererType == kRendererMesh && !renderer.IsLightmapped() &&
            renderer.GetCustomProperties() == nullptr;
        const Light* main = lights.Forward(record.object).mainLight;
        baseRun.AtBatch(apartByLights, qualifies,
                        main != nullptr ? main->GetCookieTexture() : nullptr);
      }
      // Vertex-lit passes (any pass of the vertex-lit loop) bind the lightmap matrix; always
      // drawn and forward base passes only its values.
      const bool vertexMode = vertexLit || (mode >= ShaderLab::kLightModeVertex &&
                                            mode <= ShaderLab::kLightModeVertexLMRGBM);
      if (vertexMode || mode == ShaderLab::kLightModeAlways ||
          mode == ShaderLab::kLightModeForwardBase)
        SetupObjectLightmaps(lightmaps, state.lightmapIndex, state.lightmapST, vertexMode);
      lights.SetupPass(record.object, mode);
      channels = q.material->SetPassWithShader(record.PassIndex(), q.shader, subShader);
    }
    if (channels == nullptr) continue;
    batcher.Add(&renderer, q.subset, channels, node.transformInfo.worldMatrix,
                static_cast<int>(node.transformInfo.transformType));
  }
  lightRun.End();
  batcher.Flush();
  baseRun.End();
  reuse.Lower();
  if (!vertexLit) {
    SetShadowsOffKeywords();
    renderables.InRange(loop.GetRangeStart(), loop.GetRangeEnd());
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetViewMatrix());
  } else {
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetViewMatrix());
    renderables.InRange(loop.GetRangeStart(), loop.GetRangeEnd());
  }
}

// A pass record of the loop's layout.
ForwardPassRecord MakeRecord(ForwardPassRecord*, int object, int mode, int pass, bool first,
                             bool multi) {
  ForwardPassRecord r{
      object, (static_cast<uint32_t>(mode & 0xFF) << 8) | static_cast<uint32_t>(pass & 0xFF)};
  if (first) r.flags |= ForwardPassRecord::kFirstPass;
  if (multi) r.flags |= ForwardPassRecord::kMultiPass;
  return r;
}
VertexLitPassRecord MakeRecord(VertexLitPassRecord*, int object, int, int pass, bool first,
                               bool multi) {
  VertexLitPassRecord r{object, static_cast<uint32_t>(pass & 0xFF)};
  if (first) r.flags |= VertexLitPassRecord::kFirstPass;
  if (multi) r.flags |= VertexLitPassRecord::kMultiPass;
  return r;
}

// The light modes and option bits of the last subshader whose passes all had a valid light mode
// when its first object asked them: the passes' tags and the tag names do not change while the
// records are built, so the other objects of that subshader read them from here. A pass with an
// invalid light mode is asked every time, as it logs so every time.
class SubShaderPassModes {
 public:
  bool Knows(const ShaderLab::SubShader& subShader) const { return &subShader == m_SubShader; }
  // After the subshader's passes have all been asked.
  void Learn(const ShaderLab::SubShader& subShader) {
    m_SubShader = nullptr;
    const int count = subShader.GetValidPassCount();
    if (count > kMaxPasses) return;
    for (int p = 0; p < count; ++p) {
      const ShaderLab::Pass& pass = *subShader.GetPass(p);
      if (!pass.HasValidLightMode()) return;
      m_Modes[p] = pass.GetLightModeAndOptions() >> 16;
      m_Options[p] = pass.GetLightModeAndOptions() & 0xFFFF;
    }
    m_Count = count;
    m_SubShader = &subShader;
  }
  int Mode(int pass) const { return m_Modes[pass]; }
  int Options(int pass) const { return m_Options[pass]; }
  bool HasMode(int mode) const {
    for (int p = 0; p < m_Count; ++p)
      if (m_Modes[p] == mode) return true;
    return false;
  }

 private:
  static constexpr int kMaxPasses = 16;
  const ShaderLab::SubShader* m_SubShader = nullptr;
  int m_Count = 0;
  int m_Modes[kMaxPasses];
  int m_Options[kMaxPasses];
};

template <class Record>
void BuildRecords(RenderLoop& loop, const RenderQueue& queue, bool opaque,
                  std::vector<Record>& records) {
  constexpr bool vertexLit = std::is_same_v<Record, VertexLitPassRecord>;
  records.clear();
  std::vector<int32_t>& subShaders = loop.ObjectSubShaders();
  subShaders.assign(queue.size(), -1);
  RenderLoopLights& lights = loop.ObjectLights();
  lights.BeginBuild(vertexLit ? 0 : 1, queue.size(), opaque ? 0 : 1);
  const int enabledOptions = lights.GetEnabledPassOptions();
  const LightmapSettings* lightmaps = GetLightmapSettings();
  SubShaderPassModes known;
  for (size_t i = 0; i < queue.size(); ++i) {
    if (i + 4 < queue.size()) PrefetchRenderer(queue[i + 4].node->renderer);
    const RenderQueueRecord& q = queue[i];
    ShaderLab::IntShader* shader = q.shader != nullptr ? q.shader->GetShaderLabShader() : nullptr;
    if (shader == nullptr) continue;
    // The forward loop goes by the index alone; the vertex-lit loop by an existing lightmap.
    const BaseRenderer& renderer = *q.node->renderer;
    const bool lightmapped = vertexLit ? HasLightmapTexture(lightmaps, renderer.GetLightmapIndex())
                                       : renderer.IsLightmapped();
    bool vertexLitOnly = false;
    const int sub = ChooseSubShader(*shader, vertexLit ? 0 : 1, lightmapped, vertexLitOnly);
    if (sub < 0) continue;
    subShaders[i] = sub;
    ShaderLab::SubShader& subShader = shader->GetSubShader(sub);
    const bool modesKnown = known.Knows(subShader);
    const bool noAdditionalPass =
        !vertexLitOnly && !(modesKnown ? known.HasMode(ShaderLab::kLightModeForwardAdd)
                                       : HasPassOfMode(subShader, ShaderLab::kLightModeForwardAdd));
    const bool hasAdditionalLights =
        lights.Gather(static_cast<int>(i), *q.node, lightmapped, vertexLitOnly, noAdditionalPass);
    const int passCount = subShader.GetValidPassCount();
    auto passes = [&](int p) {
      if (modesKnown)
        return (known.Options(p) & ~enabledOptions) == 0 &&
               PassesFilter(known.Mode(p), vertexLitOnly, lightmapped, hasAdditionalLights);
      ShaderLab::Pass& pass = *subShader.GetPass(p);
      return OptionsEnabled(pass, enabledOptions) &&
             PassesFilter(pass.GetLightMode(), vertexLitOnly, lightmapped, hasAdditionalLights);
    };
    int passing = 0;
    for (int p = 0; p < passCount && passing < 2; ++p)
      if (passes(p)) ++passing;
    bool first = true;
    for (int p = 0; p < passCount; ++p) {
      if (!passes(p)) continue;
      const int mode = modesKnown ? known.Mode(p) : subShader.GetPass(p)->GetLightMode();
      records.push_back(MakeRecord(static_cast<Record*>(nullptr), static_cast<int>(i), mode, p,
                                   first, passing >= 2));
      first = false;
    }
    if (!modesKnown) known.Learn(subShader);
  }
  SortPassRecords(queue, opaque, records);
}

}  // namespace

RenderLoop::RenderLoop(Camera& camera) : m_Camera(camera) {}
RenderLoop::~RenderLoop() = default;

void RenderLoop::Prepare() {
  m_ViewMatrix = m_Camera.GetWorldToCameraMatrix();
  m_CameraPosition = m_Camera.GetPosition();
  m_Orthographic = m_Camera.GetOrthographic();
  SetupLightCullParameters(m_Camera, m_CameraPosition, m_LightCull);
  m_Opaque.clear();
  m_Transparent.clear();
}

void SetObjectScaleAndFade(float invScale, float lodFade) {
  GfxDevice& device = GetGfxDevice();
  device.GetBuiltinParamValues().SetVector(kShaderVecKorvaScale, 0, 0, lodFade, invScale);
  if (lodFade != 0.999f)
    ShaderLab::EnableShaderKeyword(LodFadeKeyword());
  else
    ShaderLab::DisableShaderKeyword(LodFadeKeyword());
}

void BuildPassRecords(RenderLoop& loop, const RenderQueue& queue, bool opaque, int path) {
  if (path == 1)
    BuildRecords(loop, queue, opaque, loop.PassRecords());
  else
    BuildRecords(loop, queue, opaque, loop.VertexLitPassRecords());
}

bool IsPassEnabledByQuality(int pass, Korva::Material& material) {
  Shader* shader = material.GetShader();
  ShaderLab::IntShader* lab = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
  if (lab == nullptr || lab->GetSubShaderCount() == 0) return false;
  ShaderLab::SubShader& subShader = lab->GetSubShader(0);
  if (pass < 0 || pass >= subShader.GetValidPassCount()) return false;
  return OptionsEnabled(*subShader.GetPass(pass), GetQualityPassOptions());
}

void RenderForwardShaderLoop(RenderLoop& loop, RenderQueue& queue, bool opaque, bool linear) {
  BuildPassRecords(loop, queue, opaque, 1);
  DrawPassRecords(loop, queue, loop.GetLastPassRecords(), linear);
}

void RenderVertexLitLoop(RenderLoop& loop, RenderQueue& queue, bool opaque, bool linear) {
  BuildPassRecords(loop, queue, opaque, 0);
  DrawPassRecords(loop, queue, loop.GetLastVertexLitPassRecords(), linear);
}

void DoRenderLoop(RenderLoop& loop, int path, VisibleNodes& nodes) {
  loop.Prepare();
  LightManager* lightManager = GetLightManagerPtr();
  if (lightManager != nullptr) lightManager->BeginLightCulling(loop.GetLightCullParameters());
  const Matrix4x4f& view = loop.GetViewMatrix();
  const Vector3f& cameraPosition = loop.GetCameraPosition();
  for (size_t n = 0; n < nodes.size(); ++n) {
    const VisibleNode& node = nodes[n];
    if (n + 4 < nodes.size()) PrefetchRenderer(nodes[n + 4].renderer);
    const Vector3f c = node.transformInfo.worldAABB.m_Center;
    const float z =
        view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
    float sortDistance = loop.IsOrthographic() ? z : -SqrMagnitude(c - cameraPosition);
    sortDistance -= node.renderer->GetSortingFudge();
    const int count = node.renderer->GetMaterialCount();
    const int staticBatch = node.renderer->GetStaticBatchIndex();
    for (int i = 0; i < count; ++i) {
      Korva::Material* material = node.renderer->GetMaterial(i).Dereference();
      if (material == nullptr) material = Korva::Material::GetDefaultMaterial();
      RenderQueueRecord record;
      record.material = material;
      record.shader = material->GetShader();
      record.queue = static_cast<int16_t>(material->GetActualRenderQueue());
      record.subset = static_cast<uint16_t>(node.renderer->GetSubsetIndex(i));
      record.materialIndex = i;
      record.staticBatchIndex = staticBatch;
      record.sortDistance = sortDistance;
      record.viewDepth = -z;
      record.node = &node;
      (record.queue <= kOpaqueQueueLimit ? loop.GetOpaqueQueue() : loop.GetTransparentQueue())
          .push_back(record);
    }
  }
  const bool linear = GetActiveColorSpace() == kLinearColorSpace;
  gCurrentNodes = &nodes;
  loop.SetRange(0, kOpaqueQueueLimit + 1);
  if (path == 2) {
    LogError("Pre-pass rendering loop should never happen on this platform!");
  } else if (path == 1) {
    RenderForwardShaderLoop(loop, loop.GetOpaqueQueue(), true, linear);
  } else {
    RenderVertexLitLoop(loop, loop.GetOpaqueQueue(), true, linear);
  }
  GetGfxDevice().SetSRGBWrite(linear);
  loop.GetCamera().DrawSkyboxIfNeeded();
  GetGfxDevice().SetSRGBWrite(false);
  loop.RunImageFilters(loop.GetCamera().GetTargetTexture(), true);
  loop.SetRange(kOpaqueQueueLimit + 1, 5000);
  if (path == 0)
    RenderVertexLitLoop(loop, loop.GetTransparentQueue(), false, linear);
  else
    RenderForwardShaderLoop(loop, loop.GetTransparentQueue(), false, linear);
  gCurrentNodes = nullptr;
  if (lightManager != nullptr) lightManager->EndLightCulling();
}

namespace {

struct ReplacementRecord {
  float viewDepth;  // camera-space z of the bounds' centre: larger is nearer
  int32_t subShader;
  Korva::Material* material;
  const VisibleNode* node;
  int32_t materialIndex;
};

// The replacement subshader for a material: the first whose tag has the value the material's
// own shader gives it in its first subshader; -1 when either has none.
int MatchReplacementSubShader(const ShaderLab::IntShader& replacement, Korva::Material& material,
                              int tagID) {
  Shader* own = material.GetShader();
  ShaderLab::IntShader* ownShader = own != nullptr ? own->GetShaderLabShader() : nullptr;
  if (ownShader == nullptr || ownShader->GetSubShaderCount() == 0) return -1;
  const int value = ownShader->GetSubShader(0).GetTag(tagID);
  if (value == -1) return -1;
  for (int i = 0; i < replacement.GetSubShaderCount(); ++i)
    if (replacement.GetSubShader(i).GetTag(tagID) == value) return i;
  return -1;
}

}  // namespace

void RenderReplacementShaderLoop(const VisibleNodes& nodes, Shader& replacement,
                                 const std::string& tag) {
  ShaderLab::IntShader* shader = replacement.GetShaderLabShader();
  if (shader == nullptr || shader->GetSubShaderCount() == 0) return;
  Camera* camera = GetRenderManager().GetActiveCamera();
  const Matrix4x4f view = camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f();
  const bool anyTag = tag.empty();
  const int tagID = anyTag ? -1 : ShaderLab::GetTagID(tag);
  std::vector<ReplacementRecord> records;
  records.reserve(nodes.size() / 4);
  for (size_t n = 0; n < nodes.size(); ++n) {
    const VisibleNode& node = nodes[n];
    if (n + 4 < nodes.size()) PrefetchRenderer(nodes[n + 4].renderer);
    const Vector3f c = node.transformInfo.worldAABB.m_Center;
    const float z =
        view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
    const int count = node.renderer->GetMaterialCount();
    for (int i = 0; i < count; ++i) {
      Korva::Material* material = node.renderer->GetMaterial(i).Dereference();
      if (material == nullptr) material = Korva::Material::GetDefaultMaterial();
      const int sub = anyTag ? 0 : MatchReplacementSubShader(*shader, *material, tagID);
      if (sub < 0) continue;
      records.push_back({z, sub, material, &node, i});
    }
  }
  std::sort(records.begin(), records.end(),
            [](const ReplacementRecord& a, const ReplacementRecord& b) {
              if (a.subShader != b.subShader) return a.subShader < b.subShader;
              return a.viewDepth > b.viewDepth;
            });
  GfxDevice& device = GetGfxDevice();
  device.SetViewMatrix(view);
  for (const ReplacementRecord& r : records) {
    const int passCount = shader->GetSubShader(r.subShader).GetValidPassCount();
    for (int j = 0; j < passCount; ++j) {
      const ChannelBindings* channels = r.material->SetPassWithShader(j, &replacement, r.subShader);
      if (channels == nullptr) continue;
      device.SetWorldMatrixAndType(r.node->transformInfo.worldMatrix,
                                   static_cast<int>(r.node->transformInfo.transformType));
      r.node->renderer->Render(r.node->renderer->GetSubsetIndex(r.materialIndex), *channels);
    }
  }
}

void RenderLoop::RunImageFilters(RenderTexture* destination, bool afterOpaque) {
  Camera& camera = m_Camera;
  const bool opaquePath = camera.UsesOpaqueFilterPath();
  const bool direct = camera.GetCurrentTargetTexture() == nullptr;
  const bool any = m_ImageFilters.HasImageFilters();
  const bool active = any && direct;
  if (active) {
    // The camera drew straight into the back buffer: the chain starts from a copy of it.
    RenderTexture* start = afterOpaque ? m_ImageFilters.GetFirstTarget()
                                       : m_ImageFilters.GetTargetTexture(opaquePath, true);
    if (start != nullptr) {
      const PixelRect r = RoundRectToPixels(camera.GetScreenViewportRect());
      start->GrabPixels(r.x, r.y, r.width, r.height);
      start->SetTexelSizeYSign(true);
    }
  }
  m_ImageFilters.Render(destination, opaquePath, afterOpaque, active,
                        camera.GetHDR() && camera.IsHDRActive());
  if (afterOpaque && any && !active)
    camera.SetCurrentTargetTexture(m_ImageFilters.GetTargetTexture(opaquePath, false));
}
