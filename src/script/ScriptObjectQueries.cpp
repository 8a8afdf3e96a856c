/*
 * Serves script requests about scene objects: finding components and loaded objects, sending
 * messages, looking up tags, and destroying or adopting objects. A component query turns the type
 * object into a Mono class, then into a native class id or a marker for script matching, and tests
 * components against that. Per-thread tables remember these steps, and their entries carry the
 * generation of the loaded classes, so answers from before a reload stop matching. Sending a
 * message runs script code that can change the object being walked, so that loop checks the object
 * again at each step.
 */
#include "script/ScriptObjectQueries.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "baseclasses/Behaviour.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "script/ScriptingUtilities.h"
#include "settings/TagManager.h"

namespace {

constexpr int kComponentClassID = 2;
constexpr int kCubemapClassID = 89;
constexpr int kHideInHierarchyFlag = 4;

Transform* GetTransform(Korva::GameObject& gameObject) {
  return static_cast<Transform*>(gameObject.QueryComponentExact(Transform::kClassID));
}

// Gives null both for a component that is no script and for a script whose managed instance is
// gone, so queries pass over either.
MonoBehaviour* AsLiveBehaviour(Korva::Component& component) {
  if (!Object::IsDerivedFromClassID(component, MonoBehaviour::kClassID)) return nullptr;
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(&component);
  return behaviour->IsInstanceAlive() ? behaviour : nullptr;
}

// Component queries ask the same few class questions on every call: what an asked class stands
// for, and whether a behaviour's script class is (or derives from, or implements) the asked one.
// The answers are kept per thread, tagged with the generation of the loaded classes: a reload of
// the assemblies may put another class at a remembered address.

// What an asked class is matched by: its native class id (engine classes), kMatchByScriptClass
// (script classes, by the behaviour's class) or kMatchNothing (an engine class the native side
// does not know: nothing matches).
constexpr int kMatchByScriptClass = -1;
// Must stay negative and differ from kMatchByScriptClass, because values from 0 up are taken as
// native class ids.
constexpr int kMatchNothing = -2;

struct AskedClassAnswer {
  MonoClass* klass;
  unsigned generation;
  int match;
};

struct SubclassAnswer {
  MonoClass* klass;
  MonoClass* asked;
  unsigned generation;
  bool derived;
};

// The sizes affect speed but not results. Two keys that share a slot overwrite each other, and
// since a lookup compares the full key, a collision costs a new question to the runtime and not a
// wrong answer.
constexpr size_t kAskedClassSlots = 64;
constexpr size_t kSubclassSlots = 256;
thread_local AskedClassAnswer t_AskedClasses[kAskedClassSlots];
thread_local SubclassAnswer t_Subclasses[kSubclassSlots];

// Drops the low four bits, which hardly differ between aligned addresses, and mixes in higher
// ones. Address 0x12340 gives 0x1234 ^ 0x12 = 0x1226, which is slot 38 in a table of 64. The
// caller reduces the result to its own table size.
size_t ClassAnswerSlot(const void* pointer) {
  const uintptr_t bits = reinterpret_cast<uintptr_t>(pointer);
  return static_cast<size_t>((bits >> 4) ^ (bits >> 12));
}

// The class must not be null, because an untouched slot holds a null class and could pass for a
// stored answer. Both callers return early for null.
int MatchForAskedClass(MonoClass* klass) {
  const unsigned generation = ScriptClassAnswersGeneration();
  AskedClassAnswer& slot = t_AskedClasses[ClassAnswerSlot(klass) % kAskedClassSlots];
  if (slot.klass == klass && slot.generation == generation) return slot.match;
  int match = kMatchByScriptClass;
  if (IsEngineNativeWrapperClass(klass)) {
    const int classID = Object::StringToClassID(mono_class_get_name(klass));
    // A negative id must not be stored as it is: -1 would mean matching by script class, while an
    // engine class without a native id is to match nothing.
    match = classID >= 0 ? classID : kMatchNothing;
  }
  slot = AskedClassAnswer{klass, generation, match};
  return match;
}

bool IsOfManagedClass(MonoClass* klass, MonoClass* asked) {
  if (klass == nullptr) return false;
  if (klass == asked) return true;
  const unsigned generation = ScriptClassAnswersGeneration();
  // Multiplying one of the two hashes by 31 makes the order of the pair count. With a plain XOR,
  // the pair A, B and the pair B, A would share a slot, and a class paired with a near neighbour
  // would crowd into the low slots.
  SubclassAnswer& slot =
      t_Subclasses[(ClassAnswerSlot(klass) ^ (ClassAnswerSlot(asked) * 31)) % kSubclassSlots];
  if (slot.klass == klass && slot.asked == asked && slot.generation == generation)
    return slot.derived;
  // The last argument makes Mono consider interfaces too, so asking for an interface finds the
  // scripts that implement it.
  const bool derived = mono_class_is_subclass_of(klass, asked, 1) != 0;
  slot = SubclassAnswer{klass, asked, generation, derived};
  return derived;
}

// The class of a type object. The runtime's own type objects hold their MonoType right behind
// the object header, and a MonoType's class never changes while its assembly is loaded: the
// answer is remembered per MonoType, for objects of the runtime type class only (checked by the
// object's vtable; other Type objects are asked through the runtime every time). Asking the
// runtime costs two thread-state switches per component query.
struct TypeObjectAnswer {
  void* vtable;
  MonoType* type;
  unsigned generation;
  MonoClass* klass;
};

constexpr size_t kTypeObjectSlots = 64;
thread_local TypeObjectAnswer t_TypeObjects[kTypeObjectSlots];
// The vtable of the runtime type class in the current generation (one child domain at a time).
thread_local void* t_RuntimeTypeVTable = nullptr;
thread_local unsigned t_RuntimeTypeVTableGeneration = 0;

// Relies on a Mono object starting with its vtable pointer. The object must not be null.
void* VTableOf(MonoReflectionType* object) {
  void* vtable = nullptr;
  std::memcpy(&vtable, object, sizeof vtable);
  return vtable;
}

// Skips an object header of two pointers, so in a 64-bit process the type is read at offset 16.
MonoType* TypeFieldOf(MonoReflectionType* object) {
  MonoType* type = nullptr;
  std::memcpy(&type, reinterpret_cast<char*>(object) + 2 * sizeof(void*), sizeof type);
  return type;
}

// The image is compared along with the names, so a class called System.RuntimeType in another
// assembly does not pass.
bool IsRuntimeTypeObject(MonoReflectionType* object) {
  MonoClass* klass = mono_object_get_class(reinterpret_cast<MonoObject*>(object));
  return mono_class_get_image(klass) == mono_get_corlib() &&
         std::strcmp(mono_class_get_name(klass), "RuntimeType") == 0 &&
         std::strcmp(mono_class_get_namespace(klass), "System") == 0;
}

MonoClass* ClassOfAskedType(MonoReflectionType* object) {
  if (object == nullptr) return nullptr;
  const unsigned generation = ScriptClassAnswersGeneration();
  void* vtable = VTableOf(object);
  // This value is a real MonoType only if the object is of the runtime type class. Until that is
  // known it serves as a number for choosing and comparing a slot and is not dereferenced.
  MonoType* field = TypeFieldOf(object);
  TypeObjectAnswer& slot = t_TypeObjects[ClassAnswerSlot(field) % kTypeObjectSlots];
  // A slot is filled only for objects that passed the runtime type check, so an equal vtable, type
  // and generation settle both the object's kind and its class.
  if (slot.type == field && slot.vtable == vtable && slot.generation == generation &&
      field != nullptr)
    return slot.klass;
  MonoType* type = mono_reflection_type_get_type(object);
  MonoClass* klass = mono_class_from_mono_type(type);
  // The check compares strings, so its success is remembered as one vtable per thread and
  // generation. An object of another type class returns here, before anything is stored.
  if (t_RuntimeTypeVTableGeneration != generation || t_RuntimeTypeVTable != vtable) {
    if (!IsRuntimeTypeObject(object)) return klass;
    t_RuntimeTypeVTable = vtable;
    t_RuntimeTypeVTableGeneration = generation;
  }
  // Stored only when Mono's own answer equals the field read by offset, so a differing layout
  // leads to slower lookups and not to wrong ones.
  if (type == field && field != nullptr) slot = TypeObjectAnswer{vtable, field, generation, klass};
  return klass;
}

// A match of 0 or more compares native classes, and any negative value compares the script's
// managed class. Callers must therefore return on kMatchNothing before they get here.
bool MatchesAskedClass(Korva::Component& component, int match, MonoClass* klass) {
  if (match >= 0) return Object::IsDerivedFromClassID(component, match);
  MonoBehaviour* behaviour = AsLiveBehaviour(component);
  return behaviour != nullptr && IsOfManagedClass(behaviour->GetClass(), klass);
}

// One scene object's matches; false once the first-only search has its result.
bool CollectMatches(Korva::GameObject& gameObject, int classID, MonoClass* klass, bool firstOnly,
                    bool recursive, bool includeInactive, std::vector<Korva::Component*>* result) {
  // An inactive object hides its own components only. The walk still goes on to its children, and
  // each is tested for itself.
  if (includeInactive || gameObject.IsActive()) {
    for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
      Korva::Component& component = gameObject.GetComponentAtIndex(i);
      if (!MatchesAskedClass(component, classID, klass)) continue;
      result->push_back(&component);
      if (firstOnly) return false;
    }
  }
  if (!recursive) return true;
  Transform* transform = GetTransform(gameObject);
  if (transform == nullptr) return true;
  for (int i = 0; i < transform->GetChildrenCount(); ++i) {
    Korva::GameObject* child = transform->GetChild(i).GetGameObjectPtr();
    // A false from a child passes straight up through all levels, so a first-only search ends with
    // one result, the first in depth-first order with parents before children.
    if (child != nullptr &&
        !CollectMatches(*child, classID, klass, firstOnly, true, includeInactive, result))
      return false;
  }
  return true;
}

