// Internal calls of KorvaEngine.MonoBehaviour, KorvaEngine.ScriptableObject and
// KorvaEngine.Coroutine.
#include <cstddef>
#include <cstdio>
#include <string>

#include "script/Coroutine.h"
#include "script/InternalCalls.h"
#include "script/MonoBehaviour.h"
#include "script/ScriptBindings.h"
#include "script/ScriptObjectQueries.h"

namespace {

// Method names arrive as managed strings; the conversion needs no destructor-owning local in a
// frame that may raise, so it goes into a fixed buffer.
struct MethodName {
  // Holds at most 511 bytes of the converted name plus the terminator; a longer name is cut off
  // there. The temporary string is gone once the constructor returns, so only this plain buffer is
  // alive when GetThisOrRaise may raise.
  char text[512];
  explicit MethodName(MonoString* name) {
    const std::string converted = MonoStringToCpp(name);
    std::snprintf(text, sizeof text, "%s", converted.c_str());
  }
};

}  // namespace

// Construction does nothing on the native side, unlike ScriptableObject_CUSTOM_ctor below, which
// adopts the new object.
void MonoBehaviour_CUSTOM_ctor(MonoObject*) {}

void MonoBehaviour_CUSTOM_Invoke(MonoObject* self, MonoString* methodName, float time) {
  MethodName name(methodName);
  // Uses the same path as InvokeRepeating, with a repeat rate of 0 in place of the script's value.
  GetThisOrRaise<MonoBehaviour>(self).InvokeDelayed(name.text, time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(MonoObject* self, MonoString* methodName, float time,
                                          float repeatRate) {
  MethodName name(methodName);
  GetThisOrRaise<MonoBehaviour>(self).InvokeDelayed(name.text, time, repeatRate);
}

void MonoBehaviour_CUSTOM_CancelInvoke(MonoObject* self, MonoString* methodName) {
  MethodName name(methodName);
  GetThisOrRaise<MonoBehaviour>(self).CancelInvoke(name.text);
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine) {
  MonoBehaviour& behaviour = GetThisOrRaise<MonoBehaviour>(self);
  // Checked after self has resolved, so a missing behaviour is reported ahead of a null routine.
  if (routine == nullptr) RaiseNullExceptionWithMessage("(null)");
  return WrapCoroutine(behaviour.StartCoroutineAuto(routine));
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, MonoString* methodName,
                                                MonoObject* value) {
  MethodName name(methodName);  // before the resolution
  MonoBehaviour& behaviour = GetThisOrRaise<MonoBehaviour>(self);
  return WrapCoroutine(behaviour.StartCoroutineByName(name.text, value));
}

void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, MonoString* methodName) {
  MethodName name(methodName);
  GetThisOrRaise<MonoBehaviour>(self).StopCoroutineByName(name.text);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self) {
  GetThisOrRaise<MonoBehaviour>(self).StopAllCoroutines();
}

void MonoBehaviour_CUSTOM_set_useGUILayout(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<MonoBehaviour>(self).SetUseGUILayout(value != 0);
}

void ScriptableObject_CUSTOM_ctor(MonoObject* self) { AdoptScriptableObject(self); }

void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self) {
  // Returns quietly on null, where the MonoBehaviour calls above would raise.
  if (self == nullptr) return;
  // A Mono object begins with a header of two pointers, so the first field lies at byte 8 on
  // 32-bit and 16 on 64-bit platforms. The managed Coroutine must keep its native pointer as that
  // first field, or the wrong memory is read here.
  constexpr size_t kFirstFieldOffset = 2 * sizeof(void*);
  Coroutine* coroutine =
      *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(self) + kFirstFieldOffset);
  Coroutine::ReleaseFromManaged(coroutine);
}
