// Internal calls of KorvaEngine.Mesh: the script side of the mesh editing operations.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <vector>

#include "core/Logging.h"
#include "math/ColorRGBA.h"
#include "math/Vector2f.h"
#include "math/Vector4f.h"
#include "mesh/Mesh.h"
#include "mesh/MeshCombiner.h"
#include "script/InternalCalls.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"

namespace {

// Moves mesh data between managed arrays and the native Mesh. Getters copy native data into a new
// managed array, so a script that edits the result must assign it back to change the mesh. Setters
// hand the mesh a pointer into the managed array together with its length, through ArrayData and
// the SetChannel and SetIndices helpers or directly. Many of the editing calls also raise a
// counter in the mesh's GetScriptWrites record before they do their work.
MonoClass* EngineClass(const char* name) { return FindClassInAllAssemblies("KorvaEngine", name); }

// A managed array of count elements of klass, filled from the strided source (null: empty).
template <class T>
MonoArray* NewArrayFrom(MonoClass* klass, StrideIterator<T> source, UInt32 count) {
  // With the count forced to zero, an absent channel gives an array of length 0, not one of
  // vertex-count default values.
  if (source.IsNull()) count = 0;
  MonoArray* array = mono_array_new(mono_domain_get(), klass, count);
  if (count > 0) {
    // Taken only when there is an element 0 to point at. T must have the size and layout of
    // klass's elements, since values are written straight into the array's storage.
    T* out = static_cast<T*>(GetMonoArrayElementAddress(array, sizeof(T), 0));
    // The source advances by its own stride while out advances by sizeof(T), so interleaved vertex
    // data comes out tightly packed.
    for (UInt32 i = 0; i < count; ++i, ++source) out[i] = *source;
  }
  return array;
}

// Overload for data that already lies contiguously. As above, nothing checks that T matches klass,
// so the caller must pair them correctly.
template <class T>
MonoArray* NewArrayFrom(MonoClass* klass, const T* source, size_t count) {
  MonoArray* array = mono_array_new(mono_domain_get(), klass, count);
  if (count > 0)
    std::copy(source, source + count,
              static_cast<T*>(GetMonoArrayElementAddress(array, sizeof(T), 0)));
  return array;
}

// Gives null for a null array and for an empty one alike, as neither has a first element. Callers
// pass the length separately, so a setter sees the same null pointer and zero count in both cases.
// elementSize must be the size of the managed element.
const void* ArrayData(MonoArray* array, int elementSize) {
  return array != nullptr && GetMonoArrayLength(array) > 0
             ? GetMonoArrayElementAddress(array, elementSize, 0)
             : nullptr;
}

MonoArray* IntArray(const TriangleIndices& indices) {
  // Copied through 32-bit values because the managed side expects an int array, whose elements
  // must match the type being copied.
  std::vector<SInt32> values(indices.begin(), indices.end());
  return NewArrayFrom(GetMonoManager()->GetCommonClasses().int32, values.data(), values.size());
}

// T must be the type in which the channel is stored, because elements are copied without
// conversion. The length is the mesh's vertex count whenever the channel has data.
template <class T>
MonoArray* GetChannel(MonoObject* self, int channel, MonoClass* klass) {
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  return NewArrayFrom(klass, mesh.GetChannelBegin<T>(channel), mesh.GetVertexCount());
}

// The element count is passed on as it is and is not compared with the vertex count here.
// elementSize must describe both the managed element and what the channel takes.
void SetChannel(MonoObject* self, int channel, MonoArray* values, int elementSize,
                const char* name) {
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  mesh.SetChannelArray(channel, ArrayData(values, elementSize),
                       static_cast<UInt32>(GetMonoArrayLengthOrZero(values)), name);
}

// Shared by the triangle and strip setters, which differ only in the last two flags. The 4 is the
// byte size of a managed int, given once to find the data and once to tell the mesh how wide each
// index is. subMesh is passed on without a range check here.
void SetIndices(MonoObject* self, MonoArray* indices, int subMesh, bool strip, bool collision) {
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  mesh.SetIndexData(ArrayData(indices, 4), static_cast<UInt32>(GetMonoArrayLengthOrZero(indices)),
                    subMesh, 4, strip, collision);
}

}  // namespace

