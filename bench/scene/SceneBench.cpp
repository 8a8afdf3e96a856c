// Scene-wide lookups against same-run references: SendMessageToAllActiveGameObjects over 10k
// active game objects (each with a Transform and a Light, which handles the message) against
// sending to each object of a plain vector, and FindGameObjectWithTag walking the active tagged
// list to its last entry against the same walk over a plain vector.
#include <benchmark/benchmark.h>

#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/MessageIdentifier.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

namespace {

// The benchmark names registered at the end spell out 10000 as text, so a change here needs the
// same change there.
constexpr int kObjectCount = 10000;
constexpr int kCommonTag = 7;
// Must differ from kCommonTag. Only the object made at i = 9999 gets this tag, so a front-to-back
// search cannot stop early.
constexpr int kLastTag = 9;

class Scene {
 public:
  // Engine startup and the utility's initialization run before the first object is created.
  Scene() {
    StartObjectModelForTests(&RegisterGraphicsClasses);
    InitializeGameObjectUtility();
    for (int i = 0; i < kObjectCount; ++i) {
      Korva::GameObject& gameObject = CreateGameObject("Object", "Light", nullptr);
      gameObject.SetTag(i + 1 == kObjectCount ? kLastTag : kCommonTag);
      m_Objects.push_back(&gameObject);
    }
  }
  const std::vector<Korva::GameObject*>& Objects() const { return m_Objects; }

 private:
  std::vector<Korva::GameObject*> m_Objects;  // in filing order
};

// Built on the first call and kept until the process exits. All four benchmarks share it, so
// repeated calls by the library don't create the objects again.
Scene& GetScene() {
  static Scene scene;
  return scene;
}

void BM_SendMessageToAll_Ours(benchmark::State& state) {
  // Called only for its side effect: the scene must exist before the timed loop, also when this
  // benchmark is run alone.
  GetScene();
  MessageData data;
  for (auto _ : state) SendMessageToAllActiveGameObjects(kOnTransformChanged, data);
  state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_SendMessageToAll_Vector(benchmark::State& state) {
  const std::vector<Korva::GameObject*>& objects = GetScene().Objects();
  MessageData data;
  for (auto _ : state)
    for (Korva::GameObject* gameObject : objects)
      if (gameObject->IsActive()) gameObject->SendMessage(kOnTransformChanged, data);
  state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_FindGameObjectWithTag_Ours(benchmark::State& state) {
  GetScene();
  for (auto _ : state) benchmark::DoNotOptimize(FindGameObjectWithTag(kLastTag));
  // Counts objects passed, not lookups: one lookup counts as 10,000 items.
  state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_FindGameObjectWithTag_Vector(benchmark::State& state) {
  const std::vector<Korva::GameObject*>& objects = GetScene().Objects();
  for (auto _ : state) {
    Korva::GameObject* found = nullptr;
    for (Korva::GameObject* gameObject : objects) {
      // The match is the last entry, so each iteration makes 10,000 tag comparisons before the
      // break.
      if (gameObject->GetTag() == kLastTag) {
        found = gameObject;
        break;
      }
    }
    // Uses the result, so that the compiler cannot drop the search.
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kObjectCount);
}

}  // namespace

BENCHMARK(BM_SendMessageToAll_Ours)->Name("BM_SendMessageToAll/ours/10000")->MinTime(0.1);
BENCHMARK(BM_SendMessageToAll_Vector)->Name("BM_SendMessageToAll/vector/10000")->MinTime(0.1);
BENCHMARK(BM_FindGameObjectWithTag_Ours)->Name("BM_FindGameObjectWithTag/ours/10000")->MinTime(0.1);
BENCHMARK(BM_FindGameObjectWithTag_Vector)
    ->Name("BM_FindGameObjectWithTag/vector/10000")
    ->MinTime(0.1);

BENCHMARK_MAIN();
