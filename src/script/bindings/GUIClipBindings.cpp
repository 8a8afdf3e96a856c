// Internal calls of KorvaEngine.GUIClip: the clip stack of the immediate-mode GUI. The calls
// that move the stack's top copy the current event's record out of the managed Event, let the
// stack rewrite its mouse position and delta, and copy it back.
#include "imgui/GUIClip.h"
#include "imgui/InputEvent.h"
#include "script/InternalCalls.h"
#include "script/ManagedEvent.h"

namespace {

// The event a stack operation works on: the managed one's fields, or a stand-in without one.
class EventScope {
 public:
  explicit EventScope(MonoObject* managed) : m_Managed(managed) {
    if (m_Managed != nullptr) CopyEventFromManaged(m_Managed, m_Event);
  }
  ~EventScope() {
    if (m_Managed != nullptr) CopyEventToManaged(m_Event, m_Managed);
  }
  InputEvent& Get() { return m_Event; }

 private:
  MonoObject* m_Managed;
  InputEvent m_Event;
};

}  // namespace

void GUIClip_CUSTOM_Begin(MonoObject* event, int type) {
  EventScope scope(event);
  GetGUIClipState().Begin(scope.Get(), type);
}

void GUIClip_CUSTOM_End(int type) { GetGUIClipState().End(type); }

void GUIClip_CUSTOM_EndThroughException() { GetGUIClipState().EndThroughException(); }

void GUIClip_CUSTOM_INTERNAL_CALL_Push(MonoObject* event, int type, const Rectf* screenRect,
                                       const Vector2f* scrollOffset, const Vector2f* renderOffset,
                                       MonoBoolean resetOffset) {
  EventScope scope(event);
  GetGUIClipState().Push(scope.Get(), type, *screenRect, *scrollOffset, *renderOffset,
                         resetOffset != 0);
}

void GUIClip_CUSTOM_Pop(MonoObject* event, int type) {
  EventScope scope(event);
  GetGUIClipState().Pop(scope.Get(), type);
}

void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* event, int type, const Matrix4x4f* matrix) {
  EventScope scope(event);
  GetGUIClipState().SetMatrix(scope.Get(), type, *matrix);
}

Matrix4x4f GUIClip_CUSTOM_GetMatrix() { return GetGUIClipState().GetMatrix(); }

Rectf GUIClip_CUSTOM_get_visibleRect() { return GetGUIClipState().GetVisibleRect(); }

void GUIClip_CUSTOM_INTERNAL_GetAbsoluteMousePosition(Vector2f* output) {
  *output = GetGUIClipState().GetAbsoluteMousePosition();
}

MonoBoolean GUIClip_CUSTOM_get_enabled() { return GetGUIClipState().GetEnabled() ? 1 : 0; }

void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2_icall(Vector2f* point) {
  *point = GetGUIClipState().Clip(*point);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2_icall(Vector2f* point) {
  *point = GetGUIClipState().Unclip(*point);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect_icall(Rectf* rect) {
  *rect = GetGUIClipState().Unclip(*rect);
}
