// Internal calls of KorvaEngine.AnimationCurve, AnimationClip, AnimationState and
// AnimationEvent, and the script side of animation: calling event functions on the scripts of
// the animated scene object, and the managed mirrors of animation states.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <vector>

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationCurve.h"
#include "animation/AnimationState.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "script/AnimationScriptHooks.h"
#include "script/InternalCalls.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"

namespace {

// The native curve a managed AnimationCurve owns; raises NullReferenceException without one.
AnimationCurve& CurveOrRaise(MonoObject* self) {
  // The null test comes first because GetBoundRecord reads the object's first field. Cleanup sets
  // that field to null, so a curve used after its cleanup ends in the raise below instead of
  // reaching freed memory.
  AnimationCurve* curve =
      self != nullptr ? static_cast<AnimationCurve*>(GetBoundRecord(self)) : nullptr;
  // The raise does not return, so the dereference below needs no further check. It also skips C++
  // destructors, which is why the callbacks resolve their object before they build strings or
  // other locals.
  if (curve == nullptr) RaiseNullException();
  return *curve;
}

// Valid indices run from 0 to the key count minus one: with three keys, 2 passes while 3 and -1
// raise, and an empty curve refuses every index. Callers run this before they touch the key, since
// the range error unwinds straight into the script.
void CheckKeyIndex(const AnimationCurve& curve, int index) {
  if (index < 0 || index >= curve.GetKeyCount()) RaiseOutOfRangeException("%s", "");
}

// Finds the state the same way CurveOrRaise finds a curve. The result refers to the native state
// itself, so the setters further down change the state the animation uses, not a copy of it.
AnimationState& StateOrRaise(MonoObject* self) {
  AnimationState* state =
      self != nullptr ? static_cast<AnimationState*>(GetBoundRecord(self)) : nullptr;
  if (state == nullptr) RaiseNullException();
  return *state;
}

// Hands the managed array's elements to the curve in place, without converting them one by one.
// This relies on the managed key struct having exactly the size and field layout of the native
// Keyframe.
void SetKeysFromArray(AnimationCurve& curve, MonoArray* keys) {
  // A null array and an empty one both give count 0 and a null first pointer, so the curve
  // receives an empty range. GetMonoArrayLength must not see null, and an empty array has no
  // element 0 whose address could be taken.
  const int count = keys != nullptr ? GetMonoArrayLength(keys) : 0;
  const Keyframe* first =
      count > 0
          ? static_cast<const Keyframe*>(GetMonoArrayElementAddress(keys, sizeof(Keyframe), 0))
          : nullptr;
  curve.SetKeysSorted(first, count);
}

// What an event function takes, from its parameter list.
enum class EventParameter { kNone, kFloat, kInt, kString, kEnum, kEvent, kObject, kUnsupported };

// Looks only at the method's declared parameter, not at what the event carries. A method with two
// parameters is refused even if the event could fill the first.
EventParameter ClassifyEventParameter(MonoMethod* method) {
  MonoMethodSignature* signature = mono_method_signature(method);
  const uint32_t count = mono_signature_get_param_count(signature);
  if (count == 0) return EventParameter::kNone;
  if (count > 1) return EventParameter::kUnsupported;
  // A null iterator makes the runtime return the first parameter. One step is enough, because the
  // count is known to be exactly 1 here.
  void* iterator = nullptr;
  MonoType* type = mono_signature_get_params(signature, &iterator);
  const CommonScriptingClasses& classes = GetMonoManager()->GetCommonClasses();
  switch (mono_type_get_type(type)) {
    case MONO_TYPE_R4:
      return EventParameter::kFloat;
    case MONO_TYPE_I4:
      return EventParameter::kInt;
    case MONO_TYPE_STRING:
      return EventParameter::kString;
    case MONO_TYPE_VALUETYPE:
      // Enums and structs share this type code, so the class has to be asked which one it is.
      // Enums later take the event's integer; other structs are refused.
      return mono_class_is_enum(mono_class_from_mono_type(type)) ? EventParameter::kEnum
                                                                 : EventParameter::kUnsupported;
    case MONO_TYPE_CLASS: {
      MonoClass* klass = mono_class_from_mono_type(type);
      // The event class is matched exactly and before the wider test for engine objects. A
      // parameter declared as System.Object has a type code of its own and falls to the default
      // case as unsupported.
      if (klass == classes.animationEvent) return EventParameter::kEvent;
      if (classes.object != nullptr && mono_class_is_subclass_of(klass, classes.object, false))
        return EventParameter::kObject;
      return EventParameter::kUnsupported;
    }
    default:
      return EventParameter::kUnsupported;
  }
}

// Calls the event's function on one script behaviour, with the argument its parameter asks for.
void InvokeEventOn(MonoBehaviour& behaviour, MonoMethod* method, AnimationEvent& event,
                   AnimationState& state) {
  // Classifying first means an unsuitable method is reported before any managed argument is
  // allocated. Only this behaviour is skipped; the loop in InvokeAnimationEvent goes on to the
  // next one.
  const EventParameter parameter = ClassifyEventParameter(method);
  if (parameter == EventParameter::kUnsupported) {
    LogAt(kLogModeError,
          "Failed to call AnimationEvent " + event.functionName + " of class " +
              behaviour.GetScriptClassName() +
              ".\nThe function must have either 0 or 1 parameters and the parameter can only "
              "be: string, float, int, enum, Object and AnimationEvent.",
          LogSite{"AnimationEvent", 139}, behaviour.GetInstanceID());
    return;
  }
  // The runtime takes value-type arguments by address, so these copies are declared outside the
  // switch to stay valid until the invoke has finished.
  float floatArgument = event.floatParameter;
  int intArgument = event.intParameter;
  void* arguments[1] = {nullptr};
  MonoObject* eventObject = nullptr;
  switch (parameter) {
    case EventParameter::kFloat:
      arguments[0] = &floatArgument;
      break;
    case EventParameter::kInt:
    // An enum based on int is passed as its plain number: an intParameter of 2 arrives as the
    // member whose value is 2.
    case EventParameter::kEnum:
      arguments[0] = &intArgument;
      break;
    case EventParameter::kString:
      // Reference types go into the argument slot as the object pointer itself, not as the address
      // of a variable, unlike the float and int cases.
      arguments[0] = MonoStringNewFromCpp(event.data);
      break;
    case EventParameter::kEvent: {
      // A temporary mirror that never owns the record; both links are cut after the call.
      MonoClass* eventClass = GetMonoManager()->GetCommonClasses().animationEvent;
      // Allocation runs no constructor, so the object has no record of its own when the event's
      // address is stored in its first field.
      eventObject = mono_object_new(mono_domain_get(), eventClass);
      SetBoundRecord(eventObject, &event);
      event.stateSender = &state;
      arguments[0] = eventObject;
      break;
    }
    case EventParameter::kObject:
      // A reference that resolves to no object gives a null wrapper, and the function is then
      // called with a null argument.
      arguments[0] = GetMonoWrapper(event.objectReferenceParameter.Dereference());
      break;
    default:
      break;
  }
  // Giving the invoke a place for the exception makes it return here when the script throws.
  // Without it the exception would unwind through this native frame and the cleanup below would be
  // skipped.
  MonoObject* exception = nullptr;
  MonoObject* result =
      mono_runtime_invoke(method, behaviour.GetInstance(),
                          parameter == EventParameter::kNone ? nullptr : arguments, &exception);
  // Runs before the exception check so that both outcomes cut the links. A script may keep the
  // event object after the call; with its record null, AnimationEvent_CUSTOM_Destroy returns early
  // and does not delete an event this object never owned.
  if (eventObject != nullptr) {
    SetBoundRecord(eventObject, nullptr);
    event.stateSender = nullptr;
  }
  if (exception != nullptr) {
    LogMonoException(reinterpret_cast<MonoException*>(exception), behaviour.GetInstanceID());
    return;
  }
  // A coroutine starts only when the method's declared return class is IEnumerator itself. A void
  // method yields a null result, and a method declared to return some other class has its result
  // dropped even if that object could be enumerated.
  if (result != nullptr &&
      GetMethodReturnClass(method) == GetMonoManager()->GetCommonClasses().iEnumerator &&
      behaviour.IsInstanceAlive())
    behaviour.StartCoroutineManaged(result, method);
}

// The result tells whether the event had an active scene object to go to, not whether a function
// ran. It is false for a missing component or an inactive object, and true even when no behaviour
// has the function.
bool InvokeAnimationEvent(AnimationEvent& event, AnimationState& state,
                          Korva::Component* component) {
  Korva::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
  if (gameObject == nullptr || !gameObject->IsActive()) return false;
  // The handlers may add or remove components: walk a snapshot of the behaviours' ids.
  std::vector<SInt32> behaviours;
  for (auto& entry : gameObject->GetComponentContainer())
    if (entry.first == MonoBehaviour::kClassID) behaviours.push_back(entry.second.GetInstanceID());
  for (SInt32 id : behaviours) {
    // A handler called earlier in this loop may have removed a later behaviour, so each id is
    // resolved again and its class checked before the cast. Behaviours added by a handler are not
    // in the snapshot and miss this event.
    Object* object = DereferencePPtr(id);
    if (object == nullptr || !Object::IsDerivedFromClassID(*object, MonoBehaviour::kClassID))
      continue;
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    if (!behaviour.IsInstanceAlive()) continue;
    // A behaviour without the function is passed over silently, and the search does not stop at
    // the first match: two scripts that both declare it are both called, in component order.
    MonoMethod* method = behaviour.FindMethod(event.functionName.c_str());
    if (method == nullptr) continue;
    InvokeEventOn(behaviour, method, event, state);
  }
  return true;
}

// Returns the handle rather than the object, with 0 meaning no mirror because the manager or the
// class is not there. GetAnimationStateMirror turns that 0 back into null.
UInt32 CreateStateMirror(AnimationState& state) {
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().animationState : nullptr;
  if (klass == nullptr) return 0;
  ScriptingGCHandle handle = 0;
  // Starting from handle 0 forces a new mirror. The returned object can be ignored because the
  // handle written here is what keeps it reachable.
  GetOrCreateMirrorObject(&state, &handle, klass);
  return handle;
}

bool IsMirrorAlive(UInt32 handle) { return mono_gchandle_get_target(handle) != nullptr; }

// The handle arrives by value, so the release works on a local copy and the number held by the
// caller is left unchanged.
void DetachStateMirror(UInt32 handle) {
  ScriptingGCHandle mirror = handle;
  ReleaseBoundManagedObject(&mirror);
}

}  // namespace

