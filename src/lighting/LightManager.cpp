/*
 * Tracks the scene's lights and decides which of them light each object. Lights join through
 * AddLight, and the brightest directional one is remembered as the main light. For a camera,
 * BeginLightCulling fills m_VisibleLights, the per-object searches draw on it, and EndLightCulling
 * frees it. FindLightsForObject filters and ranks lights into a scratch buffer; its two callers
 * turn that ranking into a block appended to an output buffer and return its byte offset. The
 * results hold plain Light pointers, so they are usable only while those lights exist.
 */
#include "lighting/LightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/Intersection.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/Transform.h"
#include "lighting/Light.h"
#include "lighting/LightCullParameters.h"
#include "lighting/LightProbes.h"
#include "lighting/RenderSettings.h"
#include "math/ColorSpace.h"
#include "renderer/Renderer.h"
#include "shaderlab/ShaderKeywords.h"

namespace {

constexpr int kMaxForwardVertexLights = 4;
// Shifts importance so that lights marked important sort ahead of automatic ones, and unimportant
// ones behind them. ComputeLightFade also reads a gap this wide as a change of group.
constexpr float kImportantBias = 1000.0f;
// A renderer type that never takes light probes.
constexpr int kNoProbesRendererType = 7;

float Luminance(const ColorRGBAf& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

int MaxVertexLitLights() { return gGraphicsCaps.maxLights <= 8 ? gGraphicsCaps.maxLights : 8; }

uint32_t LayerMaskOf(const VisibleNode& node) {
  const int layer = node.layer >= 0 ? node.layer : node.renderer->GetLayer();
  return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

// Ranks candidates for the main light; 0 means the light cannot be one. Casting shadows multiplies
// by 16, so a white light of intensity 1 with shadows beats an unshadowed one of intensity 10.
float Brightness(const Light& light) {
  if (light.GetType() != kLightKindDirectional ||
      light.GetRenderMode() == kLightRenderNotImportant || light.GetBakeStatus() == 2)
    return 0.0f;
  float b = Luminance(light.GetColor()) * light.GetIntensity();
  if (light.GetShadowType() != 0) b *= 16.0f;
  return b;
}

Matrix4x4f LightLocalToWorld(Light& light) {
  if (Transform* t = light.QueryComponent<Transform>()) return t->GetLocalToWorldMatrixNoScale();
  Matrix4x4f m;
  m.SetTranslate(light.GetWorldPosition());
  return m;
}

Matrix4x4f MulLightMatrices(const Matrix4x4f& a, const Matrix4x4f& b) {
  Matrix4x4f r = a;
  r *= b;
  return r;
}

// The lights a forward block collects before it is written out.
struct ForwardChoice {
  // One slot more than the limit, because the cut-off light is pushed in at the front before the
  // count is trimmed back to four.
  Light* vertex[kMaxForwardVertexLights + 1];
  int vertexCount = 0;
};

}  // namespace

LightManager::LightManager() = default;

LightManager::~LightManager() { m_Lights.clear(); }

void LightManager::AddLight(Light* light) {
  m_Lights.push_back(light->GetListNode());
  UpdateMainLight(*light);
}

void LightManager::RemoveLight(Light* light) {
  light->GetListNode().RemoveFromList();
  if (light == m_MainLight) RecalculateMainLight();
}

// If the main light got dimmer, another may now outshine it, so the whole list is ranked again: a
// drop from 2 to 1 lets a light of 1.5 take over. Equal brightness keeps the present main light.
void LightManager::UpdateMainLight(Light& light) {
  const float b = Brightness(light);
  if (&light == m_MainLight && b < m_MainBrightness) {
    RecalculateMainLight();
    return;
  }
  if ((m_MainLight == nullptr || b > m_MainBrightness) && b > 0.0f) {
    m_MainLight = &light;
    m_MainBrightness = b;
  }
}

void LightManager::RecalculateMainLight() {
  // Cleared first, so the first light with positive brightness is taken and the calls below cannot
  // come back into this method.
  m_MainLight = nullptr;
  m_MainBrightness = 0.0f;
  for (List<Light>::iterator it = m_Lights.begin(); it != m_Lights.end(); ++it)
    UpdateMainLight(**it);
}

void LightManager::BeginLightCulling(const LightCullParameters& parameters) {
  m_CullingStarted = true;
  CullLights(parameters);
  m_ResultsReady = true;
}

void LightManager::EndLightCulling() {
  m_CullingStarted = false;
  m_ResultsReady = false;
  std::vector<VisibleLight>().swap(m_VisibleLights);
}

// Lights outside the view stay in the list with visible set to false: FindForwardLightsForObject
// drops them as pixel lights but may still use them as vertex or spherical-harmonic lights.
void LightManager::CullLights(const LightCullParameters& p) {
  m_VisibleLights.clear();
  const float inf = std::numeric_limits<float>::infinity();
  for (List<Light>::iterator it = m_Lights.begin(); it != m_Lights.end(); ++it) {
    Light& light = **it;
    if (light.GetBakeStatus() == 2 || light.GetCullingMask() == 0) continue;
    VisibleLight v;
    v.light = &light;
    const int type = light.GetType();
    if (type == kLightKindDirectional) {
      v.visible = true;
      v.viewDepth = -inf;
      v.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
      m_VisibleLights.push_back(v);
      continue;
    }
    if (type != kLightKindPoint && type != kLightKindSpot) continue;
    const Matrix4x4f m = LightLocalToWorld(light);
    const Vector3f pos(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
    float r = light.GetRange();
    // The sphere must reach the rim of the cone's base, which is farther away than the range: 10 *
    // 1.035 = 10.35 for a 30 degree spot.
    if (type == kLightKindSpot) r *= light.GetInvCosHalfSpotAngle();
    v.viewDepth = Dot(pos - p.eyePosition, p.viewDirection);
    v.visible = TestSphereAgainstFrustum(pos, r, p.cullingPlanes);
    if (type == kLightKindSpot) {
      const float range = light.GetRange();
      const float t = range / light.GetCotanHalfSpotAngle();
      Vector3f corners[5] = {
          pos, m.MultiplyPoint3(Vector3f(-t, -t, range)), m.MultiplyPoint3(Vector3f(t, -t, range)),
          m.MultiplyPoint3(Vector3f(t, t, range)), m.MultiplyPoint3(Vector3f(-t, t, range))};
      float nearest = inf;
      MinMaxAABB box(corners[0], corners[0]);
      for (const Vector3f& c : corners) {
        nearest = std::min(nearest, Dot(c - p.eyePosition, p.viewDirection));
        box.Encapsulate(c);
      }
      // Both values are lower bounds for how near the light comes along the view direction, so the
      // larger one is tighter. A light that starts beyond the far plane is not visible.
      const float nearDepth = std::max(v.viewDepth - r, nearest);
      if (p.farClip < nearDepth) v.visible = false;
      v.bounds = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    } else {
      v.bounds = AABB(pos, Vector3f(r, r, r));
    }
    m_VisibleLights.push_back(v);
  }
}

// Appends the lights that reach the node to scratch as LightCandidate records, sorts them by
// falling importance and returns their number. The caller must note scratch.size() beforehand to
// find them, and cut the buffer back afterwards.
int LightManager::FindLightsForObject(const VisibleNode& node, uint32_t layerMask,
                                      bool excludeAutomatic, LightBuffer& scratch) const {
  const TransformInfo& info = node.transformInfo;
  const size_t start = scratch.size();
  for (const VisibleLight& v : m_VisibleLights) {
    Light& light = *v.light;
    // The share of these lights is already in the object's lightmap or probes.
    if (excludeAutomatic && light.GetBakeStatus() == 1) continue;
    if ((light.GetCullingMask() & layerMask) == 0) continue;
    if (!light.HasEffect()) continue;
    const int type = light.GetType();
    const Vector3f& lightPos = light.GetWorldPosition();
    if (type == kLightKindSpot) {
      // The cheap world-box test comes first. What passes is tested again with the object's local
      // box against the light's frustum, which m carries into object space.
      if (!TestAABBOverlap(info.worldAABB, v.bounds)) continue;
      const float range = light.GetRange();
      Matrix4x4f projection;
      projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(),
                                     std::max(0.00001f * range, 0.0001f), range);
      Matrix4x4f flip;
      flip.SetScale(Vector3f(1, 1, -1));
      const Matrix4x4f m = MulLightMatrices(
          MulLightMatrices(MulLightMatrices(projection, flip), light.GetWorldToLocalMatrix()),
          info.worldMatrix);
      Plane planes[6];
      FrustumPlanesFromMatrix(m, planes);
      if (!TestAABBAgainstFrustum(info.localAABB, planes)) continue;
    } else if (type == kLightKindPoint) {
      if (!TestAABBOverlap(info.worldAABB, v.bounds)) continue;
      const Matrix4x4f& w = info.worldMatrix;
      // Brings the light into object space without inverting the matrix, which assumes uniform
      // scale: each dot product carries the scale once, so invScale is applied twice. At scale 2,
      // a light 6 units along the object's x axis gives 6 * 2 * 0.25 = 3, and a range of 10
      // becomes 5.
      const Vector3f d = lightPos - Vector3f(w.Get(0, 3), w.Get(1, 3), w.Get(2, 3));
      const float s2 = info.invScale * info.invScale;
      Sphere sphere;
      sphere.center = Vector3f(Dot(d, Vector3f(w.Get(0, 0), w.Get(1, 0), w.Get(2, 0))),
                               Dot(d, Vector3f(w.Get(0, 1), w.Get(1, 1), w.Get(2, 1))),
                               Dot(d, Vector3f(w.Get(0, 2), w.Get(1, 2), w.Get(2, 2)))) *
                      s2;
      sphere.radius = light.GetRange() * info.invScale;
      if (!TestSphereAABB(info.localAABB, sphere)) continue;
    }
    float importance = Luminance(light.GetColor()) * light.GetIntensity();
    if (type == kLightKindDirectional) {
      if (light.GetShadowType() != 0) importance *= 16.0f;
    } else {
      importance *= light.AttenuationAt(SqrMagnitude(info.worldAABB.m_Center - lightPos));
    }
    const int mode = light.GetRenderMode();
    if (mode == kLightRenderImportant) importance += kImportantBias;
    if (mode == kLightRenderNotImportant) importance -= kImportantBias;
    const LightCandidate candidate{&light, importance, v.visible};
    const size_t at = scratch.size();
    scratch.resize(at + sizeof(LightCandidate));
    std::memcpy(scratch.data() + at, &candidate, sizeof(candidate));
  }
  const int count = static_cast<int>((scratch.size() - start) / sizeof(LightCandidate));
  // Taken only now, because each resize above may have moved the buffer.
  LightCandidate* candidates = reinterpret_cast<LightCandidate*>(scratch.data() + start);
  std::sort(candidates, candidates + count, [](const LightCandidate& a, const LightCandidate& b) {
    return a.importance > b.importance;
  });
  return count;
}

// Gives the strength of light k, the last of its group, so that it has faded out by the time the
// next light overtakes it. Importances 3, 2, 1 give 1 / 2.001, about 0.5; the closer b is to next,
// the nearer the result is to 0. It is -1, for no fade, when k lacks a neighbour on either side or
// the neighbours are a bias apart. The added 0.001 avoids dividing by zero.
float LightManager::ComputeLightFade(const LightCandidate* c, int count, int k) {
  if (k <= 0 || k >= count - 1) return -1.0f;
  const float a = c[k - 1].importance, b = c[k].importance, next = c[k + 1].importance;
  const float d = a - next;
  if (d >= kImportantBias) return -1.0f;
  return std::clamp((b - next) / (d + 0.001f), 0.0f, 1.0f);
}

void LightManager::AccumulateLightSH(const VisibleNode& node, Light& light, float sh[27],
                                     float weight) {
  const TransformInfo& info = node.transformInfo;
  Vector3f d;
  float intensity = light.GetIntensity();
  if (light.GetType() == kLightKindDirectional) {
    d = -light.GetWorldForward();
  } else {
    const Vector3f toLight = light.GetWorldPosition() - info.worldAABB.m_Center;
    d = NormalizeSafe(toLight);
    const float range2 = light.GetRange() * light.GetRange();
    // Squared half diagonal of the object's box in world units. An object larger than the light's
    // range gets less: with range 5 and e = 100 the intensity is multiplied by 25/100. Using the
    // larger of e and dist2 below keeps a light near the centre from counting at full strength for
    // the whole object.
    const float e = SqrMagnitude(info.localAABB.m_Extent * (1.0f / info.invScale));
    const float dist2 = SqrMagnitude(toLight);
    if (e > range2) intensity *= range2 / e;
    intensity *= light.AttenuationAt(std::max(e, dist2));
  }
  const ColorRGBAf c = ConvertToActiveColorSpace(light.GetColor()) * intensity;
  const float x = d.x, y = d.y, z = d.z;
  const float basis[9] = {0.2820948f,
                          -0.48860252f * y,
                          0.48860252f * z,
                          -0.48860252f * x,
                          1.0925485f * x * y,
                          -1.0925485f * y * z,
                          0.9461747f * (z * z - 0.33333334f),
                          -1.0925485f * x * z,
                          0.54627424f * (x * x - y * y)};
  const float f = 2.0f * weight * 2.956793f;
  for (int k = 0; k < 9; ++k) {
    sh[k * 3 + 0] += basis[k] * c.r * f;
    sh[k * 3 + 1] += basis[k] * c.g * f;
    sh[k * 3 + 2] += basis[k] * c.b * f;
  }
}

namespace {

template <typename T>
void AppendBytes(LightBuffer& out, const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

// Appends the light-side values that FindForwardLightsForObject reads, so that a change in them
// shows in the bytes. A light property newly used in that choice must be added here too. With
// light probes present nothing is written and the result is false, since probe state is not part
// of the bytes.
bool LightManager::AppendForwardChoiceInputs(LightBuffer& out) const {
  LightProbes* probes = GetLightProbes();
  if (probes != nullptr && probes->GetTetrahedronCount() > 0) return false;
  AppendBytes(out, m_MainLight);
  AppendBytes(out, m_MainLight != nullptr ? m_MainLight->GetCullingMask() : 0u);
  AppendBytes(out, m_MainLight != nullptr ? m_MainLight->GetCookie() : nullptr);
  AppendBytes(out, m_MainLight != nullptr ? m_MainLight->GetBakeStatus() : 0);
  AppendBytes(out, GetActiveColorSpace());
  for (const VisibleLight& v : m_VisibleLights) {
    Light& light = *v.light;
    AppendBytes(out, v.light);
    AppendBytes(out, static_cast<uint8_t>(v.visible));
    AppendBytes(out, v.bounds);
    AppendBytes(out, light.GetBakeStatus());
    AppendBytes(out, light.GetCullingMask());
    AppendBytes(out, static_cast<uint8_t>(light.HasEffect()));
    AppendBytes(out, light.GetType());
    AppendBytes(out, light.GetWorldPosition());
    AppendBytes(out, light.GetWorldForward());
    AppendBytes(out, light.GetWorldToLocalMatrix());
    AppendBytes(out, light.GetRange());
    AppendBytes(out, light.GetCotanHalfSpotAngle());
    AppendBytes(out, light.GetColor());
    AppendBytes(out, light.GetIntensity());
    AppendBytes(out, light.GetShadowType());
    AppendBytes(out, light.GetRenderMode());
    AppendBytes(out, light.GetCookie());
  }
  return true;
}

// Splits the ranked lights into a main light, pixel lights, up to four vertex lights and spherical
// harmonics for the rest; with vertexLitOnly they are all vertex lights. The block is followed by
// the light pointers, pixel lights first. An offset is returned because the next append can move
// the buffer.
size_t LightManager::FindForwardLightsForObject(const VisibleNode& node, bool lightmapped,
                                                bool dualLightmaps, bool vertexLitOnly,
                                                int pixelLightCount, bool noAdditionalPass,
                                                const ColorRGBAf& ambient, LightBuffer& out,
                                                LightBuffer& scratch) const {
  // Without probes in the scene the renderer's own probe switch is not looked at.
  LightProbes* probes = GetLightProbes();
  const bool sceneHasProbes = probes != nullptr && probes->GetTetrahedronCount() > 0;
  Renderer* renderer = sceneHasProbes ? dynamic_cast<Renderer*>(node.renderer) : nullptr;
  const bool useProbes = renderer != nullptr &&
                         node.renderer->GetRendererType() != kNoProbesRendererType &&
                         renderer->GetUseLightProbes();
  const bool probeBaked = useProbes && !dualLightmaps;
  const uint32_t layerMask = LayerMaskOf(node);
  const size_t scratchStart = scratch.size();
  const int count = FindLightsForObject(node, layerMask, lightmapped || probeBaked, scratch);
  const LightCandidate* candidates =
      reinterpret_cast<const LightCandidate*>(scratch.data() + scratchStart);

  // Room for the block and every candidate plus the duplicated cut-off light.
  const size_t offset = out.size();
  out.resize(offset + sizeof(ObjectForwardLights) + sizeof(Light*) * (count + 1));
  ObjectForwardLights block;
  std::memset(block.sh, 0, sizeof(block.sh));
  block.mainLight = nullptr;
  block.addLightCount = 0;
  block.vertexLightCount = 0;
  block.lastAddLightBlend = 1.0f;
  block.lastVertexLightBlend = 1.0f;
  Light** addLights = reinterpret_cast<Light**>(out.data() + offset + sizeof(ObjectForwardLights));
  ForwardChoice choice;

  if (vertexLitOnly) {
    const int n = std::min(count, MaxVertexLitLights());
    for (int i = 0; i < n; ++i) addLights[i] = candidates[i].light;
    block.vertexLightCount = n;
  } else {
    if (Light* main = m_MainLight; main != nullptr && (main->GetCullingMask() & layerMask) != 0 &&
                                   main->GetCookie() == nullptr &&
                                   !(probeBaked && main->GetBakeStatus() == 1))
      block.mainLight = main;
    // 3.5449078 times the first basis value in AccumulateLightSH, 0.2820948, is 1, so the constant
    // term stands for the ambient colour itself.
    block.sh[0] = ambient.r * 3.5449078f;
    block.sh[1] = ambient.g * 3.5449078f;
    block.sh[2] = ambient.b * 3.5449078f;
    int cutoff = -1;
    for (int j = 0; j < count; ++j) {
      Light* light = candidates[j].light;
      const bool realtimeOnLightmap = lightmapped && light->GetBakeStatus() == 0;
      const int mode = light->GetRenderMode();
      const bool directional = light->GetType() == kLightKindDirectional;
      if (light == block.mainLight && !realtimeOnLightmap) continue;
      bool pixel;
      if (block.mainLight == nullptr && directional && mode == kLightRenderNotImportant) {
        pixel = false;
      } else if (block.mainLight == nullptr && directional && light->GetCookie() == nullptr &&
                 !realtimeOnLightmap) {
        // Candidates come in falling importance, so the strongest directional light without a
        // cookie takes the place of a scene main light that does not apply here.
        block.mainLight = light;
        continue;
      } else if (mode == kLightRenderImportant) {
        pixel = true;
      } else if (mode == kLightRenderNotImportant) {
        pixel = false;
      } else {
        // Important lights are taken above regardless of the limit, but they still use up its
        // slots.
        pixel = block.addLightCount < pixelLightCount;
      }
      if (pixel && !noAdditionalPass) {
        if (!candidates[j].visible) continue;
        addLights[block.addLightCount++] = light;
        // The light that fills the last pixel slot is the one to fade. With a limit of 2 and
        // visible automatic point lights A, B and C, A and B become pixel lights, C a vertex
        // light, and cutoff is 1.
        if (block.addLightCount == pixelLightCount && mode != kLightRenderImportant) cutoff = j;
        continue;
      }
      if (lightmapped) continue;
      if (directional || choice.vertexCount == kMaxForwardVertexLights)
        AccumulateLightSH(node, *light, block.sh, 1.0f);
      else
        choice.vertex[choice.vertexCount++] = light;
    }
    int lastVertexIndex = block.addLightCount + choice.vertexCount - 1;
    const float fade = ComputeLightFade(candidates, count, cutoff);
    if (fade >= 0.0f) {
      block.lastAddLightBlend = fade;
      if (!lightmapped) {
        // The cut-off light stays a pixel light with blend fade. A directional one puts the
        // remaining 1 - fade into the harmonics; another kind is repeated as the first vertex
        // light.
        Light* light = candidates[cutoff].light;
        if (light->GetType() == kLightKindDirectional) {
          AccumulateLightSH(node, *light, block.sh, 1.0f - fade);
        } else {
          std::memmove(choice.vertex + 1, choice.vertex, sizeof(Light*) * choice.vertexCount);
          choice.vertex[0] = light;
          // A fifth vertex light falls off the end and the last index moves back with it: with 2
          // pixel and 4 vertex lights it goes from 5 to 4.
          if (++choice.vertexCount > kMaxForwardVertexLights) {
            choice.vertexCount = kMaxForwardVertexLights;
            --lastVertexIndex;
          }
        }
      }
    }
    if (choice.vertexCount > 0) {
      const float vertexFade = ComputeLightFade(candidates, count, lastVertexIndex);
      block.lastVertexLightBlend = vertexFade >= 0.0f ? vertexFade : 1.0f;
    }
    for (int i = 0; i < choice.vertexCount; ++i)
      addLights[block.addLightCount + i] = choice.vertex[i];
    block.vertexLightCount = choice.vertexCount;
  }

  if (useProbes) {
    float probeSH[27];
    probes->InterpolateForRenderer(
        renderer->GetLightProbeInterpolationPosition(&node.transformInfo.worldAABB), *renderer,
        probeSH);
    for (int i = 0; i < 27; ++i) block.sh[i] += probeSH[i];
  }
  // The block is filled in a local copy and written last; then out shrinks to the size in use and
  // scratch to its length on entry.
  std::memcpy(out.data() + offset, &block, sizeof(block));
  out.resize(offset + block.GetSize());
  scratch.resize(scratchStart);
  return offset;
}

// Writes a count followed by that many light pointers, most important first, so the device limit
// cuts off the weakest.
size_t LightManager::FindVertexLightsForObject(const VisibleNode& node, bool lightmapped,
                                               LightBuffer& out, LightBuffer& scratch) const {
  const size_t scratchStart = scratch.size();
  const int count = FindLightsForObject(node, LayerMaskOf(node), lightmapped, scratch);
  const LightCandidate* candidates =
      reinterpret_cast<const LightCandidate*>(scratch.data() + scratchStart);
  const int n = std::min(count, MaxVertexLitLights());
  const size_t offset = out.size();
  out.resize(offset + sizeof(ObjectVertexLights) + sizeof(Light*) * n);
  ObjectVertexLights header;
  header.count = n;
  std::memcpy(out.data() + offset, &header, sizeof(header));
  Light** lights = reinterpret_cast<Light**>(out.data() + offset + sizeof(ObjectVertexLights));
  for (int i = 0; i < n; ++i) lights[i] = candidates[i].light;
  scratch.resize(scratchStart);
  return offset;
}

// The manager lives inside the render settings, so the result is null while there are none and
// callers have to check it.
LightManager* GetLightManagerPtr() {
  RenderSettings* settings = GetRenderSettings();
  return settings != nullptr ? &settings->GetLightManager() : nullptr;
}
