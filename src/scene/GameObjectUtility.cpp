/*
 * Adds components to game objects and destroys components, game objects and other objects, keeping
 * the requirement rules on both paths. AddComponent checks the request, adds missing requirements
 * by calling itself, and leaves creation to ProduceAndAttachComponent. DestroyObjectImmediate
 * sorts objects by kind: a component must pass CanRemoveComponent unless forced, and a game object
 * goes with its whole hierarchy. Script callbacks can run in the middle of either path and destroy
 * the object being handled, so the code looks it up again by instance id before going on. A null
 * result with an empty error text means that the failure was already logged or that the component
 * destroyed itself.
 */
#include "scene/GameObjectUtility.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/Logging.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "scene/ComponentRequirement.h"
#include "scene/ScriptComponentHost.h"
#include "strings/StringUtilities.h"

using Korva::Component;
using Korva::GameObject;

const char* const kGameObjectUtilitySource = "Runtime/Misc/GameObjectUtility";

namespace {

constexpr int kComponentClassID = 2;
constexpr int kTransformClassID = 4;
constexpr int kScriptBehaviourClassID = 114;
constexpr int kAssetBundleClassID = 142;
constexpr int kHideFlagNotEditable = 8;  // with the persistent flag: a generated prefab

// The lines the log reports; callers and tools match them.
constexpr int kLineRequiredComponentFailed = 176;
constexpr int kLineScriptRequiredComponentFailed = 312;
constexpr int kLineAddFirstComponentByName = 375;
constexpr int kLineAddLaterComponentByName = 383;
constexpr int kLineImmediateDestroyBlocked = 940;
constexpr int kLineBehaviourDestroyedTwice = 955;
constexpr int kLineComponentOfDestroyingObject = 965;
constexpr int kLineCannotRemoveComponent = 972;
constexpr int kLineComponentRemovingFailure = 1010;
constexpr int kLineGameObjectDestroyedTwice = 1029;
constexpr int kLineAssetBundleDestroyed = 1041;

const char* const kDestroyedMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable "
    "or OnDestroy.";

// Callers that do not want the reason pass null.
void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

const char* ClassName(int classID) { return Object::ClassIDToString(classID).c_str(); }

bool IsScriptBehaviourClass(int classID) {
  return Object::IsDerivedFromClassID(classID, kScriptBehaviourClassID);
}

// The managed class of a component, as a script type requirement is matched against it: a
// script behaviour's script class, else the class registered for its class id.
ScriptClassHandle GetComponentManagedClass(ScriptComponentHost& host, Component& component) {
  if (IsScriptBehaviourClass(component.GetClassIDVirtual())) {
    Object* script = host.GetBehaviourScript(component);
    // A behaviour without a script has no managed class and therefore satisfies no type
    // requirement.
    return script != nullptr ? host.GetScriptClass(*script) : nullptr;
  }
  return host.GetManagedClassForClassID(component.GetClassIDVirtual());
}

bool ComponentMatchesType(ScriptComponentHost& host, Component& component, ScriptClassHandle type) {
  ScriptClassHandle managed = GetComponentManagedClass(host, component);
  return managed != nullptr && host.IsSubclassOf(managed, type);
}

bool GameObjectHasComponentOfType(ScriptComponentHost& host, GameObject& gameObject,
                                  ScriptClassHandle type) {
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    if (ComponentMatchesType(host, gameObject.GetComponentAtIndex(i), type)) return true;
  return false;
}

// The components a script class requires through its attributes that the game object lacks:
// engine classes by name, script classes through their MonoScript. A failed addition is
// logged; the script itself is still added.
void AddScriptRequiredComponents(ScriptComponentHost& host, GameObject& gameObject,
                                 ScriptClassHandle scriptClass) {
  for (ScriptClassHandle type : host.GetRequiredComponentTypes(scriptClass)) {
    // Tested afresh for each type, because a component added for an earlier type may already
    // satisfy this one.
    if (type == nullptr || GameObjectHasComponentOfType(host, gameObject, type)) continue;
    int classID = -1;
    Object* script = nullptr;
    if (StrICmp(host.GetClassNamespace(type), "KorvaEngine") == 0) {
      int engineClass = Object::StringToClassID(host.GetClassName(type));
      // An engine class that is not a component leaves classID at -1, so the type gets a second
      // chance as a script below.
      if (engineClass != -1 && Object::IsDerivedFromClassID(engineClass, kComponentClassID))
        classID = engineClass;
    }
    if (classID == -1) {
      script = host.FindScriptForClass(type);
      // A type that is neither an engine component nor a known script is passed over without a log
      // entry.
      if (script == nullptr) continue;
      classID = kScriptBehaviourClassID;
    }
    std::string error;
    // No component and no reason: it destroyed itself as it started, which is no failure.
    if ((!CheckRequiredClassIsConcrete(gameObject, classID, &error) ||
         AddComponent(gameObject, classID, script, &error) == nullptr) &&
        !error.empty())
      LogAt(kLogModeError, error,
            LogSite{kGameObjectUtilitySource, kLineScriptRequiredComponentFailed});
  }
}

// The script checks of a MonoBehaviour addition; false with the reason when it is refused.
bool CheckScriptCanBeAdded(Object* script, std::string* error) {
  ScriptComponentHost* host = GetScriptComponentHost();
  if (script == nullptr || host == nullptr) {
    SetError(error, "Can't add script behaviour because the script couldn't be found.");
    return false;
  }
  const char* name = script->GetName();
  int kind = host->GetScriptKind(*script);
  // Tested ahead of the general kind check so that a mismatched file name gets its own message.
  if (kind == kScriptKindClassNameMismatch) {
    SetError(error, FormatString("Can't add script behaviour %s. The scripts file name does not "
                                 "match the name of the class defined in the script!",
                                 name));
    return false;
  }
  if (kind != kScriptKindMonoBehaviour) {
    // The branches below write through error directly, so a caller without an error string must
    // leave here.
    if (error == nullptr) return false;
    if (host->IsEditorScript(*script)) {
      *error = FormatString(
          "Can't add script behaviour %s because it is an editor script. To "
          "attach a script it needs to be outside the 'Editor' folder.",
          name);
    } else if (kind == kScriptKindNotCompiled) {
      *error = FormatString(
          "Script %s has not finished compilation yet. Please wait until "
          "compilation of the script has finished and try again.",
          name);
    } else if (kind == kScriptKindAbstractOrInterface) {
      // Abstract classes and interfaces share one script kind; the class's type attributes tell
      // them apart for the message.
      ScriptClassHandle scriptClass = host->GetScriptClass(*script);
      bool isInterface = scriptClass != nullptr &&
                         (host->GetClassTypeAttributes(scriptClass) & kScriptClassInterfaceFlag);
      *error = FormatString(isInterface ? "Can't add script behaviour %s. The script can't be an "
                                          "interface!"
                                        : "Can't add script behaviour %s. The script class can't "
                                          "be abstract!",
                            name);
    } else {
      *error = FormatString(
          "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
    return false;
  }
  ScriptClassHandle scriptClass = host->GetScriptClass(*script);
  // The script kind alone does not prove that a class is there, and the generic check below needs
  // one.
  if (scriptClass == nullptr) {
    SetError(error, FormatString("Can't add script behaviour '%s'. The script needs to derive "
                                 "from MonoBehaviour!",
                                 name));
    return false;
  }
  if (host->IsGenericClass(scriptClass)) {
    SetError(error, FormatString("Can't add script behaviour '%s'. Generic MonoBehaviours are "
                                 "not supported.",
                                 name));
    return false;
  }
  return true;
}

// Fits AddComponent to the function pointer the object model holds: no script and no reason, so a
// refusal shows only as null.
Component* AddComponentFromObjectModel(GameObject& gameObject, int classID) {
  return AddComponent(gameObject, classID, nullptr, nullptr);
}

std::string JoinDependents(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

// The live game objects of a Transform's children, by instance id, so that destroying one
// while walking does not disturb the walk.
std::vector<SInt32> ChildGameObjectIDs(GameObject& gameObject) {
  std::vector<SInt32> ids;
  // Without a Transform a game object has no children, and the list stays empty.
  auto* transform = static_cast<Transform*>(gameObject.QueryComponentExact(kTransformClassID));
  if (transform == nullptr) return ids;
  for (LazyPPtr<Transform>& link : *transform) {
    Transform* child = link.Resolve();
    if (GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr)
      ids.push_back(childObject->GetInstanceID());
  }
  return ids;
}

// The destruction walks stop this deep; a stored hierarchy may nest without end.
constexpr int kMaxDestroyDepth = 2000;

// Null when the id no longer belongs to an object or belongs to something other than a game
// object, so ids gathered earlier can be tried without risk of a stale pointer.
GameObject* LookupGameObject(SInt32 instanceID) {
  Object* object = Object::LookupInstanceID(instanceID);
  return object != nullptr && Object::IsDerivedFromClassID(*object, GameObject::kClassID)
             ? static_cast<GameObject*>(object)
             : nullptr;
}

// Prepares the father before its children. The root has depth 0, so objects at depth 2000 are
// still prepared but their children are not; DestroyPreparedHierarchy stops at the same level.
void PrepareHierarchyForDestroy(GameObject& gameObject, int depth = 0) {
  gameObject.PrepareForDestroy();
  if (depth >= kMaxDestroyDepth) return;
  for (SInt32 id : ChildGameObjectIDs(gameObject)) {
    GameObject* child = LookupGameObject(id);
    // A child already being destroyed is skipped, and its own children with it.
    if (child != nullptr && !child->IsDestroying()) PrepareHierarchyForDestroy(*child, depth + 1);
  }
}

// Each scene object is entered once: a hierarchy whose links form a cycle ends too.
void DestroyPreparedHierarchy(GameObject& gameObject, std::unordered_set<SInt32>& entered,
                              int depth = 0) {
  // Entered before the children are walked, so a link back to this object is recognised further
  // down.
  entered.insert(gameObject.GetInstanceID());
  for (SInt32 id :
       depth < kMaxDestroyDepth ? ChildGameObjectIDs(gameObject) : std::vector<SInt32>()) {
    GameObject* child = LookupGameObject(id);
    // The lookup comes first because destroying an earlier child may have removed this one as
    // well.
    if (child == nullptr || entered.count(id) != 0) continue;
    // Out of the father's children first, so that no child list refers to a freed transform.
    if (auto* transform = static_cast<Transform*>(child->QueryComponentExact(kTransformClassID)))
      transform->DetachFromFather();
    DestroyPreparedHierarchy(*child, entered, depth + 1);
  }
  // The pointers are copied out because the game object's own list is emptied before the first
  // component is freed.
  std::vector<Component*> components;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    components.push_back(gameObject.GetComponentContainer()[i].second.Resolve());
  // The list would hold freed components from here on.
  gameObject.GetComponentContainer().clear();
  // By now the children are gone; the components follow in list order and the game object that
  // owned them goes last.
  for (Component* component : components) DestroyObjectNow(component);
  DestroyObjectNow(&gameObject);
}

// Runs unforced when the delay is over, so the dependency and double-destruction checks judge the
// state at that moment, not the state when the call was scheduled.
void DestroyObjectDelayedCallback(Object* object, void*) { DestroyObjectImmediate(object, false); }

}  // namespace

// Needs a complete class registry, since the requirement tables are built from class names here.
// Installing the function lets the object model add components without knowing this code.
void InitializeGameObjectUtility() {
  InitializeComponentRequirements();
  Korva::SetAddComponentFunction(&AddComponentFromObjectModel);
}

// The checks on class, duplicates, prefab and abstractness come first and leave the game object
// untouched. After that, requirements are added one by one, and those already added stay if a
// later step fails. Null with an untouched error means that a required component failed and was
// logged, or that the new component destroyed itself.
Component* AddComponent(GameObject& gameObject, int classID, Object* script, std::string* error) {
  const char* className = ClassName(classID);
  if (!Object::IsDerivedFromClassID(classID, kComponentClassID)) {
    SetError(error, FormatString("Can't add component because '%s' is not derived from Component.",
                                 className));
    return nullptr;
  }
  // Components of derived classes count as duplicates too, while the permission is looked up for
  // exactly this class. A second script passes because MonoBehaviour is on the allowed list.
  if (gameObject.CountDerivedComponents(classID) > 0 && !IsComponentAllowedMoreThanOnce(classID)) {
    SetError(error, FormatString("Can't add component '%s' to %s because such a component is "
                                 "already added to the game object!",
                                 className, gameObject.GetName()));
    return nullptr;
  }
  // Both conditions are needed: the flag alone, on an object that is not persistent, does not
  // block the addition.
  if ((gameObject.GetHideFlags() & kHideFlagNotEditable) && gameObject.IsPersistent()) {
    SetError(error, FormatString("Can't add component '%s' to %s because the game object is a "
                                 "generated prefab and can only be modified through an "
                                 "AssetPostprocessor.",
                                 className, gameObject.GetName()));
    return nullptr;
  }
  // An abstract class is refused before its required components are completed, so that the
  // refusal leaves the game object as it was.
  const Object::ClassInfo* info = Object::GetClassInfo(classID);
  if (info != nullptr && info->isAbstract) {
    SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add "
                                 "component of type that is derived from '%s' instead.",
                                 className, className));
    return nullptr;
  }
  // Depth first: each required class brings its own requirements before it is added.
  const std::vector<int> required = GetRequiredComponentClasses(classID);
  // For a FlareLayer on an empty game object the required Camera is added first, and that call
  // first adds the Transform, so the components are attached as Transform, Camera, FlareLayer.
  for (int requiredID : required) {
    // A component of a derived class satisfies the requirement. It is counted at each step because
    // an earlier requirement may have brought this one along.
    if (gameObject.CountDerivedComponents(requiredID) > 0) continue;
    std::string requiredError;
    if (!CheckRequiredClassIsConcrete(gameObject, requiredID, &requiredError) ||
        AddComponent(gameObject, requiredID, nullptr, &requiredError) == nullptr) {
      // In a chain of requirements only the level just above the failure has a text to log. Levels
      // further up receive null with an empty text and pass it on, so one failure gives one log
      // entry.
      if (!requiredError.empty())
        LogAt(kLogModeError, requiredError,
              LogSite{kGameObjectUtilitySource, kLineRequiredComponentFailed});
      return nullptr;
    }
  }
  if (classID == kScriptBehaviourClassID) {
    // Passing this check guarantees that both the script and the script host exist, which the two
    // lines below rely on.
    if (!CheckScriptCanBeAdded(script, error)) return nullptr;
    ScriptComponentHost* host = GetScriptComponentHost();
    AddScriptRequiredComponents(*host, gameObject, host->GetScriptClass(*script));
  }
  return ProduceAndAttachComponent(gameObject, classID, script, error);
}

// Makes the component and brings it to life in a fixed order: reset, attach, set the script, reset
// again, awake. It checks no rules itself; AddComponent has done that by the time it calls this.
Component* ProduceAndAttachComponent(GameObject& gameObject, int classID, Object* script,
                                     std::string* error) {
  Object* object = Object::CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectLocked);
  if (object == nullptr) {
    SetError(error, FormatString("Can't add component because the component '%s' can't be "
                                 "produced.",
                                 ClassName(classID)));
    return nullptr;
  }
  auto* component = static_cast<Component*>(object);
  component->Reset();
  // Attached before the script is set and before the awake call, so code running in either already
  // finds the component on its game object.
  gameObject.AttachComponent(*component);
  // A script runs as soon as its script is set or the component awakes, and may destroy its
  // own component there: then the caller gets no component.
  const SInt32 componentID = component->GetInstanceID();
  if (IsScriptBehaviourClass(classID))
    if (ScriptComponentHost* host = GetScriptComponentHost()) {
      host->SetBehaviourScript(*component, script);
      // Compares only the pointer value and does not read through it, because the component may
      // already be freed. The id was taken beforehand for the same reason.
      if (Object::LookupInstanceID(componentID) != component) return nullptr;
    }
  component->Reset();
  component->ResetWithContext(0);
  component->AwakeFromLoad(kAwakeCreatedAtRuntime);
  // The awake call can run script code too, so the same test is repeated before the pointer is
  // handed out.
  if (Object::LookupInstanceID(componentID) != component) return nullptr;
  return component;
}

