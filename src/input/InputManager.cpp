/*
 * Turns key, mouse, joystick and window state into named axis values, and maps key codes to names
 * and back. The setters record input as it arrives; ProcessInput then merges the joystick rows and
 * moves the axes by the delta time; NewInput drops what belongs to one frame, so it must follow
 * ProcessInput or presses and mouse deltas are lost to the axes. Held keys and joystick positions
 * carry over to the next frame.
 */
#include "input/InputManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "input/TimeManager.h"

IMPLEMENT_OBJECT_CLASS(InputManager, false)

namespace {

// codeToName is indexed by key code. nameToCode is derived from it after the last AddKeyName, so a
// name added later would not be found by StringToKey.
struct KeyNameTables {
  std::string codeToName[kKeyCodeCount];
  std::unordered_map<std::string, int> nameToCode;
  int count = 0;
};

void FillKeyNameTables(KeyNameTables& tables);

// Filled on first use; the loading thread may read key names while it reads the axes, so the
// filling goes through the thread-safe initialisation of a local static.
const KeyNameTables& GetKeyNameTables() {
  // FillKeyNameTables must not call KeyToString or StringToKey: that would re-enter this
  // initialisation while it runs, which is undefined behaviour.
  static const KeyNameTables* const tables = [] {
    static KeyNameTables filled;
    FillKeyNameTables(filled);
    return &filled;
  }();
  return *tables;
}

// The first name given to a code stays.
void AddKeyName(KeyNameTables& tables, int code, const std::string& name) {
  if (!tables.codeToName[code].empty()) return;
  tables.codeToName[code] = name;
  ++tables.count;
}

struct DefaultAxis {
  const char* name;
  int type;
  const char* positive;
  const char* negative;
  const char* altPositive;
  const char* altNegative;
  int axis;
  float gravity;
  float dead;
  float sensitivity;
  bool snap;
  bool invert;
};

// A sensitivity of 1000 makes a key axis a switch: at 0.01 s the step is 10, clamped to 1 on the
// first frame. With 3 and 0.02 s the step is 0.06, so 0 to 1 takes 17 frames.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 0, 3, 0.001f, 3, true, false},
    {"Vertical", 0, "up", "down", "w", "s", 0, 3, 0.001f, 3, true, false},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 1000, 0.001f, 1000, false, false},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 0, 1000, 0.001f, 1000, false, false},
    {"Fire3", 0, "left cmd", "", "mouse 2", "", 0, 1000, 0.001f, 1000, false, false},
    {"Jump", 0, "space", "", "", "", 0, 1000, 0.001f, 1000, false, false},
    {"Mouse X", 1, "", "", "", "", 0, 0, 0, 0.1f, false, false},
    {"Mouse Y", 1, "", "", "", "", 1, 0, 0, 0.1f, false, false},
    {"Mouse ScrollWheel", 1, "", "", "", "", 2, 0, 0, 0.1f, false, false},
    {"Window Shake X", 3, "", "", "", "", 0, 0, 0, 0.1f, false, false},
    {"Window Shake Y", 3, "", "", "", "", 1, 0, 0, 0.1f, false, false},
    {"Horizontal", 2, "", "", "", "", 0, 0, 0.19f, 1, false, false},
    {"Vertical", 2, "", "", "", "", 1, 0, 0.19f, 1, false, true},
    {"Fire1", 0, "joystick button 0", "", "", "", 0, 1000, 0.001f, 1000, false, false},
    {"Fire2", 0, "joystick button 1", "", "", "", 0, 1000, 0.001f, 1000, false, false},
    {"Fire3", 0, "joystick button 2", "", "", "", 0, 1000, 0.001f, 1000, false, false},
    {"Jump", 0, "joystick button 3", "", "", "", 0, 1000, 0.001f, 1000, false, false},
};

