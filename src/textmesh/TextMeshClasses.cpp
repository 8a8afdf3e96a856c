/*
 * Installs callbacks for TextMesh: one registers the class once, the others set and clear its font
 * refresh hook and message callback.
 */
#include "textmesh/TextMeshClasses.h"

#include "serialize/TransferFunctions.h"
#include "textmesh/TextMesh.h"

namespace {

void RegisterTextMesh() {
  if (Object::GetClassInfo(TextMesh::kClassID) != nullptr) return;
  RegisterClassWithTransfer<TextMesh>();
}

}  // namespace

void RegisterTextMeshClasses() {
  Object::ReplaceClassCallbacks(TextMesh::kClassID, &RegisterTextMesh, &TextMesh::InitializeClass,
                                &TextMesh::CleanupClass);
}