// An abstract requirement cannot be created, so the user is told which classes would satisfy it.
// With two concrete classes A and B the list reads 'A' or 'B'.
bool CheckRequiredClassIsConcrete(GameObject& gameObject, int classID, std::string* error) {
  const Object::ClassInfo* info = Object::GetClassInfo(classID);
  // A class the registry does not know passes here; refusing it is left to AddComponent.
  if (info == nullptr || !info->isAbstract) return true;
  std::vector<int> concrete;
  Object::FindAllDerivedClasses(classID, &concrete, true);
  std::string list;
  for (int id : concrete) {
    if (!list.empty()) list += " or ";
    list += "'" + Object::ClassIDToString(id) + "'";
  }
  SetError(error, FormatString("Adding component failed. Add required component of type %s to "
                               "the game object '%s' first.",
                               list.c_str(), gameObject.GetName()));
  return false;
}

// Tries engine components first and script classes second, so an engine component wins over a
// script of the same name. A null name is treated as an empty one.
Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error) {
  std::string className = name != nullptr ? name : "";
  const std::string prefix = "KorvaEngine.";
  // "KorvaEngine.Camera" becomes "Camera"; the shortened name also serves the script lookup and
  // the messages.
  if (className.compare(0, prefix.size(), prefix) == 0) className.erase(0, prefix.size());
  int classID = Object::StringToClassID(className);
  if (classID != -1 && Object::IsDerivedFromClassID(classID, kComponentClassID))
    return AddComponent(gameObject, classID, nullptr, error);
  if (ScriptComponentHost* host = GetScriptComponentHost())
    if (Object* script = host->FindScriptByClassName(className))
      return AddComponent(gameObject, kScriptBehaviourClassID, script, error);
  // Reached only when no script has the name either: -1 means that the name is unknown, any other
  // id that the class is not a component.
  if (classID == -1)
    SetError(error, FormatString("Can't add component because class '%s' doesn't exist!",
                                 className.c_str()));
  else
    SetError(error, FormatString("Can't add component because '%s' is not derived from Component.",
                                 className.c_str()));
  return nullptr;
}