float ReadDeltaTime() {
  const TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

void FillKeyNameTables(KeyNameTables& tables) {
  const struct {
    int code;
    const char* name;
  } named[] = {
      {8, "backspace"}, {9, "tab"},     {12, "clear"}, {13, "return"},
      {19, "pause"},    {27, "escape"}, {32, "space"},
  };
  for (const auto& key : named) AddKeyName(tables, key.code, key.name);
  // Printable ASCII keys are named by their character; 37 ('%') has no key.
  for (int code = 33; code <= 64; ++code)
    if (code != 37) AddKeyName(tables, code, std::string(1, static_cast<char>(code)));
  for (int code = 91; code <= 122; ++code)
    AddKeyName(tables, code, std::string(1, static_cast<char>(code)));
  AddKeyName(tables, 127, "delete");
  for (int code = 160; code <= 255; ++code)
    AddKeyName(tables, code, "world " + std::to_string(code - 160));
  for (int code = 256; code <= 265; ++code)
    AddKeyName(tables, code, "[" + std::to_string(code - 256) + "]");
  const char* const keypadAndNavigation[] = {
      "[.]",  "[/]",   "[*]",  "[-]",    "[+]",  "enter", "equals",  "up",
      "down", "right", "left", "insert", "home", "end",   "page up", "page down"};
  for (int i = 0; i < 16; ++i) AddKeyName(tables, 266 + i, keypadAndNavigation[i]);
  AddKeyName(tables, 274, "down");  // entered twice; the second entry changes nothing
  for (int n = 1; n <= 15; ++n) AddKeyName(tables, 281 + n, "f" + std::to_string(n));
  const char* const modifiersAndSystem[] = {
      "numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
      "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
      "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
      "break",       "menu",      "power",       "euro",        "undo"};
  for (int i = 0; i < 23; ++i) AddKeyName(tables, 300 + i, modifiersAndSystem[i]);
  for (int button = 0; button <= 6; ++button)
    AddKeyName(tables, kMouseButtonKeyCode + button, "mouse " + std::to_string(button));
  char name[64];
  // Row 0 stands for the combined joysticks and is named without a number. Joystick 2, button 3 is
  // 330 + 40 + 3 = 373; the last code, joystick 11 button 19, is 569, the end of the table.
  for (int joystick = 0; joystick < kJoystickRowCount; ++joystick) {
    for (int button = 0; button < kJoystickAxisCount; ++button) {
      if (joystick == 0)
        snprintf(name, sizeof(name), "joystick button %d", button);
      else
        snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
      AddKeyName(tables, kJoystickButtonKeyCode + 20 * joystick + button, name);
    }
  }
  tables.nameToCode.clear();
  // emplace keeps the first entry, so a name shared by two codes would map to the lower one.
  for (int code = 0; code < kKeyCodeCount; ++code)
    if (!tables.codeToName[code].empty()) tables.nameToCode.emplace(tables.codeToName[code], code);
}

}  // namespace

void BuildKeyNameTables() { GetKeyNameTables(); }

std::string KeyToString(int keyCode) {
  if (keyCode < 0 || keyCode >= kKeyCodeCount) return std::string();
  return GetKeyNameTables().codeToName[keyCode];
}

int StringToKey(const std::string& name) {
  const auto& map = GetKeyNameTables().nameToCode;
  auto found = map.find(name);
  return found != map.end() ? found->second : 0;
}

int GetKeyNameCount() { return GetKeyNameTables().count; }

// Moves the value towards 0 and stops there instead of crossing: with gravity 3 and 0.1 s, a value
// of 0.2 would pass to -0.1 and becomes 0. Gravity 0 leaves the value where the keys put it.
void InputAxis::DoGravity(float deltaTime) {
  if (m_Gravity == 0.0f) return;
  const float step = m_Gravity * deltaTime;
  if (m_Value > 0.0f) {
    m_Value -= step;
    if (m_Value < 0.0f) m_Value = 0.0f;
  } else if (m_Value < 0.0f) {
    m_Value += step;
    if (m_Value > 0.0f) m_Value = 0.0f;
  }
}

