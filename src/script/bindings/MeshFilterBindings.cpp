// Internal calls of KorvaEngine.MeshFilter: the mesh its object shows.
#include <mono/metadata/object.h>

#include "mesh/Mesh.h"
#include "meshrenderers/MeshFilter.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"

MonoObject* MeshFilter_CUSTOM_get_sharedMesh(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<MeshFilter>(self).GetSharedMesh().Dereference());
}

void MeshFilter_CUSTOM_set_sharedMesh(MonoObject* self, MonoObject* value) {
  GetThisOrRaise<MeshFilter>(self).SetSharedMesh(PPtr<Mesh>(ScriptingObjectToNative<Mesh>(value)));
}

// The filter shows the given mesh itself: a script that sets it owns that mesh.
void MeshFilter_CUSTOM_set_mesh(MonoObject* self, MonoObject* value) {
  MeshFilter_CUSTOM_set_sharedMesh(self, value);
}
