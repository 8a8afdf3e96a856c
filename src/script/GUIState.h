// What the immediate-mode GUI's internal calls keep and reach: the script GUI state of the
// player's GUI manager (depth, keyboard and mouse bookkeeping; installed by the player, which
// sits above the script host), the control id lists with their one id counter, and the copy buffer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "imgui/GUIDrawing.h"
#include "script/MonoTypes.h"

// The player's GUI manager as the GUI calls reach it; an empty slot keeps the value in the
// fallback record below (the script host without a player: tests, tools).
struct GUIStateHooks {
  int (*getDepth)() = nullptr;
  void (*setDepth)(int depth) = nullptr;
  bool (*getMouseUsed)() = nullptr;
  // Stores the flag only while mouse-used tracking is on.
  void (*setMouseUsed)(bool used) = nullptr;
  int (*getKeyboardDirection)() = nullptr;
  void (*setKeyboardDirection)(int direction) = nullptr;
  void (*setKeyboardScriptInstanceID)(int id) = nullptr;
  bool (*currentScriptHasKeyboardFocus)() = nullptr;
  void (*setHasKeyboardControl)() = nullptr;
  void (*setDidGUIWindowsEatLastEvent)(bool value) = nullptr;
  float (*getCursorFlashOffset)() = nullptr;
  bool (*anyTouchesOnScreen)() = nullptr;
};
GUIStateHooks& GetGUIStateHooks();

// The script GUI state as the calls see it: the installed hooks, else a plain record.
class ScriptGUIState {
 public:
  int GetDepth() const;
  void SetDepth(int depth);
  bool GetMouseUsed() const;
  void SetMouseUsed(bool used);
  int GetKeyboardDirection() const;
  void SetKeyboardDirection(int direction);
  void SetKeyboardScriptInstanceID(int id);
  bool CurrentScriptHasKeyboardFocus() const;
  void SetHasKeyboardControl();
  void SetDidGUIWindowsEatLastEvent(bool value);
  float GetCursorFlashOffset() const;
  bool AnyTouchesOnScreen() const;

  // The fallback record's mouse-used tracking (the player's manager tracks during repaints).
  bool mouseUsedTracking = false;
  // The pinned managed IDList over the in-game windows list (0: none); made by
  // CreateInGameWindowsIDList.
  ScriptingGCHandle windowsIDList = 0;

 private:
  int m_Depth = 1;
  bool m_MouseUsed = false;
  int m_KeyboardDirection = 0;
  int m_KeyboardScriptInstanceID = 0;
  bool m_HasKeyboardControl = false;
  bool m_WindowsAteLastEvent = false;
};
ScriptGUIState& GetScriptGUIState();

// A control id list: (hint, id) pairs and the position of the next lookup. Ids come from one
// process-wide counter. Each pair remembers the last cycle (from one layout rewind to the next)
// in which a lookup reached it, so that a GUI whose controls change every frame does not grow
// the list without end.
class IDList {
 public:
  void ResetIndex() { m_Index = 0; }
  // A new cycle, at the layout rewind of a script's GUI pass: drops the pairs no lookup reached
  // since the previous one (the reached ones keep their order, so their ids stay), and rewinds.
  void BeginCycle();
  // The id of the next pair with this hint from the current position on; a pair found with id 0,
  // or none found, takes a fresh id from the counter in a new pair at the end.
  int CalculateNextFromHintList(int hint);
  // Moves to the first pair at or after the current position whose id is id (unchanged when
  // none).
  void SkipToControlID(int id);
  int GetIndex() const { return m_Index; }
  std::vector<std::pair<int, int>>& GetPairs() { return m_Pairs; }

  // The counter's next value (tests).
  static int PeekNextID();

 private:
  void Reach(size_t pair);

  int m_Index = 0;
  std::vector<std::pair<int, int>> m_Pairs;  // (hint, id)
  std::vector<unsigned> m_Reached;           // per pair: the cycle a lookup last reached it
  unsigned m_Cycle = 1;
};

// The process's id list of the in-game windows (the windows pass uses it without a script).
IDList& GetInGameWindowsIDList();
class MonoManager;
// After every assembly load: a new managed IDList over the in-game windows list, pinned, its
// handle kept in windowsIDList; the previous handle is freed. Nothing without an IDList class.
void CreateInGameWindowsIDList(const MonoManager& manager);

// A process-wide text that scripts copy to and paste from; nothing reaches the system.
std::string& GetSystemCopyBuffer();

// How many native style records managed GUI styles hold now: made by a style's Init, counted
// off when its finaliser's release has run on the main thread.
int GetLiveGUIStyleRecordCount();
