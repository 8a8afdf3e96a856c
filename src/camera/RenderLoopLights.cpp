/*
 * Chooses and stores the lights of each object in one queue build, then hands them to the device
 * pass by pass. BeginBuild has to come first: it reads the build-wide settings and marks every
 * object as having no lights. Gather then appends one variable-sized block per object to a shared
 * byte buffer and records its offset, which Forward, Vertex, SameLights and SetupPass use to find
 * it. On the forward path an earlier choice is copied back when its recorded inputs match byte for
 * byte. The free functions at the end set the ambient, quality options and lightmap state that
 * passes also need.
 */
#include "camera/RenderLoopLights.h"

#include <cmath>
#include <cstring>

#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "lighting/Light.h"
#include "lighting/LightShaderSetup.h"
#include "lighting/RenderSettings.h"
#include "math/ColorSpace.h"
#include "renderer/Culler.h"
#include "settings/QualitySettings.h"
#include "shaderlab/BuiltinParams.h"
#include "shaderlab/Pass.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/TexEnv.h"
#include "textures/BuiltinTextures.h"
#include "textures/LightmapSettings.h"

namespace {

// Offset 0 is a real offset, that of the first block appended, so the marker for "no lights
// gathered" is the largest size_t instead.
constexpr size_t kNoBlock = static_cast<size_t>(-1);

// What an object without a light manager (no render settings loaded) is lit by: nothing.
struct EmptyBlocks {
  ObjectForwardLights forward;
  ObjectVertexLights vertex;
  // The memset leaves no main light, zero counts and zero SH; the two blends must then be raised
  // to 1 by hand. For the vertex list the count is enough, since readers take only that many
  // lights from it.
  EmptyBlocks() {
    std::memset(&forward, 0, sizeof(forward));
    forward.lastAddLightBlend = forward.lastVertexLightBlend = 1.0f;
    vertex.count = 0;
  }
};
const EmptyBlocks kEmpty;

// The pass option bit a quality level's soft vegetation enables.
constexpr int kPassOptionSoftVegetation = 1;

struct LightmapKeywords {
  int off, on, dirOff, dirOn;
};
// The keywords are created on the first call and reused afterwards, so drawing an object does not
// look them up by name.
const LightmapKeywords& GetLightmapKeywords() {
  static const LightmapKeywords keywords = {ShaderLab::CreateShaderKeyword("LIGHTMAP_OFF"),
                                            ShaderLab::CreateShaderKeyword("LIGHTMAP_ON"),
                                            ShaderLab::CreateShaderKeyword("DIRLIGHTMAP_OFF"),
                                            ShaderLab::CreateShaderKeyword("DIRLIGHTMAP_ON")};
  return keywords;
}

void SetKeyword(int keyword, bool on) {
  if (on)
    ShaderLab::EnableShaderKeyword(keyword);
  else
    ShaderLab::DisableShaderKeyword(keyword);
}

}  // namespace

void RenderLoopLights::Clear() {
  m_Data.clear();
  m_Scratch.clear();
  m_Offsets.clear();
}