// Native animation code reaches scripts through these function pointers, so they must be installed
// before events are to arrive in scripts or states are to get mirrors.
void InstallAnimationScriptHooks() {
  AnimationState::SetEventInvoker(&InvokeAnimationEvent);
  AnimationState::ScriptObjectHooks hooks;
  hooks.create = &CreateStateMirror;
  hooks.isAlive = &IsMirrorAlive;
  hooks.detach = &DetachStateMirror;
  AnimationState::SetScriptObjectHooks(hooks);
  InstallAnimationScriptMemberHooks();
}

MonoObject* GetAnimationStateMirror(AnimationState& state) {
  const UInt32 handle = state.GetScriptObject();
  return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

// KorvaEngine.Animation

MonoObject* Animation_CUSTOM_get_clip(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<Animation>(self).GetClip());
}

void Animation_CUSTOM_set_wrapMode(MonoObject* self, int mode) {
  GetThisOrRaise<Animation>(self).SetWrapMode(mode);
}

MonoBoolean Animation_CUSTOM_get_isPlaying(MonoObject* self) {
  return GetThisOrRaise<Animation>(self).IsPlayingAny() ? 1 : 0;
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self) {
  GetThisOrRaise<Animation>(self).Stop();
}

MonoBoolean Animation_CUSTOM_IsPlaying(MonoObject* self, MonoString* name) {
  // Resolved before MonoStringToCpp creates its string, because a raise after that would skip the
  // string's destructor. The other callbacks taking a name keep the same order. A null name
  // becomes an empty string.
  Animation& animation = GetThisOrRaise<Animation>(self);
  return animation.IsPlaying(MonoStringToCpp(name)) ? 1 : 0;
}

