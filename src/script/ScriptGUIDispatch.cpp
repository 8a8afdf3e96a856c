/*
 * Carries GUI work from native code into managed code: one behaviour's pass goes through its
 * MonoBehaviour, while the windows pass and the keyboard calls invoke static managed methods.
 * Those static calls share one route, Common() for the method handles and Invoke() for the call,
 * so a missing manager or method makes them do nothing. The windows pass has a fixed order: set
 * the begin arguments, begin, draw the windows, copy the event back, end.
 */
#include "script/ScriptGUIDispatch.h"

#include <mono/metadata/object.h>

#include "imgui/InputEvent.h"
#include "script/GUIState.h"
#include "script/ManagedEvent.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// The instance id the windows pass runs under: no script owns it.
constexpr int kWindowsPassInstanceID = -16789;

const CommonScriptingClasses* Common() {
  MonoManager* manager = GetMonoManager();
  return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The null instance argument limits this to static methods. A managed exception lands in thrown
// and is logged here, so callers see only false, the same answer as for a missing method, and can
// chain steps with &&.
bool Invoke(MonoMethod* method, void** arguments) {
  if (method == nullptr) return false;
  MonoObject* thrown = nullptr;
  mono_runtime_invoke(method, nullptr, arguments, &thrown);
  if (thrown != nullptr) {
    LogMonoException(reinterpret_cast<MonoException*>(thrown));
    return false;
  }
  return true;
}

}  // namespace

// Behaviours that are not scripts answer true; the short circuit also keeps the cast from running
// on them.
bool BehaviourUsesGUILayout(Behaviour* behaviour) {
  return !behaviour->IsScriptBehaviour() ||
         static_cast<MonoBehaviour*>(behaviour)->GetUseGUILayout();
}

bool DoBehaviourGUI(Behaviour* behaviour, InputEvent& event, int layout, int endLayout,
                    int endWindows, int skinMode) {
  if (behaviour == nullptr || !behaviour->IsScriptBehaviour()) return false;
  return static_cast<MonoBehaviour*>(behaviour)->DoGUI(event, layout != 0, endLayout != 0,
                                                       endWindows != 0, skinMode);
}

void DoInGameWindowsGUI(InputEvent& event, int skinMode, bool) {
  const CommonScriptingClasses* common = Common();
  const ScriptingGCHandle handle = GetScriptGUIState().windowsIDList;
  if (common == nullptr || handle == 0 || common->beginWindows == nullptr) return;
  MonoObject* idList = mono_gchandle_get_target(handle);
  MonoObject* managedEvent = NewManagedEvent(event);
  const ScriptingGCHandle eventHandle = mono_gchandle_new(managedEvent, 0);
  int skin = skinMode;
  int instanceID = kWindowsPassInstanceID;
  MonoBoolean useLayout = 1;
  // Mono takes value types by address but objects as the pointer itself, hence &skin next to plain
  // idList.
  void* beginArguments[] = {managedEvent, &skin, &instanceID, &useLayout, idList};
  int owner = skinMode;
  void* windowsArguments[] = {&skin, idList, &owner};
  // If either begin step fails, event stays unchanged and endGUI is skipped. Once both succeed,
  // the copy and the close run even when beginWindows throws.
  if (Invoke(common->setBeginGUIArguments, beginArguments) && Invoke(common->beginGUI, nullptr)) {
    Invoke(common->beginWindows, windowsArguments);
    CopyEventFromManaged(managedEvent, event);
    // The pass is closed again, so GUI calls made afterwards outside OnGUI (from Update, or
    // after a windows pass that used the event and ended the dispatch) are refused instead of
    // reaching the windows' id list.
    MonoBoolean no = 0;
    void* endArguments[] = {&no, &no, idList};
    Invoke(common->endGUI, endArguments);
  }
  mono_gchandle_free(eventHandle);
}

void BeginGUITabControlSearch() {
  if (const CommonScriptingClasses* common = Common())
    Invoke(common->beginTabControlSearch, nullptr);
}

void EndGUITabControlSearch(int direction) {
  void* arguments[] = {&direction};
  if (const CommonScriptingClasses* common = Common())
    Invoke(common->endTabControlSearch, arguments);
}

void SetGUIKeyboardControl(int id) {
  void* arguments[] = {&id};
  if (const CommonScriptingClasses* common = Common())
    Invoke(common->setKeyboardControl, arguments);
}
