/*
 * Moves input events between the native InputEvent and the managed Event by plain memory copies.
 * Both directions go through EventFields, which asserts the managed field offsets when the class
 * differs from the last one checked, then returns the address just past the object header. Making
 * a new managed Event is an allocation followed by the same native-to-managed copy.
 */
#include "script/ManagedEvent.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstddef>
#include <cstring>

#include "core/Logging.h"
#include "imgui/InputEvent.h"
#include "script/MonoManager.h"

namespace {

// The plain fields before the command name.
constexpr size_t kPlainFieldsSize = offsetof(InputEvent, commandName);

// The managed class must lay its fields out as the native record does; checked once per class
// (a reloaded domain brings a new one).
char* EventFields(MonoObject* managed) {
  static MonoClass* checked = nullptr;
  MonoClass* klass = mono_object_get_class(managed);
  if (klass != checked) {
    MonoClassField* keyCode = mono_class_get_field_from_name(klass, "m_KeyCode");
    MonoClassField* name = mono_class_get_field_from_name(klass, "m_CommandName");
    KORVA_ASSERT(keyCode != nullptr && name != nullptr);
    KORVA_ASSERT(mono_field_get_offset(keyCode) ==
                 sizeof(MonoObject) + offsetof(InputEvent, keycode));
    KORVA_ASSERT(mono_field_get_offset(name) ==
                 sizeof(MonoObject) + offsetof(InputEvent, commandName));
    checked = klass;
  }
  return reinterpret_cast<char*>(managed) + sizeof(MonoObject);
}

}  // namespace

void CopyEventFromManaged(MonoObject* managed, InputEvent& event) {
  std::memcpy(static_cast<void*>(&event), EventFields(managed), kPlainFieldsSize);
}

void CopyEventToManaged(const InputEvent& event, MonoObject* managed) {
  char* fields = EventFields(managed);
  std::memcpy(fields, static_cast<const void*>(&event), kPlainFieldsSize);
  // Copied separately because kPlainFieldsSize ends just before the name; the opposite copy stops
  // there too, so a script can't replace the native event's name.
  std::memcpy(fields + kPlainFieldsSize, &event.commandName, sizeof event.commandName);
}

MonoObject* NewManagedEvent(const InputEvent& event) {
  MonoClass* klass = GetMonoManager()->GetEngineClass("Event");
  if (klass == nullptr) return nullptr;
  // No constructor runs; the copy below fills the fields instead.
  MonoObject* managed = mono_object_new(mono_domain_get(), klass);
  CopyEventToManaged(event, managed);
  return managed;
}
