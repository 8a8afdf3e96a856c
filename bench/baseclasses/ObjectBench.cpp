// The object model's hot paths against same-run references: instance-id lookups and churn
// against std::unordered_map<int, Object*>, the rebuilds of a 100k-object level load,
// FindObjectsOfType over the live map against a vector of live objects, and SendMessage and
// QueryComponent on scene objects with 2 to 20 components against a plain component array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "FakeScriptHost.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/InstanceIDMap.h"
#include "baseclasses/StubClassKit.h"

namespace {

Object* Fake(intptr_t n) { return reinterpret_cast<Object*>(n * 16); }

// Run-time ids in the order objects get them, and a shuffled order to look them up in.
std::vector<SInt32> RuntimeIDs(int count) {
  std::vector<SInt32> ids(count);
  for (int i = 0; i < count; ++i) ids[i] = -12 - 2 * i;
  return ids;
}
std::vector<SInt32> Shuffled(std::vector<SInt32> ids) {
  std::mt19937 random(1234);
  std::shuffle(ids.begin(), ids.end(), random);
  return ids;
}

constexpr int kLookupsPerIteration = 1024;

void BM_IDMapLookup_Ours(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  InstanceIDMap map;
  std::vector<SInt32> ids = RuntimeIDs(count);
  for (SInt32 id : ids) map.Insert(id, Fake(-id));
  std::vector<SInt32> order = Shuffled(ids);
  size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookupsPerIteration; ++i) {
      benchmark::DoNotOptimize(map.Find(order[next]));
      if (++next == order.size()) next = 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}

void BM_IDMapLookup_Std(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::unordered_map<int, Object*> map;
  std::vector<SInt32> ids = RuntimeIDs(count);
  for (SInt32 id : ids) map.emplace(id, Fake(-id));
  std::vector<SInt32> order = Shuffled(ids);
  size_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLookupsPerIteration; ++i) {
      auto found = map.find(order[next]);
      benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
      if (++next == order.size()) next = 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}

// Steady state at 100k live objects: each step creates one object (the next run-time id) and
// destroys the oldest.
constexpr int kChurnLive = 100000;

void BM_IDMapChurn_Ours(benchmark::State& state) {
  InstanceIDMap map;
  SInt32 newest = -12, oldest = -12;
  for (int i = 0; i < kChurnLive; ++i, newest -= 2) map.Insert(newest, Fake(i + 1));
  for (auto _ : state) {
    map.Insert(newest, Fake(1));
    newest -= 2;
    map.Erase(oldest);
    oldest -= 2;
  }
  state.counters["rebuilds"] = static_cast<double>(map.RebuildCount());
  state.counters["buckets"] = static_cast<double>(map.BucketCount());
}

void BM_IDMapChurn_Std(benchmark::State& state) {
  std::unordered_map<int, Object*> map;
  SInt32 newest = -12, oldest = -12;
  for (int i = 0; i < kChurnLive; ++i, newest -= 2) map.emplace(newest, Fake(i + 1));
  for (auto _ : state) {
    map.emplace(newest, Fake(1));
    newest -= 2;
    map.erase(oldest);
    oldest -= 2;
  }
}

// A level load of 100k objects into a map that held 200 objects and saw one erase (the unload
// of the previous level). The map keeps its start-up size, so the load rebuilds nothing.
constexpr int kLevelObjects = 100000;

// The load into a map of the given initial bucket count, after the previous level's unload.
void LevelLoad100k(benchmark::State& state, size_t bucketCount) {
  size_t rebuilds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* map = new InstanceIDMap(bucketCount);
    for (int i = 0; i < 200; ++i) map->Insert(-12 - 2 * i, Fake(i + 1));
    map->Erase(-12);
    size_t before = map->RebuildCount();
    state.ResumeTiming();
    for (int i = 0; i < kLevelObjects; ++i) map->Insert(2 + 2 * i, Fake(i + 1));
    state.PauseTiming();
    rebuilds = map->RebuildCount() - before;
    delete map;
    state.ResumeTiming();
  }
  state.counters["rebuilds"] = static_cast<double>(rebuilds);
}

