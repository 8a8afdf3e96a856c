/*
 * Keeps one table of flare sources and, for each registered camera, a list of visibilities between
 * 0 and 1. A source's handle is its index in the table and in each of those lists, so they have to
 * grow together. Drawing for the active camera first moves its visibilities towards seen or
 * hidden, using ray tests, then draws the flares still above zero with brightness scaled by
 * visibility. A camera that was not added gets no flares.
 */
#include "effects/FlareManager.h"

#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraUtility.h"
#include "camera/RenderManager.h"
#include "dynamics/PhysicsManager.h"
#include "effects/Flare.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "input/TimeManager.h"
#include "resources/BuiltinResourceManager.h"
#include "shaderlab/PropertySheet.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/Texture.h"

namespace {

PPtr<Korva::Material> gFlareMaterial;

Korva::Material* FlareMaterial() {
  // The material is made on first use and made again if the stored pointer no longer resolves. A
  // missing shader gives null, and RenderFlares then draws nothing.
  if (Korva::Material* material = gFlareMaterial.Dereference()) return material;
  Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-Flare.shader");
  if (shader == nullptr) return nullptr;
  Korva::Material* material = Korva::Material::CreateMaterial(*shader, 13);
  gFlareMaterial = PPtr<Korva::Material>(material);
  return material;
}

// Whether anything the source does not ignore lies on the ray from the camera to it.
bool Occluded(const Vector3f& origin, const Vector3f& direction, float length, UInt32 mask) {
  PhysicsManager* physics = GetPhysicsManagerPtr();
  // Without a physics manager nothing blocks a flare.
  return physics != nullptr && physics->RaycastTest(origin, direction, length, mask);
}

}  // namespace

FlareManager& GetFlareManager() {
  static FlareManager manager;
  return manager;
}

int FlareManager::AddFlare() {
  for (size_t i = 0; i < m_Flares.size(); ++i) {
    if (m_Flares[i].used) continue;
    m_Flares[i] = FlareEntry();
    // The slot's last owner may have left a visibility behind; zeroing it makes the new flare fade
    // in from nothing.
    for (auto& [camera, visibility] : m_Visibility) visibility[i] = 0.0f;
    return static_cast<int>(i);
  }
  m_Flares.push_back(FlareEntry());
  // Each camera's list grows with the table, or the new index would lie past its end.
  for (auto& [camera, visibility] : m_Visibility) visibility.push_back(0.0f);
  return static_cast<int>(m_Flares.size()) - 1;
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional,
                               float brightness, const ColorRGBAf& color, UInt32 layerMask,
                               UInt32 ignoreLayers) {
  // Handles outside the table, such as -1, are ignored.
  if (handle < 0 || handle >= static_cast<int>(m_Flares.size())) return;
  FlareEntry& e = m_Flares[static_cast<size_t>(handle)];
  e.flare = PPtr<Flare>(flare);
  e.position = position;
  e.directional = directional;
  e.brightness = brightness;
  e.color = color;
  e.layerMask = layerMask;
  e.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int handle) {
  // The slot is marked free, not erased, because erasing would shift the later entries and break
  // the handles their owners hold.
  if (handle >= 0 && handle < static_cast<int>(m_Flares.size()))
    m_Flares[static_cast<size_t>(handle)].used = false;
}

void FlareManager::AddCamera(Camera& camera) {
  // Sized to the current table and all zero, so flares fade in on a new camera; adding a camera
  // again restarts the fade.
  m_Visibility[&camera].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera) { m_Visibility.erase(&camera); }

const std::vector<float>* FlareManager::GetVisibilities(const Camera& camera) const {
  auto found = m_Visibility.find(&camera);
  return found != m_Visibility.end() ? &found->second : nullptr;
}

