// Internal calls of KorvaEngine.Joint and KorvaEngine.SpringJoint.
#include "dynamics/Joint.h"
#include "dynamics/Rigidbody.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

MonoObject* Joint_CUSTOM_get_connectedBody(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<Korva::Joint>(self).GetConnectedBody());
}

void Joint_CUSTOM_set_connectedBody(MonoObject* self, MonoObject* value) {
  Korva::Joint& joint = GetThisOrRaise<Korva::Joint>(self);
  // A null result is not refused: it is compared and passed to the setter like a body.
  Rigidbody* body = ScriptingObjectToNative<Rigidbody>(value);
  // Scripts re-create the joint even when the body stays the same.
  if (joint.GetConnectedBody() == body) {
    // Only an active joint is rebuilt; for an inactive one, setting the same body again does
    // nothing.
    if (joint.IsActive()) joint.Create();
    return;
  }
  // A different body goes to the setter alone, with no Create call from here.
  joint.SetConnectedBody(body);
}

void Joint_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const void* value) {
  // The pointer is read as a Vector3f, so the managed vector must have the same layout.
  GetThisOrRaise<Korva::Joint>(self).SetAnchor(*static_cast<const Vector3f*>(value));
}

void SpringJoint_CUSTOM_set_spring(MonoObject* self, float value) {
  GetThisOrRaise<Korva::SpringJoint>(self).SetSpring(value);
}

void SpringJoint_CUSTOM_set_damper(MonoObject* self, float value) {
  GetThisOrRaise<Korva::SpringJoint>(self).SetDamper(value);
}

void SpringJoint_CUSTOM_set_maxDistance(MonoObject* self, float value) {
  GetThisOrRaise<Korva::SpringJoint>(self).SetMaxDistance(value);
}
