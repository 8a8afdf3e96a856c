/*
 * Keeps a level's fog, ambient, halo, cookie and skybox settings and pushes some of them into the
 * device and the global shader properties. AwakeFromLoad binds the global textures, applies fog
 * and may refresh the lights. Setters just store, so a later change shows after the matching
 * ApplyFog, SetupAmbient or ApplyHaloTexture call. The fallback spot cookie is file-level state
 * shared between instances.
 */
#include "lighting/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/GfxDevice.h"
#include "lighting/Light.h"
#include "lighting/LightManager.h"
#include "math/ColorSpace.h"
#include "resources/BuiltinResourceManager.h"
#include "serialize/TransferNameConversions.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertySheet.h"
#include "shaders/Material.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"

namespace {

// The built-in soft spot cookie, looked up on first need and kept for the run (by reference, so
// an unloaded resource is not used).
PPtr<Texture2D> gDefaultSpotCookie;
// Kept apart from the pointer so that a lookup that found nothing is not repeated.
bool gDefaultSpotCookieLookedUp = false;

void SetGlobalTexture(const char* name, Texture2D* texture) {
  // Without a global sheet the texture is dropped silently, and the caller has to apply it again
  // later.
  if (ShaderLab::g_GlobalProperties == nullptr) return;
  ShaderLab::g_GlobalProperties->SetTexture(ShaderLab::PropertyName(name), texture);
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(RenderSettings, false)

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_LightManager(std::make_unique<LightManager>()) {}

// Destroys the light manager while the settings' other members still exist. The header only
// forward-declares LightManager, so this has to stay where its full type is visible.
RenderSettings::~RenderSettings() { m_LightManager.reset(); }

void RenderSettings::InitializeClass() {
  // Lets data that stored the ambient colour as m_Ambient load into m_AmbientLight.
  RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
}

// Restores the numeric and colour defaults; the skybox, halo texture and spot cookie references
// stay as they are. Halo and flare strength start at 0 in a new object and get 0.5 and 1 here.
void RenderSettings::Reset() {
  Super::Reset();
  m_Fog = false;
  m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
  m_FogMode = 3;
  m_FogDensity = 0.01f;
  m_LinearFogStart = 0.0f;
  m_LinearFogEnd = 300.0f;
  m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
  m_HaloStrength = 0.5f;
  m_FlareStrength = 1.0f;
}

void RenderSettings::CheckConsistency() {
  Super::CheckConsistency();
  // The setters store raw values, so these ranges hold after this call, not after every change: a
  // density of 1.5 becomes 1.
  m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
  m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  SetGlobalTexture("_LightTextureB0", GetAttenuationTexture());
  ApplyFog();
  ApplyHaloTexture();
  GetGfxDevice().DisableLights(0);
  // Bit 0 of the mode suppresses the light refresh: mode 2 refreshes, mode 3 does not.
  if ((mode & 1) == 0) UpdateAllLights();
}

Korva::Material* RenderSettings::GetSkyboxMaterial() const {
  return m_SkyboxMaterial.Dereference();
}
void RenderSettings::SetSkyboxMaterial(Korva::Material* material) {
  m_SkyboxMaterial = PPtr<Korva::Material>(material);
}
// Stores the reference; _HaloFalloff keeps its previous texture until ApplyHaloTexture runs.
void RenderSettings::SetHaloTexture(Texture2D* texture) {
  m_HaloTexture = PPtr<Texture2D>(texture);
}
void RenderSettings::SetSpotCookie(Texture2D* texture) { m_SpotCookie = PPtr<Texture2D>(texture); }

void RenderSettings::ApplyFog() const {
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // Each scalar fills all four components, so a shader can read it from any of them. The values
  // are written even with fog off; the mode set at the end is what switches fog.
  values.SetVector(kShaderVecFogStart, m_LinearFogStart, m_LinearFogStart, m_LinearFogStart,
                   m_LinearFogStart);
  values.SetVector(kShaderVecFogEnd, m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd,
                   m_LinearFogEnd);
  values.SetVector(kShaderVecFogDensity, m_FogDensity, m_FogDensity, m_FogDensity, m_FogDensity);
  const ColorRGBAf fog = ConvertToActiveColorSpace(m_FogColor);
  values.SetVector(kShaderVecFogColor, fog.r, fog.g, fog.b, fog.a);
  ShaderLab::SetSceneFogMode(m_Fog ? m_FogMode : 0);
}

void RenderSettings::SetupAmbient() const {
  const ColorRGBAf a = ConvertToActiveColorSpace(m_AmbientLight);
  // The halving follows the colour conversion and includes alpha: in gamma space the default 0.2
  // is sent as 0.1.
  const float half[4] = {a.r * 0.5f, a.g * 0.5f, a.b * 0.5f, a.a * 0.5f};
  GetGfxDevice().SetAmbient(half);
}

void RenderSettings::ApplyHaloTexture() const {
  Texture2D* texture = m_HaloTexture.Dereference();
  SetGlobalTexture("_HaloFalloff", texture != nullptr ? texture : GetHaloTexture());
}

void RenderSettings::UpdateAllLights() {
  std::vector<Object*> lights;
  Object::FindObjectsOfType(Light::kClassID, &lights, false);
  for (Object* object : lights) {
    Light* light = dynamic_cast<Light*>(object);
    // Objects found under the class ID may be of another C++ type, and those are skipped.
    if (light == nullptr) continue;
    light->UpdateHalo();
    light->UpdateFlare();
  }
}

Texture2D* RenderSettings::GetSpotCookie() const {
  if (Texture2D* cookie = m_SpotCookie.Dereference()) return cookie;
  if (!gDefaultSpotCookieLookedUp) {
    gDefaultSpotCookieLookedUp = true;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    gDefaultSpotCookie = PPtr<Texture2D>(resources.GetResource<Texture2D>("Soft.psd"));
  }
  return gDefaultSpotCookie.Dereference();
}

float RenderSettings::CalcFogFactor(float distance) const {
  if (!m_Fog) return 0.0f;
  // 0 means no fog and 1 full fog. Density 0.01 at distance 100 gives x = 1 and a factor of about
  // 0.63.
  const float x = m_FogDensity * distance;
  return 1.0f - std::exp(-(x * x));
}

RenderSettings* GetRenderSettings() {
  // A stand-in of the same class may sit in the slot where lights are not built in.
  return dynamic_cast<RenderSettings*>(GetManagerFromContext(kRenderSettingsSlot));
}
