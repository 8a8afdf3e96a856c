// Scene objects and components: a Korva::GameObject is a named, layered, tagged container of
// components; a Korva::Component belongs to exactly one scene object. Messages sent to a scene
// object reach its components through the message handler's bit matrix.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baseclasses/EditorExtension.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "containers/dynamic_array.h"

namespace Korva {

class Component;
class GameObject;

// Supported-message bits.
enum SupportedMessageBits : UInt32 {
  kSupportsCollisionStay = 1,
  kSupportsCollisionEnterExit = 2,
  kSupportsTransformChanged = 8,
  kSupportsWillRenderObject = 16,
  kSupportsAllMessages = 0xFFFFFFFFu,  // while inactive or being destroyed
};

// Counts the events after which some scene object may newly want "OnTransformChanged": its
// supported-message bits reset or recomputed to include it, a component attached to it, a link of
// the hierarchy changed. A transform that found no listener in its subtree trusts that finding
// only while the count has not moved.
extern UInt32 g_TransformListenerEpoch;
inline UInt32 GetTransformListenerEpoch() { return g_TransformListenerEpoch; }
inline void NoteTransformListenersMayHaveChanged() {
  if (++g_TransformListenerEpoch == 0) g_TransformListenerEpoch = 1;  // 0 means "never"
}
// Bits that may let "OnTransformChanged" through (bits not computed yet are all set).
inline bool MayWantTransformChanged(UInt32 supported) {
  return (supported & kSupportsTransformChanged) != 0;
}

// Counts the events that leave the components' copies of their scene objects' active flags
// (Component::IsGameObjectActive) possibly stale: a stored read that changes the flag of an
// object already holding components, or a flag change of an object holding a component it has
// not resolved. A copy taken at another count is taken again from the object. Never 0.
extern UInt32 g_ActiveCopyEpoch;
inline void NoteActiveCopiesMayBeStale() {
  if (++g_ActiveCopyEpoch == 0) g_ActiveCopyEpoch = 1;  // 0 marks a copy never taken
}

// Component::Deactivate modes.
enum DeactivateOperation {
  kNormalDeactivate = 0,
  kDeprecatedDeactivateToggleForLevelLoad = 1,  // objects kept across a level load
  kWillDestroySingleComponentDeactivate = 2,    // a component removed while its object stays
  kWillDestroyGameObjectDeactivate = 3,         // destruction
};

// The two process-wide lists of active scene objects, each appended at the end, and the tagged
// objects once more per tag: each tag's list is the tagged list's objects of that tag in the
// same order, so a tag look-up does not walk every tagged object.
struct ActiveGameObjectLists {
  List<GameObject> tagged;    // tag not 0
  List<GameObject> untagged;  // tag 0
  // Node-based, so a list's head never moves once made; an emptied list stays for its tag.
  std::unordered_map<UInt16, List<GameObject>> byTag;
  // The active objects by their name's first segment (up to the first '/'), the tagged ones
  // ([0]) and the untagged ones ([1]) apart, each list in its main list's order: a path look-up
  // tries only the objects whose name can start the path. An emptied list is dropped.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  typedef std::unordered_map<std::string, List<GameObject>, NameHash, std::equal_to<>> NameIndex;
  NameIndex byName[2];
  UInt64 filed = 0;  // objects filed so far: each filing's number orders the name lists

  // The active objects of a tag not 0 in tagged-list order, or null when none has it.
  List<GameObject>* WithTag(int tag);
  // The active tagged or untagged objects whose name's first segment is the given one.
  List<GameObject>* Named(bool tagged, std::string_view firstSegment);
};

// A name's or a path's first segment: everything before its first '/'.
std::string_view FirstNameSegment(std::string_view name);
ActiveGameObjectLists& GetActiveGameObjectLists();

// What scene objects need of their Transform (class 4): its ordered children. The graphics area
// installs the real accessors; without them a transform has no children.
struct TransformHierarchyAccess {
  int (*childCount)(Component& transform) = nullptr;
  Component* (*child)(Component& transform, int index) = nullptr;
};
void SetTransformHierarchyAccess(const TransformHierarchyAccess& access);

// Adds a component of the class to a scene object, as the add-component rules do. The default
// creates it, resets it and attaches it; the component rules install their own.
typedef Component* (*AddComponentFunction)(GameObject& gameObject, int classID);
void SetAddComponentFunction(AddComponentFunction function);  // null restores the default

class GameObject : public EditorExtension {
  DECLARE_OBJECT_CLASS(GameObject, EditorExtension, 1)
 public:
  // A component's class id and the component; stored as a "pair" of "first" and "second".
  struct ComponentPair {
    SInt32 first;
    LazyPPtr<Component> second;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
      transfer.Transfer(first, "first");
      transfer.Transfer(second, "second");
    }
  };
  typedef dynamic_array<ComponentPair> Container;  // under the BaseObject label

