/*
 * Takes input events into a queue and walks each one, as well as each frame's repaint, through the
 * GUI behaviours. DoGUIEvent is the shared path: it lays out the targets, sorts them with
 * InsertByDepth, settles keyboard focus, and then calls DispatchInput for queued events or
 * DispatchRepaint otherwise. Both walk m_SortedHandlers and reach scripts through CallDoGUI and
 * DoWindows, which use the FrameHooks slots. The targets, sorted list, depth runs and erase mark
 * are members rebuilt for each event, so they describe just the event being handed out.
 */
#include "player/GUIManager.h"

#include <algorithm>
#include <iterator>

#include "baseclasses/InstanceIDMap.h"
#include "core/MemoryManager.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "platform/PlatformServices.h"
#include "player/FrameHooks.h"

namespace {

constexpr float kLockedCursorPosition = -10000.0f;
constexpr UInt16 kTabCharacter = 9;
constexpr UInt16 kBackTabCharacter = 25;

GUIManager* g_GUIManager = nullptr;

// Falls back to the free function while there is no time manager, so an event can be stamped in
// either case.
double RealtimeSinceStartup() {
  const TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetRealtimeSinceStartup() : GetTimeSinceStartup();
}

// The behaviour an instance id names now, or null when it is gone.
Behaviour* ResolveBehaviour(SInt32 instanceID) {
  // The cast is unchecked, so the id must be one that was taken from a behaviour.
  return static_cast<Behaviour*>(Object::LookupInstanceID(instanceID));
}

}  // namespace

NodePool& GUIRecordNodes::Get() {
  // With constinit the pool is constant-initialised, so it is ready even for code that runs during
  // static initialisation.
  static constinit NodePool pool("GUIManager sorted list", 4096);
  return pool;
}

GUIManager::~GUIManager() {
  m_SortedHandlers.clear();
  m_EventQueue.clear();
  m_Handlers.clear();
}

void GUIManager::QueueEvent(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::kMouseMove:
      // Repaint copies m_LastEvent, so a move still reaches the GUI as the next repaint's pointer
      // position without a dispatch of its own.
      m_LastEvent = event;
      return;
    case InputEvent::kIgnore:
      return;
    case InputEvent::kMouseDown:
    case InputEvent::kMouseUp:
      // Buttons outside the mask's 32 bits cannot be tracked (and must not be shifted by).
      if (event.button >= 0 && event.button < 32) {
        // Button 2 gives 1 << 2 = 4, which a press sets and a release clears. The shift is done
        // unsigned so that button 31 is well defined.
        const SInt32 bit = static_cast<SInt32>(1u << event.button);
        if (event.type == InputEvent::kMouseDown)
          m_MouseButtonsDown |= bit;
        else
          m_MouseButtonsDown &= ~bit;
      }
      break;
    default:
      break;
  }
  if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp ||
      event.type == InputEvent::kKeyDown)
    m_LastInputEventTime = static_cast<float>(RealtimeSinceStartup());
  m_LastEvent = event;
  m_EventQueue.push_back(event);
}

void GUIManager::DoGUIEvents() {
  // push_back keeps references to the front valid, so handlers may queue further events.
  while (!m_EventQueue.empty()) {
    // The event is passed by reference, so it must stay at the front until its dispatch is over;
    // GetQueuedEventCount still counts it meanwhile.
    DoGUIEvent(m_EventQueue.front(), true);
    m_EventQueue.pop_front();
  }
}

void GUIManager::Repaint() {
  if (InputManager* input = GetInputManagerPtr()) input->SetTextFieldInput(false);
  // A copy, because DoGUIEvent overwrites the type and may overwrite the mouse position, and
  // m_LastEvent must keep both.
  InputEvent event = m_LastEvent;
  event.type = InputEvent::kRepaint;
  DoGUIEvent(event, false);
}

void GUIManager::SetMouseUsed(bool used) {
  if (m_RepaintDispatch) m_MouseUsed = used;
}

// False between handlers, since CallDoGUI clears m_CurrentHandler after each call. During layout
// the comparison uses the id from before this event's focus step.
bool GUIManager::CurrentScriptHasKeyboardFocus() const {
  return m_CurrentHandler != nullptr &&
         m_CurrentHandler->GetInstanceID() == m_KeyboardScriptInstanceID;
}

bool GUIManager::DoWindows(InputEvent& event, int skinMode, bool unused) {
  // Reset for each windows pass; the result below comes from the event's type instead, which the
  // hook writes back.
  m_WindowsAteEvent = false;
  if (auto* doWindows = GetFrameHooks().gui.doWindows) doWindows(event, skinMode, unused);
  return event.type == InputEvent::kUsed;
}

bool GUIManager::CallDoGUI(Behaviour* behaviour, InputEvent& event, int layout, int endLayout,
                           int endWindows, int skinMode) {
  auto* doGUI = GetFrameHooks().gui.doGUI;
  m_CurrentHandler = behaviour;
  const bool used =
      doGUI != nullptr && doGUI(behaviour, event, layout, endLayout, endWindows, skinMode);
  m_CurrentHandler = nullptr;
  return used;
}

