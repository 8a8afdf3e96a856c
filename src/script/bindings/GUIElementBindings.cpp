// Internal calls of KorvaEngine.GUIElement.
#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "guilayer/GUIElement.h"
#include "math/Vector3f.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

// Against the camera's pixel rectangle, or the whole window at the origin without a camera.
MonoBoolean GUIElement_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const void* position,
                                                    MonoObject* camera) {
  GUIElement& element = GetThisOrRaise<GUIElement>(self);
  const Vector3f& p = *static_cast<const Vector3f*>(position);
  Rectf rect;
  if (Camera* c = ScriptingObjectToNative<Camera>(camera)) {
    rect = c->GetScreenViewportRect();
  } else {
    rect = GetRenderManager().GetWindowRectangle();
    rect.x = rect.y = 0;
  }
  return element.HitTest(Vector2f(p.x, p.y), rect) ? 1 : 0;
}