void Mesh_CUSTOM_Internal_Create(MonoObject* mono) {
  Mesh* mesh = NewObject<Mesh>();
  mesh->Reset();
  // The wrapper is attached before AwakeFromLoad, so the mesh is already tied to its managed
  // object when it wakes. A null wrapper skips only this step.
  if (mono != nullptr) AttachMonoWrapper(mono, mesh);
  mesh->AwakeFromLoad(kAwakeCreatedAtRuntime);
}

void Mesh_CUSTOM_INTERNAL_CALL_Clear(MonoObject* self) {
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  // Counted after the object has resolved, so a call on a missing mesh raises without counting,
  // and before the operation itself, so the count does not depend on its outcome.
  ++mesh.GetScriptWrites().clears;
  mesh.Clear();
}

MonoArray* Mesh_CUSTOM_get_vertices(MonoObject* self) {
  return GetChannel<Vector3f>(self, kVertexChannelPosition,
                              GetMonoManager()->GetCommonClasses().vector3);
}
void Mesh_CUSTOM_set_vertices(MonoObject* self, MonoArray* value) {
  // Indices are 16-bit: a mesh of more positions could not be drawn whole, so the array is
  // refused before the mesh is touched and the old vertices stay.
  if (static_cast<UInt32>(GetMonoArrayLengthOrZero(value)) >=
      Mesh::kMaxVertexCountFor16BitIndices) {
    // The test uses >=, so an array of exactly the limit is refused as well. It runs before self
    // is resolved, so an oversized array is logged here without reaching GetThisOrRaise.
    LogError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
    return;
  }
  // Comes after the size check, so refused arrays are not counted.
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().vertices;
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  mesh.SetVertices(static_cast<const Vector3f*>(ArrayData(value, sizeof(Vector3f))),
                   static_cast<UInt32>(GetMonoArrayLengthOrZero(value)));
}
MonoArray* Mesh_CUSTOM_get_normals(MonoObject* self) {
  return GetChannel<Vector3f>(self, kVertexChannelNormal,
                              GetMonoManager()->GetCommonClasses().vector3);
}
void Mesh_CUSTOM_set_normals(MonoObject* self, MonoArray* value) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().normals;
  SetChannel(self, kVertexChannelNormal, value, sizeof(Vector3f), "normals");
}
MonoArray* Mesh_CUSTOM_get_tangents(MonoObject* self) {
  return GetChannel<Vector4f>(self, kVertexChannelTangent,
                              GetMonoManager()->GetCommonClasses().vector4);
}
void Mesh_CUSTOM_set_tangents(MonoObject* self, MonoArray* value) {
  SetChannel(self, kVertexChannelTangent, value, sizeof(Vector4f), "tangents");
}
MonoArray* Mesh_CUSTOM_get_uv(MonoObject* self) {
  return GetChannel<Vector2f>(self, kVertexChannelUV, GetMonoManager()->GetCommonClasses().vector2);
}
void Mesh_CUSTOM_set_uv(MonoObject* self, MonoArray* value) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().uv;
  SetChannel(self, kVertexChannelUV, value, sizeof(Vector2f), "uv");
}
MonoArray* Mesh_CUSTOM_get_uv2(MonoObject* self) {
  return GetChannel<Vector2f>(self, kVertexChannelUV2,
                              GetMonoManager()->GetCommonClasses().vector2);
}
void Mesh_CUSTOM_set_uv2(MonoObject* self, MonoArray* value) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().uv2;
  SetChannel(self, kVertexChannelUV2, value, sizeof(Vector2f), "uv2");
}
MonoArray* Mesh_CUSTOM_get_colors(MonoObject* self) {
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  // Colors go through GetColors, not GetChannel, and land in a buffer of ColorRGBAf sized here. A
  // mesh of 24 vertices gives 24 colors if it has the channel and an empty array if it does not.
  const UInt32 count = mesh.IsAvailable(kVertexChannelColor) ? mesh.GetVertexCount() : 0;
  std::vector<ColorRGBAf> colors(count);
  mesh.GetColors(colors.data());
  return NewArrayFrom(GetMonoManager()->GetCommonClasses().color, colors.data(), colors.size());
}
void Mesh_CUSTOM_set_colors(MonoObject* self, MonoArray* value) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().colors;
  SetChannel(self, kVertexChannelColor, value, sizeof(ColorRGBAf), "colors");
}