MonoBoolean Animation_CUSTOM_Play(MonoObject* self, MonoString* name, int mode) {
  Animation& animation = GetThisOrRaise<Animation>(self);
  return animation.Play(MonoStringToCpp(name), mode) ? 1 : 0;
}

void Animation_CUSTOM_CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode) {
  Animation& animation = GetThisOrRaise<Animation>(self);
  animation.CrossFade(MonoStringToCpp(name), fadeLength, mode);
}

void Animation_CUSTOM_Blend(MonoObject* self, MonoString* name, float targetWeight,
                            float fadeLength) {
  Animation& animation = GetThisOrRaise<Animation>(self);
  animation.Blend(MonoStringToCpp(name), targetWeight, fadeLength);
}

MonoBoolean Animation_CUSTOM_PlayDefaultAnimation(MonoObject* self, int mode) {
  return GetThisOrRaise<Animation>(self).PlayDefaultAnimation(mode) ? 1 : 0;
}

MonoObject* Animation_CUSTOM_GetState(MonoObject* self, MonoString* name) {
  Animation& animation = GetThisOrRaise<Animation>(self);
  AnimationState* state = animation.GetState(MonoStringToCpp(name));
  // A name without a state is an ordinary answer and gives null, while GetStateAtIndex raises for
  // an index without one.
  return state != nullptr ? GetAnimationStateMirror(*state) : nullptr;
}

