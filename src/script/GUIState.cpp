/*
 * Each accessor looks up its own hook in the shared hook table on every call and falls back to the
 * plain record when the slot is empty, so hooks can be installed at any time. The id lists turn a
 * sequence of hints into stable control ids: a pass rewinds with BeginCycle, then asks for ids in
 * drawing order. All lists draw on the same counter, so two lists do not hand out the same new id.
 */
#include "script/GUIState.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "script/MonoManager.h"

namespace {

// Starts at 1 because an id of 0 in a pair means that no id was assigned.
int gNextControlID = 1;

}  // namespace

GUIStateHooks& GetGUIStateHooks() {
  static GUIStateHooks hooks;
  return hooks;
}

ScriptGUIState& GetScriptGUIState() {
  static ScriptGUIState state;
  return state;
}

// The getter and setter test separate slots, so install both: with only setDepth set, writes go to
// the player while this still returns m_Depth.
int ScriptGUIState::GetDepth() const {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  return hooks.getDepth != nullptr ? hooks.getDepth() : m_Depth;
}

void ScriptGUIState::SetDepth(int depth) {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  if (hooks.setDepth != nullptr)
    hooks.setDepth(depth);
  else
    m_Depth = depth;
}

bool ScriptGUIState::GetMouseUsed() const {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  return hooks.getMouseUsed != nullptr ? hooks.getMouseUsed() : m_MouseUsed;
}

// In the fallback, a write made while tracking is off is dropped, even one that clears the flag.
void ScriptGUIState::SetMouseUsed(bool used) {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  if (hooks.setMouseUsed != nullptr)
    hooks.setMouseUsed(used);
  else if (mouseUsedTracking)
    m_MouseUsed = used;
}

int ScriptGUIState::GetKeyboardDirection() const {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  return hooks.getKeyboardDirection != nullptr ? hooks.getKeyboardDirection() : m_KeyboardDirection;
}

void ScriptGUIState::SetKeyboardDirection(int direction) {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  if (hooks.setKeyboardDirection != nullptr)
    hooks.setKeyboardDirection(direction);
  else
    m_KeyboardDirection = direction;
}

void ScriptGUIState::SetKeyboardScriptInstanceID(int id) {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  if (hooks.setKeyboardScriptInstanceID != nullptr)
    hooks.setKeyboardScriptInstanceID(id);
  else
    m_KeyboardScriptInstanceID = id;
}

bool ScriptGUIState::CurrentScriptHasKeyboardFocus() const {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  // Without the player no script's GUI code is running.
  return hooks.currentScriptHasKeyboardFocus != nullptr && hooks.currentScriptHasKeyboardFocus();
}

void ScriptGUIState::SetHasKeyboardControl() {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  if (hooks.setHasKeyboardControl != nullptr)
    hooks.setHasKeyboardControl();
  else
    m_HasKeyboardControl = true;
}

void ScriptGUIState::SetDidGUIWindowsEatLastEvent(bool value) {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  if (hooks.setDidGUIWindowsEatLastEvent != nullptr)
    hooks.setDidGUIWindowsEatLastEvent(value);
  else
    m_WindowsAteLastEvent = value;
}

float ScriptGUIState::GetCursorFlashOffset() const {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  return hooks.getCursorFlashOffset != nullptr ? hooks.getCursorFlashOffset() : 0.0f;
}

bool ScriptGUIState::AnyTouchesOnScreen() const {
  const GUIStateHooks& hooks = GetGUIStateHooks();
  return hooks.anyTouchesOnScreen != nullptr && hooks.anyTouchesOnScreen();
}

void IDList::Reach(size_t pair) {
  // Pairs may be added from outside (tests); they count as reached when first seen.
  if (m_Reached.size() < m_Pairs.size()) m_Reached.resize(m_Pairs.size(), m_Cycle);
  m_Reached[pair] = m_Cycle;
}

// The search never looks behind m_Index, so repeated hints get their ids in order. With pairs
// (5,1), (7,2), (5,3) at index 0, hint 7 returns 2 and moves to index 2; hint 5 then returns 3,
// not 1.
int IDList::CalculateNextFromHintList(int hint) {
  for (size_t i = static_cast<size_t>(m_Index); i < m_Pairs.size(); ++i) {
    if (m_Pairs[i].first != hint) continue;
    m_Index = static_cast<int>(i + 1);
    Reach(i);
    if (m_Pairs[i].second != 0) return m_Pairs[i].second;
    break;
  }
  const int id = gNextControlID++;
  m_Pairs.push_back({hint, id});
  Reach(m_Pairs.size() - 1);
  // The position is now past the end, so later lookups also append until the index moves back.
  m_Index = static_cast<int>(m_Pairs.size());
  return id;
}

// Compacts in place: kept never exceeds i, so no unread pair is overwritten.
void IDList::BeginCycle() {
  if (m_Reached.size() < m_Pairs.size()) m_Reached.resize(m_Pairs.size(), m_Cycle);
  size_t kept = 0;
  for (size_t i = 0; i < m_Pairs.size(); ++i) {
    if (m_Reached[i] != m_Cycle) continue;
    m_Pairs[kept] = m_Pairs[i];
    m_Reached[kept] = m_Reached[i];
    ++kept;
  }
  m_Pairs.resize(kept);
  m_Reached.resize(kept);
  // Must follow the compaction: survivors now carry an old stamp and need another lookup to
  // outlive the next call.
  ++m_Cycle;
  m_Index = 0;
}

void IDList::SkipToControlID(int id) {
  for (size_t i = static_cast<size_t>(m_Index); i < m_Pairs.size(); ++i)
    if (m_Pairs[i].second == id) {
      // Stops on the pair, not after it, so the next lookup with its hint returns this id. Nothing
      // is marked as reached here.
      m_Index = static_cast<int>(i);
      return;
    }
}

int IDList::PeekNextID() { return gNextControlID; }

IDList& GetInGameWindowsIDList() {
  static IDList list;
  return list;
}

void CreateInGameWindowsIDList(const MonoManager& manager) {
  ScriptGUIState& state = GetScriptGUIState();
  const ScriptingGCHandle previous = state.windowsIDList;
  // Stays 0 if the class or field is missing, so the handle freed below is not left in the state.
  state.windowsIDList = 0;
  MonoClass* klass = manager.GetEngineClass("IDList", true);
  MonoClassField* pointer =
      klass != nullptr ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
  if (pointer != nullptr) {
    MonoObject* list = mono_object_new(mono_domain_get(), klass);
    mono_runtime_object_init(list);  // its focus list
    void* native = &GetInGameWindowsIDList();
    // Set after the constructor has run, so this value stands. Mono takes the address of a
    // value-type field's value, hence &native. The static list outlives the managed object
    // pointing to it.
    mono_field_set_value(list, pointer, &native);
    state.windowsIDList = mono_gchandle_new(list, 1);
  }
  // Freed after the new one is made, so that the new handle never reuses the old one's slot.
  if (previous != 0) mono_gchandle_free(previous);
}

// Callers read and write the text directly through the reference; it starts empty.
std::string& GetSystemCopyBuffer() {
  static std::string buffer;
  return buffer;
}
