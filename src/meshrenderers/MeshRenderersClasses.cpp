#include "meshrenderers/MeshRenderersClasses.h"

#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "meshrenderers/MeshRenderer.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"

namespace {

template <class T>
void Register() {
  if (Object::GetClassInfo(T::kClassID) != nullptr) return;
  RegisterClassWithTransfer<T>();
}

}  // namespace

void RegisterMeshRenderersClasses() {
  Object::ReplaceClassCallbacks(MeshFilter::kClassID, &Register<MeshFilter>,
                                &MeshFilter::InitializeClass, nullptr);
  Object::ReplaceClassCallbacks(MeshRenderer::kClassID, &Register<MeshRenderer>,
                                &MeshRenderer::InitializeClass, &MeshRenderer::CleanupClass);
}
