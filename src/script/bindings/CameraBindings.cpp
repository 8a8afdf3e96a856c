// Internal calls of KorvaEngine.Camera.
#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "math/Matrix4x4f.h"
#include "scene/GameObjectCreation.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "textures/RenderTexture.h"

namespace {

// Common entry of the camera bindings that act on an instance: it turns the managed object into
// its native camera or raises a managed exception. Because it does not return on failure, the
// one-line bindings below can chain calls on it directly.
Camera& This(MonoObject* self) { return GetThisOrRaise<Camera>(self); }

}  // namespace

float Camera_CUSTOM_get_fieldOfView(MonoObject* self) { return This(self).GetFov(); }
void Camera_CUSTOM_set_fieldOfView(MonoObject* self, float value) { This(self).SetFov(value); }
float Camera_CUSTOM_get_nearClipPlane(MonoObject* self) { return This(self).GetNear(); }
void Camera_CUSTOM_set_nearClipPlane(MonoObject* self, float value) { This(self).SetNear(value); }
float Camera_CUSTOM_get_farClipPlane(MonoObject* self) { return This(self).GetFar(); }
void Camera_CUSTOM_set_farClipPlane(MonoObject* self, float value) { This(self).SetFar(value); }

// Stored apart from the field of view, so scripts can read and set either one whatever the current
// projection mode.
float Camera_CUSTOM_get_orthographicSize(MonoObject* self) {
  return This(self).GetOrthographicSize();
}

void Camera_CUSTOM_set_orthographicSize(MonoObject* self, float value) {
  This(self).SetOrthographicSize(value);
}

// Once a script sets the aspect it no longer follows the pixel rectangle.
float Camera_CUSTOM_get_aspect(MonoObject* self) { return This(self).GetAspect(); }
void Camera_CUSTOM_set_aspect(MonoObject* self, float value) { This(self).SetAspect(value); }

// Turned into 1 or 0 explicitly, since the managed side reads a single byte.
MonoBoolean Camera_CUSTOM_get_orthographic(MonoObject* self) {
  return This(self).GetOrthographic() ? 1 : 0;
}

void Camera_CUSTOM_set_orthographic(MonoObject* self, MonoBoolean value) {
  This(self).SetOrthographic(value != 0);
}

void Camera_CUSTOM_set_renderingPath(MonoObject* self, int value) {
  // The managed enum arrives as its plain number and is passed on unchanged, so both sides must
  // number the paths alike.
  This(self).SetRenderingPath(value);
}

// The native flags are unsigned and the managed enum is an int. The casts here and in the setter
// keep the bits, so a value survives the round trip.
int Camera_CUSTOM_get_clearFlags(MonoObject* self) {
  return static_cast<int>(This(self).GetClearFlags());
}

void Camera_CUSTOM_set_clearFlags(MonoObject* self, int value) {
  This(self).SetClearFlags(static_cast<unsigned>(value));
}

void Camera_CUSTOM_set_cullingMask(MonoObject* self, int value) {
  // The mask is a set of 32 bits, not a quantity. A script's -1, meaning all layers, becomes
  // 0xffffffff, and a mask using layer 31 is negative as an int but keeps its bit.
  This(self).SetCullingMask(static_cast<UInt32>(value));
}

int Camera_CUSTOM_get_depthTextureMode(MonoObject* self) {
  return This(self).GetDepthTextureMode();
}

// The number is passed on as is, without a cast or a range check here, and the getter returns it
// the same way.
void Camera_CUSTOM_set_depthTextureMode(MonoObject* self, int value) {
  This(self).SetDepthTextureMode(value);
}

// Exactly one distance per layer; anything else leaves the stored distances as they were.
void Camera_CUSTOM_set_layerCullDistances(MonoObject* self, MonoArray* value) {
  // Must come before the length is read. The raise leaves the function, so the code below can rely
  // on a real array.
  if (value == nullptr) RaiseNullExceptionWithMessage("(null)");
  const int count = GetMonoArrayLength(value);
  // Arrays of 31 or 33 floats are both refused. The native side receives a bare pointer, so this
  // test is what guarantees 32 readable values behind it.
  if (count != 32)
    RaiseKorvaException(" Array needs to contain exactly 32 floats for layerCullDistances.");
  // Points at the managed array's own storage and not at a copy, with the element size given so
  // that the address is computed for floats.
  const float* distances =
      static_cast<const float*>(GetMonoArrayElementAddress(value, sizeof(float), 0));
  // The count is 32 whenever this line is reached.
  This(self).SetLayerCullDistances(distances, count);
}

