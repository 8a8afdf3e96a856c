// CloneObject of 1-, 10- and 50-object prefabs against a hand-written copy of the same objects in
// the same run. Every prefab object has a Transform and a data component (a value, a 24-byte
// text, a reference to the prefab root and one to an asset outside it); objects form a tree of
// fan-out 3. The hand-written copy is the lower bound: it produces the same objects through the
// class registry, copies the fields member by member, links components and transforms, redirects
// the root reference, names the root and awakes everything as created at run time; it moves no
// bytes through the passes. Copies are destroyed in batches with the timer paused.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameObject.h"
#include "cloning/CloneObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "scene/GameObjectUtility.h"
#include "serialize/TransferFunctions.h"

namespace {

// In place of ParticleAnimator (class 12), which nothing else uses here.
class DataComponent : public Korva::Component {
  DECLARE_OBJECT_CLASS(DataComponent, Korva::Component, 12)
 public:
  DataComponent(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Text);
    TRANSFER(m_Root);
    TRANSFER(m_Asset);
  }

  float m_Value = 0;
  std::string m_Text;
  PPtr<Object> m_Root;
  PPtr<Object> m_Asset;
};
IMPLEMENT_OBJECT_CLASS(DataComponent, false)

constexpr int kBatch = 64;

void ReplaceClasses() {
  RegisterGraphicsClasses();
  Object::ReplaceClassCallbacks(DataComponent::kClassID, &DataComponent::RegisterClass, nullptr,
                                nullptr);
}

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  StartObjectModelForTests(&ReplaceClasses);
  RegisterCloneTransferFunctions();
  RegisterObjectTransferFunctions<DataComponent>();
}

Transform* TransformOf(Korva::GameObject& gameObject) {
  return static_cast<Transform*>(gameObject.QueryComponentExact(Transform::kClassID));
}

void Attach(Korva::GameObject& gameObject, Korva::Component& component) {
  gameObject.GetComponentContainer().push_back(
      Korva::GameObject::ComponentPair{component.GetClassIDVirtual(), &component});
  component.SetGameObjectInternal(&gameObject);
}

struct Prefab {
  std::vector<Korva::GameObject*> objects;  // objects[0] is the root; parent of i is (i-1)/3
  NamedObject* asset = nullptr;
};

Prefab& GetPrefab(int count) {
  static std::vector<Prefab*> prefabs(64, nullptr);
  if (prefabs[count] != nullptr) return *prefabs[count];
  StartOnce();
  Prefab* prefab = new Prefab;
  prefab->asset = static_cast<NamedObject*>(
      Object::CreateObjectOfClass(21, 0, kMemBaseObject, kCreateObjectLocked));  // a material
  for (int i = 0; i < count; ++i) {
    Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
    gameObject->SetName(("Part" + std::to_string(i)).c_str());
    Transform* transform = NewObject<Transform>();
    Attach(*gameObject, *transform);
    DataComponent* data = NewObject<DataComponent>();
    Attach(*gameObject, *data);
    data->m_Value = static_cast<float>(i);
    data->m_Text = "component payload text 0";
    data->m_Asset = prefab->asset;
    transform->SetLocalPosition(Vector3f(static_cast<float>(i), 1, 2));
    if (i > 0) {
      transform->SetParent(TransformOf(*prefab->objects[(i - 1) / 3]));
      data->m_Root = prefab->objects[0];
    }
    prefab->objects.push_back(gameObject);
  }
  prefab->objects[0]->Activate();
  prefabs[count] = prefab;
  return *prefab;
}

// The hand-written copy of one prefab object and, recursively, its children.
Korva::GameObject* HandCopy(Korva::GameObject& source, Korva::GameObject* copyRoot,
                            std::vector<Object*>& created) {
  Korva::GameObject* copy = NewObject<Korva::GameObject>();
  copy->SetName(source.GetName());
  copy->SetLayer(static_cast<int>(source.GetLayer()));
  copy->SetTag(static_cast<UInt32>(source.GetTag()));
  if (copyRoot == nullptr) copyRoot = copy;
  Transform& sourceTransform = *TransformOf(source);
  Transform* transform = NewObject<Transform>();
  Attach(*copy, *transform);
  transform->SetLocalTRS(sourceTransform.GetLocalPosition(), sourceTransform.GetLocalRotation(),
                         sourceTransform.GetLocalScale());
  auto& sourceData = static_cast<DataComponent&>(source.GetComponentAtIndex(1));
  DataComponent* data = NewObject<DataComponent>();
  Attach(*copy, *data);
  data->m_Value = sourceData.m_Value;
  data->m_Text = sourceData.m_Text;
  data->m_Asset = sourceData.m_Asset;
  data->m_Root = sourceData.m_Root.GetInstanceID() != 0 ? PPtr<Object>(copyRoot) : PPtr<Object>();
  created.push_back(copy);
  created.push_back(transform);
  created.push_back(data);
  Transform::TransformList& children = transform->GetChildrenInternal();
  children.reserve(static_cast<size_t>(sourceTransform.GetChildrenCount()));
  for (int i = 0; i < sourceTransform.GetChildrenCount(); ++i) {
    Korva::GameObject* child =
        HandCopy(sourceTransform.GetChild(i).GetGameObject(), copyRoot, created);
    Transform* childTransform = TransformOf(*child);
    childTransform->SetFatherInternal(transform);
    children.push_back(LazyPPtr<Transform>(childTransform));
  }
  return copy;
}

Korva::GameObject* HandCopyPrefab(Korva::GameObject& root, std::vector<Object*>& created) {
  created.clear();
  Korva::GameObject* copy = HandCopy(root, nullptr, created);
  std::string name = copy->GetName();
  name += "(Clone)";
  copy->SetName(name.c_str());
  copy->SetActiveFlagRecursively(true);
  for (Object* object : created) {
    object->SetHideFlags(0);
    object->AwakeFromLoad(kAwakeCreatedAtRuntime);
  }
  return copy;
}

void DestroyAll(std::vector<Korva::GameObject*>& copies) {
  for (Korva::GameObject* copy : copies) DestroyGameObjectHierarchy(*copy);
  copies.clear();
}

template <class CopyFunction>
void RunCopies(benchmark::State& state, CopyFunction&& copyOnce) {
  Prefab& prefab = GetPrefab(static_cast<int>(state.range(0)));
  std::vector<Korva::GameObject*> copies;
  copies.reserve(kBatch);
  for (auto _ : state) {
    copies.push_back(copyOnce(*prefab.objects[0]));
    if (copies.size() == kBatch) {
      state.PauseTiming();
      DestroyAll(copies);
      state.ResumeTiming();
    }
  }
  DestroyAll(copies);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CloneOurs(benchmark::State& state) {
  RunCopies(state, [](Korva::GameObject& root) {
    return static_cast<Korva::GameObject*>(CloneObject(&root));
  });
}

void BM_CloneHandCopy(benchmark::State& state) {
  std::vector<Object*> created;
  created.reserve(256);
  RunCopies(state, [&created](Korva::GameObject& root) { return HandCopyPrefab(root, created); });
}

}  // namespace

BENCHMARK(BM_CloneOurs)
    ->Name("BM_Clone/ours")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->MinTime(0.05)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloneHandCopy)
    ->Name("BM_Clone/handcopy")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->MinTime(0.05)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
