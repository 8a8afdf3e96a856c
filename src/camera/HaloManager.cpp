/*
 * Keeps a list of halos, identified by integer handles, and draws them as camera-facing shapes in
 * one dynamic triangle strip. Halo components and lights both feed the list: a component calls the
 * manager directly, a light goes through the installed effects object, which also forwards flare
 * calls. An entry is added first, then updated with position, color, size and layer mask, and
 * finally deleted by its handle. When rendering, the manager transforms the entries to camera
 * space, drops those the camera should not show, and draws the rest with a shared, lazily created
 * material.
 */
#include "camera/HaloManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "camera/Camera.h"
#include "camera/CameraUtility.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "lighting/Light.h"
#include "resources/BuiltinResourceManager.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace {

// One leading centre, nine pairs of centre and rim point, and two trailing centres: 1 + 18 + 2 =
// 21.
constexpr int kVerticesPerHalo = 21;
// A strip of 21 vertices forms 19 triangles; eight of them have area, the others are degenerate.
constexpr int kPrimitivesPerHalo = 19;

// Written straight into the vertex chunk, so the field order and the 24 bytes (12 + 4 + 8) must
// match the position, color and first texture coordinate channels requested when rendering.
struct HaloVertex {
  Vector3f position;
  ColorRGBA32 color;
  float uv[2];
};
static_assert(sizeof(HaloVertex) == 24);

PPtr<Korva::Material> gHaloMaterial;

// Creates the material on first use and again if the cached one no longer resolves. Returns null
// when the built-in shader is not found, and the caller then draws nothing.
Korva::Material* HaloMaterial() {
  if (Korva::Material* material = gHaloMaterial.Dereference()) return material;
  Shader* shader = GetBuiltinResourceManager().GetResource<Shader>("Internal-Halo.shader");
  if (shader == nullptr) return nullptr;
  Korva::Material* material = Korva::Material::CreateMaterial(*shader, 13);
  gHaloMaterial = PPtr<Korva::Material>(material);
  return material;
}

// Layer 3 gives mask 8. A layer of 32 or more gives 0, which matches no camera and avoids an
// undefined shift; without a game object, layer 0 is assumed.
UInt32 LayerMaskOf(Korva::Component& component) {
  Korva::GameObject* go = component.GetGameObjectPtr();
  const UInt32 layer = go != nullptr ? go->GetLayer() : 0;
  return layer < 32 ? (1u << layer) : 0u;
}

LightEffectManagers* gFlares = nullptr;

// What lights ask of halos, and of flares through the installed flare managers.
class HaloEffects final : public LightEffectManagers {
 public:
  // Without a manager the handle is 0. Real handles start at 1, so later updates or deletes with 0
  // find nothing.
  int AddHalo() override {
    HaloManager* manager = GetHaloManagerPtr();
    return manager != nullptr ? manager->AddHalo() : 0;
  }
  void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                  UInt32 layerMask) override {
    if (HaloManager* manager = GetHaloManagerPtr())
      manager->UpdateHalo(handle, position, color, size, layerMask);
  }
  void DeleteHalo(int handle) override {
    if (HaloManager* manager = GetHaloManagerPtr()) manager->DeleteHalo(handle);
  }
  int AddFlare() override { return gFlares != nullptr ? gFlares->AddFlare() : -1; }
  void UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional,
                   float brightness, const ColorRGBAf& color, UInt32 layerMask,
                   UInt32 ignoreLayers) override {
    if (gFlares != nullptr)
      gFlares->UpdateFlare(handle, flare, position, directional, brightness, color, layerMask,
                           ignoreLayers);
  }
  void DeleteFlare(int handle) override {
    if (gFlares != nullptr) gFlares->DeleteFlare(handle);
  }
};
HaloEffects gHaloEffects;

}  // namespace

IMPLEMENT_OBJECT_CLASS(HaloManager, false)
IMPLEMENT_OBJECT_CLASS(Halo, false)
IMPLEMENT_OBJECT_CLASS(HaloLayer, false)

HaloManager* GetHaloManagerPtr() {
  return dynamic_cast<HaloManager*>(GetManagerFromContext(kHaloManagerSlot));
}

