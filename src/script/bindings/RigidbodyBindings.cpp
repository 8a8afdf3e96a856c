// Internal calls of KorvaEngine.Rigidbody.
#include "dynamics/Rigidbody.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

// Exposes a rigid body's motion state, forces and sleep control to scripts. Each call resolves the
// managed object to the native body, raising when there is none, and forwards to one method of it.
// Vectors and rotations cross by pointer: getters write into the caller's memory and the other
// calls read from it. Turning gravity on or off and waking the body pass the same wake counter.
void Rigidbody_CUSTOM_INTERNAL_get_velocity(MonoObject* self, void* value) {
  *static_cast<Vector3f*>(value) = GetThisOrRaise<Rigidbody>(self).GetVelocity();
}

// The pointer arrives untyped, so the caller must supply a Vector3f; nothing here can check it.
void Rigidbody_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const void* value) {
  GetThisOrRaise<Rigidbody>(self).SetVelocity(*static_cast<const Vector3f*>(value));
}

float Rigidbody_CUSTOM_get_drag(MonoObject* self) {
  return GetThisOrRaise<Rigidbody>(self).GetDrag();
}

void Rigidbody_CUSTOM_set_drag(MonoObject* self, float value) {
  GetThisOrRaise<Rigidbody>(self).SetDrag(value);
}

float Rigidbody_CUSTOM_get_angularDrag(MonoObject* self) {
  return GetThisOrRaise<Rigidbody>(self).GetAngularDrag();
}

void Rigidbody_CUSTOM_set_angularDrag(MonoObject* self, float value) {
  GetThisOrRaise<Rigidbody>(self).SetAngularDrag(value);
}

// Any non-zero byte counts as true. The wake counter goes along with the flag, the same one an
// explicit WakeUp passes.
void Rigidbody_CUSTOM_set_useGravity(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<Rigidbody>(self).SetUseGravity(value != 0, Rigidbody::kScriptWakeCounter);
}

MonoBoolean Rigidbody_CUSTOM_get_isKinematic(MonoObject* self) {
  return GetThisOrRaise<Rigidbody>(self).GetIsKinematic();
}

void Rigidbody_CUSTOM_set_isKinematic(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<Rigidbody>(self).SetIsKinematic(value != 0);
}

void Rigidbody_CUSTOM_set_freezeRotation(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<Rigidbody>(self).SetFreezeRotation(value != 0);
}

// The mode is passed on as a plain integer with no range check here, so its meaning is settled in
// AddForce. The relative force and torque calls do the same.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(MonoObject* self, const Vector3f* force, int mode) {
  GetThisOrRaise<Rigidbody>(self).AddForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector3f* force,
                                                     int mode) {
  GetThisOrRaise<Rigidbody>(self).AddRelativeForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(MonoObject* self, const Vector3f* torque, int mode) {
  GetThisOrRaise<Rigidbody>(self).AddTorque(*torque, mode);
}

// Writes a whole Vector3f through the untyped pointer, so the caller's storage must have room for
// one.
void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(MonoObject* self, void* value) {
  *static_cast<Vector3f*>(value) = GetThisOrRaise<Rigidbody>(self).GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector3f* position) {
  GetThisOrRaise<Rigidbody>(self).MovePosition(*position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(MonoObject* self, const Quaternionf* rotation) {
  GetThisOrRaise<Rigidbody>(self).MoveRotation(*rotation);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(MonoObject* self) {
  GetThisOrRaise<Rigidbody>(self).Sleep();
}

MonoBoolean Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(MonoObject* self) {
  return GetThisOrRaise<Rigidbody>(self).IsSleeping();
}

// Scripts cannot choose how long the wake lasts: the counter is fixed here.
void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(MonoObject* self) {
  GetThisOrRaise<Rigidbody>(self).WakeUp(Rigidbody::kScriptWakeCounter);
}
