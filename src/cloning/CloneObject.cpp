/*
 * Copies objects in two phases: blank clones of the sources are made first and noted in a
 * TempRemapTable, then each source is written to memory and read into its clone, whose references
 * are remapped. CopyAndRemapClonedData runs both phases and finds the result by the source's id;
 * CloneObjectImpl adds the name and the pose. Awaking comes last, through AwakeClonedObjects, so
 * the table must live until then. CloneObject and CloneObjectWithPose do that themselves, while a
 * caller of CloneObjectImpl has to do it.
 */
#include "cloning/CloneObject.h"

#include <algorithm>
#include <string>

#include "baseclasses/Behaviour.h"
#include "baseclasses/EditorExtension.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/PPtr.h"
#include "graphics/Transform.h"
#include "scene/ScriptComponentHost.h"
#include "serialize/AwakeFromLoadQueue.h"
#include "serialize/FileCache.h"
#include "serialize/TransferFunctions.h"

namespace {

constexpr int kTransformClassID = 4;
constexpr int kMonoBehaviourClassID = 114;
constexpr size_t kReservedPairs = 64;
constexpr int kCloneWriteUserData = -2;
// The blocks of one copy are scratch memory that never outlives the call.
constexpr MemoryLabel kCloneBlockLabel = kMemSerializationTemp;

bool PairSourceLess(const TempRemapTable::Pair& pair, SInt32 sourceID) {
  return pair.first < sourceID;
}

Transform* ExactTransform(Korva::GameObject& gameObject) {
  // The exact class only; a stand-in under class id 4 is not a Transform of this area.
  return dynamic_cast<Transform*>(gameObject.QueryComponentExact(kTransformClassID));
}

// The clone is still blank: the source's data arrives only in CopyAndRemapClonedData. Null means
// that no object of the class could be created, and the callers then leave the source out of the
// table.
Object* ProduceClone(Object& source) {
  Object* clone = Object::CreateObjectOfClass(source.GetClassIDVirtual(), 0,
                                              source.GetMemoryLabel(), kCreateObjectLocked);
  if (clone == nullptr) return nullptr;
  // A script behaviour needs its script (managed instance, serialised layout) before its bytes
  // are read.
  if (Object::IsDerivedFromClassID(*clone, kMonoBehaviourClassID)) {
    if (ScriptComponentHost* host = GetScriptComponentHost()) {
      Korva::Component& sourceBehaviour = static_cast<Korva::Component&>(source);
      host->SetBehaviourScript(static_cast<Korva::Component&>(*clone),
                               host->GetBehaviourScript(sourceBehaviour));
    }
  }
  return clone;
}

Object* ProduceSingleClone(Object& source, TempRemapTable& table) {
  Object* clone = ProduceClone(source);
  if (clone != nullptr) table.Insert(source.GetInstanceID(), clone->GetInstanceID());
  return clone;
}

// Gives the clone's Transform (null when the game object has none).
Transform* ProduceCloneHierarchy(Korva::GameObject& gameObject, Transform* transform,
                                 TempRemapTable& table) {
  // A game object or component met a second time (a damaged hierarchy: a child listed twice, a
  // loop back to an ancestor) is copied once; following it again would never end.
  SInt32 known;
  if (table.Find(gameObject.GetInstanceID(), &known)) return nullptr;
  Korva::GameObject* cloneObject = static_cast<Korva::GameObject*>(Object::CreateObjectOfClass(
      Korva::GameObject::kClassID, 0, gameObject.GetMemoryLabel(), kCreateObjectLocked));
  if (cloneObject == nullptr) return nullptr;
  // Entered before the components and children are visited, so a loop back to this game object
  // finds it in the table and stops.
  table.Insert(gameObject.GetInstanceID(), cloneObject->GetInstanceID());

  const int componentCount = gameObject.GetComponentCount();
  Korva::GameObject::Container& sourceComponents = gameObject.GetComponentContainer();
  Korva::GameObject::Container& cloneComponents = cloneObject->GetComponentContainer();
  // Sized for the full source count, then filled without gaps and cut down to filled. With three
  // components of which the second does not resolve, slots 0 and 1 take the first and third, and
  // the size ends at 2.
  cloneComponents.resize_initialized(static_cast<size_t>(componentCount),
                                     Korva::GameObject::ComponentPair{0, nullptr});
  size_t filled = 0;
  for (int i = 0; i < componentCount; ++i) {
    Korva::Component* component = sourceComponents[i].second.Resolve();
    if (component == nullptr || table.Find(component->GetInstanceID(), &known)) continue;
    Object* produced = ProduceClone(*component);
    if (produced == nullptr) continue;
    Korva::Component* cloneComponent = static_cast<Korva::Component*>(produced);
    cloneComponents[filled].first = sourceComponents[i].first;
    cloneComponents[filled].second = cloneComponent;
    ++filled;
    cloneComponent->SetGameObjectInternal(cloneObject);
    table.Insert(component->GetInstanceID(), cloneComponent->GetInstanceID());
  }
  // A component that cannot be produced (or resolved) leaves no empty entry behind.
  cloneComponents.resize_initialized(filled);

  if (transform == nullptr) return nullptr;
  // The component loop above has already cloned the Transform, so it is looked up here rather than
  // created. Without it the children are not copied, as there is nothing to attach them to.
  Transform* cloneTransform = ExactTransform(*cloneObject);
  if (cloneTransform == nullptr) return nullptr;
  Transform::TransformList& cloneChildren = cloneTransform->GetChildrenInternal();
  cloneChildren.clear();
  cloneChildren.reserve(static_cast<size_t>(transform->GetChildrenCount()));
  for (LazyPPtr<Transform>& link : *transform) {
    Transform* child = link.Resolve();
    if (child == nullptr) continue;
    Korva::GameObject* childObject = child->GetGameObjectPtr();
    if (childObject == nullptr) continue;
    Transform* childClone = ProduceCloneHierarchy(*childObject, child, table);
    // Null also comes back for a child that was already copied; skipping it keeps empty or
    // repeated entries out of the child list.
    if (childClone == nullptr) continue;
    childClone->SetFatherInternal(cloneTransform);
    cloneChildren.push_back(LazyPPtr<Transform>(childClone));
  }
  return cloneTransform;
}

// A component leads to its game object, which makes the copy cover the whole hierarchy. Null, for
// another kind of object or a component without a game object, makes CollectAndProduceClones copy
// the object alone.
Korva::GameObject* RootGameObjectOf(Object& object) {
  if (Object::IsDerivedFromClassID(object, Korva::GameObject::kClassID))
    return static_cast<Korva::GameObject*>(&object);
  if (Object::IsDerivedFromClassID(object, Korva::Component::kClassID))
    return static_cast<Korva::Component&>(object).GetGameObjectPtr();
  return nullptr;
}

void AppendCloneSuffix(Object& result) {
  std::string name = result.GetName();
  name += "(Clone)";
  result.SetName(name.c_str());
}

template <class T>
void RegisterIfMissing() {
  // A null write function is the sign that the class has no transfer functions yet, so existing
  // ones are kept. A class without class info is skipped.
  const Object::ClassInfo* info = Object::GetClassInfo(T::GetClassIDStatic());
  if (info != nullptr && info->transfer.write == nullptr) RegisterObjectTransferFunctions<T>();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TempRemapTable

TempRemapTable::TempRemapTable() : m_Pairs(kMemSerializationTemp) {}

// Inserting at the lower bound keeps the table sorted: 7 goes between 5 and 9. A repeated source
// id keeps its first clone.
bool TempRemapTable::Insert(SInt32 sourceID, SInt32 cloneID) {
  Pair* position = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), sourceID, &PairSourceLess);
  if (position != m_Pairs.end() && position->first == sourceID) return false;
  m_Pairs.insert(position, Pair{sourceID, cloneID});
  return true;
}