void SetLightFlareManagers(LightEffectManagers* flares) { gFlares = flares; }

// The installed object is a global, so the pointer handed to the lights stays valid while the
// program runs.
void HaloManager::InitializeClass() { SetLightEffectManagers(&gHaloEffects); }

// The render manager holds a raw pointer to this object, so it must be withdrawn before the object
// goes away.
HaloManager::~HaloManager() {
  if (m_Registered)
    if (RenderManager* manager = GetRenderManagerPtr()) manager->UnregisterRenderable(this);
}

void HaloManager::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Loading can happen more than once, and the flag prevents a second registration. If no render
  // manager exists yet, the flag stays false and the next load tries again.
  if (!m_Registered)
    if (RenderManager* manager = GetRenderManagerPtr()) {
      manager->RegisterRenderable(kRenderQueue, this);
      m_Registered = true;
    }
  HaloMaterial();
}

int HaloManager::AddHalo() {
  HaloEntry entry;
  // One more than the last entry keeps the list sorted. Deleting the last entry frees its number
  // for reuse (1, 2, 3 without 3 gives 3 again), so an owner must drop its handle after deleting.
  entry.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
  m_Halos.push_back(entry);
  return entry.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color,
                             float size, UInt32 layerMask) {
  // Handles grow with every halo and deletes keep the order, so the entries stay sorted by
  // handle: every moving light finds its halo in log n.
  auto it = std::lower_bound(m_Halos.begin(), m_Halos.end(), handle,
                             [](const HaloEntry& e, int h) { return e.handle < h; });
  if (it == m_Halos.end() || it->handle != handle) return;
  it->position = position;
  it->color = color;
  it->size = size;
  it->layerMask = layerMask;
}

void HaloManager::DeleteHalo(int handle) {
  auto it = std::lower_bound(m_Halos.begin(), m_Halos.end(), handle,
                             [](const HaloEntry& e, int h) { return e.handle < h; });
  if (it != m_Halos.end() && it->handle == handle) m_Halos.erase(it);
}

// Here m takes world to camera space, and out needs room for 21 vertices for each of the first
// maxHalos entries. Skipped halos leave no gap, so the returned count tells how much of the buffer
// is filled. Entries past the limit are not considered, even if earlier ones were skipped.
int HaloManager::WriteHaloVertices(const Matrix4x4f& m, UInt32 cullingMask, int maxHalos,
                                   void* out) const {
  HaloVertex* v = static_cast<HaloVertex*>(out);
  int written = 0;
  const int n = std::min(static_cast<int>(m_Halos.size()), maxHalos);
  for (int i = 0; i < n; ++i) {
    const HaloEntry& e = m_Halos[static_cast<size_t>(i)];
    const Vector3f p = m.MultiplyPoint3(e.position);
    const float r = e.size;
    // The camera looks down negative z, so this drops halos that are behind it or closer than
    // their own radius.
    if (p.z > -r || (e.layerMask & cullingMask) == 0) continue;
    ColorRGBA32 color = e.color;
    if (p.z > -2.0f * r) {
      // Fades a halo out between two radii and one radius of distance. With r 2 and z -3, k is
      // floor(382.5 - 255 + 0.5) = 128, so a red of 200 becomes 100. A zero size cannot reach this
      // division, since z would have to be both at most 0 and above 0.
      const int k = static_cast<int>(std::floor(p.z * -255.0f / r - 255.0f + 0.5f));
      color = ColorRGBA32(
          static_cast<uint8_t>(color.r * k / 256), static_cast<uint8_t>(color.g * k / 256),
          static_cast<uint8_t>(color.b * k / 256), static_cast<uint8_t>(color.a * k / 256));
    }
    // The centre is lifted a third of the radius towards the camera, which makes the shape a
    // shallow pyramid instead of a flat square.
    const Vector3f c(p.x, p.y, p.z + 0.333f * r);
    const Vector3f rim[8] = {
        {p.x - r, p.y, p.z}, {p.x - r, p.y - r, p.z}, {p.x, p.y - r, p.z}, {p.x + r, p.y - r, p.z},
        {p.x + r, p.y, p.z}, {p.x + r, p.y + r, p.z}, {p.x, p.y + r, p.z}, {p.x - r, p.y + r, p.z}};
    const float rimUV[8][2] = {{0, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0},
                               {1, 0.5f}, {1, 1}, {0.5f, 1}, {0, 1}};
    auto put = [&](const Vector3f& position, float u, float w) {
      v->position = position;
      v->color = color;
      v->uv[0] = u;
      v->uv[1] = w;
      ++v;
    };
    // The extra centres here and at the end repeat a vertex, so the triangles joining one halo to
    // the next in the strip have no area.
    put(c, 0.5f, 0.5f);
    for (int k = 0; k < 9; ++k) {  // centre, rim point, ... closing on the first rim point
      put(c, 0.5f, 0.5f);
      put(rim[k % 8], rimUV[k % 8][0], rimUV[k % 8][1]);
    }
    put(c, 0.5f, 0.5f);
    put(c, 0.5f, 0.5f);
    ++written;
  }
  return written;
}

