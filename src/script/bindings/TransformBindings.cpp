// Internal calls of KorvaEngine.Transform.
#include <cmath>

#include "core/Logging.h"
#include "graphics/Transform.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

namespace {

// Squared axis lengths at or below this turn nothing.
const float kAxisTolerance = 0.00001f;

// Views the caller's memory as a T without copying. The type is taken on trust, so the template
// argument must match what the managed side passes.
template <class T>
const T& In(const void* value) {
  return *static_cast<const T*>(value);
}

// T is deduced from the result, so the getter's return type decides how many bytes are written.
// Changing that type would still compile but would no longer fit the caller's storage.
template <class T>
void Out(void* value, const T& result) {
  *static_cast<T*>(value) = result;
}

}  // namespace

void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetPosition());
}

// Sets the world position, whereas the localPosition pair works relative to the parent.
void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const void* value) {
  GetThisOrRaise<Transform>(self).SetPosition(In<Vector3f>(value));
}

void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetLocalPosition());
}

void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const void* value) {
  GetThisOrRaise<Transform>(self).SetLocalPosition(In<Vector3f>(value));
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetLocalEulerAngles());
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const void* value) {
  GetThisOrRaise<Transform>(self).SetLocalEulerAngles(In<Vector3f>(value));
}

void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetRotation());
}

// The quaternion is passed on as the script gave it; nothing is normalised at this point.
void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const void* value) {
  GetThisOrRaise<Transform>(self).SetRotation(In<Quaternionf>(value));
}

void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetLocalRotation());
}

// Normalised, the identity for a quaternion of (almost) no length.
void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const void* value) {
  GetThisOrRaise<Transform>(self).SetLocalRotation(In<Quaternionf>(value));
}

void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetLocalScale());
}

void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const void* value) {
  GetThisOrRaise<Transform>(self).SetLocalScale(In<Vector3f>(value));
}

void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetWorldScaleLossy());
}

// Writes a whole matrix, so the caller's storage must be larger than for the vector getters.
void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetWorldToLocalMatrix());
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, void* value) {
  Out(value, GetThisOrRaise<Transform>(self).GetLocalToWorldMatrix());
}

// The four point and direction conversions return their result by value instead of writing it
// through a pointer as the property getters do.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* position) {
  return GetThisOrRaise<Transform>(self).TransformPoint(*position);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self,
                                                              const Vector3f* position) {
  return GetThisOrRaise<Transform>(self).InverseTransformPoint(*position);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self,
                                                           const Vector3f* direction) {
  return GetThisOrRaise<Transform>(self).TransformDirection(*direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self,
                                                                  const Vector3f* direction) {
  return GetThisOrRaise<Transform>(self).InverseTransformDirection(*direction);
}

// Turns the forward axis towards the point, keeping the up axis as close to worldUp as the
// direction allows; where no look rotation exists (the direction along worldUp) the shortest
// turn of the forward axis onto the direction does. A point at the transform's own position
// changes nothing.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition,
                                           const Vector3f* worldUp) {
  // World space on both sides: from position (1, 0, 0), the point (1, 0, 5) gives the direction
  // (0, 0, 5).
  const Vector3f direction = *worldPosition - GetThisOrRaise<Transform>(self).GetPosition();
  Quaternionf rotation;
  // Fails for a direction along worldUp, such as (0, 3, 0) with up (0, 1, 0). The fallback then
  // divides by the length 3 and turns (0, 0, 1) onto (0, 1, 0), with worldUp no longer steering
  // the roll.
  if (!LookRotationToQuaternion(direction, *worldUp, &rotation)) {
    const float length = Magnitude(direction);
    // Returning here keeps the present rotation and also protects the division below from a length
    // of almost zero.
    if (length <= 0.00001f) return;
    rotation = FromToQuaternionSafe(Vector3f(0, 0, 1), direction / length);
  }
  GetThisOrRaise<Transform>(self).SetRotation(rotation);
}

// Hands axis and angle straight on; the tolerance test and the scaling to unit length are done
// here only for the local variant.
void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis,
                                                 float angle) {
  GetThisOrRaise<Transform>(self).RotateAround(*axis, angle);
}

