/*
 * Keeps scene objects, their components and the lists of active objects in step. Loading repairs
 * the component list, then works out the supported-message mask, then files the object; activating
 * sets the flag, copies it to the components, wakes them and files the object last. Messages are
 * dispatched by the class id each entry is filed under, so that id has to match the component.
 * Scripts run inside these walks and can destroy the object, so the walks that wake components or
 * send messages look up the instance id before going on.
 */
#include "baseclasses/GameObject.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "baseclasses/NotificationManager.h"
#include "core/Logging.h"

namespace Korva {

UInt32 g_TransformListenerEpoch = 1;
UInt32 g_ActiveCopyEpoch = 1;

IMPLEMENT_OBJECT_CLASS(GameObject, false)
IMPLEMENT_OBJECT_CLASS(Component, false)

namespace {

constexpr int kTransformClassID = 4;
TransformHierarchyAccess g_TransformAccess;

// Returns null when the class is not a component or cannot be created. Reset gives the new object
// its default values, since no stored data will fill them, and this happens before AttachComponent
// wakes it.
Component* DefaultAddComponent(GameObject& gameObject, int classID) {
  if (!Object::IsDerivedFromClassID(classID, Component::GetClassIDStatic())) return nullptr;
  Object* object = Object::CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectLocked);
  if (object == nullptr) return nullptr;
  object->Reset();
  Component* component = static_cast<Component*>(object);
  gameObject.AttachComponent(*component);
  return component;
}

AddComponentFunction g_AddComponent = &DefaultAddComponent;

// Recursive walks over the hierarchy stop this deep: stored links may nest without end.
constexpr int kMaxHierarchyDepth = 2000;
int g_HierarchyDepth = 0;

// One counter is shared by nested walks. The outermost walk runs at depth 1, so the walk at depth
// 2000 still visits children and the one at 2001 visits none; links that form a loop end there
// too.
struct HierarchyDepthScope {
  HierarchyDepthScope() { ++g_HierarchyDepth; }
  ~HierarchyDepthScope() { --g_HierarchyDepth; }
  bool TooDeep() const { return g_HierarchyDepth > kMaxHierarchyDepth; }
};

// The scene objects of the children of a scene object's Transform, in order; nothing below the
// depth limit.
template <class Fn>
void ForEachChildGameObject(GameObject& gameObject, Fn&& fn) {
  HierarchyDepthScope scope;
  if (scope.TooDeep()) return;
  Component* transform = gameObject.QueryComponentExact(kTransformClassID);
  if (transform == nullptr || g_TransformAccess.childCount == nullptr) return;
  int count = g_TransformAccess.childCount(*transform);
  for (int i = 0; i < count; ++i) {
    Component* child = g_TransformAccess.child(*transform, i);
    if (child == nullptr) continue;
    if (GameObject* childObject = child->GetGameObjectPtr()) fn(*childObject);
  }
}

}  // namespace

// Until access functions are set, a null childCount makes ForEachChildGameObject find no children,
// so the recursive calls then affect only the object itself.
void SetTransformHierarchyAccess(const TransformHierarchyAccess& access) {
  g_TransformAccess = access;
}

// Null restores the default function, so g_AddComponent can be called without a check.
void SetAddComponentFunction(AddComponentFunction function) {
  g_AddComponent = function != nullptr ? function : &DefaultAddComponent;
}

// ---------------------------------------------------------------------------------------------
// Active lists

ActiveGameObjectLists& GetActiveGameObjectLists() {
  // Allocated once and not deleted, so the lists still exist for a GameObject destroyed while the
  // process shuts down.
  static ActiveGameObjectLists* lists = new ActiveGameObjectLists();
  return *lists;
}

List<GameObject>* ActiveGameObjectLists::WithTag(int tag) {
  // Tag 0 means untagged and has no list here. The upper bound matters because of the cast to 16
  // bits: without it 65537 would find the list of tag 1.
  if (tag <= 0 || tag > 0xFFFF) return nullptr;
  auto found = byTag.find(static_cast<UInt16>(tag));
  return found != byTag.end() ? &found->second : nullptr;
}