// Goes depth first, the object before its children. A receiver does not end the walk, and an
// inactive object is skipped by SendMessageToScripts while its children are still visited. The
// result tells whether any script had the method.
bool BroadcastRecursive(Korva::GameObject& gameObject, const char* name, MonoObject* argument) {
  bool called = SendMessageToScripts(gameObject, name, argument);
  Transform* transform = GetTransform(gameObject);
  if (transform == nullptr) return called;
  for (int i = 0; i < transform->GetChildrenCount(); ++i) {
    Korva::GameObject* child = transform->GetChild(i).GetGameObjectPtr();
    if (child != nullptr) called |= BroadcastRecursive(*child, name, argument);
  }
  return called;
}

}  // namespace

// Climbs from the class to the nearest ancestor in the engine namespace that has a native id. A
// game class derived directly from MonoBehaviour thus yields the id of MonoBehaviour. The result
// is -1 when no ancestor qualifies, and also for null.
int GetClassIDForManagedClass(MonoClass* klass) {
  for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current)) {
    if (std::strcmp(mono_class_get_namespace(current), "KorvaEngine") != 0) continue;
    const char* name = mono_class_get_name(current);
    // Scriptable objects are held natively by a MonoBehaviour, as AdoptScriptableObject shows, so
    // their class is looked up under that name.
    if (std::strcmp(name, "ScriptableObject") == 0) name = "MonoBehaviour";
    const int classID = Object::StringToClassID(name);
    if (classID >= 0) return classID;
  }
  return -1;
}

