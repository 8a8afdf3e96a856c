// Internal calls of KorvaEngine.Gizmos: gizmos belong to the editor's scene view, so the
// player accepts every call and draws nothing.
#include "script/InternalCalls.h"

void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*) {}

void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf*) {}

void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f*) {}