List<GameObject>* ActiveGameObjectLists::Named(bool tagged, std::string_view firstSegment) {
  // Half 0 holds tagged objects and half 1 untagged ones, the same choice FileByName makes.
  NameIndex& index = byName[tagged ? 0 : 1];
  auto found = index.find(firstSegment);
  return found != index.end() ? &found->second : nullptr;
}

std::string_view FirstNameSegment(std::string_view name) {
  // Without a slash, find returns npos and min picks the full length. "Door/Handle" gives "Door",
  // "Door" gives "Door" and "/Door" gives an empty key.
  return name.substr(0, std::min(name.find('/'), name.size()));
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode),
      m_Component(kMemBaseObject),
      m_ActiveListNode(this),
      m_TagListNode(this),
      m_NameListNode(this) {}

// The list nodes are members of this object, so they must leave the lists before their memory goes
// away.
GameObject::~GameObject() { RemoveFromActiveLists(); }

void GameObject::InitializeClass() {}

void GameObject::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Only data that has just been loaded can hold broken entries, so the activation modes skip the
  // repair. It runs first because the mask below is gathered from the repaired list.
  if (mode == kAwakeFromLoad || mode == kAwakeFromLoadThreaded) RepairLoadedComponents();
  UpdateSupportedMessages();
  RefileInActiveLists();
}

void GameObject::Reset() {
  Super::Reset();
  m_Layer = 0;
  m_Tag = 0;
}

void GameObject::SetName(const char* name) {
  // An object is in a name list exactly while it is filed, so an unfiled one only needs the text
  // changed; RefileInActiveLists derives the key later.
  if (!m_NameListNode.IsInList()) {
    m_Name = name != nullptr ? name : "";
    return;
  }
  // Still active: only the name list changes; the object keeps its place in the others.
  UnfileName();
  m_Name = name != nullptr ? name : "";
  FileByName();
}

void GameObject::FileByName() {
  ActiveGameObjectLists& lists = GetActiveGameObjectLists();
  // The half is remembered because SetTag changes m_Tag before the object is unfiled; UnfileName
  // must look in the half that was used here.
  m_NameHalf = m_Tag != 0 ? 0 : 1;
  ActiveGameObjectLists::NameIndex& index = lists.byName[m_NameHalf];
  std::string_view key = FirstNameSegment(m_Name);
  auto found = index.find(key);
  if (found == index.end()) found = index.try_emplace(std::string(key)).first;
  m_NameEntry = &*found;  // entries of a node-based map stay where they are until erased
  List<GameObject>& named = found->second;
  // Usually the newest filing and so the last; a renamed object goes back to its filing's place.
  auto position = named.end();
  // Walks back past entries filed later, keeping the list in filing order. With objects 1 and 3 in
  // the list, renaming object 2 to the same name puts it between them.
  while (position != named.begin()) {
    auto before = position;
    --before;
    if (before->GetData()->m_FilingNumber < m_FilingNumber) break;
    position = before;
  }
  named.insert(position, m_NameListNode);
}

// Empties the component list without destroying the components.
void GameObject::ResetHideFlagsAndLinks() {
  Super::ResetHideFlagsAndLinks();
  m_Component.clear();
}

void GameObject::SetHideFlags(int flags) {
  Super::SetHideFlags(flags);
  // AttachComponent copies the flags as well, so components carry the same hide flags as their
  // object whichever is set up first.
  for (int i = 0; i < GetComponentCount(); ++i) GetComponentAtIndex(i).SetHideFlags(flags);
}

// The entry and the owner link are in place before AwakeFromLoad, so the component can already
// reach its object and siblings while waking. The message is sent to the new component too,
// because it is in the list by then. The mask comes last and takes in whatever the handlers added.
void GameObject::AttachComponent(Component& component) {
  m_Component.push_back(ComponentPair{component.GetClassIDVirtual(), &component});
  component.SetHideFlags(GetHideFlags());
  component.SetGameObjectInternal(this);
  component.AwakeFromLoad(IsActive() ? kAwakeActivate : kAwakeInactive);
  MessageData data = MessageData::Pointer(&component, Component::GetClassIDStatic());
  SendMessage(kOnDidAddComponent, data);
  UpdateSupportedMessages();
}

