/*
 * Keeps a light's settings and the values derived from them in step. A change to a setting such as
 * the range goes through RecomputeDerived, which rebuilds the cookie choice, keyword, final colour
 * and spot factors and refreshes the halo and flare. The world position and inverse matrix are
 * cached separately, by CacheTransform. Two results are built on demand: the device record,
 * guarded by m_GfxLightValid, and the light matrix, guarded by a memo of its inputs. Joining and
 * leaving the LightManager also creates and releases the effect handles.
 */
#include "lighting/Light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baseclasses/MessageHandler.h"
#include "baseclasses/MessageIdentifier.h"
#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "graphics/Transform.h"
#include "lighting/LightManager.h"
#include "lighting/RenderSettings.h"
#include "math/ColorSpace.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderKeywords.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"

namespace {

constexpr int kCubemapClassID = 89;
// Layers 1 and 2 (transparent effects, ignore-raycast) never occlude a flare.
constexpr UInt32 kFlareIgnoreLayers = 6;

// Null until SetLightEffectManagers is called. Installing managers does not visit existing lights;
// they ask for handles at their next update.
LightEffectManagers* gEffects = nullptr;

void OnTransformChanged(Object* receiver, int, MessageData&) {
  static_cast<Light*>(receiver)->TransformChanged();
}

ShaderLab::PropertyName LightTexture0() {
  static const ShaderLab::PropertyName name("_LightTexture0");
  return name;
}

Matrix4x4f Mul(const Matrix4x4f& a, const Matrix4x4f& b) {
  Matrix4x4f r = a;
  r *= b;
  return r;
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(Light, false)

Object* FlareReference::Resolve() const {
  return instanceID != 0 ? DereferencePPtrOfClass(instanceID, 121) : nullptr;
}

void SetLightEffectManagers(LightEffectManagers* managers) { gEffects = managers; }

// The curve 1 / (25x + 1) does not reach zero by itself, so from x = 0.64 (80% of the range) it is
// multiplied by a linear ramp that ends at 0 for x = 1. At x = 0.82 the curve gives 1/21.5 =
// 0.0465 and the ramp 0.5, so the result is about 0.023.
float LightAttenuationFalloff(float x) {
  const float a = 1.0f / (25.0f * x + 1.0f);
  if (x < 0.64000005f) return a;
  if (x > 1.0f) return 0.0f;
  return a * ((x - 0.64000005f) / -0.35999995f + 1.0f);
}

Light::Light(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ListNode(this) {}

Light::~Light() { m_ListNode.RemoveFromList(); }

void Light::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChanged);
}

void Light::Reset() {
  Super::Reset();
  m_Type = kLightKindPoint;
  m_Color = ColorRGBAf(1, 1, 1, 1);
  m_Intensity = 1.0f;
  m_Range = 10.0f;
  m_SpotAngle = 30.0f;
  m_CookieSize = 10.0f;
  m_Shadows = ShadowSettings();
  m_Cookie = PPtr<Texture>();
  m_DrawHalo = false;
  m_RenderMode = kLightRenderAuto;
  m_CullingMask.m_Bits = 0xFFFFFFFFu;
  m_Lightmapping = kLightmapAuto;
  // Half the angle in radians: 30 degrees gives h = 0.2618, a cotangent of 3.732 and an inverse
  // cosine of 1.035.
  const float h = m_SpotAngle * 0.5f / 360.0f * 2.0f * static_cast<float>(M_PI);
  m_CotanHalfSpotAngle = std::cos(h) / std::sin(h);
  m_InvCosHalfSpotAngle = 1.0f / std::cos(h);
}

void Light::CheckConsistency() {
  Super::CheckConsistency();
  if (Texture* cookie = m_Cookie.Dereference()) {
    const bool cube = Object::IsDerivedFromClassID(*cookie, kCubemapClassID);
    // A point light needs a cube cookie and the other kinds must not have one; a mismatch clears
    // the reference.
    if (m_Type == kLightKindPoint ? !cube : cube) m_Cookie = PPtr<Texture>();
  }
  if (m_Type == kLightKindSpot) {
    Texture* cookie = m_Cookie.Dereference();
    if (cookie != nullptr && cookie->GetDataWidth() != cookie->GetDataHeight()) {
      LogError("Spotlight cookies must be square (width and height must be equal)",
               GetInstanceID());
      m_Cookie = PPtr<Texture>();
    }
  }
  m_Range = std::max(m_Range, 0.0f);
  // Within 1 to 179 degrees the half angle stays between 0.5 and 89.5, where neither the sine nor
  // the cosine used as a divisor is zero.
  m_SpotAngle = std::max(std::min(m_SpotAngle, 179.0f), 1.0f);
  m_CookieSize = std::max(m_CookieSize, 0.0f);
  m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
  m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
  m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

bool Light::IsEnabledAndActive() { return GetEnabled() && IsActive(); }

// A light without a game object counts as layer 0, giving mask 1. Layers of 32 and up give 0,
// because shifting a 32-bit value that far is undefined.
UInt32 Light::LayerMask() {
  Korva::GameObject* go = GetGameObjectPtr();
  const UInt32 layer = go != nullptr ? go->GetLayer() : 0;
  return layer < 32 ? (1u << layer) : 0u;
}

// Without a Transform the previous values stay. The matrix leaves scale out, so distances in light
// space can be compared with m_Range directly.
void Light::CacheTransform() {
  Transform* transform = QueryComponent<Transform>();
  if (transform == nullptr) return;
  m_WorldToLocal = transform->GetWorldToLocalMatrixNoScale();
  m_WorldPosition = transform->GetPosition();
}

Vector3f Light::GetWorldForward() {
  Transform* transform = QueryComponent<Transform>();
  return transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1))
                              : Vector3f(0, 0, 1);
}

