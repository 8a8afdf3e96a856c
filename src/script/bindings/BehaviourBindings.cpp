// Internal calls of KorvaEngine.Behaviour.
#include "baseclasses/Behaviour.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

MonoBoolean Behaviour_CUSTOM_get_enabled(MonoObject* self) {
  return GetThisOrRaise<Behaviour>(self).GetEnabled() ? 1 : 0;
}

// MonoBoolean is a byte, so any nonzero value, not just 1, counts as enabled.
void Behaviour_CUSTOM_set_enabled(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<Behaviour>(self).SetEnabled(value != 0);
}