// The component is detached, not destroyed; the caller still has to deal with it. The index must
// be valid, and the pointer is taken before the erase because the entry is gone afterwards.
void GameObject::RemoveComponentAtIndex(int index) {
  Component* component = m_Component[index].second.Resolve();
  m_Component.erase(m_Component.begin() + index);
  if (component != nullptr) component->SetGameObjectInternal(nullptr);
  UpdateSupportedMessages();
}

int GameObject::GetComponentIndex(const Component* component) {
  for (int i = 0; i < GetComponentCount(); ++i)
    if (m_Component[i].second.Resolve() == component) return i;
  return -1;
}

// The stored class id of an entry is only a hint: the object itself must be of the class.
Component* GameObject::QueryComponentExact(int classID) {
  for (ComponentPair& pair : m_Component) {
    // Comparing the filed id first avoids resolving, and perhaps loading, components of other
    // classes.
    if (pair.first != classID) continue;
    Component* component = pair.second.Resolve();
    if (component != nullptr && component->GetClassID() == classID) return component;
  }
  return nullptr;
}

// Accepts subclasses and returns the first match in list order, so with several matching
// components the stored order decides.
Component* GameObject::QueryComponent(int classID) {
  for (ComponentPair& pair : m_Component) {
    if (!Object::IsDerivedFromClassID(pair.first, classID)) continue;
    Component* component = pair.second.Resolve();
    if (component != nullptr && Object::IsDerivedFromClassID(*component, classID)) return component;
  }
  return nullptr;
}

// Counts by filed id without resolving anything, so an entry whose component cannot be found still
// counts here although QueryComponent would skip it.
int GameObject::CountDerivedComponents(int classID) const {
  int count = 0;
  for (const ComponentPair& pair : m_Component)
    if (Object::IsDerivedFromClassID(pair.first, classID)) ++count;
  return count;
}

void GameObject::Activate() {
  if (IsActive()) return;
  if (IsPersistent()) {
    char text[1024];
    snprintf(text, sizeof(text), "GameObjects stored in assets can not be made active! (%s)",
             m_Name.c_str());
    LogError(text, GetInstanceID());
    return;
  }
  // The flag and its copies are set before any component wakes, so code run from AwakeFromLoad
  // already sees the object as active.
  m_IsActive = 1;
  CopyActiveFlagToComponents();
  // Kept in a local because the check after each wake-up must not read a member of an object that
  // may be gone.
  const SInt32 self = GetInstanceID();
  for (int i = 0; i < GetComponentCount(); ++i) {
    Component& component = GetComponentAtIndex(i);
    component.SetGameObjectInternal(this);
    component.AwakeFromLoad(kAwakeActivate);
    // A script's OnEnable may have destroyed this object, and with it the rest of its
    // components: nothing of it may be touched then.
    if (Object::LookupInstanceID(self) != this) return;
  }
  RefileInActiveLists();
}

// The flag goes off first, so components asking IsActive during their Deactivate get false. An
// object that is already inactive returns at once and its components hear nothing.
void GameObject::Deactivate(int mode) {
  if (!IsActive()) return;
  m_IsActive = 0;
  CopyActiveFlagToComponents();
  StoreSupportedMessages(kSupportsAllMessages);
  for (int i = 0; i < GetComponentCount(); ++i) GetComponentAtIndex(i).Deactivate(mode);
  RemoveFromActiveLists();
}

// Changes only the flags, children first, and wakes or stops nothing. SetActiveRecursively does
// that part and leaves the flag alone.
void GameObject::SetActiveFlagRecursively(bool active) {
  ForEachChildGameObject(*this,
                         [active](GameObject& child) { child.SetActiveFlagRecursively(active); });
  m_IsActive = active ? 1 : 0;
  CopyActiveFlagToComponents();
}

void GameObject::CopyActiveFlagToComponents() {
  bool unreached = false;
  for (ComponentPair& pair : m_Component) {
    // Resolving could load a component; one not resolved yet may still hold a copy.
    if (!pair.second.IsResolved()) {
      unreached = true;
      continue;
    }
    Component* component = pair.second.Resolve();
    // A component that names another object keeps the copy of that one.
    if (component != nullptr &&
        component->m_GameObject.GetWord() == reinterpret_cast<uintptr_t>(this))
      component->SetActiveCopy(IsActive());
  }
  // Entries skipped above may hold an outdated copy, so one note after the loop covers however
  // many there were.
  if (unreached) NoteActiveCopiesMayBeStale();
}

