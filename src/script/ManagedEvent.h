// The managed Event and the native input event it carries: the managed object holds the native
// record's fields in the same order after its object header, so both directions are one copy
// of the record's plain fields (the command name stays with the native event).
#pragma once

#include "script/MonoTypes.h"

struct InputEvent;

// Copies the object's fields into the event; the event's command name is left alone.
void CopyEventFromManaged(MonoObject* managed, InputEvent& event);
// Copies the event's fields into the object, the command name's address included.
void CopyEventToManaged(const InputEvent& event, MonoObject* managed);
// A new managed Event holding the event's fields.
MonoObject* NewManagedEvent(const InputEvent& event);