void BM_LevelLoad100k_Ours(benchmark::State& state) {
  LevelLoad100k(state, InstanceIDMap::kDefaultBucketCount);
}

// The same load when the unload's erases may shrink the table to the live count (a map whose
// floor is 32): 200 objects leave 512 buckets, and the load grows them again step by step.
void BM_LevelLoad100k_Unfloored(benchmark::State& state) { LevelLoad100k(state, 32); }

void BM_LevelLoad100k_Std(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* map = new std::unordered_map<int, Object*>();
    for (int i = 0; i < 200; ++i) map->emplace(-12 - 2 * i, Fake(i + 1));
    map->erase(-12);
    state.ResumeTiming();
    for (int i = 0; i < kLevelObjects; ++i) map->emplace(2 + 2 * i, Fake(i + 1));
    state.PauseTiming();
    delete map;
    state.ResumeTiming();
  }
}

// Scene fixtures on the real registry.
struct ObjectModel {
  ObjectModel() { StartObjectModelForTests(); }
};
void EnsureObjectModel() { static ObjectModel model; }

// 100 live objects (colliders, lights, scene objects) in the start-up sized map.
struct HundredObjects {
  HundredObjects() {
    EnsureObjectModel();
    const int classes[] = {65, 135, 108, 1, 33};
    for (int i = 0; i < 100; ++i)
      objects.push_back(
          Object::CreateObjectOfClass(classes[i % 5], 0, kMemBaseObject, kCreateObjectLocked));
  }
  ~HundredObjects() {
    for (Object* object : objects) DestroyObjectNow(object);
  }
  std::vector<Object*> objects;
};

void BM_FindObjectsOfType_Ours(benchmark::State& state) {
  HundredObjects scene;
  std::vector<Object*> found;
  for (auto _ : state) {
    found.clear();
    benchmark::DoNotOptimize(Object::FindObjectsOfType(56, &found, false));
  }
  state.counters["found"] = static_cast<double>(found.size());
}

// The lower bound: the same test over a vector of exactly the live objects.
void BM_FindObjectsOfType_Vector(benchmark::State& state) {
  HundredObjects scene;
  std::vector<Object*> found;
  for (auto _ : state) {
    found.clear();
    for (Object* object : scene.objects)
      if (Object::IsDerivedFromClassID(object->GetClassIDVirtual(), 56)) found.push_back(object);
    benchmark::DoNotOptimize(found.data());
  }
}

// A scene object with k components: a Transform, then stand-ins of which every third is a
// Light (it handles "OnTransformChanged"), the others MeshFilters; a Collider last.
struct ComponentScene {
  explicit ComponentScene(int k) {
    EnsureObjectModel();
    gameObject = NewObject<Korva::GameObject>();
    gameObject->Activate();
    for (int i = 0; i < k; ++i) {
      int classID = i == 0 ? 4 : i == k - 1 ? 65 : i % 3 == 0 ? 108 : 33;
      auto* component = static_cast<Korva::Component*>(
          Object::CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectLocked));
      gameObject->AttachComponent(*component);
      plain.push_back({classID, component});
    }
  }
  ~ComponentScene() {
    while (gameObject->GetComponentCount() > 0) {
      Korva::Component* component = &gameObject->GetComponentAtIndex(0);
      gameObject->RemoveComponentAtIndex(0);
      DestroyObjectNow(component);
    }
    DestroyObjectNow(gameObject);
  }
  Korva::GameObject* gameObject;
  std::vector<std::pair<int, Korva::Component*>> plain;
};

void BM_SendMessage_Ours(benchmark::State& state) {
  ComponentScene scene(static_cast<int>(state.range(0)));
  MessageData data = MessageData::Int(1);
  for (auto _ : state) scene.gameObject->SendMessage(kOnTransformChanged, data);
}

