/*
 * Hands the object model two callbacks for Mesh: one registers the class and its transfer passes
 * once, the other installs device skinning.
 */
#include "mesh/MeshClasses.h"

#include "mesh/Mesh.h"
#include "mesh/MeshSkinning.h"

namespace {

void RegisterMesh() {
  if (Object::GetClassInfo(Mesh::kClassID) != nullptr) return;
  Mesh::RegisterClass();
  RegisterMeshTransferFunctions();
}

void InitializeMesh() { MeshSkinning::InstallDeviceSkinning(); }

}  // namespace

void RegisterMeshClasses() {
  Object::ReplaceClassCallbacks(Mesh::kClassID, &RegisterMesh, &InitializeMesh, nullptr);
}