void HaloManager::RenderRenderable(const VisibleNodes&) {
  if (m_Halos.empty()) return;
  RenderManager* renderManager = GetRenderManagerPtr();
  Camera* camera = renderManager != nullptr ? renderManager->GetActiveCamera() : nullptr;
  Korva::Material* material = HaloMaterial();
  if (camera == nullptr || material == nullptr) return;
  // The chunk is reserved for the worst case, in which no halo is skipped; ReleaseChunk then
  // reports the vertices really written.
  const int n = std::min(static_cast<int>(m_Halos.size()), kMaxHalos);
  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  const uint32_t channels =
      kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
  if (!vbo.GetChunk(channels, static_cast<uint32_t>(kVerticesPerHalo * n), 0, kDrawTriangleStrip,
                    &vertices, nullptr))
    return;
  const int written =
      WriteHaloVertices(camera->GetWorldToCameraMatrix(), camera->GetCullingMask(), n, vertices);
  vbo.ReleaseChunk(static_cast<uint32_t>(kVerticesPerHalo * written), 0);
  SavedDeviceMatrices saved;
  SaveDeviceMatrices(saved);
  // The vertices are already in camera space, so view and world become identity while the camera's
  // projection stays in force. The view is set first because setting it resets the world matrix.
  device.SetViewMatrix(Matrix4x4f::kIdentity);
  device.SetWorldMatrix(Matrix4x4f::kIdentity);
  // Without bindings the draw is skipped, but the saved matrices are still restored below.
  if (const ChannelBindings* bindings = material->SetPassWithShader(0, material->GetShader(), 0))
    vbo.DrawChunk(*bindings, static_cast<uint32_t>(kPrimitivesPerHalo * written));
  RestoreDeviceMatrices(saved);
}

Halo::~Halo() = default;

void Halo::Reset() {
  Super::Reset();
  m_Color = ColorRGBA32(128, 128, 128, 255);
  m_Size = 5.0f;
}

void Halo::AddToManager() {
  HaloManager* manager = GetHaloManagerPtr();
  if (manager == nullptr) return;
  m_Handle = manager->AddHalo();
  // Sends the real values at once, so the new entry does not wait with its initial ones.
  Push();
}

void Halo::RemoveFromManager() {
  if (m_Handle != 0)
    if (HaloManager* manager = GetHaloManagerPtr()) manager->DeleteHalo(m_Handle);
  // Cleared even if the manager is gone, because the number may later belong to another halo.
  m_Handle = 0;
}

void Halo::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Refreshes a halo that is already in the list; one without a handle gets its values when it is
  // added.
  if ((mode & 1) == 0 && m_Handle != 0) Push();
}

// The manager stores copies, so a change of transform, color, size or layer shows only after
// another call. Without a transform the halo sits at the origin.
void Halo::Push() {
  HaloManager* manager = GetHaloManagerPtr();
  if (manager == nullptr || m_Handle == 0) return;
  Transform* transform = QueryComponent<Transform>();
  const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
  manager->UpdateHalo(m_Handle, position, m_Color, m_Size, LayerMaskOf(*this));
}
