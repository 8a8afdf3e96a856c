#include "camera/RenderLoopLights.h"

#include <cmath>
#include <cstring>

#include "gfx/GfxDevice.h"
#include "lighting/Light.h"
#include "lighting/LightShaderSetup.h"
#include "lighting/RenderSettings.h"
#include "math/ColorSpace.h"
#include "renderer/Culler.h"
#include "settings/QualitySettings.h"
#include "shaderlab/Pass.h"
#include "textures/LightmapSettings.h"

namespace {

constexpr size_t kNoBlock = static_cast<size_t>(-1);

// What an object without a light manager (no render settings loaded) is lit by: nothing.
struct EmptyBlocks {
  ObjectForwardLights forward;
  ObjectVertexLights vertex;
  EmptyBlocks() {
    std::memset(&forward, 0, sizeof(forward));
    forward.lastAddLightBlend = forward.lastVertexLightBlend = 1.0f;
    vertex.count = 0;
  }
};
const EmptyBlocks kEmpty;

}  // namespace

void RenderLoopLights::Clear() {
  m_Data.clear();
  m_Scratch.clear();
  m_Offsets.clear();
}

void RenderLoopLights::BeginBuild(int path, size_t objectCount) {
  Clear();
  m_Path = path;
  m_Offsets.assign(objectCount, kNoBlock);
  QualitySettings* quality = GetQualitySettingsPtr();
  m_PixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
  RenderSettings* settings = GetRenderSettings();
  m_Ambient = settings != nullptr ? ConvertToActiveColorSpace(settings->GetAmbientLight())
                                  : ColorRGBAf(0, 0, 0, 0);
  LightmapSettings* lightmaps = GetLightmapSettings();
  m_DualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
}

bool RenderLoopLights::Gather(int object, const VisibleNode& node, bool lightmapped,
                              bool vertexLitOnly, bool noAdditionalPass) {
  LightManager* manager = GetLightManagerPtr();
  size_t& offset = m_Offsets[static_cast<size_t>(object)];
  if (manager == nullptr) return false;
  if (m_Path == 0) {
    offset = manager->FindVertexLightsForObject(node, lightmapped, m_Data, m_Scratch);
    return false;
  }
  const size_t at = manager->FindForwardLightsForObject(
      node, lightmapped, m_DualLightmaps, vertexLitOnly, m_PixelLightCount, noAdditionalPass,
      m_Ambient, m_Data, m_Scratch);
  offset = at;
  return reinterpret_cast<const ObjectForwardLights*>(m_Data.data() + at)->addLightCount != 0;
}

const ObjectForwardLights& RenderLoopLights::Forward(int object) const {
  const size_t at = m_Offsets[static_cast<size_t>(object)];
  if (at == kNoBlock || m_Path != 1) return kEmpty.forward;
  return *reinterpret_cast<const ObjectForwardLights*>(m_Data.data() + at);
}

const ObjectVertexLights& RenderLoopLights::Vertex(int object) const {
  const size_t at = m_Offsets[static_cast<size_t>(object)];
  if (at == kNoBlock || m_Path != 0) return kEmpty.vertex;
  return *reinterpret_cast<const ObjectVertexLights*>(m_Data.data() + at);
}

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
  return std::memcmp(x.sh, y.sh, sizeof(x.sh)) == 0 && x.mainLight == y.mainLight &&
         x.addLightCount == y.addLightCount && x.vertexLightCount == y.vertexLightCount &&
         std::fabs(x.lastAddLightBlend - y.lastAddLightBlend) <= 1e-6f &&
         std::fabs(x.lastVertexLightBlend - y.lastVertexLightBlend) <= 1e-6f &&
         std::memcmp(x.GetLights(), y.GetLights(),
                     sizeof(Light*) * (x.addLightCount + x.vertexLightCount)) == 0;
}

void RenderLoopLights::SetupPass(int object, int mode) const {
  GfxDevice& device = GetGfxDevice();
  if (m_Path == 0) {
    const ObjectVertexLights& list = Vertex(object);
    device.SetWorldMatrix(Matrix4x4f::kIdentity);
    SetupVertexLights(list.count, list.GetLights());
    return;
  }
  const ObjectForwardLights& block = Forward(object);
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

void SetupAmbientForPass() {
  if (RenderSettings* settings = GetRenderSettings()) settings->SetupAmbient();
}