void InputAxis::Update(InputManager& input, float deltaTime) {
  // The stored value of an inverted axis is kept inverted; undo that before moving it.
  if (m_Invert) m_Value = -m_Value;
  switch (m_Type) {
    case kKeyOrButton: {
      // An unbound key is code 0, which is in range but reads as up as long as SetKeyState is not
      // called for it.
      const bool positive = input.GetKey(m_PositiveKey) || input.GetKey(m_AltPositiveKey);
      const bool negative = input.GetKey(m_NegativeKey) || input.GetKey(m_AltNegativeKey);
      // Opposite keys cancel in the raw value, while m_Value is frozen: neither sensitivity nor
      // gravity is applied.
      if (positive && negative) {
        m_RawValue = 0.0f;
      } else if (negative) {
        m_RawValue = 0.0f;
        // Snap spends this frame on returning to 0; the movement to the negative side starts on
        // the next one. The raw value is -1 already.
        if (m_Snap && m_Value > 0.0f) {
          m_Value = 0.0f;
        } else {
          m_Value -= m_Sensitivity * deltaTime;
          // Without snap, gravity helps while the value is still on the opposite side: from 0.5
          // with sensitivity 3, gravity 3 and 0.1 s it falls by 0.3 to 0.2, then by another 0.3 to
          // -0.1.
          if (m_Value > 0.0f) m_Value -= m_Gravity * deltaTime;
          if (m_Value <= -1.0f) m_Value = -1.0f;
        }
        m_RawValue = -1.0f;
      } else if (positive) {
        m_RawValue = 0.0f;
        if (m_Snap && m_Value < 0.0f) {
          m_Value = 0.0f;
        } else {
          m_Value += m_Sensitivity * deltaTime;
          if (m_Value < 0.0f) m_Value += m_Gravity * deltaTime;
          if (m_Value >= 1.0f) m_Value = 1.0f;
        }
        m_RawValue = 1.0f;
      } else {
        m_RawValue = 0.0f;
        DoGravity(deltaTime);
      }
      break;
    }
    case kMouseMovement: {
      // An m_Axis other than 0 or 1 reads the wheel. The deltas are per-frame amounts already, so
      // they are not scaled by deltaTime, and the result is not clamped.
      float delta = m_Axis == 0   ? input.GetMouseDeltaX()
                    : m_Axis == 1 ? input.GetMouseDeltaY()
                                  : input.GetMouseWheelDelta();
      m_RawValue = delta;
      m_Value = delta * m_Sensitivity;
      break;
    }
    case kJoystickAxis: {
      const float position = input.GetJoystickPosition(m_JoyNum, m_Axis);
      m_RawValue = position;
      // The dead zone applies to the scaled value, and what lies beyond it is stretched so that
      // the output starts from 0 at its edge and still reaches 1: with dead 0.19, a v of 0.595
      // gives 0.405 / 0.81 = 0.5.
      const float v = position * m_Sensitivity;
      if (v > 1.0f)
        m_Value = 1.0f;
      else if (v < -1.0f)
        m_Value = -1.0f;
      else if (-m_Dead < v && v < m_Dead)
        m_Value = 0.0f;
      else if (v > 0.0f)
        m_Value = (v - m_Dead) / (1.0f - m_Dead);
      else
        m_Value = -((-v - m_Dead) / (1.0f - m_Dead));
      break;
    }
    case kWindowMovement: {
      const float movement = input.GetWindowMovement(m_Axis);
      m_RawValue = movement;
      m_Value = movement * m_Sensitivity;
      break;
    }
    default:
      break;
  }
  if (m_Invert) {
    m_Value = -m_Value;
    m_RawValue = -m_RawValue;
  }
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {
  BuildKeyNameTables();
  MakeDefaultInputs();
  // IsValidKey checks against kKeyCodeCount, not against the size of the sets, so they need their
  // full size before the first key call.
  m_CurrentKeyState.Resize(kKeyCodeCount);
  m_ThisFrameKeyDown.Resize(kKeyCodeCount);
  m_ThisFrameKeyUp.Resize(kKeyCodeCount);
  m_JoystickPos.assign(kJoystickRowCount, std::vector<float>(kJoystickAxisCount, 0.0f));
}

void InputManager::CheckConsistency() {
  Super::CheckConsistency();
  ResetInputs();
}

void InputManager::Reset() {
  Super::Reset();
  // MakeDefaultInputs appends, so without this a reset would keep the old axes and add 17 more.
  m_Axes.clear();
  m_CompositionString.clear();
  MakeDefaultInputs();
}

void InputManager::MakeDefaultInputs() {
  for (const DefaultAxis& entry : kDefaultAxes) {
    InputAxis axis(entry.name);
    axis.m_Type = entry.type;
    axis.m_PositiveKey = StringToKey(entry.positive);
    axis.m_NegativeKey = StringToKey(entry.negative);
    axis.m_AltPositiveKey = StringToKey(entry.altPositive);
    axis.m_AltNegativeKey = StringToKey(entry.altNegative);
    axis.m_Axis = entry.axis;
    axis.m_Gravity = entry.gravity;
    axis.m_Dead = entry.dead;
    axis.m_Sensitivity = entry.sensitivity;
    axis.m_Snap = entry.snap;
    axis.m_Invert = entry.invert;
    m_Axes.push_back(axis);
  }
}

void InputManager::ProcessInput() {
  if (!m_JoystickPos.empty()) {
    // Row 0 is rebuilt here, so a position set in it directly is overwritten. The strongest
    // deflection wins with its sign: -0.8 on joystick 1 and 0.5 on joystick 2 give -0.8. The axis
    // updates come after, since axes with m_JoyNum 0 read this row.
    std::vector<float>& combined = m_JoystickPos[0];
    for (float& value : combined) value = 0.0f;
    for (size_t row = 1; row < m_JoystickPos.size(); ++row) {
      const std::vector<float>& joystick = m_JoystickPos[row];
      const size_t count = std::min(joystick.size(), combined.size());
      for (size_t i = 0; i < count; ++i)
        if (std::fabs(joystick[i]) > std::fabs(combined[i])) combined[i] = joystick[i];
    }
  }
  const float deltaTime = ReadDeltaTime();
  for (InputAxis& axis : m_Axes) axis.Update(*this, deltaTime);
}

void InputManager::NewInput() {
  // Shrinking to 0 and growing again is how the sets are cleared. m_CurrentKeyState is left alone,
  // so held keys stay held.
  m_ThisFrameKeyDown.Resize(0);
  m_ThisFrameKeyDown.Resize(kKeyCodeCount);
  m_ThisFrameKeyUp.Resize(0);
  m_ThisFrameKeyUp.Resize(kKeyCodeCount);
  SetMouseDelta(0, 0, 0);
  m_WindowMovement[0] = m_WindowMovement[1] = 0.0f;
  m_InputString.clear();
}

// Held keys are forgotten too, so a key that is still down counts as a new press at its next
// SetKeyState. The mouse position and the text strings survive.
void InputManager::ResetInputs() {
  for (InputAxis& axis : m_Axes) axis.m_Value = axis.m_RawValue = 0.0f;
  for (DynamicBitSet* set : {&m_CurrentKeyState, &m_ThisFrameKeyDown, &m_ThisFrameKeyUp}) {
    set->Resize(0);
    set->Resize(kKeyCodeCount);
  }
  for (std::vector<float>& row : m_JoystickPos)
    for (float& value : row) value = 0.0f;
  SetMouseDelta(0, 0, 0);
  m_WindowMovement[0] = m_WindowMovement[1] = 0.0f;
}

void InputManager::SetKeyState(int key, bool down) {
  if (!IsValidKey(key)) return;
  // Read before the state changes: repeated downs of a held key give one press. A key pressed and
  // released within a frame lands in both sets, and GetKey still reports it until NewInput.
  const bool held = m_CurrentKeyState.Test(key);
  if (down && !held) m_ThisFrameKeyDown.Set(key);
  if (!down && held) m_ThisFrameKeyUp.Set(key);
  m_CurrentKeyState.Set(key, down);
}

bool InputManager::GetKey(int key) const {
  return IsValidKey(key) && (m_CurrentKeyState.Test(key) || m_ThisFrameKeyDown.Test(key));
}

bool InputManager::GetKeyDown(int key) const {
  return IsValidKey(key) && m_ThisFrameKeyDown.Test(key);
}

bool InputManager::GetKeyUp(int key) const { return IsValidKey(key) && m_ThisFrameKeyUp.Test(key); }

bool InputManager::GetAnyKey() const {
  // The pressed set is read by the held set's word count, so both must have the same size. Mouse
  // and joystick buttons are key codes too and count here.
  const UInt32* held = m_CurrentKeyState.Words();
  const UInt32* pressed = m_ThisFrameKeyDown.Words();
  for (size_t i = 0; i < m_CurrentKeyState.WordCount(); ++i)
    if ((held[i] | pressed[i]) != 0) return true;
  return false;
}

float InputManager::GetAxis(const std::string& name) const {
  float result = 0.0f;
  for (const InputAxis& axis : m_Axes)
    if (axis.m_Name == name && std::fabs(axis.m_Value) > std::fabs(result)) result = axis.m_Value;
  return result;
}

bool InputManager::GetButton(const std::string& name) const {
  // The axis type plays no part. The scan goes on past an axis whose keys are up because names
  // repeat: Fire1 has one entry with left ctrl and mouse 0, another with joystick button 0.
  for (const InputAxis& axis : m_Axes) {
    if (axis.m_Name != name) continue;
    if (GetKey(axis.m_PositiveKey) || GetKey(axis.m_NegativeKey) || GetKey(axis.m_AltPositiveKey) ||
        GetKey(axis.m_AltNegativeKey))
      return true;
  }
  return false;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const {
  // InputAxis::Update passes m_JoyNum and m_Axis unchecked, and both can come from serialized
  // data, so the range test belongs here.
  if (joystick < 0 || joystick >= static_cast<int>(m_JoystickPos.size())) return 0.0f;
  const std::vector<float>& row = m_JoystickPos[joystick];
  if (axis < 0 || axis >= static_cast<int>(row.size())) return 0.0f;
  return row[axis];
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value) {
  if (joystick < 0 || joystick >= static_cast<int>(m_JoystickPos.size())) return;
  std::vector<float>& row = m_JoystickPos[joystick];
  if (axis < 0 || axis >= static_cast<int>(row.size())) return;
  row[axis] = value;
}

InputManager* GetInputManagerPtr() {
  return static_cast<InputManager*>(GetManagerFromContext(kInputManagerSlot));
}

// Dereferences without a test: code that can run before the manager exists needs
// GetInputManagerPtr.
InputManager& GetInputManager() { return *GetInputManagerPtr(); }