bool SendMessageToScripts(Korva::GameObject& gameObject, const char* name, MonoObject* argument) {
  if (!gameObject.IsActive()) return false;
  // The id is taken before any script runs. If a receiver destroys the object, the lookup no
  // longer returns this address and the loop ends before it asks the object for its component
  // count.
  const SInt32 id = gameObject.GetInstanceID();
  bool called = false;
  // A receiver may add or remove components (or destroy the object): re-read as it goes.
  for (int i = 0; Object::LookupInstanceID(id) == &gameObject && i < gameObject.GetComponentCount();
       ++i) {
    if (gameObject.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID) continue;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
    MonoMethod* method = behaviour.FindMethod(name);
    if (method == nullptr) continue;
    behaviour.CallMethodAndStartCoroutine(method, argument);
    called = true;
  }
  return called;
}

// Climbs from the object to its root. An inactive object on the way gets no message but does not
// stop the climb, which ends at an object without a transform or parent.
bool SendMessageUpwards(Korva::GameObject& gameObject, const char* name, MonoObject* argument) {
  bool called = false;
  for (Korva::GameObject* current = &gameObject; current != nullptr;) {
    called |= SendMessageToScripts(*current, name, argument);
    Transform* transform = GetTransform(*current);
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
  }
  return called;
}