// The axis is in the transform's own space: the turn is applied after the local rotation.
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis,
                                                      float angle) {
  Transform& transform = GetThisOrRaise<Transform>(self);
  const float squaredLength = SqrMagnitude(*axis);
  // The tolerance is compared with the squared length, so axes up to about 0.00316 long are
  // ignored: (0.003, 0, 0) gives 0.000009 and does nothing, (0.004, 0, 0) gives 0.000016 and
  // turns.
  if (squaredLength <= kAxisTolerance) return;
  // The root of the squared length is the length, so (0, 0, 2) is divided by 2 and becomes (0, 0,
  // 1). The axis-angle conversion needs a unit axis to give a unit quaternion.
  const Vector3f unitAxis = *axis / std::sqrt(squaredLength);
  // The new turn stands on the right of the product, which is what makes the axis a local one;
  // swapping the factors would turn about the parent's axes. Normalising keeps rounding errors
  // from building up over many small turns.
  transform.SetLocalRotation(
      Normalize(transform.GetLocalRotation() * AxisAngleToQuaternion(unitAxis, angle)));
}

MonoObject* Transform_CUSTOM_get_parent(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<Transform>(self).GetParent());
}

// Re-parents keeping the world pose. A transform stored in a file (a prefab) keeps its parent:
// changing it would write into the asset every instance is made from.
void Transform_CUSTOM_set_parent(MonoObject* self, MonoObject* parent) {
  Transform& transform = GetThisOrRaise<Transform>(self);
  // Tested before the new parent is even resolved, so a refused call logs the error and leaves the
  // hierarchy as it was.
  if (transform.IsPersistent()) {
    LogError(
        "Setting the parent of a transform which resides in a prefab is disabled to prevent "
        "data corruption",
        transform.GetInstanceID());
    return;
  }
  // A null parent is not refused here, unlike in IsChildOf, which raises for one.
  transform.SetParent(ScriptingObjectToNative<Transform>(parent), Transform::kWorldPositionStays);
}

// GetRoot returns a reference, so there is a root to wrap in every case.
MonoObject* Transform_CUSTOM_get_root(MonoObject* self) {
  return GetMonoWrapper(&GetThisOrRaise<Transform>(self).GetRoot());
}

int Transform_CUSTOM_get_childCount(MonoObject* self) {
  return GetThisOrRaise<Transform>(self).GetChildrenCount();
}

// Gives the same count as the childCount property; the two differ only in name.
int Transform_CUSTOM_GetChildCount(MonoObject* self) {
  return GetThisOrRaise<Transform>(self).GetChildrenCount();
}

MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index) {
  Transform& transform = GetThisOrRaise<Transform>(self);
  // GetChild returns a reference and so has no way to report a missing child; the index must be
  // checked first. With three children, 0 to 2 pass and 3 raises.
  if (index < 0 || index >= transform.GetChildrenCount())
    RaiseKorvaException("Transform child out of bounds");
  return GetMonoWrapper(&transform.GetChild(index));
}

// While children remain, the first one becomes a root, keeping its world pose.
void Transform_CUSTOM_DetachChildren(MonoObject* self) {
  GetThisOrRaise<Transform>(self).DetachChildren();
}

MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name) {
  Transform& transform = GetThisOrRaise<Transform>(self);
  // The converted name is a temporary that lives until the end of this statement, long enough for
  // the search to use its characters. Splitting the c_str() call off into its own statement would
  // leave a dangling pointer.
  return GetMonoWrapper(transform.FindRelativeTransform(MonoStringToCpp(name).c_str()));
}

MonoBoolean Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent) {
  Transform& transform = GetThisOrRaise<Transform>(self);
  Transform* candidate = ScriptingObjectToNative<Transform>(parent);
  // The candidate is dereferenced next, so this raise must come first. It tests the resolved
  // native pointer, not just the managed argument.
  if (candidate == nullptr) RaiseNullException();
  return transform.IsChildOf(*candidate) ? 1 : 0;
}