void GUIManager::DoGUIEvent(InputEvent& event, bool queued) {
  const FrameHooks::GUI& hooks = GetFrameHooks().gui;
  Behaviour* dialog =
      hooks.getAuthorizationDialog != nullptr ? hooks.getAuthorizationDialog() : nullptr;
  // With nobody to take the event, the mouse counts as free.
  if (m_Handlers.empty() && dialog == nullptr) {
    m_MouseUsed = false;
    return;
  }
  const FrameHooks::Screen& screen = GetFrameHooks().screen;
  if (screen.isCursorLocked != nullptr && screen.isCursorLocked())
    event.mousePosition = Vector2f(kLockedCursorPosition, kLockedCursorPosition);

  // Kept because the layout pass replaces the type, and a handler may later turn it into kUsed.
  const int originalType = event.type;
  int direction = 0;
  if (event.type == InputEvent::kKeyDown &&
      (event.character == kTabCharacter || event.character == kBackTabCharacter)) {
    // Shift decides the direction, whichever of the two characters arrived; 0 means that no tab
    // search was begun.
    direction = (event.modifiers & InputEvent::kShift) ? -1 : 1;
    if (hooks.beginTabControlSearch != nullptr) hooks.beginTabControlSearch();
  }

  // Behaviours without GUI layout get the event at once; their answer does not count.
  m_EventEraseMark = Object::GetLiveObjectMap().EraseCount();
  m_Targets.clear();
  if (dialog != nullptr) {
    // While the dialog shows it is the sole target, and the registered handlers get nothing.
    m_Targets.push_back({dialog->GetInstanceID(), dialog});
  } else {
    // A behaviour called in this loop may unlink its own node, which a plain iterator would not
    // survive.
    for (SafeIterator<HandlerList> it(m_Handlers); it.Next();) {
      Behaviour* behaviour = it->GetData();
      if (hooks.usesGUILayout == nullptr || hooks.usesGUILayout(behaviour)) {
        m_Targets.push_back({behaviour->GetInstanceID(), behaviour});
      } else {
        // Reset before each handler, so that a depth set by one script does not carry over to the
        // next.
        m_Depth = 1;
        m_HasKeyboardControl = false;
        CallDoGUI(behaviour, event, 0, 0, 0, 0);
      }
    }
  }
  if (m_Targets.empty()) return;

  // Layout: every target reports its depth, then the targets are sorted by it.
  event.type = InputEvent::kLayout;
  DoWindows(event, 0, false);
  m_SortedHandlers.clear();
  m_DepthRuns.clear();
  const size_t targetCount = m_Targets.size();
  size_t position = 0;
  for (size_t t = 0; t < m_Targets.size(); ++t) {
    const SInt32 id = m_Targets[t].instanceID;
    Behaviour* behaviour = StillLive(id, m_Targets[t].behaviour);
    if (behaviour == nullptr) continue;
    ++position;
    m_Depth = 1;
    m_HasKeyboardControl = false;
    // The last target closes the windows: with three live targets, the third gets endWindows 1.
    CallDoGUI(behaviour, event, 1, 1, position == targetCount ? 1 : 0, 0);
    // m_Depth now holds what the script chose during layout. The id was read beforehand, because
    // the call may have destroyed the behaviour.
    InsertByDepth({m_Depth, behaviour, id, m_HasKeyboardControl});
  }

  // Keyboard focus stays with a laid-out behaviour, else goes to the lowest depth.
  bool focusFound = false;
  if (m_KeyboardScriptInstanceID != 0) {
    for (const SortedRecord& record : m_SortedHandlers)
      if (record.instanceID == m_KeyboardScriptInstanceID &&
          StillLive(record.instanceID, record.behaviour) == record.behaviour)
        focusFound = true;
  }
  if (!focusFound)
    m_KeyboardScriptInstanceID = m_SortedHandlers.empty() ? 0 : m_SortedHandlers.front().instanceID;

  event.type = originalType;
  bool used = false;
  if (queued)
    DispatchInput(event, originalType, &used);
  else
    DispatchRepaint(event);

  // A tab press that a handler used ends no search here. An unused Shift+Tab passes -1.
  if (direction != 0 && !used && hooks.endTabControlSearch != nullptr)
    hooks.endTabControlSearch(direction);
}