bool BroadcastMessage(Korva::GameObject& gameObject, const char* name, MonoObject* argument) {
  return BroadcastRecursive(gameObject, name, argument);
}

// Adds to what the list already holds. For a null class, or an engine class without a native id,
// the list is left as it was.
void FindComponentsOfType(Korva::GameObject& gameObject, MonoClass* klass, bool firstOnly,
                          bool recursive, bool includeInactive,
                          std::vector<Korva::Component*>* result) {
  if (klass == nullptr) return;
  const int match = MatchForAskedClass(klass);
  if (match == kMatchNothing) return;
  CollectMatches(gameObject, match, klass, firstOnly, recursive, includeInactive, result);
}

MonoObject* GetComponentOfType(Korva::GameObject& gameObject, MonoReflectionType* type) {
  // The scene object's own components, first match only: the common call makes no list.
  MonoClass* klass = ClassOfAskedType(type);
  if (klass == nullptr) return nullptr;
  const int match = MatchForAskedClass(klass);
  if (match == kMatchNothing) return nullptr;
  // The object's own active state is not asked here, so an inactive object still returns its
  // component.
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    Korva::Component& component = gameObject.GetComponentAtIndex(i);
    if (MatchesAskedClass(component, match, klass)) return GetMonoWrapper(&component);
  }
  return nullptr;
}

MonoArray* GetComponentsOfType(Korva::GameObject& gameObject, MonoReflectionType* type,
                               bool typedArray, bool recursive, bool includeInactive) {
  MonoClass* klass = ClassOfAskedType(type);
  std::vector<Korva::Component*> found;
  FindComponentsOfType(gameObject, klass, false, recursive, includeInactive, &found);
  MonoManager* manager = GetMonoManager();
  // Without a usable class, or when an untyped array is wanted, the element class is that of the
  // base component. A null class finds nothing, so an empty list is passed on.
  MonoClass* element = typedArray && klass != nullptr
                           ? klass
                           : manager->GetManagedClassForClassID(kComponentClassID);
  std::vector<Object*> objects(found.begin(), found.end());
  return NewMonoArrayOfWrappers(element, objects);
}

// A native component name settles the result at once, even if the object has no such component.
// Other names are looked up as script classes.
MonoObject* GetComponentByName(Korva::GameObject& gameObject, const char* className) {
  const int classID = Object::StringToClassID(className != nullptr ? className : "");
  if (classID >= 0 && Object::IsDerivedFromClassID(classID, kComponentClassID))
    return GetMonoWrapper(gameObject.QueryComponent(classID));
  MonoScript* script = FindScriptByClassName(className != nullptr ? className : "");
  if (script == nullptr || script->GetClass() == nullptr) return nullptr;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    MonoBehaviour* behaviour = AsLiveBehaviour(gameObject.GetComponentAtIndex(i));
    // Scripts derived from the named class match too, so the result is the first fitting one in
    // component order.
    if (behaviour != nullptr && IsOfManagedClass(behaviour->GetClass(), script->GetClass()))
      return behaviour->GetInstance();
  }
  return nullptr;
}