void FlareManager::UpdateVisibility(Camera& camera, float deltaTime) {
  auto found = m_Visibility.find(&camera);
  if (found == m_Visibility.end()) return;
  std::vector<float>& visibility = found->second;
  // A full fade in takes a third of a second, and fading out, at half the step, two thirds. A
  // frame of 0.02 s adds 0.06 or takes off 0.03.
  const float step = 3.0f * deltaTime;
  const float far = camera.GetFar();
  const Vector3f eye = camera.GetPosition();
  for (size_t i = 0; i < m_Flares.size() && i < visibility.size(); ++i) {
    const FlareEntry& e = m_Flares[i];
    // Skips free slots and sources whose own layer is ignored: layer 3 has mask 8, and an ignore
    // mask containing 8 leaves 0.
    if (!e.used || (e.layerMask & ~e.ignoreLayers) == 0) continue;
    const Vector3f point = e.directional ? eye + e.position : e.position;
    const Vector3f viewport = camera.WorldToViewportPoint(point);
    float target = 0.0f;
    // Only a source in front of the camera and nearer than the far plane can be seen: the
    // viewport test alone passes sources beyond the far plane and, mirrored, behind the camera.
    const bool inDepth = viewport.z > 0.0f && (e.directional || viewport.z < far);
    if (inDepth && viewport.x > 0 && viewport.x < 1 && viewport.y > 0 && viewport.y < 1) {
      Vector3f direction;
      float length;
      if (e.directional) {
        // The stored vector is the way the light travels, so the ray runs against it, for a fixed
        // length because the source has no place in the world.
        direction = e.position * -1.0f;
        length = kDirectionalRayLength;
      } else {
        const Vector3f toSource = e.position - eye;
        length = Magnitude(toSource);
        // A source exactly at the eye has no direction; the fallback avoids dividing by zero.
        direction = length > 0 ? toSource / length : Vector3f(0, 0, 1);
      }
      // Only layers outside the ignore mask can block: a mask of 6 lets the ray pass objects on
      // layers 1 and 2.
      target = Occluded(eye, direction, length, ~e.ignoreLayers) ? 0.0f : 1.0f;
    }
    float& v = visibility[i];
    // The target is 0 or 1, so the clamps stop the fade exactly on it: 0.98 + 0.06 becomes 1, not
    // 1.04.
    if (v < target)
      v = std::min(v + step, 1.0f);
    else if (v > target)
      v = std::max(v - step * 0.5f, 0.0f);
  }
}

void FlareManager::RenderFlares() {
  RenderManager* manager = GetRenderManagerPtr();
  Camera* camera = manager != nullptr ? manager->GetActiveCamera() : nullptr;
  // Also rules out a camera without a visibility list, which the dereference below relies on.
  if (camera == nullptr || GetVisibilities(*camera) == nullptr) return;
  TimeManager* time = GetTimeManagerPtr();
  UpdateVisibility(*camera, time != nullptr ? time->GetDeltaTime() : 0.0f);
  const std::vector<float>& visibility = *GetVisibilities(*camera);

  Korva::Material* material = FlareMaterial();
  if (material == nullptr || material->GetShader() == nullptr) return;
  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f savedView = device.GetViewMatrix();
  const Matrix4x4f savedWorld = device.GetWorldMatrix();
  // The vertices are written in camera space, so the view transform must not be applied again.
  device.SetViewMatrix(Matrix4x4f::kIdentity);
  const Matrix4x4f& m = camera->GetWorldToCameraMatrix();
  const float n = camera->GetNear();
  static const ShaderLab::PropertyName flareTexture("_FlareTexture");
  Texture* previous = nullptr;
  const ChannelBindings* channels = nullptr;
  for (size_t i = 0; i < m_Flares.size() && i < visibility.size(); ++i) {
    const FlareEntry& e = m_Flares[i];
    if (!e.used || visibility[i] <= 0.0f) continue;
    Flare* flare = e.flare.Dereference();
    if (flare == nullptr) continue;
    // A directional source is placed against its direction at twice the near distance, 0.6 for a
    // near plane of 0.3, so it clears that plane when straight ahead. MultiplyVector3 leaves out
    // the camera's translation. The short distance does not shrink the flare, whose quads scale
    // with depth.
    const Vector3f p =
        e.directional ? m.MultiplyVector3(e.position * (-2.0f * n)) : m.MultiplyPoint3(e.position);
    Texture* texture = flare->GetTexture();
    if (texture == nullptr) continue;
    // The pass is set again only when the texture changes, so neighbouring entries with the same
    // texture share it. The texture is stored first, so that it is in place when the pass is set.
    if (texture != previous || channels == nullptr) {
      if (ShaderLab::g_GlobalProperties != nullptr)
        ShaderLab::g_GlobalProperties->SetTexture(flareTexture, texture);
      channels = material->SetPassWithShader(0, material->GetShader(), 0);
      previous = texture;
    }
    if (channels == nullptr) continue;
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // Must match what WriteVertices fills in, four vertices per element, as it gets no buffer size
    // to check against.
    const uint32_t count = static_cast<uint32_t>(4 * flare->GetElements().size());
    const uint32_t mask =
        kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
    if (count == 0 || !vbo.GetChunk(mask, count, 0, kDrawQuads, &vertices, nullptr)) continue;
    const int written = flare->WriteVertices(p, visibility[i] * e.brightness, e.color, vertices);
    vbo.ReleaseChunk(static_cast<uint32_t>(written), 0);
    vbo.DrawChunk(*channels);
  }
  // The loop has no early return, so both saved matrices are put back however many flares were
  // skipped.
  device.SetViewMatrix(savedView);
  device.SetWorldMatrix(savedWorld);
}
