// Internal calls of KorvaEngine.Renderer.
#include <cmath>
#include <vector>

#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "renderer/Renderer.h"
#include "script/InternalCalls.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"
#include "shaders/Material.h"

namespace {

// Lets scripts read and replace a renderer's materials, switch it on or off and ask for its
// bounds. Each entry point first resolves the managed object to its native renderer, raising when
// there is none. The two material setters share one helper that stores an instance id in slot 0,
// while the getters differ: the plain ones go through GetInstantiatedMaterial, the shared ones
// hand out what the slot refers to. Bounds are tested before use and have two fallbacks.
Renderer& This(MonoObject* self) { return GetThisOrRaise<Renderer>(self); }

MonoClass* MaterialClass() { return FindClassInAllAssemblies("KorvaEngine", "Material"); }

// Accepts a box only if all six numbers are finite and no extent is negative. A flat box with
// extent (1, 0, 2) passes, while (1, -0.5, 2) is refused although it is finite.
bool IsUsable(const AABB& box) {
  const float values[] = {box.m_Center.x, box.m_Center.y, box.m_Center.z,
                          box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return box.m_Extent.x >= 0.0f && box.m_Extent.y >= 0.0f && box.m_Extent.z >= 0.0f;
}

// Both material setters: at least one slot, then the managed material's instance id as it is
// (0 for null) in slot 0.
void SetFirstMaterial(MonoObject* self, MonoObject* material) {
  Renderer& renderer = This(self);
  // Slot 0 has to exist before it is written. A renderer with no slots grows to one; one with
  // three keeps all three, and slots 1 and 2 stay as they are.
  if (renderer.GetMaterialCount() < 1) renderer.SetMaterialCount(1);
  renderer.SetMaterialPPtr(
      0, PPtr<Korva::Material>(material != nullptr ? GetWrapperInstanceID(material) : 0));
}

}  // namespace

MonoBoolean Renderer_CUSTOM_get_enabled(MonoObject* self) {
  return This(self).GetEnabled() ? 1 : 0;
}

// Joins or leaves the scene and the renderer list as the flag says.
void Renderer_CUSTOM_set_enabled(MonoObject* self, MonoBoolean value) {
  This(self).SetEnabled(value != 0);
}

// Reads through GetInstantiatedMaterial, unlike the shared getter, so the two may give a script
// different objects for the same slot.
MonoObject* Renderer_CUSTOM_get_material(MonoObject* self) {
  return GetMonoWrapper(This(self).GetInstantiatedMaterial(0));
}

void Renderer_CUSTOM_set_material(MonoObject* self, MonoObject* value) {
  SetFirstMaterial(self, value);
}

MonoObject* Renderer_CUSTOM_get_sharedMaterial(MonoObject* self) {
  Renderer& renderer = This(self);
  // Without slots there is no slot 0 to read, so the answer is null.
  if (renderer.GetMaterialCount() == 0) return nullptr;
  return GetMonoWrapper(renderer.GetMaterial(0).Dereference());
}

void Renderer_CUSTOM_set_sharedMaterial(MonoObject* self, MonoObject* value) {
  SetFirstMaterial(self, value);
}

MonoArray* Renderer_CUSTOM_get_materials(MonoObject* self) {
  Renderer& renderer = This(self);
  // One element per slot, in slot order, so index i in the script's array is slot i here. No slots
  // gives an empty array.
  std::vector<Object*> materials(static_cast<size_t>(renderer.GetMaterialCount()));
  for (size_t i = 0; i < materials.size(); ++i)
    materials[i] = renderer.GetInstantiatedMaterial(static_cast<int>(i));
  return NewMonoArrayOfWrappers(MaterialClass(), materials);
}

MonoArray* Renderer_CUSTOM_get_sharedMaterials(MonoObject* self) {
  Renderer& renderer = This(self);
  std::vector<Object*> materials(static_cast<size_t>(renderer.GetMaterialCount()));
  // Resolves the slot's own reference without going through GetInstantiatedMaterial.
  for (size_t i = 0; i < materials.size(); ++i)
    materials[i] = renderer.GetMaterial(static_cast<int>(i)).Dereference();
  return NewMonoArrayOfWrappers(MaterialClass(), materials);
}

// The renderer's own world bounds; when those are unusable, the bounds of its object's mesh
// filter's mesh in world space; else an empty box at the origin.
AABB Renderer_CUSTOM_get_bounds(MonoObject* self) {
  Renderer& renderer = This(self);
  Korva::GameObject* gameObject = renderer.GetGameObjectPtr();
  // The world bounds are asked for only once a transform is known to exist. The mesh fallback
  // below relies on this test too, as it uses the transform without checking it again.
  if (gameObject == nullptr || gameObject->QueryComponent<Transform>() == nullptr)
    return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  const AABB& world = renderer.GetWorldAABB();
  if (IsUsable(world)) return world;
  // The mesh box is in local space, so it is carried through the local-to-world matrix to match
  // what the first path returns.
  if (MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
    if (Mesh* mesh = filter->GetSharedMesh().Dereference())
      return TransformAABBByMatrix(
          mesh->GetLocalAABB(), gameObject->QueryComponent<Transform>()->GetLocalToWorldMatrix());
  return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}