MonoObject* Animation_CUSTOM_GetStateAtIndex(MonoObject* self, int index) {
  Animation& animation = GetThisOrRaise<Animation>(self);
  AnimationState* state = animation.GetStateAtIndex(index);
  if (state == nullptr) RaiseKorvaException("Animation State out of bounds!");
  return GetAnimationStateMirror(*state);
}

int Animation_CUSTOM_GetStateCount(MonoObject* self) {
  return GetThisOrRaise<Animation>(self).GetStateCount();
}

// KorvaEngine.AnimationClip

float AnimationClip_CUSTOM_get_length(MonoObject* self) {
  return GetThisOrRaise<AnimationClip>(self).GetLength();
}

// KorvaEngine.GameObject

void GameObject_CUSTOM_SampleAnimation(MonoObject* self, MonoObject* clip, float time) {
  Korva::GameObject& gameObject = GetThisOrRaise<Korva::GameObject>(self);
  // Both objects are resolved before sampling starts, so a null clip raises without having changed
  // the scene object.
  AnimationClip* animation = ScriptingObjectToNative<AnimationClip>(clip);
  if (animation == nullptr) RaiseNullException();
  Animation::SampleClipOnObject(gameObject, *animation, time, animation->GetWrapMode());
}

// KorvaEngine.AnimationCurve

void AnimationCurve_CUSTOM_Init(MonoObject* self, MonoArray* keys) {
  // The managed object owns this curve from here until AnimationCurve_CUSTOM_Cleanup deletes it. A
  // null key array leaves the curve as constructed.
  AnimationCurve* curve = new AnimationCurve();
  SetBoundRecord(self, curve);
  if (keys != nullptr) SetKeysFromArray(*curve, keys);
}

void AnimationCurve_CUSTOM_Cleanup(MonoObject* self) {
  // Reads the field directly instead of through CurveOrRaise, so an object without a curve is
  // accepted quietly. Since the field is cleared before the delete, a second call finds null, and
  // deleting null does nothing.
  AnimationCurve* curve = static_cast<AnimationCurve*>(GetBoundRecord(self));
  SetBoundRecord(self, nullptr);
  delete curve;
}

float AnimationCurve_CUSTOM_Evaluate(MonoObject* self, float time) {
  return CurveOrRaise(self).Evaluate(time);
}

int AnimationCurve_CUSTOM_AddKey(MonoObject* self, float time, float value) {
  return CurveOrRaise(self).AddKeyAndSmooth(time, value);
}

// The key struct is passed by reference from managed code, so it arrives as an address and is read
// as a native Keyframe.
int AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const void* key) {
  return CurveOrRaise(self).AddKey(*static_cast<const Keyframe*>(key));
}

int AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const void* key) {
  AnimationCurve& curve = CurveOrRaise(self);
  CheckKeyIndex(curve, index);
  return curve.MoveKey(index, *static_cast<const Keyframe*>(key));
}

void AnimationCurve_CUSTOM_RemoveKey(MonoObject* self, int index) {
  AnimationCurve& curve = CurveOrRaise(self);
  CheckKeyIndex(curve, index);
  // A single key is expressed as a range with an exclusive end: removing key 2 passes 2 and 3.
  curve.RemoveKeys(index, index + 1);
}