void TempRemapTable::Sort() {
  std::sort(m_Pairs.begin(), m_Pairs.end(),
            [](const Pair& a, const Pair& b) { return a.first < b.first; });
}

bool TempRemapTable::Find(SInt32 sourceID, SInt32* cloneID) const {
  const Pair* position =
      std::lower_bound(m_Pairs.begin(), m_Pairs.end(), sourceID, &PairSourceLess);
  // The lower bound may be the pair of a larger id, hence the equality test. On a miss cloneID is
  // left unwritten.
  if (position == m_Pairs.end() || position->first != sourceID) return false;
  *cloneID = position->second;
  return true;
}

// With a pair 10 to 42, a reference to 10 becomes 42, while one to 20 stays 20 and keeps pointing
// at the original object.
SInt32 RemapFunctorTempRemapTable::GenerateInstanceID(SInt32 oldInstanceID, TransferMetaFlags) {
  SInt32 cloneID;
  return m_Table->Find(oldInstanceID, &cloneID) ? cloneID : oldInstanceID;
}

// ---------------------------------------------------------------------------------------------
// Copying

void CollectAndProduceClones(Object& source, TempRemapTable& table) {
  table.Reserve(kReservedPairs);
  Korva::GameObject* gameObject = RootGameObjectOf(source);
  if (gameObject != nullptr)
    ProduceCloneHierarchy(*gameObject, ExactTransform(*gameObject), table);
  else
    ProduceSingleClone(source, table);
  table.Sort();
}