// Must run before the first Gather of a build, with objectCount covering every object index used
// later, because the lookups index m_Offsets without a range check. Earlier references from
// Forward and Vertex end here, as the buffers are emptied.
void RenderLoopLights::BeginBuild(int path, size_t objectCount, int queue) {
  Clear();
  m_Path = path;
  // An object that is never gathered keeps the marker and reads as the empty block.
  m_Offsets.assign(objectCount, kNoBlock);
  QualitySettings* quality = GetQualitySettingsPtr();
  m_PixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
  m_EnabledPassOptions = GetQualityPassOptions();
  RenderSettings* settings = GetRenderSettings();
  // Nothing the build calls replaces the render settings: their light manager serves every
  // object of it.
  m_Manager = settings != nullptr ? &settings->GetLightManager() : nullptr;
  m_Ambient = settings != nullptr ? ConvertToActiveColorSpace(settings->GetAmbientLight())
                                  : ColorRGBAf(0, 0, 0, 0);
  LightmapSettings* lightmaps = GetLightmapSettings();
  m_DualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
  // The forward choices of the queue's last build stay good while everything the choice reads
  // besides the object's own inputs is as it was.
  m_Keep = false;
  // Cleared first, so the early returns below leave no queue to reuse from: the vertex-lit path,
  // no light manager, or a manager that cannot list its inputs.
  m_KeptQueue = nullptr;
  if (path != 1 || m_Manager == nullptr) return;
  LightBuffer& now = m_ChoiceInputsNow;
  now.clear();
  const auto append = [&now](const void* value, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    now.insert(now.end(), bytes, bytes + size);
  };
  // Anything build-wide that FindForwardLightsForObject comes to depend on has to be appended here
  // too; otherwise a change in it would go unnoticed and old blocks would be reused.
  append(&m_PixelLightCount, sizeof m_PixelLightCount);
  append(&m_Ambient, sizeof m_Ambient);
  append(&m_DualLightmaps, sizeof m_DualLightmaps);
  if (!m_Manager->AppendForwardChoiceInputs(now)) return;
  // Raising the stamp outdates the entries of both queues without touching them: when it goes from
  // 4 to 5, entries stamped 4 no longer match. Inputs that change from A to B and back to A take
  // stamps 1, 2 and 3, so the first entries are not revived. Stamp 0 forces the first raise, which
  // keeps 0 free to mean "no choice".
  if (m_Stamp == 0 || now != m_ChoiceInputs) {
    ++m_Stamp;
    m_ChoiceInputs.swap(now);
  }
  m_Keep = true;
  m_KeptQueue = &m_Kept[queue == 0 ? 0 : 1];
  // Entries are matched by place. Surviving places keep their content and new ones start with
  // stamp 0. If an object is inserted at the front, the later ones shift by one, fail the renderer
  // comparison and are chosen again.
  m_KeptQueue->resize(objectCount);
}

// Packs the three switches into separate bits so one comparison covers them: lightmapped with
// noAdditionalPass gives 1 + 4 = 5.
uint32_t RenderLoopLights::ChoiceFlags(bool lightmapped, bool vertexLitOnly,
                                       bool noAdditionalPass) {
  return (lightmapped ? 1u : 0u) | (vertexLitOnly ? 2u : 0u) | (noAdditionalPass ? 4u : 0u);
}

// The cheap comparisons come first and the matrix and bounds last. With bytes, 0.0 and -0.0 count
// as different, which costs only a new choice, while an unchanged NaN still matches.
bool RenderLoopLights::SameInputs(const KeptChoice& kept, const VisibleNode& node, uint32_t flags) {
  const TransformInfo& info = node.transformInfo;
  // Bytes, not float equality: a value that compares equal in another form is chosen again.
  return kept.renderer == node.renderer && kept.flags == flags && kept.layer == node.layer &&
         std::memcmp(&kept.invScale, &info.invScale, sizeof info.invScale) == 0 &&
         std::memcmp(&kept.worldMatrix, &info.worldMatrix, sizeof info.worldMatrix) == 0 &&
         std::memcmp(&kept.worldAABB, &info.worldAABB, sizeof info.worldAABB) == 0 &&
         std::memcmp(&kept.localAABB, &info.localAABB, sizeof info.localAABB) == 0;
}