// Unlike Init, a null array is not skipped here: it is handed to the curve as an empty range.
void AnimationCurve_CUSTOM_SetKeys(MonoObject* self, MonoArray* keys) {
  SetKeysFromArray(CurveOrRaise(self), keys);
}

Keyframe AnimationCurve_CUSTOM_GetKey_Internal(MonoObject* self, int index) {
  AnimationCurve& curve = CurveOrRaise(self);
  CheckKeyIndex(curve, index);
  return curve.GetKey(index);
}

MonoArray* AnimationCurve_CUSTOM_GetKeys(MonoObject* self) {
  AnimationCurve& curve = CurveOrRaise(self);
  const int count = curve.GetKeyCount();
  // The script gets a copy of the keys. Changing elements of the returned array does not affect
  // the curve until the array is passed back through SetKeys.
  MonoArray* array =
      mono_array_new(mono_domain_get(), GetMonoManager()->GetCommonClasses().keyframe, count);
  // An empty curve returns an empty array, not null, and the copy is skipped because there is no
  // element 0 to address.
  if (count > 0)
    std::copy(curve.GetKeys().begin(), curve.GetKeys().end(),
              static_cast<Keyframe*>(GetMonoArrayElementAddress(array, sizeof(Keyframe), 0)));
  return array;
}

int AnimationCurve_CUSTOM_get_length(MonoObject* self) { return CurveOrRaise(self).GetKeyCount(); }

void AnimationCurve_CUSTOM_SmoothTangents(MonoObject* self, int index, float weight) {
  AnimationCurve& curve = CurveOrRaise(self);
  CheckKeyIndex(curve, index);
  curve.SmoothTangents(index, weight);
}

// The wrap modes before and after the keys map to the curve's two infinity settings, and the
// script's number is passed through unchanged in both directions.
int AnimationCurve_CUSTOM_get_preWrapMode(MonoObject* self) {
  return CurveOrRaise(self).GetPreInfinity();
}
void AnimationCurve_CUSTOM_set_preWrapMode(MonoObject* self, int mode) {
  CurveOrRaise(self).SetPreInfinity(mode);
}
int AnimationCurve_CUSTOM_get_postWrapMode(MonoObject* self) {
  return CurveOrRaise(self).GetPostInfinity();
}
void AnimationCurve_CUSTOM_set_postWrapMode(MonoObject* self, int mode) {
  CurveOrRaise(self).SetPostInfinity(mode);
}

// KorvaEngine.AnimationEvent

void AnimationEvent_CUSTOM_Destroy(MonoObject* self) {
  AnimationEvent* event = static_cast<AnimationEvent*>(GetBoundRecord(self));
  // The record is already null for an event object whose link InvokeEventOn has cut, and for one
  // destroyed before.
  if (event == nullptr) return;
  SetBoundRecord(self, nullptr);
  delete event;
}

// KorvaEngine.AnimationState

float AnimationState_CUSTOM_get_speed(MonoObject* self) { return StateOrRaise(self).GetSpeed(); }
void AnimationState_CUSTOM_set_speed(MonoObject* self, float speed) {
  StateOrRaise(self).SetSpeed(speed);
}
void AnimationState_CUSTOM_set_wrapMode(MonoObject* self, int mode) {
  StateOrRaise(self).SetWrapMode(mode);
}
void AnimationState_CUSTOM_set_weight(MonoObject* self, float weight) {
  StateOrRaise(self).SetWeight(weight);
}
void AnimationState_CUSTOM_set_layer(MonoObject* self, int layer) {
  StateOrRaise(self).SetLayer(layer);
}
void AnimationState_CUSTOM_set_blendMode(MonoObject* self, int mode) {
  StateOrRaise(self).SetBlendMode(mode);
}
float AnimationState_CUSTOM_get_length(MonoObject* self) { return StateOrRaise(self).GetLength(); }
void AnimationState_CUSTOM_AddMixingTransform(MonoObject* self, MonoObject* transform,
                                              MonoBoolean recursive) {
  AnimationState& state = StateOrRaise(self);
  // The transform is checked before the state is changed, so a null argument raises and leaves the
  // state's mixing set as it was.
  Transform* mix = ScriptingObjectToNative<Transform>(transform);
  if (mix == nullptr) RaiseNullException();
  state.AddMixingTransform(mix, recursive != 0);
}
