// Internal calls of KorvaEngine.Object.
#include "script/InternalCalls.h"
#include "script/ScriptingUtilities.h"

MonoBoolean Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs) {
  return CompareBaseObjects(lhs, rhs) ? 1 : 0;
}