MonoArray* FindAllObjectsOfType(MonoReflectionType* type, int mode) {
  MonoClass* klass = GetClassFromTypeObject(type);
  if (klass == nullptr) {
    LogError("FindAllObjectsOfType: Invalid Type");
    return nullptr;
  }
  const int classID = GetClassIDForManagedClass(klass);
  if (classID < 0) {
    LogError(
        std::string("FindAllObjectsOfType: The type has to be derived from KorvaEngine.Object. "
                    "Type is ") +
        mono_class_get_name(klass) + ".");
    return nullptr;
  }
  std::vector<SInt32> ids;
  // The native search knows class ids only. For a script class it collects objects of the native
  // class behind it, and the managed check further down picks out the right ones.
  Object::FindAllDerivedObjects(classID, &ids, true);
  std::vector<MonoObject*> wrappers;
  for (SInt32 id : ids) {
    // An id that no longer leads to an object is skipped, so the result can be shorter than the id
    // list.
    Object* object = PPtr<Object>(id).Dereference();
    if (object == nullptr) continue;
    // Objects with this flag are returned only in the mode that asks for assets too.
    if ((object->GetHideFlags() & kHideInHierarchyFlag) && mode != kFindAssetsToo) continue;
    if (mode == kFindActiveSceneObjects) {
      if (object->IsPersistent()) continue;
      if (Object::IsDerivedFromClassID(*object, Korva::GameObject::kClassID)) {
        if (!static_cast<Korva::GameObject*>(object)->IsActive()) continue;
      } else if (Object::IsDerivedFromClassID(*object, kComponentClassID)) {
        Korva::Component* component = static_cast<Korva::Component*>(object);
        // A script of the ScriptableObject kind is kept without the active test, which is meant
        // for components that sit on a scene object.
        const bool freeScript = Object::IsDerivedFromClassID(*object, MonoBehaviour::kClassID) &&
                                static_cast<MonoBehaviour*>(object)->GetScriptType() ==
                                    kScriptTypeScriptableObjectDerived;
        if (!freeScript && !component->IsActive()) continue;
      }
    }
    MonoObject* wrapper = GetMonoWrapper(object);
    if (wrapper == nullptr) continue;
    // All scripts share one native class id, so the wrapper's managed class decides. In a search
    // for script class A, a script of an unrelated class B passes the native search and is dropped
    // here. Cubemaps get the same check.
    const int objectClass = object->GetClassIDVirtual();
    if ((objectClass == MonoBehaviour::kClassID || objectClass == kCubemapClassID) &&
        !IsOfManagedClass(mono_object_get_class(wrapper), klass))
      continue;
    wrappers.push_back(wrapper);
  }
  return NewMonoArrayOfObjects(klass, wrappers);
}

// Reaches the object and its direct children and goes no deeper.
void DisableAllBehaviours(Korva::GameObject& gameObject) {
  auto disable = [](Korva::GameObject& target) {
    for (int i = 0; i < target.GetComponentCount(); ++i) {
      Korva::Component& component = target.GetComponentAtIndex(i);
      if (Object::IsDerivedFromClassID(component, Behaviour::kClassID))
        static_cast<Behaviour&>(component).SetEnabled(false);
    }
  };
  disable(gameObject);
  if (Transform* transform = GetTransform(gameObject)) {
    for (int i = 0; i < transform->GetChildrenCount(); ++i) {
      if (Korva::GameObject* child = transform->GetChild(i).GetGameObjectPtr()) disable(*child);
    }
  }
}

void DestroyObjectFromScript(int instanceID, float delay) {
  Object* object = PPtr<Object>(instanceID).Dereference();
  if (object == nullptr) return;
  // For an immediate destroy, a behaviour, or the behaviours of a scene object, are switched off
  // before the request is made. With a positive delay nothing is disabled here, so they can keep
  // running in the meantime.
  if (delay <= 0.0f) {
    if (Object::IsDerivedFromClassID(*object, Behaviour::kClassID)) {
      static_cast<Behaviour*>(object)->SetEnabled(false);
    } else if (Object::IsDerivedFromClassID(*object, Korva::GameObject::kClassID)) {
      DisableAllBehaviours(*static_cast<Korva::GameObject*>(object));
    }
  }
  DestroyObjectDelayed(object, delay);
}

