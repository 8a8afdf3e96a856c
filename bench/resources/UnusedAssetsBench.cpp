// The unused-asset collection over 10k and 100k live objects with a level-like reference graph:
// scene objects with a transform and a renderer, the renderers listing materials, a mesh and
// now and then a prefab; materials listing a shader and textures; prefabs with their own
// renderers. "ours" runs the collector (BM_Collect: the whole collection; BM_Mark: the marking
// through the reference-remap pass alone). The same-run reference "plainmark" marks the same
// graph from the same roots with the same flag bits over precomputed adjacency lists, which is
// the least any marking can cost; BM_Mark/ours over BM_Collect/ours is the share of the
// collection spent in the remap pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "ResourcesTestKit.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/InstanceIDMap.h"
#include "core/Log.h"
#include "resources/GarbageCollectSharedAssets.h"
#include "serialize/ReferenceRemapTransfer.h"

using Korva::Component;
using Korva::GameObject;

namespace {

constexpr int kTransform = 4, kTexture2D = 28, kMesh = 43, kShader = 48;

struct Graph {
  std::vector<Object*> objects;
  std::vector<Object*> roots;               // the scene objects and the managers
  std::vector<std::vector<Object*>> edges;  // by index in objects: what it references
  std::vector<bool> scanned;                // false where references are never followed
};

void IgnoreConsole(const char*, void*) {}

class World {
 public:
  explicit World(int objectCount) {
    StartResourcesTestObjectModel();
    FreeAllObjectsExceptManagers();
    std::mt19937 random(1234);
    auto pick = [&](const std::vector<Object*>& pool) {
      return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)];
    };
    // Budget: 10% textures, 5% meshes, 5% materials, 2% prefabs (3 objects each), the rest
    // scene objects (3 objects each).
    std::vector<Object*> textures, meshes, shaders, materials, prefabs;
    for (int i = 0; i < objectCount / 10; ++i) textures.push_back(NewObjectOfClass(kTexture2D));
    for (int i = 0; i < objectCount / 20; ++i) meshes.push_back(NewObjectOfClass(kMesh));
    for (int i = 0; i < 20; ++i) shaders.push_back(NewObjectOfClass(kShader));
    // Every asset is used at least once (the first pick goes round the pool), so that the
    // collection unloads nothing and every iteration does the same work.
    auto cycle = [](const std::vector<Object*>& pool, size_t i) { return pool[i % pool.size()]; };
    for (int i = 0; i < objectCount / 20; ++i) {
      TestMaterial* material = NewObject<TestMaterial>();
      material->m_Shader = PPtr<Object>(cycle(shaders, i));
      material->m_Textures = {PPtr<Object>(cycle(textures, 2 * i)),
                              PPtr<Object>(cycle(textures, 2 * i + 1)),
                              PPtr<Object>(pick(textures))};
      materials.push_back(material);
    }
    size_t rendered = 0;
    auto newRendered = [&](Object* prefab) {
      TestRenderer* renderer = NewObject<TestRenderer>();
      renderer->m_Materials = {PPtr<Object>(cycle(materials, rendered)),
                               PPtr<Object>(pick(materials)),
                               PPtr<Object>(cycle(meshes, rendered))};
      if (prefab != nullptr) renderer->m_Materials.push_back(PPtr<Object>(prefab));
      ++rendered;
      return NewGameObjectWith({static_cast<Component*>(NewObjectOfClass(kTransform)), renderer});
    };
    for (int i = 0; i < objectCount / 150; ++i) {
      GameObject* prefab = newRendered(nullptr);
      Object::SetIsPersistent(prefab, true);
      prefabs.push_back(prefab);
    }
    const int sceneCount = (objectCount - objectCount / 5 - 3 * (objectCount / 150)) / 3;
    for (int i = 0; i < sceneCount; ++i)
      newRendered(i % 4 == 0 ? cycle(prefabs, static_cast<size_t>(i / 4)) : nullptr);