bool RenderLoopLights::Gather(int object, const VisibleNode& node, bool lightmapped,
                              bool vertexLitOnly, bool noAdditionalPass) {
  LightManager* manager = m_Manager;
  size_t& offset = m_Offsets[static_cast<size_t>(object)];
  // The offset keeps its marker here, so Forward and Vertex answer with the empty block.
  if (manager == nullptr) return false;
  if (m_Path == 0) {
    // Vertex-lit objects have no additional-light passes, hence the constant false.
    offset = manager->FindVertexLightsForObject(node, lightmapped, m_Data, m_Scratch);
    return false;
  }
  const uint32_t flags = ChoiceFlags(lightmapped, vertexLitOnly, noAdditionalPass);
  // A node made by hand (no layer kept) asks its renderer for the layer: it is chosen anew.
  KeptChoice* kept =
      m_Keep && node.layer >= 0 ? &(*m_KeptQueue)[static_cast<size_t>(object)] : nullptr;
  if (kept != nullptr && kept->stamp == m_Stamp && SameInputs(*kept, node, flags)) {
    // The copy goes to the end of m_Data. The resize may move the whole buffer, which is why
    // offsets are stored rather than pointers.
    const size_t at = m_Data.size();
    m_Data.resize(at + kept->size);
    std::memcpy(m_Data.data() + at, kept->block, kept->size);
    offset = at;
    return reinterpret_cast<const ObjectForwardLights*>(kept->block)->addLightCount != 0;
  }
  const size_t at = manager->FindForwardLightsForObject(
      node, lightmapped, m_DualLightmaps, vertexLitOnly, m_PixelLightCount, noAdditionalPass,
      m_Ambient, m_Data, m_Scratch);
  offset = at;
  // This pointer is good only until something is appended to m_Data again; the rest of the method
  // reads from it but appends nothing.
  const ObjectForwardLights* block =
      reinterpret_cast<const ObjectForwardLights*>(m_Data.data() + at);
  if (kept != nullptr) {
    const size_t size = block->GetSize();
    // The entry is invalidated before the size test, so a block too large for its fixed array
    // leaves no stale choice behind. Such an object is simply chosen anew in each build.
    kept->stamp = 0;
    if (size <= sizeof kept->block) {
      const TransformInfo& info = node.transformInfo;
      kept->stamp = m_Stamp;
      kept->renderer = node.renderer;
      kept->worldMatrix = info.worldMatrix;
      kept->worldAABB = info.worldAABB;
      kept->localAABB = info.localAABB;
      kept->invScale = info.invScale;
      kept->layer = node.layer;
      kept->flags = flags;
      kept->size = static_cast<uint32_t>(size);
      std::memcpy(kept->block, block, size);
    }
  }
  return block->addLightCount != 0;
}

// The reference points into m_Data, so a later Gather or BeginBuild may invalidate it. Asking for
// the other path's kind of block gives the empty one, because the bytes there have a different
// layout.
const ObjectForwardLights& RenderLoopLights::Forward(int object) const {
  const size_t at = m_Offsets[static_cast<size_t>(object)];
  if (at == kNoBlock || m_Path != 1) return kEmpty.forward;
  return *reinterpret_cast<const ObjectForwardLights*>(m_Data.data() + at);
}

// Steps through the fixed part of the block in 64-byte strides; the light pointers that follow it
// are not counted in the size.
void RenderLoopLights::Prefetch(int object) const {
  const size_t at = m_Offsets[static_cast<size_t>(object)];
  if (at == kNoBlock) return;
  const char* block = reinterpret_cast<const char*>(m_Data.data() + at);
  const size_t size = m_Path == 1 ? sizeof(ObjectForwardLights) : sizeof(ObjectVertexLights);
  for (size_t line = 0; line < size; line += 64) __builtin_prefetch(block + line);
}

const ObjectVertexLights& RenderLoopLights::Vertex(int object) const {
  const size_t at = m_Offsets[static_cast<size_t>(object)];
  if (at == kNoBlock || m_Path != 0) return kEmpty.vertex;
  return *reinterpret_cast<const ObjectVertexLights*>(m_Data.data() + at);
}

// Negative indices are turned away before any lookup, since the cast to size_t would make them
// huge.
bool RenderLoopLights::SameLights(int a, int b) const {
  if (a < 0 || b < 0) return false;
  if (a == b) return true;
  if (m_Path == 0) {
    const ObjectVertexLights& x = Vertex(a);
    const ObjectVertexLights& y = Vertex(b);
    return x.count == y.count &&
           std::memcmp(x.GetLights(), y.GetLights(), sizeof(Light*) * x.count) == 0;
  }
  const ObjectForwardLights& x = Forward(a);
  const ObjectForwardLights& y = Forward(b);
  // The counts are compared before the light arrays, so the final memcmp reads a length valid for
  // both blocks. Lights must be in the same order to match. Blends of 0.5 and 0.5000005 still
  // count as equal, whereas SH must match exactly.
  return std::memcmp(x.sh, y.sh, sizeof(x.sh)) == 0 && x.mainLight == y.mainLight &&
         x.addLightCount == y.addLightCount && x.vertexLightCount == y.vertexLightCount &&
         std::fabs(x.lastAddLightBlend - y.lastAddLightBlend) <= 1e-6f &&
         std::fabs(x.lastVertexLightBlend - y.lastVertexLightBlend) <= 1e-6f &&
         std::memcmp(x.GetLights(), y.GetLights(),
                     sizeof(Light*) * (x.addLightCount + x.vertexLightCount)) == 0;
}