  GameObject(MemoryLabel label, ObjectCreationMode mode);
  // Leaves the active lists; the components are not destroyed here.
  ~GameObject() override;

  // Object overrides. A loaded scene object repairs its components (RepairLoadedComponents).
  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  const char* GetName() const override { return m_Name.c_str(); }
  // Drops entries that are missing, not components, listed twice or owned by another scene
  // object, refiles entries under their object's real class, and adds a Transform when none is
  // left. Logs once and answers true when anything was repaired.
  bool RepairLoadedComponents();
  void SetName(const char* name) override;
  void ResetHideFlagsAndLinks() override;
  void SetHideFlags(int flags) override;  // forwarded to every component

  // Components.
  void AttachComponent(Component& component);
  void RemoveComponentAtIndex(int index);
  int GetComponentIndex(const Component* component);  // -1 when absent
  int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
  Component& GetComponentAtIndex(int index);
  int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
  Component* QueryComponentExact(int classID);
  Component* QueryComponent(int classID);
  int CountDerivedComponents(int classID) const;
  template <class T>
  T* QueryComponent() {
    return static_cast<T*>(QueryComponent(T::GetClassIDStatic()));
  }
  Container& GetComponentContainer() { return m_Component; }

  // Activation.
  bool IsActive() const { return m_IsActive != 0; }
  void Activate();
  void Deactivate(int mode = kNormalDeactivate);
  void SetActiveFlagRecursively(bool active);
  void SetActiveRecursively(bool active);
  void PrepareForDestroy();
  bool IsDestroying() const { return m_IsDestroying; }

  // Layer, tag, supported messages.
  UInt32 GetLayer() const { return m_Layer; }
  void SetLayer(int layer);
  UInt32 GetLayerMask() const { return 1u << m_Layer; }
  int GetTag() const { return m_Tag; }
  void SetTag(UInt32 tag);
  UInt32 GetSupportedMessages() const { return m_SupportedMessages; }
  UInt32 CalculateSupportedMessages();
  void UpdateSupportedMessages();
  void RefileInActiveLists();
  const ListNode<GameObject>& GetActiveListNode() const { return m_ActiveListNode; }
  void RemoveFromActiveLists();

 private:
  // Every write of the active flag outside a stored read is followed by this: the components
  // the object holds get the new value as their copy.
  void CopyActiveFlagToComponents();
  void FileByName();
  void UnfileName();                         // drops an emptied name list too
  void StoreSupportedMessages(UInt32 mask);  // every write of the bits goes through here

 public:
  // Scene objects are never static here.
  bool IsStatic() const { return false; }
  void SetIsStatic(bool) {}
  bool IsStaticBatchable() const { return false; }

  // Messages: every component whose class handles the message, in attachment order.
  void SendMessage(const MessageIdentifier& message, MessageData& data);
  void SendMessage(const MessageIdentifier& message) {
    MessageData data;
    SendMessage(message, data);
  }
  bool CanHandleMessage(const MessageIdentifier& message);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

  static void InitializeClass();

