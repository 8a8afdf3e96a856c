/*
 * Gives each event its own copy of the command name, while its other fields are copied as plain
 * values. Names are allocated in DuplicateName and freed under the same memory label, so
 * commandName must hold null or a block from there.
 */
#include "imgui/InputEvent.h"

#include <cstring>

#include "core/MemoryManager.h"

namespace {

char* DuplicateName(const char* name) {
  if (name == nullptr) return nullptr;
  // One byte more for the terminating zero: "Copy" takes 5.
  const size_t size = std::strlen(name) + 1;
  char* copy = static_cast<char*>(MallocWithLabel(size, kMemUtility, __FILE__, __LINE__));
  std::memcpy(copy, name, size);
  return copy;
}

}  // namespace

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type),
      mousePosition(other.mousePosition),
      delta(other.delta),
      button(other.button),
      modifiers(other.modifiers),
      pressure(other.pressure),
      clickCount(other.clickCount),
      character(other.character),
      keycode(other.keycode),
      commandName(DuplicateName(other.commandName)) {}

InputEvent& InputEvent::operator=(const InputEvent& other) {
  if (&other == this) return *this;
  type = other.type;
  mousePosition = other.mousePosition;
  delta = other.delta;
  button = other.button;
  modifiers = other.modifiers;
  pressure = other.pressure;
  clickCount = other.clickCount;
  character = other.character;
  keycode = other.keycode;
  // Frees the old name and duplicates the other's, so neither event's destructor frees a block the
  // other still uses.
  SetCommandName(other.commandName);
  return *this;
}

InputEvent::~InputEvent() { FreeWithLabel(commandName, kMemUtility); }

void InputEvent::SetCommandName(const char* name) {
  // Duplicate first: the name may be our own.
  char* copy = DuplicateName(name);
  FreeWithLabel(commandName, kMemUtility);
  commandName = copy;
}