    Object::FindObjectsOfType(0, &m_Graph.objects, false);
    BuildAdjacency();
  }
  ~World() { FreeAllObjectsExceptManagers(); }

  const Graph& GetGraph() const { return m_Graph; }
  int ObjectCount() const { return static_cast<int>(m_Graph.objects.size()); }

  void ClearMarks() {
    for (Object* object : m_Graph.objects) object->SetTemporaryFlags(0);
  }

  // The reference: the same marking over the precomputed edges.
  void PlainMark() {
    ClearMarks();
    const Graph& g = m_Graph;
    std::vector<int>& stack = m_Stack;
    stack.clear();
    auto mark = [&](int index) {
      Object* object = g.objects[index];
      if (object->GetTemporaryFlags() & kGCReached) return;
      if (!g.scanned[index]) {
        object->SetTemporaryFlags(kGCReached | kGCHandled);
      } else {
        object->SetTemporaryFlags(kGCReached);
        stack.push_back(index);
      }
    };
    for (int root : m_RootIndices) {
      const Object* object = g.objects[root];
      if (!object->IsPersistent() && Object::IsDerivedFromClassID(*object, GameObject::kClassID)) {
        g.objects[root]->SetTemporaryFlags(kGCReached | kGCHandled);
        for (int component : m_RootComponents[root]) {
          Object* c = g.objects[component];
          if (c->GetTemporaryFlags() & kGCReached) continue;
          if (c->GetClassIDVirtual() == kTransform)
            c->SetTemporaryFlags(kGCReached | kGCHandled);
          else
            mark(component);
        }
      } else {
        mark(root);
      }
    }
    while (!stack.empty()) {
      const int index = stack.back();
      stack.pop_back();
      for (int target : m_EdgeIndices[index]) mark(target);
      g.objects[index]->SetTemporaryFlags(kGCReached | kGCHandled);
    }
  }

  std::vector<Object*> Roots() const {
    std::vector<Object*> roots;
    for (int index : m_RootIndices) roots.push_back(m_Graph.objects[index]);
    return roots;
  }

 private:
  // The references each object's remap pass would visit, as indices, found once through a
  // recording functor.
  struct Recorder : GenerateIDFunctor {
    std::vector<SInt32> ids;
    SInt32 GenerateInstanceID(SInt32 id, TransferMetaFlags) override {
      if (id != 0) ids.push_back(id);
      return id;
    }
  };

  void BuildAdjacency() {
    Graph& g = m_Graph;
    std::unordered_map<SInt32, int> indexOf;
    for (size_t i = 0; i < g.objects.size(); ++i)
      indexOf[g.objects[i]->GetInstanceID()] = static_cast<int>(i);
    m_EdgeIndices.resize(g.objects.size());
    m_RootComponents.resize(g.objects.size());
    g.scanned.resize(g.objects.size());
    for (size_t i = 0; i < g.objects.size(); ++i) {
      Object* object = g.objects[i];
      g.scanned[i] = !IgnoresReferenceScan(*object);
      Recorder recorder;
      ReferenceRemapTransfer transfer(kGarbageCollectTransferOptions, false);
      transfer.SetGenerateIDFunctor(&recorder);
      object->VirtualTransfer(transfer);
      for (SInt32 id : recorder.ids) {
        auto found = indexOf.find(id);
        if (found != indexOf.end()) m_EdgeIndices[i].push_back(found->second);
      }
      if (Object::IsDerivedFromClassID(*object, GameObject::kClassID)) {
        GameObject& gameObject = static_cast<GameObject&>(*object);
        for (int c = 0; c < gameObject.GetComponentCount(); ++c)
          m_RootComponents[i].push_back(indexOf[gameObject.GetComponentAtIndex(c).GetInstanceID()]);
        if (!object->IsPersistent()) m_RootIndices.push_back(static_cast<int>(i));
      }
    }
    for (int slot = 0; slot < kManagerCount; ++slot)
      if (Object* manager = GetManagerFromContext(slot))
        m_RootIndices.push_back(indexOf[manager->GetInstanceID()]);
  }

  Graph m_Graph;
  std::vector<std::vector<int>> m_EdgeIndices;
  std::vector<std::vector<int>> m_RootComponents;
  std::vector<int> m_RootIndices;
  std::vector<int> m_Stack;
};

World& GetWorld(int objectCount) {
  static std::unique_ptr<World> world;
  static int built = 0;
  if (built != objectCount) {
    world.reset();
    world = std::make_unique<World>(objectCount);
    built = objectCount;
  }
  return *world;
}

void SetPerObject(benchmark::State& state, int objects) {
  state.counters["objects"] = objects;
  state.counters["per_object"] = benchmark::Counter(
      objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CollectOurs(benchmark::State& state, int count) {
  World& world = GetWorld(count);
  SetConsoleObserver(&IgnoreConsole, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(GarbageCollectSharedAssets(true));
  SetConsoleObserver(nullptr, nullptr);
  if (world.ObjectCount() != static_cast<int>(Object::GetLiveObjectMap().LiveCount()))
    state.SkipWithError("the collection unloaded part of the level");
  SetPerObject(state, world.ObjectCount());
}

void BM_MarkOurs(benchmark::State& state, int count) {
  World& world = GetWorld(count);
  const std::vector<Object*> roots = world.Roots();
  for (auto _ : state) {
    world.ClearMarks();
    GarbageCollector collector;
    MarkFromRoots(collector, roots, true);
  }
  SetPerObject(state, world.ObjectCount());
}

void BM_PlainMark(benchmark::State& state, int count) {
  World& world = GetWorld(count);
  for (auto _ : state) world.PlainMark();
  SetPerObject(state, world.ObjectCount());
}

// Same-size worlds run next to each other so that each world is built once.
void Register() {
  for (int count : {10000, 100000}) {
    const std::string n = std::to_string(count);
    const struct {
      const char* name;
      void (*function)(benchmark::State&, int);
    } runs[] = {{"BM_Collect/ours/", &BM_CollectOurs},
                {"BM_Collect/plainmark/", &BM_PlainMark},
                {"BM_Mark/ours/", &BM_MarkOurs},
                {"BM_Mark/plainmark/", &BM_PlainMark}};
    for (const auto& run : runs) {
      auto function = run.function;
      benchmark::RegisterBenchmark(
          (run.name + n).c_str(),
          [function, count](benchmark::State& state) { function(state, count); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.05);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
