// Internal calls of KorvaEngine.Gizmos: gizmos belong to the editor's scene view, so the
// player accepts every call and draws nothing; lines go to the observer when a host set one.
#include "script/GizmoLines.h"
#include "script/InternalCalls.h"

namespace {
GizmoLineObserver g_LineObserver = nullptr;
ColorRGBAf g_GizmoColor(1, 1, 1, 1);
}  // namespace

void SetGizmoLineObserver(GizmoLineObserver observer) { g_LineObserver = observer; }

void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f* from, const Vector3f* to) {
  if (g_LineObserver != nullptr) g_LineObserver(*from, *to, g_GizmoColor);
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*) {}

void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value) { g_GizmoColor = *value; }

void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f*) {}