 private:
  Container m_Component;
  UInt32 m_Layer = 0;
  UInt16 m_Tag = 0;
  UInt8 m_IsActive = 0;
  bool m_IsDestroying = false;
  UInt32 m_SupportedMessages = 0;
  std::string m_Name;
  ListNode<GameObject> m_ActiveListNode;
  ListNode<GameObject> m_TagListNode;   // in the tag's own list while active and tagged
  ListNode<GameObject> m_NameListNode;  // in its name's list while active
  UInt64 m_FilingNumber = 0;            // when it last joined the active lists
  // The name list it is filed in and its half, kept so that unfiling needs neither the name nor
  // the tag it had then.
  ActiveGameObjectLists::NameIndex::value_type* m_NameEntry = nullptr;
  UInt8 m_NameHalf = 0;
};

class Component : public EditorExtension {
  DECLARE_OBJECT_CLASS(Component, EditorExtension, 2)
 public:
  Component(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
  // Posts "OnDestroyedComponent" for itself through the notification manager.
  ~Component() override;

  virtual UInt32 GetSupportedMessages() { return 0; }
  virtual void SupportedMessagesDidChange(UInt32) {}
  virtual void WillDestroyComponent() {}
  virtual void Deactivate(int) {}

  // Object overrides.
  void CheckConsistency() override;
  const char* GetName() const override;  // the scene object's name, else the class name
  void SetName(const char* name) override;
  void ResetHideFlagsAndLinks() override;

  GameObject* GetGameObjectPtr() { return m_GameObject.Resolve(); }
  GameObject& GetGameObject() { return *m_GameObject.Resolve(); }
  LazyPPtr<GameObject>& GetGameObjectReference() { return m_GameObject; }
  void SetGameObjectInternal(GameObject* gameObject) {
    m_GameObject = gameObject;
    SetActiveCopy(gameObject != nullptr && gameObject->IsActive());
    NoteTransformListenersMayHaveChanged();
  }
  bool IsActive();
  // The same answer from the component's own copy of its scene object's flag, which spares the
  // update lists a load of every behaviour's scene object each frame. The copy is set whenever
  // the component is attached or detached and whenever the object holding it changes its flag;
  // a stored read of the link takes it again on the next ask (as does a change of the count).
  bool IsGameObjectActive() {
    if (m_ActiveCopyEpoch == g_ActiveCopyEpoch) [[likely]]
      return m_ActiveCopy != 0;
    return TakeActiveCopy();
  }
  template <class T>
  T* QueryComponent() {
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<T>() : nullptr;
  }
  void SendMessage(const MessageIdentifier& message, MessageData& data);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    if (!IsCloneTransfer(transfer)) {
      const uintptr_t link = m_GameObject.GetWord();
      transfer.Transfer(m_GameObject, "m_GameObject", kComponentLinkMetaFlags);
      if (m_GameObject.GetWord() != link) m_ActiveCopyEpoch = 0;  // a read or remap moved it
    }
  }

 private:
  friend class GameObject;
  void SetActiveCopy(bool active) {
    m_ActiveCopy = active ? 1 : 0;
    m_ActiveCopyEpoch = g_ActiveCopyEpoch;
  }
  bool TakeActiveCopy();

  LazyPPtr<GameObject> m_GameObject;
  UInt32 m_ActiveCopyEpoch = 0;  // the count the copy was taken at; 0 before the first
  UInt8 m_ActiveCopy = 0;
};

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer) {
  // A stored read cannot reach the components whose links it replaces: when it changes the flag
  // of an object that held components, every copy is taken again. A clone's read fills an
  // object just made, whose components no update list holds yet.
  const bool held = !m_Component.empty() && !IsCloneTransfer(transfer);
  const UInt8 wasActive = m_IsActive;
  transfer.SetVersion(3);
  Super::Transfer(transfer);
  if (!IsCloneTransfer(transfer))
    transfer.Transfer(m_Component, "m_Component", kComponentLinkMetaFlags);
  TRANSFER(m_Layer);
  TRANSFER(m_Name);
  TRANSFER(m_Tag);
  TRANSFER(m_IsActive);
  if constexpr (TransferFunction::IsReading())
    if (held && m_IsActive != wasActive) NoteActiveCopiesMayBeStale();
}

// The components of one scene object, by attachment position.
inline Component& GameObject::GetComponentAtIndex(int index) {
  return *m_Component[index].second.Resolve();
}

}  // namespace Korva