void Light::AddToManager() {
  CacheTransform();
  if (LightManager* manager = GetLightManagerPtr()) manager->AddLight(this);
  UpdateHalo();
  UpdateFlare();
}

void Light::RemoveFromManager() {
  if (m_ListNode.IsInList()) {
    if (LightManager* manager = GetLightManagerPtr())
      manager->RemoveLight(this);
    else
      m_ListNode.RemoveFromList();
  }
  // The empty values differ: 0 for a halo, -1 for a flare. Resetting them lets a later
  // AddToManager ask for new handles.
  if (m_HaloHandle != 0) {
    if (gEffects != nullptr) gEffects->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
  }
  if (m_FlareHandle != -1) {
    if (gEffects != nullptr) gEffects->DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
  }
}

void Light::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  if ((mode & 1) == 0 && IsEnabledAndActive()) {
    CacheTransform();
    if (LightManager* manager = GetLightManagerPtr(); manager != nullptr && IsListed())
      manager->UpdateMainLight(*this);
    UpdateHalo();
    UpdateFlare();
  }
  m_GfxLightValid = false;
  RecomputeDerived();
}

void Light::TransformChanged() {
  // A light outside the manager is skipped, since AddToManager caches the transform when it joins.
  // The device record holds a position or direction, so it is dropped in either case.
  if (IsAddedToManager()) {
    CacheTransform();
    RecomputeDerived();
  }
  m_GfxLightValid = false;
}

// Area lights count as baked only. For the others the chosen mode matters only while
// m_ActuallyLightmapped is set; otherwise the light is treated as real time.
int Light::GetBakeStatus() const {
  if (m_Type == kLightKindArea) return 2;
  return m_ActuallyLightmapped ? m_Lightmapping : 0;
}

bool Light::HasEffect() const {
  if (m_Type == kLightKindSpot) return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
  if (m_Type == kLightKindPoint) return m_Range >= 1e-8f;
  return true;
}

Texture* Light::GetCookie() const { return m_Cookie.Dereference(); }

void Light::SetCookie(Texture* texture) {
  m_Cookie = PPtr<Texture>(texture);
  RecomputeDerived();
}

void Light::SetType(int type) {
  m_Type = type;
  m_GfxLightValid = false;
  RecomputeDerived();
}

void Light::SetColor(const ColorRGBAf& color) {
  m_Color = color;
  m_GfxLightValid = false;
  RecomputeDerived();
  if (IsListed())
    if (LightManager* manager = GetLightManagerPtr()) manager->UpdateMainLight(*this);
}

void Light::SetIntensity(float value) {
  m_Intensity = value;
  m_GfxLightValid = false;
  RecomputeDerived();
  if (IsListed())
    if (LightManager* manager = GetLightManagerPtr()) manager->UpdateMainLight(*this);
}

void Light::SetRange(float value) {
  m_Range = value;
  m_GfxLightValid = false;
  RecomputeDerived();
}

void Light::SetSpotAngle(float value) {
  m_SpotAngle = value;
  m_GfxLightValid = false;
  RecomputeDerived();
}

void Light::SetDrawHalo(bool value) {
  m_DrawHalo = value;
  UpdateHalo();
}

void Light::SetFlare(SInt32 flareInstanceID) {
  m_Flare.instanceID = flareInstanceID;
  UpdateFlare();
}