// The bound: one bit test and one indirect call per component, over a plain array.
void BM_SendMessage_BitAndCall(benchmark::State& state) {
  ComponentScene scene(static_cast<int>(state.range(0)));
  const MessageHandler& handler = GetMessageHandler();
  MessageData data = MessageData::Int(1);
  int messageID = kOnTransformChanged.messageID;
  for (auto _ : state) {
    for (const auto& [classID, component] : scene.plain)
      if (handler.HasMessageCallback(classID, messageID))
        handler.HandleMessage(component, classID, messageID, data);
  }
}

void BM_QueryComponentHit_Ours(benchmark::State& state) {
  ComponentScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.gameObject->QueryComponent(56));
}

void BM_QueryComponentHit_Plain(benchmark::State& state) {
  ComponentScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Korva::Component* found = nullptr;
    for (const auto& [classID, component] : scene.plain)
      if (Object::IsDerivedFromClassID(classID, 56)) {
        found = component;
        break;
      }
    benchmark::DoNotOptimize(found);
  }
}

void BM_QueryComponentMiss_Ours(benchmark::State& state) {
  ComponentScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scene.gameObject->QueryComponent(54));
}

void BM_QueryComponentMiss_Plain(benchmark::State& state) {
  ComponentScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Korva::Component* found = nullptr;
    for (const auto& [classID, component] : scene.plain)
      if (Object::IsDerivedFromClassID(classID, 54)) {
        found = component;
        break;
      }
    benchmark::DoNotOptimize(found);
  }
}

}  // namespace

BENCHMARK(BM_IDMapLookup_Ours)
    ->Name("BM_IDMapLookup/ours")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->MinTime(0.05);
BENCHMARK(BM_IDMapLookup_Std)
    ->Name("BM_IDMapLookup/unordered_map")
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->MinTime(0.05);
BENCHMARK(BM_IDMapChurn_Ours)->Name("BM_IDMapChurn/ours")->MinTime(0.05);
BENCHMARK(BM_IDMapChurn_Std)->Name("BM_IDMapChurn/unordered_map")->MinTime(0.05);
BENCHMARK(BM_LevelLoad100k_Ours)->Name("BM_LevelLoad100k/ours")->Iterations(5);
BENCHMARK(BM_LevelLoad100k_Unfloored)->Name("BM_LevelLoad100k/unfloored")->Iterations(5);
BENCHMARK(BM_LevelLoad100k_Std)->Name("BM_LevelLoad100k/unordered_map")->Iterations(5);
BENCHMARK(BM_FindObjectsOfType_Ours)->Name("BM_FindObjectsOfType/ours/100")->MinTime(0.05);
BENCHMARK(BM_FindObjectsOfType_Vector)->Name("BM_FindObjectsOfType/vector/100")->MinTime(0.05);
BENCHMARK(BM_SendMessage_Ours)
    ->Name("BM_SendMessage/ours")
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->MinTime(0.05);
BENCHMARK(BM_SendMessage_BitAndCall)
    ->Name("BM_SendMessage/bit_and_call")
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->MinTime(0.05);
BENCHMARK(BM_QueryComponentHit_Ours)
    ->Name("BM_QueryComponentHit/ours")
    ->Arg(2)
    ->Arg(20)
    ->MinTime(0.05);
BENCHMARK(BM_QueryComponentHit_Plain)
    ->Name("BM_QueryComponentHit/plain")
    ->Arg(2)
    ->Arg(20)
    ->MinTime(0.05);
BENCHMARK(BM_QueryComponentMiss_Ours)
    ->Name("BM_QueryComponentMiss/ours")
    ->Arg(2)
    ->Arg(20)
    ->MinTime(0.05);
BENCHMARK(BM_QueryComponentMiss_Plain)
    ->Name("BM_QueryComponentMiss/plain")
    ->Arg(2)
    ->Arg(20)
    ->MinTime(0.05);

BENCHMARK_MAIN();
