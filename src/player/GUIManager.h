// GUIManager: routes queued input events and the per-frame repaint to the script behaviours
// that implement OnGUI. Each event gets a layout pass over all GUI behaviours, a stable sort by
// GUI depth, then goes to them in depth order until one uses it; keyboard focus, tab cycling
// and whether the GUI took the mouse are tracked here.
#pragma once

#include <deque>
#include <list>
#include <vector>

#include "baseclasses/Behaviour.h"
#include "containers/LinkedList.h"
#include "containers/PoolNodeAllocator.h"
#include "imgui/InputEvent.h"

// The sorted list's nodes come from one process-wide pool whose block size is the node size.
struct GUIRecordNodes {
  static NodePool& Get();
};
template <class T>
using GUIRecordAllocator = PoolNodeAllocator<T, GUIRecordNodes>;

class GUIManager {
 public:
  typedef ListNode<Behaviour> HandlerNode;
  typedef List<Behaviour> HandlerList;

  // One laid-out GUI behaviour. The instance id lets a hand-out skip a behaviour that an
  // earlier handler of the same event destroyed.
  struct SortedRecord {
    SInt32 depth;
    Behaviour* behaviour;
    SInt32 instanceID;
    bool hasKeyboardControl;
  };
  typedef std::list<SortedRecord, GUIRecordAllocator<SortedRecord>> SortedList;

  GUIManager() = default;
  ~GUIManager();
  GUIManager(const GUIManager&) = delete;
  GUIManager& operator=(const GUIManager&) = delete;

  // Enabled script behaviours whose script has OnGUI, in the order they were enabled; each
  // behaviour links and unlinks its own node.
  HandlerList& GetHandlerList() { return m_Handlers; }

  // Mouse moves only become the last event; Ignore is dropped; everything else is queued.
  void QueueEvent(const InputEvent& event);
  // Hands every queued event to the GUI, oldest first.
  void DoGUIEvents();
  // Clears the text-field flag and hands a Repaint made from the last event to the GUI.
  void Repaint();
  // One event: queued ones are input (front to back), others a repaint (back to front).
  void DoGUIEvent(InputEvent& event, bool queued);

  size_t GetQueuedEventCount() const { return m_EventQueue.size(); }
  const InputEvent& GetLastEvent() const { return m_LastEvent; }
  const SortedList& GetSortedHandlers() const { return m_SortedHandlers; }

  // What the script API reads and writes.
  bool AnyTouchesOnScreen() const { return m_MouseButtonsDown != 0; }
  float GetCursorFlashOffset() const { return m_LastInputEventTime; }
  int GetMouseButtonBits() const { return m_MouseButtonsDown; }
  bool GetMouseUsed() const { return m_MouseUsed; }
  void SetMouseUsed(bool used);  // only while a repaint is being handed out
  bool GetDidGUIWindowsEatLastEvent() const { return m_WindowsAteEvent; }
  void SetDidGUIWindowsEatLastEvent(bool value) { m_WindowsAteEvent = value; }
  int GetDepth() const { return m_Depth; }
  void SetDepth(int depth) { m_Depth = depth; }
  SInt32 GetKeyboardScriptInstanceID() const { return m_KeyboardScriptInstanceID; }
  void SetKeyboardScriptInstanceID(SInt32 id) { m_KeyboardScriptInstanceID = id; }
  bool CurrentScriptHasKeyboardFocus() const;
  int GetKeyboardDirection() const { return m_KeyboardDirection; }
  void SetKeyboardDirection(int direction) { m_KeyboardDirection = direction; }
  void SetHasKeyboardControl(bool) { m_HasKeyboardControl = true; }  // whatever the argument
  Behaviour* GetCurrentHandler() const { return m_CurrentHandler; }

 private:
  // The windows pass of one event; whether it used the event.
  bool DoWindows(InputEvent& event, int skinMode, bool unused);
  // Hands the event to one behaviour as the current handler.
  bool CallDoGUI(Behaviour* behaviour, InputEvent& event, int layout, int endLayout, int endWindows,
                 int skinMode);
  // Adds a laid-out record behind those of its depth and lower, so that the list stays sorted
  // by depth, ascending, equal depths in layout order.
  void InsertByDepth(const SortedRecord& record);
  // A target or record still names a live behaviour when no object has been destroyed since the
  // event began; only otherwise is its id looked up again.
  Behaviour* StillLive(SInt32 instanceID, Behaviour* behaviour) const;
  void DispatchInput(InputEvent& event, int originalType, bool* used);
  void DispatchRepaint(InputEvent& event);

  HandlerList m_Handlers;
  std::deque<InputEvent> m_EventQueue;
  SInt32 m_Depth = 1;
  bool m_MouseUsed = false;
  bool m_WindowsAteEvent = false;
  bool m_RepaintDispatch = false;
  SortedList m_SortedHandlers;
  bool m_HasKeyboardControl = false;
  SInt32 m_KeyboardDirection = 0;
  SInt32 m_MouseButtonsDown = 0;
  float m_LastInputEventTime = 0.0f;
  InputEvent m_LastEvent;
  SInt32 m_KeyboardScriptInstanceID = 0;
  Behaviour* m_CurrentHandler = nullptr;
  // Kept between events so that dispatch does not allocate.
  struct Target {
    SInt32 instanceID;
    Behaviour* behaviour;
  };
  std::vector<Target> m_Targets;
  // The depths laid out so far, ascending, each with its last record in the sorted list.
  struct DepthRun {
    SInt32 depth;
    SortedList::iterator last;
  };
  std::vector<DepthRun> m_DepthRuns;
  size_t m_EventEraseMark = 0;  // the live-object map's erase count when the event began
};

// The process-wide instance, from engine start-up to shutdown.
void InitializeGUIManager();
void CleanupGUIManager();
GUIManager* GetGUIManagerPtr();  // null outside start-up and shutdown
GUIManager& GetGUIManager();
