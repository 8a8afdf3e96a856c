// InputManager (class 13, manager slot 1): this frame's keys, mouse buttons, mouse, joysticks
// and text entry, and the configured input axes evaluated once per frame. Key codes run from 0
// (no key) to 569: mouse button n is 323 + n, joystick j button b is 330 + 20 j + b.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/DynamicBitSet.h"
#include "baseclasses/GameManager.h"

class InputManager;

enum {
  kKeyCodeCount = 570,
  kMouseButtonKeyCode = 323,     // + button 0..6
  kJoystickButtonKeyCode = 330,  // + 20 * joystick + button
  kJoystickRowCount = 12,        // row 0 combines all joysticks
  kJoystickAxisCount = 20,
};

// The name of a key code ("left ctrl"), "" for a code without one; and the code of an exact
// name (case and spaces matter), 0 for a name not in the table.
std::string KeyToString(int keyCode);
int StringToKey(const std::string& name);
// Fills both tables once per process; later calls do nothing.
void BuildKeyNameTables();
int GetKeyNameCount();  // entries of the code-to-name table

// One configured axis. Several axes may share a name; queries take the largest magnitude.
class InputAxis {
 public:
  enum Type { kKeyOrButton = 0, kMouseMovement = 1, kJoystickAxis = 2, kWindowMovement = 3 };

  InputAxis() = default;
  explicit InputAxis(const std::string& name) : m_Name(name) {}
  virtual ~InputAxis() = default;

  // One frame: moves value and raw value by the axis type (deltaTime in seconds).
  virtual void Update(InputManager& input, float deltaTime);
  void DoGravity(float deltaTime);

  static const char* GetTypeString() { return "InputAxis"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

  std::string m_Name;
  std::string m_DescriptiveName;
  std::string m_DescriptiveNegativeName;
  int m_PositiveKey = 0;
  int m_NegativeKey = 0;
  int m_AltPositiveKey = 0;
  int m_AltNegativeKey = 0;
  int m_JoyNum = 0;
  int m_Type = kKeyOrButton;
  float m_Value = 0.0f;
  float m_RawValue = 0.0f;
  int m_Axis = 0;
  float m_Gravity = 0.0f;
  float m_Dead = 0.001f;
  float m_Sensitivity = 0.1f;
  bool m_Snap = false;
  bool m_Invert = false;

 private:
  // Stored as the key's name; reading turns the name back into a code.
  template <class TransferFunction>
  static void TransferKey(TransferFunction& transfer, int& keyCode, const char* name,
                          UInt32 metaFlags) {
    std::string keyName = KeyToString(keyCode);
    transfer.Transfer(keyName, name, metaFlags);
    if (transfer.IsReading()) keyCode = StringToKey(keyName);
  }
};

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer) {
  transfer.SetVersion(3);
  transfer.Transfer(m_Name, "m_Name");
  transfer.Transfer(m_DescriptiveName, "descriptiveName");
  transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
  TransferKey(transfer, m_NegativeKey, "negativeButton", kEditableFieldMask);
  TransferKey(transfer, m_PositiveKey, "positiveButton", kEditableFieldMask);
  TransferKey(transfer, m_AltNegativeKey, "altNegativeButton", 0);
  TransferKey(transfer, m_AltPositiveKey, "altPositiveButton", 0);
  transfer.Transfer(m_Gravity, "gravity");
  transfer.Transfer(m_Dead, "dead");
  transfer.Transfer(m_Sensitivity, "sensitivity", kEditableFieldMask);
  transfer.Transfer(m_Snap, "snap");
  transfer.Transfer(m_Invert, "invert");
  transfer.Align();
  transfer.TransferWithTypeString(m_Type, "type", "int", kEditableFieldMask);
  transfer.TransferWithTypeString(m_Axis, "axis", "int");
  transfer.TransferWithTypeString(m_JoyNum, "joyNum", "int");
}

class InputManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager, 13)
 public:
  typedef std::vector<InputAxis> Axes;

  InputManager(MemoryLabel label, ObjectCreationMode mode);

  void CheckConsistency() override;  // ResetInputs
  void Reset() override;             // the default axes again

  // Per frame: combines the joystick rows into row 0, then updates every axis in list order
  // with the time manager's delta time.
  void ProcessInput();
  // End of frame: clears the pressed and released sets, mouse, wheel and window deltas and the
  // input string.
  void NewInput();
  // Axis values, all key sets, joysticks and every delta to 0.
  void ResetInputs();
  void MakeDefaultInputs();  // appends the 17 default axes

  // Keys. Codes outside 0..569 are ignored and answer false.
  void SetKeyState(int key, bool down);
  bool GetKey(int key) const;      // held, or pressed this frame
  bool GetKeyDown(int key) const;  // pressed this frame
  bool GetKeyUp(int key) const;    // released this frame
  bool GetAnyKey() const;

  // Axes by name: the value of largest magnitude (the first wins a tie), 0 without such an axis.
  float GetAxis(const std::string& name) const;
  // Whether any axis of that name has one of its four keys down.
  bool GetButton(const std::string& name) const;
  Axes& GetAxes() { return m_Axes; }

  // Joysticks: row 0..11, axis 0..19; 0 outside.
  float GetJoystickPosition(int joystick, int axis) const;
  void SetJoystickPosition(int joystick, int axis, float value);

  // Mouse (screen pixels, y = 0 at the bottom) and window movement.
  float GetMousePositionX() const { return m_MousePosition[0]; }
  float GetMousePositionY() const { return m_MousePosition[1]; }
  void SetMousePosition(float x, float y) {
    m_MousePosition[0] = x;
    m_MousePosition[1] = y;
  }
  float GetMouseDeltaX() const { return m_MouseDelta[0]; }
  float GetMouseDeltaY() const { return m_MouseDelta[1]; }
  float GetMouseWheelDelta() const { return m_MouseDelta[2]; }
  void SetMouseDelta(float x, float y, float wheel) {
    m_MouseDelta[0] = x;
    m_MouseDelta[1] = y;
    m_MouseDelta[2] = wheel;
  }
  float GetWindowMovement(int axis) const { return m_WindowMovement[axis == 0 ? 0 : 1]; }

  // Text entry and flags.
  const std::string& GetInputString() const { return m_InputString; }
  void SetInputString(const std::string& text) { m_InputString = text; }
  const std::string& GetCompositionString() const { return m_CompositionString; }
  void SetCompositionString(const std::string& text) { m_CompositionString = text; }
  float GetCompositionCursorX() const { return m_CompositionCursor[0]; }
  float GetCompositionCursorY() const { return m_CompositionCursor[1]; }
  void SetCompositionCursor(float x, float y) {
    m_CompositionCursor[0] = x;
    m_CompositionCursor[1] = y;
  }
  bool GetTextFieldInput() const { return m_TextFieldInput != 0; }
  void SetTextFieldInput(bool value) { m_TextFieldInput = value ? 1 : 0; }
  bool ShouldQuit() const { return m_ShouldQuit != 0; }
  void QuitApplication() { m_ShouldQuit = 1; }
  void CancelQuitApplication() { m_ShouldQuit = 0; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", kEditableFieldMask);
  }

 private:
  static bool IsValidKey(int key) { return key >= 0 && key < kKeyCodeCount; }

  Axes m_Axes;
  DynamicBitSet m_CurrentKeyState;
  DynamicBitSet m_ThisFrameKeyDown;
  DynamicBitSet m_ThisFrameKeyUp;
  float m_MouseDelta[3] = {0, 0, 0};  // x, y, wheel
  float m_MousePosition[2] = {0, 0};
  float m_WindowMovement[2] = {0, 0};
  std::vector<std::vector<float>> m_JoystickPos;
  std::string m_InputString;
  std::string m_CompositionString;
  float m_CompositionCursor[2] = {0, 0};
  UInt8 m_TextFieldInput = 0;
  UInt8 m_ShouldQuit = 0;
};

// The instance in manager slot 1 (null before it exists).
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();
