// Internal calls of KorvaEngine.CharacterController.
#include "dynamics/CharacterController.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

// The result is passed to the script as a plain int, whereas SimpleMove answers only yes or no.
int CharacterController_CUSTOM_INTERNAL_CALL_Move(MonoObject* self, const Vector3f* motion) {
  return GetThisOrRaise<CharacterController>(self).Move(*motion);
}

MonoBoolean CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(MonoObject* self,
                                                                const Vector3f* speed) {
  return GetThisOrRaise<CharacterController>(self).SimpleMove(*speed);
}

// The native bool converts implicitly to the byte values 1 and 0.
MonoBoolean CharacterController_CUSTOM_get_isGrounded(MonoObject* self) {
  return GetThisOrRaise<CharacterController>(self).IsGrounded();
}

// Writes three floats into the script's own Vector3. It is a copy, so editing it does not move the
// controller.
void CharacterController_CUSTOM_INTERNAL_get_velocity(MonoObject* self, void* value) {
  *static_cast<Vector3f*>(value) = GetThisOrRaise<CharacterController>(self).GetVelocity();
}