// The world matrix is set to identity before lights are handed over, so that of the previously
// drawn object does not enter the setup. The object's own matrix therefore has to be set after
// this call.
void RenderLoopLights::SetupPass(int object, int mode) const {
  GfxDevice& device = GetGfxDevice();
  if (m_Path == 0) {
    const ObjectVertexLights& list = Vertex(object);
    device.SetWorldMatrix(Matrix4x4f::kIdentity);
    SetupVertexLights(list.count, list.GetLights());
    return;
  }
  const ObjectForwardLights& block = Forward(object);
  // An always pass is unlit, so lights and SH left by an earlier pass are cleared.
  if (mode == ShaderLab::kLightModeAlways) {
    device.DisableLights(0);
    static const float kZero[27] = {};
    SetSHConstants(kZero);
  } else if (mode >= ShaderLab::kLightModeVertex && mode <= ShaderLab::kLightModeVertexLMRGBM) {
    device.SetWorldMatrix(Matrix4x4f::kIdentity);
    SetupVertexLights(block.vertexLightCount, block.GetVertexLights());
  } else if (mode == ShaderLab::kLightModeForwardBase) {
    device.SetWorldMatrix(Matrix4x4f::kIdentity);
    SetupForwardBaseLights(block);
  }
}

void SetupAmbientForPass(const RenderSettings* settings) {
  if (settings != nullptr) settings->SetupAmbient();
}

int GetQualityPassOptions() {
  QualitySettings* quality = GetQualitySettingsPtr();
  return quality != nullptr && quality->GetCurrent().softVegetation ? kPassOptionSoftVegetation : 0;
}

bool HasLightmapTexture(const LightmapSettings* settings, int lightmapIndex) {
  return settings != nullptr && settings->GetLightmapTextureIDs(lightmapIndex).ids[0] != 0;
}

// Keywords are global state, so both halves of each pair are set every time; otherwise the
// previous object's choice would remain enabled.
void SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex,
                          const Vector4f& tilingOffset, bool bindMatrix) {
  const LightmapKeywords& keywords = GetLightmapKeywords();
  const LightmapSettings::TextureIDs ids = settings != nullptr
                                               ? settings->GetLightmapTextureIDs(lightmapIndex)
                                               : LightmapSettings::TextureIDs();
  const bool lightmapped = ids.ids[0] != 0;
  SetKeyword(keywords.on, lightmapped);
  SetKeyword(keywords.off, !lightmapped);
  // The settings are dereferenced only when lightmapped, which relies on default TextureIDs
  // holding 0 in the first slot.
  const bool directional = lightmapped && settings->GetLightmapsMode() == 2;
  SetKeyword(keywords.dirOn, directional);
  SetKeyword(keywords.dirOff, !directional);
  // Textures and tiling keep their previous values here; only the keywords tell the shader not to
  // use them.
  if (!lightmapped) return;
  Texture2D* white = GetWhiteTexture();
  const int whiteID = white != nullptr ? white->GetTextureID() : 0;
  const int envs[3] = {kShaderTexEnvKorvaLightmap, kShaderTexEnvKorvaLightmapInd,
                       kShaderTexEnvKorvaLightmapThird};
  for (int i = 0; i < 3; ++i) {
    const int id = ids.ids[i] != 0 ? ids.ids[i] : whiteID;
    ShaderLab::BuiltinTexEnvValue(envs[i]).SetTexture(static_cast<unsigned>(id), kTexDim2D, nullptr,
                                                      nullptr);
  }
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  values.SetVector(kShaderVecLightmapST, tilingOffset.x, tilingOffset.y, tilingOffset.z,
                   tilingOffset.w);
  if (!bindMatrix) return;
  // The same tiling and offset in matrix form: (0.5, 0.25, 0.1, 0.2) scales u by 0.5 and v by
  // 0.25, then shifts them by 0.1 and 0.2.
  Matrix4x4f matrix = Matrix4x4f::kIdentity;
  matrix[0] = tilingOffset.x;
  matrix[5] = tilingOffset.y;
  matrix[12] = tilingOffset.z;
  matrix[13] = tilingOffset.w;
  values.matrices[kShaderMatLightmapMatrix] = matrix;
}
