// InputEvent: one GUI input event (mouse, key, repaint, layout). Its fields are those of the
// managed Event, in the same order, so the script host copies it in and out field by field.
#pragma once

#include "baseclasses/BaseTypes.h"
#include "math/Vector2f.h"

struct InputEvent {
  enum Type {
    kMouseDown = 0,
    kMouseUp = 1,
    kMouseMove = 2,
    kMouseDrag = 3,
    kKeyDown = 4,
    kKeyUp = 5,
    kScrollWheel = 6,
    kRepaint = 7,
    kLayout = 8,
    kIgnore = 11,
    kUsed = 12,
  };
  enum Modifiers { kShift = 1 };

  // Type Ignore, every number 0, no command name.
  InputEvent() = default;
  // Copies every field and duplicates the command name.
  InputEvent(const InputEvent& other);
  InputEvent& operator=(const InputEvent& other);
  ~InputEvent();

  const char* GetCommandName() const { return commandName; }
  void SetCommandName(const char* name);  // duplicated; null clears

  SInt32 type = kIgnore;
  Vector2f mousePosition = Vector2f(0, 0);  // GUI pixels, y = 0 at the top
  Vector2f delta = Vector2f(0, 0);
  SInt32 button = 0;
  SInt32 modifiers = 0;
  float pressure = 0;
  SInt32 clickCount = 0;
  UInt16 character = 0;
  UInt16 keycode = 0;
  char* commandName = nullptr;  // owned, zero-terminated; set through SetCommandName
};