// The flag must already have its new value, for instance from SetActiveFlagRecursively:
// RefileInActiveLists files nothing while the flag is off. With both steps run in that order,
// components wake after the flags of the whole branch are set.
void GameObject::SetActiveRecursively(bool active) {
  ForEachChildGameObject(*this,
                         [active](GameObject& child) { child.SetActiveRecursively(active); });
  const SInt32 self = GetInstanceID();
  for (int i = 0; i < GetComponentCount(); ++i) {
    Component& component = GetComponentAtIndex(i);
    if (active) {
      component.SetGameObjectInternal(this);
      component.AwakeFromLoad(kAwakeActivate);
      if (Object::LookupInstanceID(self) != this) return;  // destroyed by a script's OnEnable
    } else {
      component.Deactivate(kNormalDeactivate);
    }
  }
  if (active) {
    RefileInActiveLists();
  } else {
    StoreSupportedMessages(kSupportsAllMessages);
    RemoveFromActiveLists();
  }
}

void GameObject::PrepareForDestroy() {
  // Set before Deactivate, so an UpdateSupportedMessages call made by a component on the way
  // leaves the mask at its widest and does not query components again.
  m_IsDestroying = true;
  Deactivate(kWillDestroyGameObjectDeactivate);
  // Needed for an object that was already inactive, where Deactivate returns before storing the
  // mask.
  StoreSupportedMessages(kSupportsAllMessages);
  for (int i = 0; i < GetComponentCount(); ++i) GetComponentAtIndex(i).WillDestroyComponent();
}

void GameObject::SetLayer(int layer) {
  // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295 and is refused
  // like 32, while 0 and 31 pass.
  if (static_cast<unsigned>(layer) >= 32u) {
    LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]",
             GetInstanceID());
    return;
  }
  m_Layer = static_cast<UInt32>(layer);
  SendMessage(kOnLayersChanged);
}

void GameObject::SetTag(UInt32 tag) {
  m_Tag = static_cast<UInt16>(tag);
  // Tagged and untagged objects live in different lists, so a new tag needs a full refiling.
  // Unlike a rename this takes a new filing number and moves the object to the end of its lists.
  RefileInActiveLists();
  SendMessage(kOnLayersChanged);
}

// Joins the components' masks bit by bit: 0x1 and 0x4 give 0x5. An object without components gets
// 0.
UInt32 GameObject::CalculateSupportedMessages() {
  UInt32 mask = 0;
  for (int i = 0; i < GetComponentCount(); ++i)
    mask |= GetComponentAtIndex(i).GetSupportedMessages();
  StoreSupportedMessages(mask);
  return mask;
}

// Mask changes go through here so that a newly gained interest in transform changes is noted.
// Losing the interest is not, so the note means only that listeners may have changed.
void GameObject::StoreSupportedMessages(UInt32 mask) {
  if (MayWantTransformChanged(mask) && !MayWantTransformChanged(m_SupportedMessages))
    NoteTransformListenersMayHaveChanged();
  m_SupportedMessages = mask;
}

// The mask stays at all messages while the object is inactive or being destroyed. Otherwise it is
// recalculated and compared with the value from before the call, not with the temporary one, so
// components are told only when the result differs: 0x5 before and 0x5 after stays quiet.
void GameObject::UpdateSupportedMessages() {
  UInt32 old = m_SupportedMessages;
  StoreSupportedMessages(kSupportsAllMessages);
  if (m_IsDestroying || !IsActive()) return;
  UInt32 mask = CalculateSupportedMessages();
  if (mask == old) return;
  for (int i = 0; i < GetComponentCount(); ++i)
    GetComponentAtIndex(i).SupportedMessagesDidChange(mask);
}

void GameObject::RemoveFromActiveLists() {
  m_ActiveListNode.RemoveFromList();
  m_TagListNode.RemoveFromList();
  UnfileName();
}

void GameObject::UnfileName() {
  if (!m_NameListNode.IsInList()) return;
  m_NameListNode.RemoveFromList();
  // The last object of a name takes its map entry along, so names no longer in use do not pile up.
  // The key comes from the entry itself rather than from m_Name, and the pointer is cleared
  // because the entry may be gone.
  if (m_NameEntry->second.empty()) {
    ActiveGameObjectLists::NameIndex& index = GetActiveGameObjectLists().byName[m_NameHalf];
    index.erase(index.find(m_NameEntry->first));
  }
  m_NameEntry = nullptr;
}

