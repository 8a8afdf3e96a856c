// Internal calls of KorvaEngine.LayerMask over the tag manager's layer names.
#include "script/InternalCalls.h"
#include "script/ScriptingUtilities.h"
#include "settings/TagManager.h"

int LayerMask_CUSTOM_NameToLayer(MonoString* layerName) {
  return StringToLayer(MonoStringToCpp(layerName));
}