Object* CopyAndRemapClonedData(Object& source, TempRemapTable& table) {
  // The table must be complete before any data is copied, because an object may refer to one that
  // comes later in it.
  CollectAndProduceClones(source, table);

  BlockMemoryCacheWriter writer(kCloneBlockLabel);
  RemapFunctorTempRemapTable functor(table);
  ReferenceRemapTransfer remap(kTransferCloneObject, true);
  remap.SetGenerateIDFunctor(&functor);

  for (const TempRemapTable::Pair& pair : table) {
    Object* sourceObject = DereferencePPtr(pair.first);
    Object* clone = DereferencePPtr(pair.second);
    if (sourceObject == nullptr || clone == nullptr) continue;

    // Every object starts again at block 0, so one set of blocks serves the whole copy.
    BinaryWriteTransfer write(kTransferCloneObject, kCloneWriteUserData);
    write.GetCachedWriter().InitWrite(writer);
    sourceObject->VirtualTransfer(write);
    write.GetCachedWriter().CompleteWriting();

    // This length bounds the read below, so bytes that a longer, earlier object may have left in
    // the shared blocks are not taken for this object's data.
    const size_t written = writer.GetFileLength();
    MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), written,
                                  BlockMemoryCacheWriter::kCacheSize);
    BinaryReadTransfer read(kTransferCloneObject);
    read.GetCachedReader().Init(blocks, 0, written);
    clone->VirtualTransfer(read);
    read.GetCachedReader().End();

    // Remapping has to follow the read, which fills the clone with the source's references. Only
    // the clone goes through it, so the source keeps its own ids.
    clone->VirtualTransfer(remap);
  }

  // Looking up the source's own id gives the matching clone: for a component its cloned component,
  // not the root game object.
  SInt32 resultID;
  Object* result =
      table.Find(source.GetInstanceID(), &resultID) ? DereferencePPtr(resultID) : nullptr;
  // A copy is active whatever the state of its sources: every cloned game object is under the
  // root clone's Transform, so setting the flag down from the root reaches them all.
  if (result != nullptr)
    if (Korva::GameObject* root = RootGameObjectOf(*result)) root->SetActiveFlagRecursively(true);
  return result;
}

Object* CloneObjectImpl(Object* source, const Vector3f& position, const Quaternionf& rotation,
                        TempRemapTable& table) {
  if (source == nullptr) return nullptr;
  Object* result = CopyAndRemapClonedData(*source, table);
  if (result == nullptr) return nullptr;
  Korva::GameObject* root = RootGameObjectOf(*result);
  // Naming comes before the root test so that an object outside the scene gets the suffix too.
  AppendCloneSuffix(*result);
  if (root == nullptr) return result;
  if (Transform* transform = ExactTransform(*root)) {
    // The pose is set after the copy, so data read from the source cannot replace it.
    transform->SetPosition(position);
    transform->SetRotation(rotation);
  }
  return result;
}

Object* CloneObject(Object* source) {
  if (source == nullptr) return nullptr;
  TempRemapTable table;
  Object* result = CopyAndRemapClonedData(*source, table);
  if (result != nullptr) AppendCloneSuffix(*result);
  // Runs even for a null result, since other objects of the hierarchy may have been cloned
  // although the source itself was not.
  AwakeClonedObjects(table);
  return result;
}

Object* CloneObjectWithPose(Object* source, const Vector3f& position, const Quaternionf& rotation) {
  TempRemapTable table;
  Object* result = CloneObjectImpl(source, position, rotation, table);
  AwakeClonedObjects(table);
  return result;
}

// The clones are all queued before the single AwakeFromLoad call, so none awakes while another
// still has its old hide flags.
void AwakeClonedObjects(const TempRemapTable& table) {
  AwakeFromLoadQueue queue;
  queue.Reserve(table.size());
  for (const TempRemapTable::Pair& pair : table) {
    Object* clone = DereferencePPtr(pair.second);
    if (clone == nullptr) continue;
    clone->SetHideFlags(0);
    queue.Add(*clone);
  }
  queue.AwakeFromLoad(kAwakeCreatedAtRuntime);
}

void RegisterCloneTransferFunctions() {
  RegisterIfMissing<EditorExtension>();
  RegisterIfMissing<NamedObject>();
  RegisterIfMissing<Korva::GameObject>();
  RegisterIfMissing<Korva::Component>();
  RegisterIfMissing<Behaviour>();
  RegisterIfMissing<Transform>();
}