int Mesh_CUSTOM_get_vertexCount(MonoObject* self) {
  return static_cast<int>(GetThisOrRaise<Mesh>(self).GetVertexCount());
}
int Mesh_CUSTOM_get_subMeshCount(MonoObject* self) {
  return GetThisOrRaise<Mesh>(self).GetSubMeshCount();
}
void Mesh_CUSTOM_set_subMeshCount(MonoObject* self, int count) {
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  // A negative count taken unsigned would ask for billions of submeshes.
  if (count < 0) {
    LogError("Mesh.subMeshCount can't be set to a negative value.", mesh.GetInstanceID());
    return;
  }
  // Zero is accepted here, and the cast cannot change the value now that negatives are gone.
  mesh.SetSubMeshCount(static_cast<UInt32>(count));
}

MonoArray* Mesh_CUSTOM_get_triangles(MonoObject* self) {
  TriangleIndices indices;
  GetThisOrRaise<Mesh>(self).GetTriangles(indices);
  return IntArray(indices);
}
void Mesh_CUSTOM_set_triangles(MonoObject* self, MonoArray* value) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().triangles;
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  // Goes to SetTriangles, which takes no submesh argument, unlike the per-submesh setter that uses
  // SetIndices.
  mesh.SetTriangles(static_cast<const SInt32*>(ArrayData(value, 4)),
                    static_cast<UInt32>(GetMonoArrayLengthOrZero(value)));
}
MonoArray* Mesh_CUSTOM_GetTriangles(MonoObject* self, int subMesh) {
  TriangleIndices indices;
  // The submesh index is not checked here, in contrast to GetTriangleStrip, which tests it before
  // use.
  GetThisOrRaise<Mesh>(self).GetSubMeshTriangles(indices, subMesh);
  return IntArray(indices);
}
void Mesh_CUSTOM_SetTriangles(MonoObject* self, MonoArray* triangles, int subMesh) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().triangles;
  SetIndices(self, triangles, subMesh, false, true);
}
MonoArray* Mesh_CUSTOM_GetTriangleStrip(MonoObject* self, int subMesh) {
  Mesh& mesh = GetThisOrRaise<Mesh>(self);
  TriangleIndices indices;
  // The range test must come first, because the next branch looks the submesh up by this index. A
  // bad index logs an error and returns an empty array; a submesh that is not a strip returns an
  // empty array without a message.
  if (subMesh < 0 || subMesh >= mesh.GetSubMeshCount()) {
    LogError("Failed getting triangles. Submesh index is out of bounds.", mesh.GetInstanceID());
  } else if (mesh.GetSubMeshFast(subMesh).isTriStrip) {
    const UInt16* strip = mesh.GetSubMeshIndices(subMesh);
    // The strip is returned as stored and is not expanded into separate triangles: a strip of 5
    // indices, which describes 3 triangles, gives an array of 5.
    indices.assign(strip, strip + mesh.GetSubMeshFast(subMesh).indexCount);
  }
  return IntArray(indices);
}
void Mesh_CUSTOM_SetTriangleStrip(MonoObject* self, MonoArray* triangles, int subMesh) {
  SetIndices(self, triangles, subMesh, true, true);
}
void Mesh_CUSTOM_SetTrianglesDontRebuildCollisionTriangles(MonoObject* self, MonoArray* indices,
                                                           int subMesh, MonoBoolean strip) {
  // The one setter that passes false for collision; the other SetIndices callers pass true. Here
  // the script also chooses between strip and list.
  SetIndices(self, indices, subMesh, strip != 0, false);
}

