// Internal calls of KorvaEngine.PlayerPrefs; keys and texts cross as UTF-8.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "platform/PlayerPrefs.h"
#include "script/InternalCalls.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

// Gives scripts typed access to stored preferences by key. Managed keys and texts are converted to
// C++ strings on the way in, and a string result is converted back on the way out. The setters
// report failure through their return value, as 1 or 0, while saving reports it by raising a
// managed exception. Nothing is kept here between calls.
MonoBoolean PlayerPrefs_CUSTOM_TrySetInt(MonoString* key, int value) {
  return PlayerPrefs::SetInt(MonoStringToCpp(key), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetFloat(MonoString* key, float value) {
  return PlayerPrefs::SetFloat(MonoStringToCpp(key), value) ? 1 : 0;
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value) {
  return PlayerPrefs::SetString(MonoStringToCpp(key), MonoStringToCpp(value)) ? 1 : 0;
}

int PlayerPrefs_CUSTOM_GetInt(MonoString* key, int defaultValue) {
  return PlayerPrefs::GetInt(MonoStringToCpp(key), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(MonoString* key, float defaultValue) {
  return PlayerPrefs::GetFloat(MonoStringToCpp(key), defaultValue);
}

MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue) {
  // The default also makes the round trip through C++ text, so the script gets a converted string
  // back and not the object it passed in.
  return MonoStringNewFromCpp(
      PlayerPrefs::GetString(MonoStringToCpp(key), MonoStringToCpp(defaultValue)));
}

MonoBoolean PlayerPrefs_CUSTOM_HasKey(MonoString* key) {
  return PlayerPrefs::HasKey(MonoStringToCpp(key)) ? 1 : 0;
}

void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key) { PlayerPrefs::DeleteKey(MonoStringToCpp(key)); }

void PlayerPrefs_CUSTOM_Save() {
  // A write that failed is the script's to handle: progress it believes saved is not.
  if (PlayerPrefs::Sync()) return;
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = manager != nullptr
                         ? mono_class_from_name(manager->GetAssemblyImage(0), "KorvaEngine",
                                                "PlayerPrefsException")
                         : nullptr;
  // A missing manager leaves klass null and a missing class leaves constructor null, so the single
  // test below covers all three lookups. The 1 picks the constructor that takes one argument, the
  // message.
  MonoMethod* constructor =
      klass != nullptr ? mono_class_get_method_from_name(klass, ".ctor", 1) : nullptr;
  // The lines below use klass and constructor unchecked, so they rely on this raise not returning.
  if (constructor == nullptr) RaiseKorvaException("Could not save the player preferences");
  // This only allocates the object; its constructor runs in the separate invoke below, which is
  // what stores the message.
  MonoObject* exception = mono_object_new(mono_domain_get(), klass);
  void* arguments[] = {MonoStringNew("Could not save the player preferences")};
  mono_runtime_invoke(constructor, exception, arguments, nullptr);
  RaiseManagedException(reinterpret_cast<MonoException*>(exception));
}