void Light::RecomputeDerived() {
  Texture* cookie = m_Cookie.Dereference();
  switch (m_Type) {
    case kLightKindDirectional:
      m_CookieTexture = cookie;
      m_CookieKind = cookie != nullptr ? kCookieDirectional : kCookieNone;
      m_LightKeyword = cookie != nullptr ? kKeywordDirectionalCookie : kKeywordDirectional;
      break;
    case kLightKindPoint:
      // Without its own cookie a point light uses the attenuation texture, so the kind is the same
      // in both cases and only the keyword differs.
      m_CookieTexture = cookie != nullptr ? cookie : GetAttenuationTexture();
      m_CookieKind = kCookiePoint;
      m_LightKeyword = cookie != nullptr ? kKeywordPointCookie : kKeywordPoint;
      break;
    case kLightKindSpot: {
      Texture* fallback = nullptr;
      if (cookie == nullptr)
        if (RenderSettings* settings = GetRenderSettings()) fallback = settings->GetSpotCookie();
      m_CookieTexture = cookie != nullptr ? cookie : fallback;
      m_CookieKind = kCookieSpot;
      m_LightKeyword = kKeywordSpot;
      break;
    }
    // An area light keeps the cookie texture, kind and keyword it had before.
    default:
      break;
  }
  m_ConvertedFinalColor = ConvertToActiveColorSpace(m_Color) * m_Intensity;
  const float h = m_SpotAngle * 0.5f / 360.0f * 2.0f * static_cast<float>(M_PI);
  m_CotanHalfSpotAngle = std::cos(h) / std::sin(h);
  m_InvCosHalfSpotAngle = 1.0f / std::cos(h);
  UpdateHalo();
  UpdateFlare();
}

void Light::ComputeGfxLight() {
  GfxLightRecord& r = m_GfxLight;
  switch (m_Type) {
    case kLightKindSpot: {
      const Vector3f forward = GetWorldForward();
      r.position[0] = m_WorldPosition.x;
      r.position[1] = m_WorldPosition.y;
      r.position[2] = m_WorldPosition.z;
      r.position[3] = 1.0f;
      r.spotDirection[0] = forward.x;
      r.spotDirection[1] = forward.y;
      r.spotDirection[2] = forward.z;
      r.spotDirection[3] = 0.0f;
      r.spotAngle = m_SpotAngle;
      // The same factor AttenuationAt uses. Range 10 gives 0.25, so at distance 10 the light is
      // down to 1 / (1 + 0.25 * 100) = 1/26.
      r.quadAtten = 25.0f / (m_Range * m_Range);
      break;
    }
    case kLightKindDirectional: {
      const Vector3f forward = GetWorldForward();
      r.position[0] = forward.x;
      r.position[1] = forward.y;
      r.position[2] = forward.z;
      r.position[3] = 0.0f;
      r.spotDirection[0] = 1.0f;
      r.spotDirection[1] = r.spotDirection[2] = r.spotDirection[3] = 0.0f;
      r.spotAngle = -1.0f;
      r.quadAtten = 0.0f;
      break;
    }
    case kLightKindPoint:
      r.position[0] = m_WorldPosition.x;
      r.position[1] = m_WorldPosition.y;
      r.position[2] = m_WorldPosition.z;
      r.position[3] = 1.0f;
      r.spotDirection[0] = 1.0f;
      r.spotDirection[1] = r.spotDirection[2] = r.spotDirection[3] = 0.0f;
      r.spotAngle = -1.0f;
      r.quadAtten = 25.0f / (m_Range * m_Range);
      break;
    // Position, direction and attenuation keep their last values; type, colour and range are still
    // written below.
    case kLightKindArea:
      break;
    default:
      LogAt(kLogModeError, "Unsupported light type", LogSite{"Runtime/Camera/Light", 0},
            GetInstanceID());
      break;
  }
  r.type = m_Type;
  r.color[0] = m_ConvertedFinalColor.r;
  r.color[1] = m_ConvertedFinalColor.g;
  r.color[2] = m_ConvertedFinalColor.b;
  r.color[3] = m_ConvertedFinalColor.a;
  r.range = m_Range;
}

// Rebuilds the record only when it was marked stale. A setter of a value that ComputeGfxLight
// reads has to clear m_GfxLightValid, or the device goes on getting the old light.
const GfxLightRecord& Light::GetGfxLightRecord() {
  if (!m_GfxLightValid) {
    ComputeGfxLight();
    m_GfxLightValid = true;
  }
  return m_GfxLight;
}

void Light::SetupFixedFunctionLight(int index) {
  const GfxLightRecord& r = GetGfxLightRecord();
  GfxVertexLight light;
  std::copy(r.position, r.position + 4, light.position);
  std::copy(r.spotDirection, r.spotDirection + 4, light.spotDirection);
  std::copy(r.color, r.color + 4, light.color);
  light.quadAtten = r.quadAtten;
  light.spotAngle = r.spotAngle;
  light.type = r.type;
  GetGfxDevice().SetLight(index, light);
}