int TagFromManagedString(MonoString* name) {
  // A plain-ASCII name is looked up from a copy on the stack: no text is allocated per query.
  if (name != nullptr) {
    const int length = mono_string_length(name);
    const mono_unichar2* chars = mono_string_chars(name);
    char ascii[128];
    // A name of exactly 128 characters still fits, because the buffer needs no terminator: the
    // view passed on carries the length.
    if (length <= static_cast<int>(sizeof ascii)) {
      int i = 0;
      // Stops at the first character outside ASCII. The index then stays below the length, the
      // partial copy is ignored, and the full conversion below handles the name.
      for (; i < length && chars[i] < 128; ++i) ascii[i] = static_cast<char>(chars[i]);
      if (i == length) {
        const int tag = StringToTag(std::string_view(ascii, static_cast<size_t>(length)));
        // An unknown ASCII name falls through as well and is looked up once more below, where the
        // text for the error message is made.
        if (tag >= 0) return tag;
      }
    }
  }
  // The message is copied to a plain buffer, and the string's scope closes before the raise. A
  // Mono exception can leave this function without running C++ destructors, which would leak a
  // live string. A long name is cut to fit the 512 bytes.
  char message[512];
  {
    const std::string text = MonoStringToCpp(name);
    const int tag = StringToTag(text);
    if (tag >= 0) return tag;
    std::snprintf(message, sizeof message, "Tag: %s is not defined!", text.c_str());
  }
  RaiseKorvaException("%s", message);
}

// Finds the script from which a scriptable object of this class can be made. Each failure logs its
// own message and returns null, so callers need to test only the result.
MonoScript* FindScriptForScriptableObject(MonoClass* klass) {
  if (klass == nullptr) {
    LogError("Instance couldn't be created because type was null.");
    return nullptr;
  }
  const std::string name = mono_class_get_name(klass);
  MonoScript* script = FindScriptByClass(klass);
  if (script == nullptr) {
    LogError("Instance of " + name +
             " couldn't be created because there is no script with that name.");
    return nullptr;
  }
  const int type = script->GetScriptType();
  if (type == kScriptTypeScriptableObjectDerived ||
      type == kScriptTypeEditorScriptableObjectDerived) {
    // The script can be known and of the right kind while its class is not available, and then
    // there is nothing to make an instance from.
    if (script->GetClass() == nullptr) {
      LogError("Instance of " + name +
               " couldn't be created. All script needs to successfully compile first!");
      return nullptr;
    }
    return script;
  }
  LogError("Instance of " + name +
           " couldn't be created. The the script class needs to derive from ScriptableObject.");
  return nullptr;
}

// Gives a native object to an instance that a script made with new. An instance that already has
// one is left alone, and so is one whose class has no fitting script, though that case is logged
// after the warning.
void AdoptScriptableObject(MonoObject* instance) {
  if (instance == nullptr || GetWrapperNativeObject(instance) != nullptr) return;
  MonoClass* klass = mono_object_get_class(instance);
  const std::string nameSpace = mono_class_get_namespace(klass);
  const std::string name = mono_class_get_name(klass);
  LogWarning(
      nameSpace + (nameSpace.empty() ? "" : ".") + name +
      " must be instantiated using the ScriptableObject.CreateInstance method instead of new " +
      name + ".");
  MonoScript* script = FindScriptForScriptableObject(klass);
  if (script == nullptr) return;
  MonoBehaviour* behaviour = NewObject<MonoBehaviour>();
  // Passing the existing instance ties the new behaviour to the very object the script already
  // holds.
  behaviour->SetScript(PPtr<MonoScript>(script), instance);
  ResetAndAwakeNewObject(*behaviour);
}

// Both resets come before the awake call, so the object wakes with its default values in place.
// The flag marks it as created at run time and not loaded.
void ResetAndAwakeNewObject(Object& object) {
  object.Reset();
  object.ResetWithContext(0);
  object.AwakeFromLoad(kAwakeCreatedAtRuntime);
}