MonoArray* Mesh_CUSTOM_get_boneWeights(MonoObject* self) {
  const Mesh& mesh = GetThisOrRaise<Mesh>(self);
  // The class is looked up by name on the first call and kept for later ones. BoneInfluence must
  // keep the layout of the managed BoneWeight, since elements are copied without conversion in
  // both directions.
  static MonoClass* boneWeight = EngineClass("BoneWeight");
  return NewArrayFrom(boneWeight, mesh.GetSkin().data(), mesh.GetSkin().size());
}
void Mesh_CUSTOM_set_boneWeights(MonoObject* self, MonoArray* value) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().boneWeights;
  GetThisOrRaise<Mesh>(self).SetBoneWeights(
      static_cast<const BoneInfluence*>(ArrayData(value, sizeof(BoneInfluence))),
      static_cast<UInt32>(GetMonoArrayLengthOrZero(value)));
}
MonoArray* Mesh_CUSTOM_get_bindposes(MonoObject* self) {
  const Mesh& mesh = GetThisOrRaise<Mesh>(self);
  return NewArrayFrom(GetMonoManager()->GetCommonClasses().matrix4x4, mesh.GetBindPose().data(),
                      mesh.GetBindPose().size());
}
void Mesh_CUSTOM_set_bindposes(MonoObject* self, MonoArray* value) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().bindposes;
  GetThisOrRaise<Mesh>(self).SetBindPoses(
      static_cast<const Matrix4x4f*>(ArrayData(value, sizeof(Matrix4x4f))),
      GetMonoArrayLengthOrZero(value));
}

// value must point to storage with the layout of AABB, because the bounds are written through it
// directly.
void Mesh_CUSTOM_INTERNAL_get_bounds(MonoObject* self, void* value) {
  *static_cast<AABB*>(value) = GetThisOrRaise<Mesh>(self).GetLocalAABB();
}
void Mesh_CUSTOM_INTERNAL_set_bounds(MonoObject* self, const void* value) {
  GetThisOrRaise<Mesh>(self).SetBounds(*static_cast<const AABB*>(value));
}
void Mesh_CUSTOM_INTERNAL_CALL_RecalculateBounds(MonoObject* self) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().recalculatedBounds;
  GetThisOrRaise<Mesh>(self).RecalculateBounds();
}
void Mesh_CUSTOM_INTERNAL_CALL_RecalculateNormals(MonoObject* self) {
  ++GetThisOrRaise<Mesh>(self).GetScriptWrites().recalculatedNormals;
  GetThisOrRaise<Mesh>(self).RecalculateNormals();
}
void Mesh_CUSTOM_Optimize(MonoObject* self) { GetThisOrRaise<Mesh>(self).Optimize(); }

void Mesh_CUSTOM_CombineMeshes(MonoObject* self, MonoArray* meshes, MonoArray* subMeshes,
                               MonoArray* transforms, MonoBoolean mergeSubMeshes,
                               MonoBoolean useMatrices) {
  Mesh& destination = GetThisOrRaise<Mesh>(self);
  const int count = GetMonoArrayLengthOrZero(meshes);
  // The length of meshes decides how many entries there are. subMeshes and transforms are read at
  // the same positions, so the caller must supply three parallel arrays, the other two at least as
  // long as meshes.
  std::vector<MeshCombineEntry> entries(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    MonoObject* wrapper =
        *static_cast<MonoObject**>(GetMonoArrayElementAddress(meshes, sizeof(MonoObject*), i));
    // Resolved without raising, and the entry is kept whatever the result, so positions stay in
    // step with the other two arrays.
    entries[i].mesh = ScriptingObjectToNative<Mesh>(wrapper);
    entries[i].subMeshIndex = *static_cast<SInt32*>(GetMonoArrayElementAddress(subMeshes, 4, i));
    // The matrix is copied even when useMatrices is off; that choice is left to the combiner.
    entries[i].transform =
        *static_cast<Matrix4x4f*>(GetMonoArrayElementAddress(transforms, sizeof(Matrix4x4f), i));
  }
  MeshCombiner::CombineMeshes(entries, destination, mergeSubMeshes != 0, useMatrices != 0);
}
