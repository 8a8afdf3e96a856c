// Internal calls of KorvaEngine.Physics and KorvaEngine.RaycastHit: the scene queries and the
// texture coordinate of a hit.
#include <cfloat>
#include <cmath>

#include "dynamics/Collider.h"
#include "dynamics/PhysicsManager.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptPhysics.h"

namespace {

// Directions this short end a query before it reaches the physics world.
constexpr float kMinimumDirectionLength = 1e-5f;

// The casts below use this before touching the physics world. On success unit holds the direction
// at length 1: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). On failure unit is not written,
// so callers must return without reading it. The script's distance is passed on separately and is
// not scaled by the direction's length.
bool Normalize(const Vector3f& direction, Vector3f* unit) {
  const float length = Magnitude(direction);
  // The negated comparison also refuses a NaN length, which a plain "less than" test would let
  // through.
  if (!(length > kMinimumDirectionLength)) return false;
  *unit = direction / length;
  return true;
}

// A refused direction yields an empty managed array, not null, built by the same function as real
// results so that the element type agrees.
MonoArray* EmptyHits() { return NewManagedRaycastHitArray({}); }

}  // namespace

// value must point to room for a Vector3f; the gravity is written straight through it.
void Physics_CUSTOM_INTERNAL_get_gravity(void* value) {
  *static_cast<Vector3f*>(value) = GetPhysicsManager().GetGravity();
}

MonoBoolean Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin,
                                                          const Vector3f* direction, void* hit,
                                                          float distance, int layerMask) {
  // Done before any return, so a refused direction or a miss does not leave the collider of an
  // earlier hit in the caller's struct.
  ClearManagedRaycastHitCollider(hit);
  Vector3f unit;
  if (!Normalize(*direction, &unit)) return 0;
  RaycastHit found;
  // The cast keeps the mask's bits: -1 from a script becomes 0xFFFFFFFF, with all 32 layer bits
  // set.
  if (!GetPhysicsManager().Raycast(*origin, unit, distance, static_cast<UInt32>(layerMask), &found))
    return 0;
  // The hit is filled in only on success. The collider is passed as its managed wrapper, because
  // the struct belongs to the script side.
  WriteManagedRaycastHit(hit, found, GetMonoWrapper(found.collider));
  return 1;
}

MonoBoolean Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin,
                                                              const Vector3f* direction,
                                                              float distance, int layerMask) {
  // Same refusal as Raycast, but there is no hit struct to clear or fill, only the yes or no
  // answer.
  Vector3f unit;
  if (!Normalize(*direction, &unit)) return 0;
  return GetPhysicsManager().RaycastTest(*origin, unit, distance, static_cast<UInt32>(layerMask));
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin,
                                                   const Vector3f* direction, float distance,
                                                   int layerMask) {
  Vector3f unit;
  if (!Normalize(*direction, &unit)) return EmptyHits();
  return NewManagedRaycastHitArray(
      GetPhysicsManager().RaycastAll(*origin, unit, distance, static_cast<UInt32>(layerMask)));
}

MonoBoolean Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f* point1,
                                                              const Vector3f* point2, float radius,
                                                              const Vector3f* direction, void* hit,
                                                              float distance, int layerMask) {
  // Follows the same order as Raycast: clear, normalize, cast, then write. Only the direction is
  // normalized; the two points and the radius go through unchanged.
  ClearManagedRaycastHitCollider(hit);
  Vector3f unit;
  if (!Normalize(*direction, &unit)) return 0;
  RaycastHit found;
  if (!GetPhysicsManager().CapsuleCast(*point1, *point2, radius, unit, distance,
                                       static_cast<UInt32>(layerMask), &found))
    return 0;
  WriteManagedRaycastHit(hit, found, GetMonoWrapper(found.collider));
  return 1;
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f* point1,
                                                       const Vector3f* point2, float radius,
                                                       const Vector3f* direction, float distance,
                                                       int layerMask) {
  Vector3f unit;
  // As in RaycastAll, a too short direction gives the same kind of result as a cast that hits
  // nothing, so the script need not tell them apart.
  if (!Normalize(*direction, &unit)) return EmptyHits();
  return NewManagedRaycastHitArray(GetPhysicsManager().CapsuleCastAll(
      *point1, *point2, radius, unit, distance, static_cast<UInt32>(layerMask)));
}

MonoBoolean Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f* position, float radius,
                                                     int layerMask) {
  // An overlap test has no direction, so nothing is refused here and the query goes straight to
  // the physics manager, as in CheckCapsule.
  return GetPhysicsManager().CheckSphere(*position, radius, static_cast<UInt32>(layerMask));
}

MonoBoolean Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f* start, const Vector3f* end,
                                                      float radius, int layerMask) {
  return GetPhysicsManager().CheckCapsule(*start, *end, radius, static_cast<UInt32>(layerMask));
}

Vector2f RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(MonoObject* collider,
                                                                  const Vector2f* barycentric,
                                                                  const Vector3f* point,
                                                                  int faceIndex, int textureCoord) {
  // An unresolved collider gives (0, 0), not an exception.
  return CalculateRaycastTexCoord(ScriptingObjectToNative<Collider>(collider), *barycentric, *point,
                                  faceIndex, textureCoord);
}