// Unfiling first makes repeated calls harmless to the lists: an object is in each at most once.
// Every filing takes the next number and appends, which gives the ascending order FileByName
// relies on.
void GameObject::RefileInActiveLists() {
  RemoveFromActiveLists();
  if (!IsActive()) return;
  ActiveGameObjectLists& lists = GetActiveGameObjectLists();
  m_FilingNumber = ++lists.filed;
  if (m_Tag == 0) {
    lists.untagged.push_back(m_ActiveListNode);
  } else {
    lists.tagged.push_back(m_ActiveListNode);
    lists.byTag[m_Tag].push_back(m_TagListNode);
  }
  FileByName();
}

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data) {
  const MessageHandler& handler = GetMessageHandler();
  int messageID = message.messageID;
  // A negative id is not a usable message, so nothing is dispatched.
  if (messageID < 0) return;
  // The count is read again each step: a component added by a handler is reached too. A handler
  // may destroy this object (a script destroying itself): then the walk ends at once.
  const SInt32 self = GetInstanceID();
  for (size_t i = 0; i < m_Component.size(); ++i) {
    int classID = m_Component[i].first;
    // Asked by class before resolving, so a component with no callback for the message is not
    // loaded just to be skipped.
    if (!handler.HasMessageCallback(classID, messageID)) continue;
    handler.HandleMessage(m_Component[i].second.Resolve(), classID, messageID, data);
    if (Object::LookupInstanceID(self) != this) return;
  }
}

// Two tests per component: its class must have a callback, and the component itself must then
// accept the message. The first that passes both decides.
bool GameObject::CanHandleMessage(const MessageIdentifier& message) {
  const MessageHandler& handler = GetMessageHandler();
  int messageID = message.messageID;
  if (messageID < 0) return false;
  for (size_t i = 0; i < m_Component.size(); ++i) {
    int classID = m_Component[i].first;
    if (handler.HasMessageCallback(classID, messageID) &&
        handler.CanHandleMessage(m_Component[i].second.Resolve(), classID, messageID))
      return true;
  }
  return false;
}

bool GameObject::RepairLoadedComponents() {
  // Every entry must be a live component of the class it is filed under, listed once, whose
  // scene object is this one: the message dispatch casts by the filed class id, and the
  // destruction of the hierarchy frees each listed component.
  std::vector<std::string> dropped;
  std::unordered_set<Component*> listed;
  bool refiled = false;
  for (size_t i = 0; i < m_Component.size();) {
    ComponentPair& pair = m_Component[i];
    Component* component = pair.second.Resolve();
    // The insert fails for a component seen earlier, so a second entry for it is dropped. For A,
    // A, B with B owned by another object, only the first A stays.
    bool keep = component != nullptr && listed.insert(component).second;
    if (keep) {
      GameObject* owner = component->GetGameObjectReference().Resolve();
      // A component without an owner is adopted by this object; one that names another object is
      // dropped from this list and left to that owner.
      if (owner == nullptr)
        component->SetGameObjectInternal(this);
      else
        keep = owner == this;
    }
    if (!keep) {
      dropped.push_back(Object::ClassIDToString(pair.first));
      m_Component.erase(m_Component.begin() + i);
      continue;
    }
    if (pair.first != component->GetClassIDVirtual()) {
      pair.first = component->GetClassIDVirtual();
      refiled = true;
    }
    // Moves on only for a kept entry; after an erase the next entry has slid into position i.
    ++i;
  }
  bool hasTransform = false;
  for (const ComponentPair& pair : m_Component) hasTransform |= pair.first == kTransformClassID;
  // Nothing dropped, refiled or missing means the stored list was sound, and no error is logged.
  if (dropped.empty() && !refiled && hasTransform) return false;
  std::string text = "Game object '" + m_Name + "' was stored with broken components";
  if (!dropped.empty()) {
    text += "; dropped:";
    for (const std::string& name : dropped) text += " " + name;
  }
  if (refiled) text += "; entries filed under another class were refiled";
  LogError(text, GetInstanceID());
  if (!hasTransform) {
    LogError("Transform component could not be found on game object. Adding one!", GetInstanceID());
    g_AddComponent(*this, kTransformClassID);
  }
  return true;
}

