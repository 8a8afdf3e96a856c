#include "script/ScriptObjectQueries.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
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

bool IsOfManagedClass(MonoClass* klass, MonoClass* asked) {
  return klass != nullptr && (klass == asked || mono_class_is_subclass_of(klass, asked, 1));
}

MonoBehaviour* AsLiveBehaviour(Korva::Component& component) {
  if (!Object::IsDerivedFromClassID(component, MonoBehaviour::kClassID)) return nullptr;
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(&component);
  return behaviour->IsInstanceAlive() ? behaviour : nullptr;
}

// One scene object's matches; false once the first-only search has its result.
bool CollectMatches(Korva::GameObject& gameObject, int classID, MonoClass* klass, bool firstOnly,
                    bool recursive, bool includeInactive, std::vector<Korva::Component*>* result) {
  if (includeInactive || gameObject.IsActive()) {
    for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
      Korva::Component& component = gameObject.GetComponentAtIndex(i);
      bool match = false;
      if (classID >= 0) {
        match = Object::IsDerivedFromClassID(component, classID);
      } else if (MonoBehaviour* behaviour = AsLiveBehaviour(component)) {
        match = IsOfManagedClass(behaviour->GetClass(), klass);
      }
      if (!match) continue;
      result->push_back(&component);
      if (firstOnly) return false;
    }
  }
  if (!recursive) return true;
  Transform* transform = GetTransform(gameObject);
  if (transform == nullptr) return true;
  for (int i = 0; i < transform->GetChildrenCount(); ++i) {
    Korva::GameObject* child = transform->GetChild(i).GetGameObjectPtr();
    if (child != nullptr &&
        !CollectMatches(*child, classID, klass, firstOnly, true, includeInactive, result))
      return false;
  }
  return true;
}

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

int GetClassIDForManagedClass(MonoClass* klass) {
  for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current)) {
    if (std::strcmp(mono_class_get_namespace(current), "KorvaEngine") != 0) continue;
    const char* name = mono_class_get_name(current);
    if (std::strcmp(name, "ScriptableObject") == 0) name = "MonoBehaviour";
    const int classID = Object::StringToClassID(name);
    if (classID >= 0) return classID;
  }
  return -1;
}

bool SendMessageToScripts(Korva::GameObject& gameObject, const char* name, MonoObject* argument) {
  if (!gameObject.IsActive()) return false;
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

void FindComponentsOfType(Korva::GameObject& gameObject, MonoClass* klass, bool firstOnly,
                          bool recursive, bool includeInactive,
                          std::vector<Korva::Component*>* result) {
  if (klass == nullptr) return;
  int classID = -1;
  if (IsEngineNativeWrapperClass(klass)) {
    classID = Object::StringToClassID(mono_class_get_name(klass));
    if (classID < 0) return;
  }
  CollectMatches(gameObject, classID, klass, firstOnly, recursive, includeInactive, result);
}

MonoObject* GetComponentOfType(Korva::GameObject& gameObject, MonoReflectionType* type) {
  std::vector<Korva::Component*> found;
  FindComponentsOfType(gameObject, GetClassFromTypeObject(type), true, false, true, &found);
  return found.empty() ? nullptr : GetMonoWrapper(found[0]);
}

MonoArray* GetComponentsOfType(Korva::GameObject& gameObject, MonoReflectionType* type,
                               bool typedArray, bool recursive, bool includeInactive) {
  MonoClass* klass = GetClassFromTypeObject(type);
  std::vector<Korva::Component*> found;
  FindComponentsOfType(gameObject, klass, false, recursive, includeInactive, &found);
  MonoManager* manager = GetMonoManager();
  MonoClass* element = typedArray && klass != nullptr
                           ? klass
                           : manager->GetManagedClassForClassID(kComponentClassID);
  std::vector<Object*> objects(found.begin(), found.end());
  return NewMonoArrayOfWrappers(element, objects);
}

MonoObject* GetComponentByName(Korva::GameObject& gameObject, const char* className) {
  const int classID = Object::StringToClassID(className != nullptr ? className : "");
  if (classID >= 0 && Object::IsDerivedFromClassID(classID, kComponentClassID))
    return GetMonoWrapper(gameObject.QueryComponent(classID));
  MonoScript* script = FindScriptByClassName(className != nullptr ? className : "");
  if (script == nullptr || script->GetClass() == nullptr) return nullptr;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    MonoBehaviour* behaviour = AsLiveBehaviour(gameObject.GetComponentAtIndex(i));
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
  Object::FindAllDerivedObjects(classID, &ids, true);
  std::vector<MonoObject*> wrappers;
  for (SInt32 id : ids) {
    Object* object = PPtr<Object>(id).Dereference();
    if (object == nullptr) continue;
    if ((object->GetHideFlags() & kHideInHierarchyFlag) && mode != kFindAssetsToo) continue;
    if (mode == kFindActiveSceneObjects) {
      if (object->IsPersistent()) continue;
      if (Object::IsDerivedFromClassID(*object, Korva::GameObject::kClassID)) {
        if (!static_cast<Korva::GameObject*>(object)->IsActive()) continue;
      } else if (Object::IsDerivedFromClassID(*object, kComponentClassID)) {
        Korva::Component* component = static_cast<Korva::Component*>(object);
        const bool freeScript = Object::IsDerivedFromClassID(*object, MonoBehaviour::kClassID) &&
                                static_cast<MonoBehaviour*>(object)->GetScriptType() ==
                                    kScriptTypeScriptableObjectDerived;
        if (!freeScript && !component->IsActive()) continue;
      }
    }
    MonoObject* wrapper = GetMonoWrapper(object);
    if (wrapper == nullptr) continue;
    const int objectClass = object->GetClassIDVirtual();
    if ((objectClass == MonoBehaviour::kClassID || objectClass == kCubemapClassID) &&
        !IsOfManagedClass(mono_object_get_class(wrapper), klass))
      continue;
    wrappers.push_back(wrapper);
  }
  return NewMonoArrayOfObjects(klass, wrappers);
}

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
    if (length <= static_cast<int>(sizeof ascii)) {
      int i = 0;
      for (; i < length && chars[i] < 128; ++i) ascii[i] = static_cast<char>(chars[i]);
      if (i == length) {
        const int tag = StringToTag(std::string_view(ascii, static_cast<size_t>(length)));
        if (tag >= 0) return tag;
      }
    }
  }
  char message[512];
  {
    const std::string text = MonoStringToCpp(name);
    const int tag = StringToTag(text);
    if (tag >= 0) return tag;
    std::snprintf(message, sizeof message, "Tag: %s is not defined!", text.c_str());
  }
  RaiseKorvaException("%s", message);
}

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
  behaviour->SetScript(PPtr<MonoScript>(script), instance);
  ResetAndAwakeNewObject(*behaviour);
}

void ResetAndAwakeNewObject(Object& object) {
  object.Reset();
  object.ResetWithContext(0);
  object.AwakeFromLoad(kAwakeCreatedAtRuntime);
}
