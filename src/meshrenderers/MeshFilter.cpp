/*
 * Keeps the mesh renderer beside this component supplied with its mesh. Loading and the message
 * for an added component both end in AssignMeshToRenderer, so the order in which the two
 * components appear does not matter.
 */
#include "meshrenderers/MeshFilter.h"

#include "baseclasses/MessageHandler.h"
#include "mesh/Mesh.h"
#include "meshrenderers/MeshRenderer.h"
#include "serialize/TransferNameConversions.h"

namespace {

void OnDidAddComponent(Object* receiver, int, MessageData&) {
  static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

MeshRenderer* SiblingRenderer(Korva::Component& component) {
  Korva::GameObject* go = component.GetGameObjectPtr();
  // A component without a scene object has no sibling, which callers treat like a missing
  // renderer.
  if (go == nullptr) return nullptr;
  return static_cast<MeshRenderer*>(go->QueryComponentExact(MeshRenderer::kClassID));
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(MeshFilter, false)

void MeshFilter::InitializeClass() {
  // Older files name the field and its type after the level-of-detail mesh it once was.
  RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
  RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
  RegisterMessageCallback(kClassID, kOnDidAddComponent, &OnDidAddComponent);
}

void MeshFilter::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh) {
  m_Mesh = mesh;
  // Passed on without comparing, unlike in AssignMeshToRenderer; the renderer itself ignores a
  // mesh it has already cached.
  if (MeshRenderer* renderer = SiblingRenderer(*this)) renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::AssignMeshToRenderer() {
  MeshRenderer* renderer = SiblingRenderer(*this);
  if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh) renderer->SetSharedMesh(m_Mesh);
}
