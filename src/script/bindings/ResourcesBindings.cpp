// Internal calls of KorvaEngine.Resources and KorvaEngine.TextAsset.
#include "assets/TextAsset.h"
#include "resources/ResourceManager.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptObjectQueries.h"
#include "script/ScriptingUtilities.h"

MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoReflectionType* type) {
  if (type == nullptr) RaiseNullExceptionWithMessage("(null)");
  MonoClass* klass = GetClassFromTypeObject(type);
  if (klass == nullptr) RaiseNullExceptionWithMessage("(null)");
  return GetMonoWrapper(ResourcesLoad(MonoStringToCpp(path), klass));
}

MonoArray* Resources_CUSTOM_FindObjectsOfTypeAll(MonoReflectionType* type) {
  return FindAllObjectsOfType(type, kFindAssetsToo);
}

MonoString* TextAsset_CUSTOM_get_text(MonoObject* self) {
  const std::string& text = GetThisOrRaise<TextAsset>(self).GetScriptText();
  // The runtime reads the text up to its first zero byte; a text it cannot take reads as "".
  return MonoStringNew(IsScriptStringText(text) ? text.c_str() : "");
}