// The list ends with a null pointer. A name that fails does not stop the ones after it.
void AddComponentsByName(GameObject& gameObject, const char* const* names) {
  std::string error;
  for (int i = 0; names[i] != nullptr; ++i) {
    // Without this, the text of an earlier failure would be logged again for a later name that
    // fails without a reason.
    error.clear();
    if (AddComponentByName(gameObject, names[i], &error) != nullptr) continue;
    // A failed required component has already been logged with its own text.
    if (!error.empty())
      LogAt(kLogModeError, error,
            LogSite{kGameObjectUtilitySource,
                    i == 0 ? kLineAddFirstComponentByName : kLineAddLaterComponentByName});
  }
}

// Decides whether a component may go without leaving another one short of something it requires.
// It changes nothing on the game object. A component that is not attached gives false and leaves
// the error text as it was.
bool CanRemoveComponent(Component& component, std::string* error) {
  GameObject* gameObject = component.GetGameObjectPtr();
  if (gameObject == nullptr || gameObject->GetComponentIndex(&component) == -1) return false;
  int removedClass = component.GetClassIDVirtual();
  if (removedClass == kTransformClassID) {
    SetError(error,
             "Can't destroy Transform component. If you want to destroy the game object "
             "please call 'Destroy' on the game object instead. Destroying the transform "
             "component is not allowed.");
    return false;
  }
  ScriptComponentHost* host = GetScriptComponentHost();
  bool removedIsScript = IsScriptBehaviourClass(removedClass);
  ScriptClassHandle removedManaged =
      host != nullptr ? GetComponentManagedClass(*host, component) : nullptr;
  // Whether another component of the same kind stays: then nothing depends on this one alone.
  // Gathering the dependents asks the script host for each script's required types (a
  // reflection query), so removing each of n scripts of one kind from an object asked n² times.
  auto isSameKind = [&](int i) {
    int otherClass = gameObject->GetComponentClassIDAtIndex(i);
    // Engine components are the same kind only when their class ids are equal. Script behaviours
    // are compared by managed class, since different scripts can share one class id.
    if (!removedIsScript) return otherClass == removedClass;
    if (!IsScriptBehaviourClass(otherClass)) return false;
    ScriptClassHandle otherScriptClass =
        host != nullptr ? GetComponentManagedClass(*host, gameObject->GetComponentAtIndex(i))
                        : nullptr;
    return otherScriptClass == removedManaged;
  };
  int sameKind = 0;
  // The component itself is counted as well, so a count of two means that another one stays; there
  // is no need to look further.
  for (int i = 0; i < gameObject->GetComponentCount() && sameKind < 2; ++i)
    if (isSameKind(i)) ++sameKind;
  if (sameKind > 1) {
    // Success empties the text, so a caller that reuses its string does not see an old reason.
    if (error != nullptr) error->clear();
    return true;
  }
  // Only this one of its kind: whatever requires it depends on it.
  std::vector<std::string> dependents;
  for (int i = 0; i < gameObject->GetComponentCount(); ++i) {
    Component& other = gameObject->GetComponentAtIndex(i);
    int otherClass = gameObject->GetComponentClassIDAtIndex(i);
    const std::vector<int>& required = GetRequiredComponentClasses(otherClass);
    // Removing the only Camera while a FlareLayer is present stops here, and the message becomes
    // "Can't remove Camera because FlareLayer depends on it".
    if (std::binary_search(required.begin(), required.end(), removedClass))
      dependents.push_back(Object::ClassIDToString(otherClass));
    bool otherIsScript = IsScriptBehaviourClass(otherClass);
    ScriptClassHandle otherScriptClass =
        otherIsScript && host != nullptr ? GetComponentManagedClass(*host, other) : nullptr;
    if (otherScriptClass != nullptr && removedManaged != nullptr) {
      for (ScriptClassHandle type : host->GetRequiredComponentTypes(otherScriptClass)) {
        // The requirement may name a base class of the removed component, hence the subclass test.
        // One match is enough, and the break keeps a script from being listed twice for several
        // matching types.
        if (type != nullptr && host->IsSubclassOf(removedManaged, type)) {
          dependents.push_back(host->GetClassName(otherScriptClass) + " (Script)");
          break;
        }
      }
    }
  }
  if (dependents.empty()) {
    if (error != nullptr) error->clear();
    return true;
  }
  SetError(error, FormatString("Can't remove %s because %s depends on it",
                               GetComponentDisplayName(component).c_str(),
                               JoinDependents(dependents).c_str()));
  return false;
}

