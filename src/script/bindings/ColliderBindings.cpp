// Internal calls of KorvaEngine.Collider and of its shape classes: BoxCollider, SphereCollider,
// CapsuleCollider and MeshCollider.
#include <cfloat>
#include <cmath>

#include "dynamics/BoxCollider.h"
#include "dynamics/CapsuleCollider.h"
#include "dynamics/MeshCollider.h"
#include "dynamics/Rigidbody.h"
#include "dynamics/SphereCollider.h"
#include "mesh/Mesh.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptPhysics.h"

namespace {

// The managed Ray: origin, then direction.
struct ManagedRay {
  // Internal_Raycast casts the script's pointer directly to this struct. The field order and the
  // six packed floats must therefore stay equal to the managed type, and adding or swapping a
  // field would misread each ray.
  Vector3f origin;
  Vector3f direction;
};

}  // namespace

void Collider_CUSTOM_set_enabled(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<Collider>(self).SetEnabled(value != 0);
}

// The body comes from the collider itself, so scripts need not search the object's parents for it.
MonoObject* Collider_CUSTOM_get_attachedRigidbody(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<Collider>(self).GetAttachedRigidbody());
}

MonoBoolean Collider_CUSTOM_get_isTrigger(MonoObject* self) {
  return GetThisOrRaise<Collider>(self).GetIsTrigger();
}

void Collider_CUSTOM_set_isTrigger(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<Collider>(self).SetIsTrigger(value != 0);
}

Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self,
                                                            const Vector3f* position) {
  // Only the point is wanted, so nullptr is passed for the second argument.
  return GetThisOrRaise<Collider>(self).ClosestPointOnBounds(*position, nullptr);
}

// Copies the whole box into the script's variable, which relies on AABB and the managed struct
// sharing one layout.
void Collider_CUSTOM_INTERNAL_get_bounds(MonoObject* self, void* value) {
  *static_cast<AABB*>(value) = GetThisOrRaise<Collider>(self).GetBounds();
}

// Tests the ray against this collider alone, not the whole scene. The hit is filled in only when
// the result is 1.
MonoBoolean Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const void* ray,
                                                           void* hit, float distance) {
  // Comes first, so that neither a miss nor a raise on the next line leaves the collider of an
  // earlier hit in a reused struct. On a miss this is the only change made to it.
  ClearManagedRaycastHitCollider(hit);
  Collider& collider = GetThisOrRaise<Collider>(self);
  const ManagedRay& r = *static_cast<const ManagedRay*>(ray);
  // The native result is kept in a local and copied over only after a hit, so a miss cannot leave
  // half-written values with the script.
  RaycastHit found;
  // The ray is used as given: its direction is not normalised here.
  if (!collider.Raycast(r.origin, r.direction, distance, &found)) return 0;
  // Passes self along because the managed hit records the collider, and here that is by definition
  // the object the ray was cast at.
  WriteManagedRaycastHit(hit, found, self);
  return 1;
}

// The center and size are exchanged as the collider stores them, with no transform applied in
// these bindings.
void BoxCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, void* value) {
  *static_cast<Vector3f*>(value) = GetThisOrRaise<BoxCollider>(self).GetCenter();
}
void BoxCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const void* value) {
  GetThisOrRaise<BoxCollider>(self).SetCenter(*static_cast<const Vector3f*>(value));
}
void BoxCollider_CUSTOM_INTERNAL_get_size(MonoObject* self, void* value) {
  *static_cast<Vector3f*>(value) = GetThisOrRaise<BoxCollider>(self).GetSize();
}
void BoxCollider_CUSTOM_INTERNAL_set_size(MonoObject* self, const void* value) {
  // The vector goes on unchanged. Neither negative nor zero components are filtered at this level.
  GetThisOrRaise<BoxCollider>(self).SetSize(*static_cast<const Vector3f*>(value));
}

void SphereCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, void* value) {
  *static_cast<Vector3f*>(value) = GetThisOrRaise<SphereCollider>(self).GetCenter();
}
// The setter reads through the pointer during the call and passes the vector by value or reference
// to the collider, so the script's variable is not modified.
void SphereCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const void* value) {
  GetThisOrRaise<SphereCollider>(self).SetCenter(*static_cast<const Vector3f*>(value));
}
float SphereCollider_CUSTOM_get_radius(MonoObject* self) {
  return GetThisOrRaise<SphereCollider>(self).GetRadius();
}
void SphereCollider_CUSTOM_set_radius(MonoObject* self, float value) {
  GetThisOrRaise<SphereCollider>(self).SetRadius(value);
}

void CapsuleCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, void* value) {
  *static_cast<Vector3f*>(value) = GetThisOrRaise<CapsuleCollider>(self).GetCenter();
}
void CapsuleCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const void* value) {
  GetThisOrRaise<CapsuleCollider>(self).SetCenter(*static_cast<const Vector3f*>(value));
}
// Radius, height and direction are separate calls, so a script that changes a capsule's shape does
// so in several steps, each reaching the collider on its own.
float CapsuleCollider_CUSTOM_get_radius(MonoObject* self) {
  return GetThisOrRaise<CapsuleCollider>(self).GetRadius();
}
void CapsuleCollider_CUSTOM_set_radius(MonoObject* self, float value) {
  GetThisOrRaise<CapsuleCollider>(self).SetRadius(value);
}
float CapsuleCollider_CUSTOM_get_height(MonoObject* self) {
  return GetThisOrRaise<CapsuleCollider>(self).GetHeight();
}
void CapsuleCollider_CUSTOM_set_height(MonoObject* self, float value) {
  GetThisOrRaise<CapsuleCollider>(self).SetHeight(value);
}
int CapsuleCollider_CUSTOM_get_direction(MonoObject* self) {
  return GetThisOrRaise<CapsuleCollider>(self).GetDirection();
}
// The axis is a plain int that is passed on unchecked here, so the meaning of each number is
// settled by the collider.
void CapsuleCollider_CUSTOM_set_direction(MonoObject* self, int value) {
  GetThisOrRaise<CapsuleCollider>(self).SetDirection(value);
}

// Returns the wrapper of the mesh the collider refers to, not a copy, so changes a script makes to
// it reach other users of that mesh.
MonoObject* MeshCollider_CUSTOM_get_sharedMesh(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<MeshCollider>(self).GetSharedMesh());
}
void MeshCollider_CUSTOM_set_sharedMesh(MonoObject* self, MonoObject* value) {
  // The collider is resolved before the mesh, so an invalid collider raises first, whatever the
  // value.
  MeshCollider& collider = GetThisOrRaise<MeshCollider>(self);
  collider.SetSharedMesh(ScriptingObjectToNative<Mesh>(value));
}
MonoBoolean MeshCollider_CUSTOM_get_convex(MonoObject* self) {
  return GetThisOrRaise<MeshCollider>(self).GetConvex();
}
void MeshCollider_CUSTOM_set_convex(MonoObject* self, MonoBoolean value) {
  // The comparison turns the managed byte into a real bool, so a nonzero value other than 1 still
  // means true.
  GetThisOrRaise<MeshCollider>(self).SetConvex(value != 0);
}
MonoBoolean MeshCollider_CUSTOM_get_smoothSphereCollisions(MonoObject* self) {
  return GetThisOrRaise<MeshCollider>(self).GetSmoothSphereCollisions();
}
void MeshCollider_CUSTOM_set_smoothSphereCollisions(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<MeshCollider>(self).SetSmoothSphereCollisions(value != 0);
}