// Works in passes: entries whose ids are unavailable go first, the rest are resolved, and only
// then are owners compared. Unlike RepairLoadedComponents it does not look for duplicates or
// correct filed class ids.
void GameObject::CheckConsistency() {
  Super::CheckConsistency();
  int self = GetInstanceID();
  // References whose objects can be neither found nor loaded.
  for (size_t i = 0; i < m_Component.size();) {
    if (!Object::IsInstanceIDAvailable(m_Component[i].second.GetInstanceID())) {
      char text[512];
      snprintf(text, sizeof(text),
               "Component %s could not be loaded when loading game object. Cleaning up!",
               Object::ClassIDToString(m_Component[i].first).c_str());
      LogError(text, self);
      m_Component.erase(m_Component.begin() + i);
    } else {
      ++i;
    }
  }
  for (ComponentPair& pair : m_Component) pair.second.Resolve();
  for (size_t i = 0; i < m_Component.size();) {
    Component* component = m_Component[i].second.Resolve();
    if (component == nullptr) {
      LogError("Failed to load component (" + Object::ClassIDToString(m_Component[i].first) +
                   ")! Removing it!",
               self);
      m_Component.erase(m_Component.begin() + i);
      continue;
    }
    GameObject* owner = component->GetGameObjectPtr();
    if (owner == this) {
      ++i;
    } else if (owner == nullptr) {
      component->SetGameObjectInternal(this);
      LogError(std::string("Component (") + component->GetClassName() +
                   ") has a broken GameObject reference. Fixing!",
               self);
    } else {
      LogError(
          std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!",
          self);
      component->SetHideFlags(13);
      m_Component.erase(m_Component.begin() + i);
    }
  }
  bool hasTransform = false;
  for (const ComponentPair& pair : m_Component) hasTransform |= pair.first == kTransformClassID;
  if (!hasTransform) {
    LogError("Transform component could not be found on game object. Adding one!", self);
    g_AddComponent(*this, kTransformClassID);
  }
  // Entries may have been removed or added above, so the mask is gathered again from the final
  // list.
  UpdateSupportedMessages();
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() {
  // The manager may not exist, for example before it is created, and then nobody is told.
  if (NotificationManager* notifications = GetNotificationManager())
    notifications->PostNotification(kOnDestroyedComponent, this);
}

// A component without a scene object counts as inactive.
bool Component::IsActive() {
  GameObject* gameObject = GetGameObjectPtr();
  return gameObject != nullptr && gameObject->IsActive();
}

// Refreshes the cached flag from the scene object and returns the refreshed value.
bool Component::TakeActiveCopy() {
  SetActiveCopy(IsActive());
  return m_ActiveCopy != 0;
}

// A component shows its scene object's name and falls back to its class name when it has none.
const char* Component::GetName() const {
  GameObject* gameObject = const_cast<LazyPPtr<GameObject>&>(m_GameObject).Resolve();
  return gameObject != nullptr ? gameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name) {
  if (GameObject* gameObject = GetGameObjectPtr()) gameObject->SetName(name);
}

void Component::ResetHideFlagsAndLinks() {
  Super::ResetHideFlagsAndLinks();
  m_GameObject = nullptr;
  // The copy is cleared together with the link, so a detached component does not go on reporting
  // an old active state.
  SetActiveCopy(false);
}

// Goes to the scene object, so sibling components and the sender itself can receive it; without an
// object the message is dropped.
void Component::SendMessage(const MessageIdentifier& message, MessageData& data) {
  if (GameObject* gameObject = GetGameObjectPtr()) gameObject->SendMessage(message, data);
}

// Mends the reverse of what GameObject::CheckConsistency mends: here the component names an object
// that does not list it. AttachComponent adds the entry and also wakes the component and announces
// it.
void Component::CheckConsistency() {
  Super::CheckConsistency();
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr || gameObject->GetComponentIndex(this) != -1) return;
  char text[512];
  snprintf(text, sizeof(text),
           "CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName());
  LogError(text, gameObject->GetInstanceID());
  gameObject->AttachComponent(*this);
}

}  // namespace Korva