// A behaviour is shown by its script's name, for example "Mover (Script)"; without a host or a
// script the engine class name is used.
std::string GetComponentDisplayName(Component& component) {
  if (IsScriptBehaviourClass(component.GetClassIDVirtual()))
    if (ScriptComponentHost* host = GetScriptComponentHost())
      if (Object* script = host->GetBehaviourScript(component))
        return std::string(script->GetName()) + " (Script)";
  return component.GetClassName();
}

// Handles components, game objects, asset bundles and everything else in that order. A refusal is
// logged and not returned, so a caller that must know the outcome has to look the object up
// afterwards.
void DestroyObjectImmediate(Object* object, bool force) {
  // Comes before the null test, so even a null object is reported here, with instance id 0.
  if (Object::IsImmediateDestroyBlocked()) {
    LogAt(kLogModeError,
          "Destroying object immediately is not permitted during physics trigger and contact "
          "callbacks. You must use Destroy instead.",
          LogSite{kGameObjectUtilitySource, kLineImmediateDestroyBlocked},
          object != nullptr ? object->GetInstanceID() : 0);
    return;
  }
  if (object == nullptr) return;

  if (Object::IsDerivedFromClassID(*object, kComponentClassID)) {
    auto* component = static_cast<Component*>(object);
    ScriptComponentHost* host = GetScriptComponentHost();
    // Catches a script that destroys its own behaviour again while it is already being destroyed.
    if (IsScriptBehaviourClass(component->GetClassIDVirtual()) && host != nullptr &&
        host->IsBehaviourBeingDestroyed(*component)) {
      LogAt(kLogModeError, kDestroyedMultipleTimes,
            LogSite{kGameObjectUtilitySource, kLineBehaviourDestroyedTwice});
      return;
    }
    GameObject* gameObject = component->GetGameObjectPtr();
    // With no game object there is no component list to update and nothing that could depend on
    // it, so the removal check and the deactivation are skipped.
    if (gameObject == nullptr) {
      component->WillDestroyComponent();
      DestroyObjectNow(component);
      return;
    }
    // The hierarchy walk frees the components of such a game object itself; freeing one here would
    // free it twice.
    if (gameObject->IsDestroying()) {
      LogAt(kLogModeError, kDestroyedMultipleTimes,
            LogSite{kGameObjectUtilitySource, kLineComponentOfDestroyingObject});
      return;
    }
    // Force skips only this dependency check; the refusals above apply to forced calls as well.
    if (!force) {
      std::string error;
      if (!CanRemoveComponent(*component, &error)) {
        LogAt(kLogModeError, error, LogSite{kGameObjectUtilitySource, kLineCannotRemoveComponent},
              component->GetInstanceID());
        return;
      }
    }
    // Scripts run in both calls and may destroy the component (or its game object) themselves.
    SInt32 instanceID = component->GetInstanceID();
    if (gameObject->IsActive()) {
      component->Deactivate(Korva::kWillDestroySingleComponentDeactivate);
      // If the script has already destroyed the component, the work is done, and neither pointer
      // may be used again.
      if (Object::LookupInstanceID(instanceID) != component) return;
    }
    component->WillDestroyComponent();
    if (Object::LookupInstanceID(instanceID) != component) return;
    // Looked up only now, because the callbacks above may have added or removed components and
    // shifted the positions.
    int index = gameObject->GetComponentIndex(component);
    if (index == -1)
      LogAt(kLogModeError, "Component Removing internal failure",
            LogSite{kGameObjectUtilitySource, kLineComponentRemovingFailure});
    else
      gameObject->RemoveComponentAtIndex(index);
    // Freed after it has left the list, so the game object never lists a freed component. This
    // also runs when the index was not found.
    DestroyObjectNow(component);
    return;
  }

  if (Object::IsDerivedFromClassID(*object, GameObject::kClassID)) {
    auto* gameObject = static_cast<GameObject*>(object);
    // A second request while the hierarchy is being torn down is only logged; starting another
    // walk would free the same objects twice.
    if (gameObject->IsDestroying())
      LogAt(kLogModeError, kDestroyedMultipleTimes,
            LogSite{kGameObjectUtilitySource, kLineGameObjectDestroyedTwice});
    else
      DestroyGameObjectHierarchy(*gameObject);
    return;
  }

  // Refused even when forced.
  if (Object::IsDerivedFromClassID(*object, kAssetBundleClassID)) {
    LogAt(kLogModeError,
          "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
          "destroy an asset bundle.",
          LogSite{kGameObjectUtilitySource, kLineAssetBundleDestroyed}, object->GetInstanceID());
    return;
  }
  DestroyObjectNow(object);
}

// The tree is prepared as a whole before anything in it is freed. Then the root leaves its father,
// so that no child list above keeps a link to it, and the second walk frees the tree from the
// leaves up.
void DestroyGameObjectHierarchy(GameObject& gameObject) {
  PrepareHierarchyForDestroy(gameObject);
  if (auto* transform = static_cast<Transform*>(gameObject.QueryComponentExact(kTransformClassID)))
    transform->DetachFromFather();
  std::unordered_set<SInt32> entered;
  DestroyPreparedHierarchy(gameObject, entered);
}

// Nothing is destroyed or checked yet; the callback does both when the delayed call comes due. It
// ignores its user data, so null is passed.
void DestroyObjectDelayed(Object* object, float delay) {
  CallDelayed(&DestroyObjectDelayedCallback, object, delay, nullptr, 0.0f, nullptr,
              DelayedCallManager::FixedStep | DelayedCallManager::AfterUpdate);
}
