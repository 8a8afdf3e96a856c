/*
 * Hands the class system the callbacks of the mesh filter and the two mesh renderers through
 * Object::ReplaceClassCallbacks: one to register, one to initialize and one to clean up. The mesh
 * filter's initializer also installs the services through which primitive creation looks up
 * built-in resources and sets a mesh or a material. Its cleanup puts default-constructed services
 * back in their place.
 */
#include "meshrenderers/MeshRenderersClasses.h"

#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderer.h"
#include "meshrenderers/SkinnedMeshRenderer.h"
#include "renderer/PlaceholderRenderer.h"
#include "resources/BuiltinResourceManager.h"
#include "scene/PrimitiveCreation.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"

static_assert(MeshRenderer::kClassID == DerivedRendererClassID::kMeshRenderer,
              "the renderer area's stand-in takes this id");
static_assert(SkinnedMeshRenderer::kClassID == DerivedRendererClassID::kSkinnedMeshRenderer,
              "the renderer area's stand-in takes this id");

namespace {

template <class T>
void Register() {
  // A class id that already has class info is left as it is, so a repeated call does not register
  // the class twice.
  if (Object::GetClassInfo(T::kClassID) != nullptr) return;
  RegisterClassWithTransfer<T>();
}

// Primitive shapes get the built-in mesh into their real mesh filter and the default material
// into their real mesh renderer.
void InstallPrimitiveServices() {
  PrimitiveServices services;
  services.getBuiltinResource = [](int classID, const char* name) -> Object* {
    return GetBuiltinResourceManager().GetResource(classID, name);
  };
  services.setSharedMesh = [](Korva::Component& component, SInt32 mesh) {
    // The cast gives null for a component that is not a MeshFilter, which is then left alone.
    if (auto* filter = dynamic_cast<MeshFilter*>(&component))
      filter->SetSharedMesh(PPtr<Mesh>(mesh));
  };
  services.setMaterial = [](Korva::Component& component, SInt32 material, int index) {
    auto* renderer = dynamic_cast<Renderer*>(&component);
    if (renderer == nullptr || index < 0) return;
    // The material slots only grow here: index 2 on a renderer with one material first raises the
    // count to 3, while a count that is already larger stays.
    if (index >= renderer->GetMaterialCount()) renderer->SetMaterialCount(index + 1);
    renderer->SetMaterialPPtr(index, PPtr<Korva::Material>(material));
  };
  SetPrimitiveServices(services);
}

void InitializeMeshFilter() {
  MeshFilter::InitializeClass();
  InstallPrimitiveServices();
}

void CleanupMeshFilter() { SetPrimitiveServices(PrimitiveServices()); }

}  // namespace

void RegisterMeshRenderersClasses() {
  Object::ReplaceClassCallbacks(MeshFilter::kClassID, &Register<MeshFilter>, &InitializeMeshFilter,
                                &CleanupMeshFilter);
  Object::ReplaceClassCallbacks(MeshRenderer::kClassID, &Register<MeshRenderer>,
                                &MeshRenderer::InitializeClass, &MeshRenderer::CleanupClass);
  Object::ReplaceClassCallbacks(SkinnedMeshRenderer::kClassID, &Register<SkinnedMeshRenderer>,
                                &SkinnedMeshRenderer::InitializeClass,
                                &SkinnedMeshRenderer::CleanupClass);
}
