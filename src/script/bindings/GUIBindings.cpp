// Internal calls of KorvaEngine.GUI and KorvaEngine.GUISettings: the GUI depth and drawing
// globals, and the two GUI materials over the shared clip texture.
#include "imgui/GUIDrawing.h"
#include "script/GUIState.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "shaders/Material.h"

MonoBoolean GUI_CUSTOM_get_usePageScrollbars() { return 1; }

void GUI_CUSTOM_InternalRepaintEditorWindow() {}

MonoObject* GUI_CUSTOM_get_blitMaterial() { return GetMonoWrapper(GetGUIBlitMaterial()); }

MonoObject* GUI_CUSTOM_get_blendMaterial() { return GetMonoWrapper(GetGUIBlendMaterial()); }

void GUI_CUSTOM_InitializeGUIClipTexture(MonoObject*) { InitializeGUIClipTexture(); }

int GUI_CUSTOM_get_depth() { return GetScriptGUIState().GetDepth(); }

void GUI_CUSTOM_set_depth(int depth) { GetScriptGUIState().SetDepth(depth); }

void GUI_CUSTOM_Internal_SetEnabled(MonoBoolean enabled) {
  GetGUIDrawingState().enabled = enabled != 0;
}

// Stored as given: the colour, the background colour, the content colour.
void GUI_CUSTOM_INTERNAL_CALL_Internal_UpdateColors(const void* color, const void* background,
                                                    const void* content) {
  ColorRGBAf* colors = GetGUIDrawingState().colors;
  colors[0] = *static_cast<const ColorRGBAf*>(color);
  colors[1] = *static_cast<const ColorRGBAf*>(background);
  colors[2] = *static_cast<const ColorRGBAf*>(content);
}

float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed() { return 2.0f; }
