// Internal calls of KorvaEngine.SkinnedMeshRenderer: its mesh and its bone list.
#include <mono/metadata/object.h>

#include <vector>

#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "meshrenderers/SkinnedMeshRenderer.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"

MonoObject* SkinnedMeshRenderer_CUSTOM_get_sharedMesh(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<SkinnedMeshRenderer>(self).GetSharedMesh().Dereference());
}

void SkinnedMeshRenderer_CUSTOM_set_sharedMesh(MonoObject* self, MonoObject* value) {
  GetThisOrRaise<SkinnedMeshRenderer>(self).SetSharedMesh(
      PPtr<Mesh>(ScriptingObjectToNative<Mesh>(value)));
}

// Each bone is kept by the instance id its wrapper carries, without resolving it (a bone may
// be loaded later); a null element is no bone, a null array an empty list.
void SkinnedMeshRenderer_CUSTOM_set_bones(MonoObject* self, MonoArray* value) {
  SkinnedMeshRenderer& renderer = GetThisOrRaise<SkinnedMeshRenderer>(self);
  std::vector<PPtr<Transform>> bones;
  const uintptr_t count = value != nullptr ? mono_array_length(value) : 0;
  bones.reserve(count);
  for (uintptr_t i = 0; i < count; ++i) {
    MonoObject* bone = mono_array_get(value, MonoObject*, i);
    bones.emplace_back(bone != nullptr ? GetWrapperInstanceID(bone) : 0);
  }
  renderer.SetBones(bones);
}