// m_DepthRuns has one entry per distinct depth, so the place is found by binary search instead of
// a walk through the list. The stored iterators stay valid because inserting into a std::list
// moves no nodes.
void GUIManager::InsertByDepth(const SortedRecord& record) {
  // Records mostly come in depth order: then the record simply goes last.
  if (m_DepthRuns.empty() || m_DepthRuns.back().depth <= record.depth) {
    m_SortedHandlers.push_back(record);
    if (!m_DepthRuns.empty() && m_DepthRuns.back().depth == record.depth)
      m_DepthRuns.back().last = std::prev(m_SortedHandlers.end());
    else
      m_DepthRuns.push_back({record.depth, std::prev(m_SortedHandlers.end())});
    return;
  }
  // The first run deeper than the record: the record goes right after the run before it.
  auto deeper =
      std::upper_bound(m_DepthRuns.begin(), m_DepthRuns.end(), record.depth,
                       [](SInt32 depth, const DepthRun& run) { return depth < run.depth; });
  // With depths 1, 1 laid out, a record of depth 0 finds no run before the deeper one and goes to
  // the list's start as a new run. A second 0 then finds run 0 just before run 1 and goes after
  // its last record.
  const bool sameDepth = deeper != m_DepthRuns.begin() && std::prev(deeper)->depth == record.depth;
  SortedList::iterator before =
      deeper == m_DepthRuns.begin() ? m_SortedHandlers.begin() : std::next(std::prev(deeper)->last);
  SortedList::iterator inserted = m_SortedHandlers.insert(before, record);
  // The run must point at its newest record, or the next one of equal depth would land ahead of it
  // and break layout order.
  if (sameDepth)
    std::prev(deeper)->last = inserted;
  else
    m_DepthRuns.insert(deeper, {record.depth, inserted});
}

// Dispatch compares the result with the pointer it holds, so null or a different object under the
// id both count as gone.
Behaviour* GUIManager::StillLive(SInt32 instanceID, Behaviour* behaviour) const {
  if (Object::GetLiveObjectMap().EraseCount() == m_EventEraseMark) return behaviour;
  return ResolveBehaviour(instanceID);
}

void GUIManager::DispatchInput(InputEvent& event, int originalType, bool* used) {
  const size_t count = m_SortedHandlers.size();
  size_t position = 0;
  bool windowsDone = false;
  bool windowsFlag = false;  // for the next record handed out
  for (SortedList::iterator it = m_SortedHandlers.begin(); it != m_SortedHandlers.end(); ++it) {
    ++position;
    // Windows come after the depths of 0 or less and before the positive ones: for -1, 1, 2 the
    // order is -1, windows, 1, 2. If no depth is positive, they come just before the last record.
    if (!windowsDone && (it->depth > 0 || position == count)) {
      windowsDone = true;
      if (DoWindows(event, 0, false)) {
        *used = true;
        break;
      }
      windowsFlag = true;
    }
    // A handler may have destroyed a behaviour laid out for this event.
    if (StillLive(it->instanceID, it->behaviour) != it->behaviour) continue;
    // Read after the liveness check, so that a destroyed record leaves the flag for the next live
    // one.
    const bool flag = windowsFlag;
    windowsFlag = false;
    if (CallDoGUI(it->behaviour, event, 1, 1, flag ? 1 : 0, 0)) {
      *used = true;
      break;
    }
  }
  if (originalType == InputEvent::kMouseDown && !*used) {
    // A click on empty space drops keyboard focus.
    if (auto* setKeyboardControl = GetFrameHooks().gui.setKeyboardControl) setKeyboardControl(0);
  }
  // Accumulates over the presses and releases between two repaints: one used event is enough, and
  // the next repaint starts afresh.
  if (originalType == InputEvent::kMouseDown || originalType == InputEvent::kMouseUp)
    m_MouseUsed = m_MouseUsed || *used;
}

void GUIManager::DispatchRepaint(InputEvent& event) {
  m_RepaintDispatch = true;
  m_MouseUsed = false;
  DoWindows(event, 0, false);
  // Highest depth first, so the lowest depth draws last, on top. The windows flag goes to the
  // first record that ends the walk or is followed by a depth of 0 or less.
  bool windowsGiven = false;
  for (SortedList::reverse_iterator it = m_SortedHandlers.rbegin(); it != m_SortedHandlers.rend();
       ++it) {
    SortedList::reverse_iterator next = std::next(it);
    bool windowsFlag = false;
    // For depths -1, 0, 1, 2 the walk is 2, 1, 0, -1 and the flag goes to 1, whose successor is 0.
    // If all are positive, it goes to the lowest.
    if (!windowsGiven && (next == m_SortedHandlers.rend() || next->depth <= 0)) {
      windowsFlag = true;
      windowsGiven = true;
    }
    if (StillLive(it->instanceID, it->behaviour) != it->behaviour) continue;
    // The answer is ignored: a repaint goes on to every live record.
    CallDoGUI(it->behaviour, event, 1, 1, windowsFlag ? 1 : 0, 0);
  }
  m_RepaintDispatch = false;
}

void InitializeGUIManager() {
  // A repeated call keeps the existing instance and its state.
  if (g_GUIManager == nullptr) g_GUIManager = new GUIManager();
}

void CleanupGUIManager() {
  delete g_GUIManager;
  // Cleared so that GetGUIManagerPtr answers null and a later initialisation can create a new
  // instance.
  g_GUIManager = nullptr;
}

GUIManager* GetGUIManagerPtr() { return g_GUIManager; }

// Unchecked, so call it only between InitializeGUIManager and CleanupGUIManager.
GUIManager& GetGUIManager() { return *g_GUIManager; }
