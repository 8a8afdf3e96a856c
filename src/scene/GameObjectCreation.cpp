#include "scene/GameObjectCreation.h"

#include <algorithm>
#include <cstdarg>

#include "scene/GameObjectUtility.h"
#include "scene/ScriptComponentHost.h"
#include "strings/StringUtilities.h"

using Korva::Component;
using Korva::GameObject;

namespace {

// The tag of the main camera (the tag manager names it kMainCameraTag; scene does not link it).
constexpr int kTagOfMainCamera = 5;

constexpr int kCameraClassID = 20;
constexpr int kMonoBehaviourClassID = 114;

// Sorts instance ids ascending: a least-significant-byte radix sort on the ids with the sign bit
// flipped, skipping the bytes all ids share (the high bytes of run-time ids). Much faster than
// a comparison sort over the thousands of ids of a scene.
void SortInstanceIDs(std::vector<SInt32>& ids) {
  if (ids.size() < 64) {
    std::sort(ids.begin(), ids.end());
    return;
  }
  std::vector<UInt32> keys(ids.size()), scratch(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) keys[i] = static_cast<UInt32>(ids[i]) ^ 0x80000000u;
  for (int shift = 0; shift < 32; shift += 8) {
    size_t counts[256] = {};
    for (UInt32 key : keys) ++counts[(key >> shift) & 0xFF];
    if (counts[(keys[0] >> shift) & 0xFF] == keys.size()) continue;  // one value: in order
    size_t offset = 0;
    for (size_t& count : counts) {
      size_t start = offset;
      offset += count;
      count = start;
    }
    for (UInt32 key : keys) scratch[counts[(key >> shift) & 0xFF]++] = key;
    keys.swap(scratch);
  }
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<SInt32>(keys[i] ^ 0x80000000u);
}

}  // namespace

GameObject& CreateGameObject(const std::string& name, const char* componentName, ...) {
  std::vector<const char*> names;
  va_list arguments;
  va_start(arguments, componentName);
  for (const char* next = componentName; next != nullptr; next = va_arg(arguments, const char*))
    names.push_back(next);
  va_end(arguments);
  names.push_back(nullptr);
  return CreateGameObjectWithComponents(name, names.data());
}

GameObject& CreateGameObjectWithComponents(const std::string& name,
                                           const char* const* componentNames) {
  // NewObject gives the instance id under the object registry's lock.
  GameObject* gameObject = NewObject<GameObject>(kMemBaseObject);
  InitializeNewGameObject(*gameObject, name);
  AddComponentsByName(*gameObject, componentNames);
  return *gameObject;
}

void InitializeNewGameObject(GameObject& gameObject, const std::string& name) {
  gameObject.Reset();
  gameObject.SetName(name.c_str());
  gameObject.AwakeFromLoad(kAwakeCreatedAtRuntime);
  gameObject.Activate();
}

void ResetAndAwakeObject(Object& object) {
  object.Reset();
  object.ResetWithContext(0);
  object.AwakeFromLoad(kAwakeInactive);
}

GameObject* FindGameObjectWithTag(int tag) {
  // Untagged objects are never filed in the tagged list, so tag 0 finds nothing.
  List<GameObject>* withTag = Korva::GetActiveGameObjectLists().WithTag(tag);
  if (withTag == nullptr || withTag->empty()) return nullptr;
  return withTag->front().GetData();
}

void FindGameObjectsWithTag(int tag, std::vector<GameObject*>* result) {
  List<GameObject>* withTag = Korva::GetActiveGameObjectLists().WithTag(tag);
  if (withTag == nullptr) return;
  for (ListNode<GameObject>& node : *withTag) result->push_back(node.GetData());
}

// Walks the tagged list in place: scripts ask for the main camera many times a frame.
Behaviour* FindMainCamera() {
  List<GameObject>* withTag = Korva::GetActiveGameObjectLists().WithTag(kTagOfMainCamera);
  if (withTag == nullptr) return nullptr;
  for (ListNode<GameObject>& node : *withTag) {
    auto* camera = static_cast<Behaviour*>(node.GetData()->QueryComponent(kCameraClassID));
    if (camera != nullptr && camera->GetEnabled()) return camera;
  }
  return nullptr;
}

Component* GetComponentOfClassOrScript(GameObject& gameObject, int classID, Object* script) {
  if (classID != kMonoBehaviourClassID) return gameObject.QueryComponent(classID);
  ScriptComponentHost* host = GetScriptComponentHost();
  if (script == nullptr || host == nullptr) return nullptr;
  ScriptClassHandle scriptClass = host->GetScriptClass(*script);
  if (scriptClass == nullptr) return nullptr;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) {
    if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i),
                                      kMonoBehaviourClassID))
      continue;
    Component& component = gameObject.GetComponentAtIndex(i);
    ScriptClassHandle instanceClass = host->GetBehaviourInstanceClass(component);
    if (instanceClass != nullptr && host->IsSubclassOf(instanceClass, scriptClass))
      return &component;
  }
  return nullptr;
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data) {
  std::vector<Object*> gameObjects;
  Object::FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
  std::vector<SInt32> ids;
  ids.reserve(gameObjects.size());
  for (Object* object : gameObjects)
    if (static_cast<GameObject*>(object)->IsActive()) ids.push_back(object->GetInstanceID());
  SortInstanceIDs(ids);
  // Looked up again each time: an earlier receiver may have destroyed or deactivated it.
  for (SInt32 id : ids) {
    Object* object = Object::LookupInstanceID(id);
    if (object == nullptr || !Object::IsDerivedFromClassID(*object, GameObject::kClassID)) continue;
    auto* gameObject = static_cast<GameObject*>(object);
    if (gameObject->IsActive()) gameObject->SendMessage(message, data);
  }
}

std::string ObjectToDisplayString(Object* object) {
  if (object == nullptr) return "null";
  std::string typeName;
  if (Object::IsDerivedFromClassID(*object, kMonoBehaviourClassID)) {
    ScriptComponentHost* host = GetScriptComponentHost();
    Object* script =
        host != nullptr ? host->GetBehaviourScript(*static_cast<Component*>(object)) : nullptr;
    if (script != nullptr) typeName = GetScriptClassFullName(host->GetScriptClass(*script));
  } else {
    typeName = std::string("KorvaEngine.") + object->GetClassName();
  }
  return FormatString("%s (%s)", object->GetName(), typeName.c_str());
}
