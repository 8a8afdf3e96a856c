// Internal calls of KorvaEngine.GUIUtility and KorvaEngine.IDList: the script GUI state, the
// built-in skin, the copy buffer and the control id lists.
#include <mono/metadata/object.h>

#include "baseclasses/PPtr.h"
#include "input/InputManager.h"
#include "resources/BuiltinResourceManager.h"
#include "script/GUIState.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

namespace {

constexpr int kScriptBehaviourClassID = 114;
// Upper bound of the skin argument: 0 to 2 pass the range test in Internal_LoadSkin.
constexpr int kSkinSlots = 3;

// Instance ids rather than pointers, so that a skin destroyed in the meantime shows up as a failed
// dereference and not as a dangling pointer. 0 marks an empty slot.
SInt32 gSkins[kSkinSlots] = {};

// Turns the native pointer passed by the managed list into a reference. The call name only serves
// the exception text, and the dereference at the end depends on the raise not returning.
IDList& ListOrRaise(void* list, const char* call) {
  if (list == nullptr)
    RaiseNullExceptionWithMessage("%s accessing GUI state from destroyed monobehaviour", call);
  return *static_cast<IDList*>(list);
}

}  // namespace

void GUIUtility_CUSTOM_UpdateUndoName() {}

void GUIUtility_CUSTOM_Internal_ExitGUI() {}

MonoBoolean GUIUtility_CUSTOM_get_textFieldInput() {
  InputManager* input = GetInputManagerPtr();
  // A missing input manager reads as false, and the setter below drops the value in that case.
  return input != nullptr && input->GetTextFieldInput() ? 1 : 0;
}

void GUIUtility_CUSTOM_set_textFieldInput(MonoBoolean value) {
  if (InputManager* input = GetInputManagerPtr()) input->SetTextFieldInput(value != 0);
}

void GUIUtility_CUSTOM_SetKeyboardScriptInstanceID(int id) {
  GetScriptGUIState().SetKeyboardScriptInstanceID(id);
}

MonoBoolean GUIUtility_CUSTOM_CurrentScriptHasKeyboardFocus() {
  return GetScriptGUIState().CurrentScriptHasKeyboardFocus() ? 1 : 0;
}

void GUIUtility_CUSTOM_SetMouseUsed(MonoBoolean used) {
  GetScriptGUIState().SetMouseUsed(used != 0);
}

MonoBoolean GUIUtility_CUSTOM_GetMouseUsed() { return GetScriptGUIState().GetMouseUsed() ? 1 : 0; }

int GUIUtility_CUSTOM_GetKeyboardDirection() { return GetScriptGUIState().GetKeyboardDirection(); }

void GUIUtility_CUSTOM_SetKeyboardDirection(int direction) {
  GetScriptGUIState().SetKeyboardDirection(direction);
}

// Whatever the arguments, the GUI state now has keyboard control.
void GUIUtility_CUSTOM_SetHasKeyboardControl(MonoBoolean, int) {
  GetScriptGUIState().SetHasKeyboardControl();
}

void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(MonoBoolean value) {
  GetScriptGUIState().SetDidGUIWindowsEatLastEvent(value != 0);
}

MonoObject* GUIUtility_CUSTOM_GetInGameWindowsIDList() {
  // The managed list is held through a GC handle, which keeps it reachable for the collector;
  // handle 0 means there is no list, and the script gets null.
  const ScriptingGCHandle handle = GetScriptGUIState().windowsIDList;
  return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

// Slot 0 holds the built-in game skin, looked up again whenever its object is gone; the other
// slots stay empty.
MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(int skin) {
  // This test runs for slot 0 whichever skin was asked for.
  if (gSkins[0] == 0 || PPtr<Object>(gSkins[0]).Dereference() == nullptr) {
    Object* builtin = GetBuiltinResourceManager().GetResource(kScriptBehaviourClassID,
                                                              "GameSkin/GameSkin.guiskin");
    // A failed lookup stores 0, so the next call tries again instead of remembering the failure.
    gSkins[0] = builtin != nullptr ? builtin->GetInstanceID() : 0;
  }
  // The range test comes before the array read: skin 3 is stopped by it, while skin 1 passes,
  // finds id 0 and gives null as well.
  if (skin < 0 || skin >= kSkinSlots || gSkins[skin] == 0) return nullptr;
  return GetMonoWrapper(PPtr<Object>(gSkins[skin]).Dereference());
}

MonoString* GUIUtility_CUSTOM_get_systemCopyBuffer() {
  return MonoStringNewFromCpp(GetSystemCopyBuffer());
}

void GUIUtility_CUSTOM_set_systemCopyBuffer(MonoString* text) {
  // GetSystemCopyBuffer returns a reference, so the assignment replaces the very string that the
  // getter above reads.
  GetSystemCopyBuffer() = MonoStringToCpp(text);
}

void IDList_CUSTOM_ResetIdx(void* list) { ListOrRaise(list, "ResetIDx").ResetIndex(); }

int IDList_CUSTOM_CalculateNextFromHintList(void* list, int hint) {
  return ListOrRaise(list, "CalculateNextFromHintList").CalculateNextFromHintList(hint);
}

void IDList_CUSTOM_Internal_BeginCycle(void* list) { ListOrRaise(list, "BeginCycle").BeginCycle(); }

void IDList_CUSTOM_Internal_SkipToControlID(void* list, int id) {
  ListOrRaise(list, "SkipToControlID").SkipToControlID(id);
}
