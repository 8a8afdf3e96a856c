// Internal calls of KorvaEngine.Input: keys, axes and buttons of the input manager, the emulated
// mouse, the frame's touches, the device orientation and the acceleration; the device generation.
#include "input/InputManager.h"
#include "input/TouchTracker.h"
#include "platform/DeviceInfo.h"
#include "platform/linux/DeviceModel.h"
#include "script/InternalCalls.h"
#include "script/ScriptingUtilities.h"

namespace {

// Key code of mouse button 0. The other buttons follow without gaps, so button 2 is 325.
constexpr int kMouseButton0 = 323;
// Highest key code accepted. It also limits the mouse buttons to 0 through 246, since 569 - 323 =
// 246.
constexpr int kLastKeyCode = 569;

// May be null, so the callers below test the pointer before they use it.
InputManager* Input() { return GetInputManagerPtr(); }

// A mouse button's key code, or -1 for a button outside the key table.
int MouseKey(int button) {
  // Comparing against the difference, instead of adding first, keeps a very large button number
  // from overflowing the int.
  if (button < 0 || button > kLastKeyCode - kMouseButton0) return -1;
  return kMouseButton0 + button;
}

}  // namespace

MonoBoolean Input_CUSTOM_GetKeyDownInt(int key) {
  // Key 0 is answered before the range check, so it reads as not pressed, while -1 or 570 raises.
  if (key == 0) return 0;
  if (key < 1 || key > kLastKeyCode) RaiseKorvaException("Invalid KeyCode enum.");
  InputManager* input = Input();
  return input != nullptr && input->GetKeyDown(key) ? 1 : 0;
}

float Input_CUSTOM_GetAxis(MonoString* axis) {
  InputManager* input = Input();
  return input != nullptr ? input->GetAxis(MonoStringToCpp(axis)) : 0.0f;
}

MonoBoolean Input_CUSTOM_GetButton(MonoString* button) {
  InputManager* input = Input();
  return input != nullptr && input->GetButton(MonoStringToCpp(button)) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetMouseButton(int button) {
  const int key = MouseKey(button);
  // A -1 from MouseKey ends the chain first, so a button out of range reads as not pressed instead
  // of raising, unlike a bad key code in GetKeyDownInt.
  return key >= 0 && Input() != nullptr && Input()->GetKey(key) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetMouseButtonDown(int button) {
  const int key = MouseKey(button);
  return key >= 0 && Input() != nullptr && Input()->GetKeyDown(key) ? 1 : 0;
}

MonoBoolean Input_CUSTOM_GetMouseButtonUp(int button) {
  const int key = MouseKey(button);
  return key >= 0 && Input() != nullptr && Input()->GetKeyUp(key) ? 1 : 0;
}

Vector3f Input_Get_Custom_PropMousePosition() {
  InputManager* input = Input();
  if (input == nullptr) return Vector3f();
  return Vector3f(input->GetMousePositionX(), input->GetMousePositionY(), 0.0f);
}

MonoBoolean Input_Get_Custom_PropAnyKey() {
  return Input() != nullptr && Input()->GetAnyKey() ? 1 : 0;
}

MonoString* Input_Get_Custom_PropInputString() {
  return MonoStringNewFromCpp(Input() != nullptr ? Input()->GetInputString() : std::string());
}

Vector3f Input_Get_Custom_PropAcceleration() { return GetTouchTracker().GetAcceleration(); }

Touch Input_CUSTOM_GetTouch(int index) {
  const TouchTracker& touches = GetTouchTracker();
  // With two touches, index 0 and 1 pass and 2 raises.
  if (index < 0 || index >= touches.GetTouchCount()) RaiseKorvaException("Index out of bounds.");
  Touch touch;
  // Reached with an index inside the count, so a failure here means that the count and the lookup
  // disagree; raising keeps an unfilled Touch from reaching the script.
  if (!touches.GetTouch(index, &touch)) RaiseKorvaException("Internal error.");
  return touch;
}

int Input_Get_Custom_PropTouchCount() { return GetTouchTracker().GetTouchCount(); }

MonoBoolean Input_Get_Custom_PropMultiTouchEnabled() {
  const TouchTracker& touches = GetTouchTracker();
  // The member is a callable that may be unset, so it is tested before it is called; unset reads
  // as false.
  return touches.isMultiTouchEnabled && touches.isMultiTouchEnabled() ? 1 : 0;
}

int Input_Get_Custom_PropDeviceOrientation() {
  DeviceModel& device = GetDevice();
  // Reading the orientation has a side effect: it turns this flag on, before the value is taken,
  // and nothing in this method turns it off again.
  device.generatesOrientationNotifications = true;
  return device.GetOrientation();
}

MonoString* Input_Get_Custom_PropCompositionString() {
  return MonoStringNewFromCpp(Input() != nullptr ? Input()->GetCompositionString() : std::string());
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* position) {
  if (InputManager* input = Input()) input->SetCompositionCursor(position->x, position->y);
}

// KorvaEngine.iPhone.
int iPhone_Get_Custom_PropGeneration() { return GetDeviceGeneration(); }