void Light::SetShaderLightProps(float blend, bool textureBound) const {
  const ColorRGBAf c = m_ConvertedFinalColor * blend;
  GetGfxDevice().GetBuiltinParamValues().SetVector(kShaderVecLightColor0Forward, c.r, c.g, c.b,
                                                   c.a);
  if (!textureBound && m_CookieTexture != nullptr && ShaderLab::g_GlobalProperties != nullptr)
    ShaderLab::g_GlobalProperties->SetTexture(LightTexture0(), m_CookieTexture);
}

// Maps world space to the coordinates of the cookie or attenuation lookup. With kCookieNone, out
// is left untouched, so the caller must not rely on it.
void Light::ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const {
  LightMatrixMemo& memo = m_LightMatrixMemo;
  if (m_CookieKind == kCookieNone) return;
  // The comparison is exact, so the slightest change rebuilds the matrix. The memo starts with
  // kind -1, which no light has, so the first call builds it.
  if (memo.cookieKind == m_CookieKind && memo.range == m_Range &&
      memo.cotanHalfSpotAngle == m_CotanHalfSpotAngle && memo.cookieSize == m_CookieSize &&
      std::memcmp(memo.worldToLight.m_Data, worldToLight.m_Data, sizeof worldToLight.m_Data) == 0) {
    out = memo.matrix;
    return;
  }
  switch (m_CookieKind) {
    case kCookieSpot: {
      // Puts 2z * tan(half angle) into w, so that the divide maps the cone's edge to 0.5. With
      // range 10 and cotangent 3.732, the point x = 2.679, z = 10 scales to 0.2679 and 1; w is
      // then 0.536 and x / w is 0.5.
      Matrix4x4f p = Matrix4x4f::kIdentity;
      p.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
      p.Get(3, 3) = 0.0f;
      Matrix4x4f s;
      const float inv = 1.0f / m_Range;
      s.SetScale(Vector3f(inv, inv, inv));
      out = Mul(Mul(p, s), worldToLight);
      break;
    }
    case kCookiePoint: {
      Matrix4x4f s;
      const float inv = 1.0f / m_Range;
      s.SetScale(Vector3f(inv, inv, inv));
      out = Mul(s, worldToLight);
      break;
    }
    case kCookieDirectional: {
      Matrix4x4f t, s;
      // Maps a square of side m_CookieSize around the light's axis to 0..1 and flattens z: with
      // size 10, x = -5 gives 0 and x = 5 gives 1.
      t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
      const float inv = 1.0f / m_CookieSize;
      s.SetScale(Vector3f(inv, inv, 0.0f));
      out = Mul(Mul(t, s), worldToLight);
      break;
    }
    default:
      return;
  }
  memo.worldToLight = worldToLight;
  memo.range = m_Range;
  memo.cotanHalfSpotAngle = m_CotanHalfSpotAngle;
  memo.cookieSize = m_CookieSize;
  memo.cookieKind = m_CookieKind;
  memo.matrix = out;
}

void Light::SetLightKeyword() const {
  // Relies on the five enum values being consecutive and equal to the registered keyword ids.
  // Clearing them all first leaves just this light's keyword on.
  for (int k = kKeywordSpot; k <= kKeywordPointCookie; ++k) ShaderLab::DisableShaderKeyword(k);
  ShaderLab::EnableShaderKeyword(m_LightKeyword);
}

void Light::UpdateHalo() {
  if (m_DrawHalo && IsEnabledAndActive() && gEffects != nullptr) {
    if (m_HaloHandle == 0) m_HaloHandle = gEffects->AddHalo();
    if (m_HaloHandle == 0) return;
    RenderSettings* settings = GetRenderSettings();
    const float s = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    // With strength 0.5, intensity 1 and alpha 1 the colour is halved, and a range of 10 gives a
    // size of 5.
    const float e = s * m_Intensity * m_Color.a;
    const ColorRGBA32 color(ColorRGBAf(m_Color.r * e, m_Color.g * e, m_Color.b * e, m_Color.a * e));
    gEffects->UpdateHalo(m_HaloHandle, m_WorldPosition, color, s * m_Range, LayerMask());
  } else if (m_HaloHandle != 0) {
    if (gEffects != nullptr) gEffects->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
  }
}

void Light::UpdateFlare() {
  Object* flare = m_Flare.Resolve();
  if (flare != nullptr && IsEnabledAndActive() && gEffects != nullptr) {
    const bool directional = m_Type == kLightKindDirectional;
    const Vector3f position = directional ? GetWorldForward() : m_WorldPosition;
    if (m_FlareHandle == -1) m_FlareHandle = gEffects->AddFlare();
    RenderSettings* settings = GetRenderSettings();
    const float brightness = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
    gEffects->UpdateFlare(m_FlareHandle, flare, position, directional, brightness,
                          m_ConvertedFinalColor, LayerMask(), kFlareIgnoreLayers);
  } else if (m_FlareHandle != -1) {
    if (gEffects != nullptr) gEffects->DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
  }
}
