/*
 * Starts the object model for the test binary with three probe classes in place, and implements
 * the fixture that the cloning tests build on. Each probe, once awoken, appends a record to one
 * shared log, and one script host keeps the script of each behaviour. SetUp counts the live
 * objects and empties the log and the host's recorded calls. TearDown destroys what is left and
 * expects the same count again.
 */
#include "CloneTestSupport.h"

#include "ObjectModelTestEnvironment.h"
#include "baseclasses/InstanceIDMap.h"
#include "cloning/CloneObject.h"
#include "graphics/GraphicsClasses.h"
#include "scene/GameObjectUtility.h"
#include "serialize/TransferFunctions.h"

IMPLEMENT_OBJECT_CLASS(ProbeComponent, false)
IMPLEMENT_OBJECT_CLASS(ProbeAsset, false)

std::vector<AwakeRecord>& AwakeLog() {
  // Built on first use, so it exists for an early awake call whatever the order of static
  // initialization.
  static std::vector<AwakeRecord> log;
  return log;
}

void ProbeComponent::AwakeFromLoad(int mode) {
  // The base runs first, so the record shows the hide flags as they stand after its part.
  Super::AwakeFromLoad(mode);
  AwakeLog().push_back({GetInstanceID(), mode, GetHideFlags()});
}

void ProbeAsset::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  AwakeLog().push_back({GetInstanceID(), mode, GetHideFlags()});
}

void ProbeBehaviour::RegisterClass() {
  // The registration below names Behaviour as the parent by class ID, so it is registered first
  // unless it already is.
  if (Object::GetClassInfo(Behaviour::kClassID) == nullptr) Behaviour::RegisterClass();
  Object::RegisterClassInfo(kClassID, Behaviour::kClassID, GetClassStringStatic(),
                            static_cast<int>(sizeof(ProbeBehaviour)), &Produce, false);
}

Object* ProbeBehaviour::Produce(MemoryLabel label, ObjectCreationMode mode) {
  return ObjectProducer<ProbeBehaviour, false>::Produce(label, mode);
}

void ProbeBehaviour::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  AwakeLog().push_back({GetInstanceID(), mode, GetHideFlags()});
}

template <class TransferFunction>
void ProbeBehaviour::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TRANSFER(m_Field);
  // A writing transfer leaves these fields alone, so a clone's source keeps its own values. Asking
  // the host at this moment shows whether the script was set before the bytes were read.
  if constexpr (TransferFunction::IsReading()) {
    wasRead = true;
    scriptWhenRead = GetCloneScriptHost().GetBehaviourScript(*this);
  }
}

CloneScriptHost& GetCloneScriptHost() {
  static CloneScriptHost host;
  return host;
}

namespace {

void ReplaceClasses() {
  RegisterGraphicsClasses();
  Object::ReplaceClassCallbacks(ProbeComponent::kClassID, &ProbeComponent::RegisterClass, nullptr,
                                nullptr);
  Object::ReplaceClassCallbacks(ProbeAsset::kClassID, &ProbeAsset::RegisterClass, nullptr, nullptr);
  Object::ReplaceClassCallbacks(ProbeBehaviour::kClassID, &ProbeBehaviour::RegisterClass,
                                &FakeMonoBehaviour::InitializeClass, nullptr);
}

// The value is never read: the call matters, and it runs during static initialization.
[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(
    &ReplaceClasses,
    [] {
      RegisterCloneTransferFunctions();
      RegisterObjectTransferFunctions<ProbeComponent>();
      RegisterObjectTransferFunctions<ProbeAsset>();
      RegisterObjectTransferFunctions<ProbeBehaviour>();
      SetScriptComponentHost(&GetCloneScriptHost());
    },
    [] { SetScriptComponentHost(nullptr); });

}  // namespace

size_t CloneTest::LiveObjectCount() { return Object::GetLiveObjectMap().LiveCount(); }

void CloneTest::SetUp() {
  m_LiveAtStart = LiveObjectCount();
  AwakeLog().clear();
  GetCloneScriptHost().setCalls.clear();
}

void CloneTest::TearDown() {
  std::vector<Object*> gameObjects;
  Object::FindObjectsOfType(Korva::GameObject::kClassID, &gameObjects, true);
  // IDs, not pointers, are kept: if destroying one hierarchy takes another listed object with it,
  // the lookup below skips that one.
  std::vector<SInt32> roots;
  for (Object* object : gameObjects) {
    auto* gameObject = static_cast<Korva::GameObject*>(object);
    auto* transform = static_cast<Transform*>(gameObject->QueryComponentExact(Transform::kClassID));
    // Children go with their root, so for A with child B only A is listed.
    if (transform == nullptr || transform->GetParent() == nullptr)
      roots.push_back(gameObject->GetInstanceID());
  }
  for (SInt32 id : roots)
    if (Object* object = Object::LookupInstanceID(id))
      DestroyGameObjectHierarchy(*static_cast<Korva::GameObject*>(object));
  std::vector<Object*> assets;
  Object::FindObjectsOfType(ProbeAsset::kClassID, &assets, true);
  for (Object* asset : assets) DestroyObjectNow(asset);
  // The map is keyed by address, so a stale entry could match a later behaviour allocated at the
  // same place.
  GetCloneScriptHost().scripts.clear();
  EXPECT_EQ(LiveObjectCount(), m_LiveAtStart) << "objects left behind";
}

Korva::GameObject& CloneTest::NewSceneObject(const std::string& name, Transform* parent) {
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  gameObject->SetName(name.c_str());
  Transform& transform = Attach<Transform>(*gameObject);
  if (parent != nullptr) transform.SetParent(parent);
  // Activation comes last, when the Transform is attached and the parent set.
  gameObject->Activate();
  return *gameObject;
}

void CloneTest::Destroy(Object* object) {
  if (object == nullptr) return;
  if (Object::IsDerivedFromClassID(*object, Korva::GameObject::kClassID))
    DestroyGameObjectHierarchy(*static_cast<Korva::GameObject*>(object));
  else
    DestroyObjectNow(object);
}