// Struct properties come back through a pointer to the script's own variable instead of a return
// value. The native type must therefore have the managed struct's exact layout, or the write would
// spill past it or mix up its fields.
void Camera_CUSTOM_INTERNAL_get_backgroundColor(MonoObject* self, void* value) {
  *static_cast<ColorRGBAf*>(value) = This(self).GetBackgroundColor();
}

void Camera_CUSTOM_INTERNAL_set_backgroundColor(MonoObject* self, const void* value) {
  This(self).SetBackgroundColor(*static_cast<const ColorRGBAf*>(value));
}

// Writes a full Matrix4x4f, 16 floats, into the caller's variable. The script gets a copy, so
// changing it has no effect on the camera until it is set back.
void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(MonoObject* self, void* value) {
  *static_cast<Matrix4x4f*>(value) = This(self).GetWorldToCameraMatrix();
}

// From here on the matrix stays as set: moving the camera no longer changes it.
void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(MonoObject* self, const void* value) {
  This(self).SetWorldToCameraMatrix(*static_cast<const Matrix4x4f*>(value));
}

// Reads whichever projection is in force, be it one set by a script or one the camera derives from
// its parameters.
void Camera_CUSTOM_INTERNAL_get_projectionMatrix(MonoObject* self, void* value) {
  *static_cast<Matrix4x4f*>(value) = This(self).GetProjectionMatrix();
}

// From here on the projection stays as set: the camera's parameters no longer change it.
void Camera_CUSTOM_INTERNAL_set_projectionMatrix(MonoObject* self, const void* value) {
  This(self).SetProjectionMatrix(*static_cast<const Matrix4x4f*>(value));
}

MonoObject* Camera_CUSTOM_get_targetTexture(MonoObject* self) {
  return GetMonoWrapper(This(self).GetTargetTexture());
}

void Camera_CUSTOM_set_targetTexture(MonoObject* self, MonoObject* texture) {
  // Resolving the camera in its own statement fixes the order: an invalid camera raises before the
  // texture argument is looked at.
  Camera& camera = This(self);
  camera.SetTargetTexture(ScriptingObjectToNative<RenderTexture>(texture));
}

// Width and height come from the same viewport rectangle, so they describe the area this camera
// draws to and not necessarily the whole screen. They stay floats, with no rounding here.
float Camera_CUSTOM_get_pixelWidth(MonoObject* self) {
  return This(self).GetScreenViewportRect().width;
}

float Camera_CUSTOM_get_pixelHeight(MonoObject* self) {
  return This(self).GetScreenViewportRect().height;
}

// The point arrives by address, while the result returns by value. The managed declaration has to
// match both, as for the two conversions that follow.
Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self,
                                                        const Vector3f* position) {
  return This(self).WorldToScreenPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self,
                                                          const Vector3f* position) {
  return This(self).WorldToViewportPoint(*position);
}

// Here the z of the position matters, as the whole vector is passed on, in contrast to
// ScreenPointToRay, which uses only x and y.
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self,
                                                        const Vector3f* position) {
  return This(self).ScreenToWorldPoint(*position);
}

// The depth of the point plays no part: the ray starts on the near plane.
CameraRay Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position) {
  return This(self).ScreenPointToRay(Vector2f(position->x, position->y));
}

// Scanned anew on every call: the first enabled camera of the objects tagged "MainCamera".
MonoObject* Camera_CUSTOM_get_main() { return GetMonoWrapper(FindMainCamera()); }

// Asks the render manager for its active camera, so unlike get_main it depends on what is being
// rendered and not on tags.
MonoObject* Camera_CUSTOM_get_current() {
  return GetMonoWrapper(GetRenderManager().GetActiveCamera());
}

void Camera_CUSTOM_Render(MonoObject* self) {
  // The flag is fixed here, so scripts cannot choose how the render is set up.
  This(self).RenderFromScript(Camera::kRenderSetTarget);
}
