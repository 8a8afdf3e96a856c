// One frame of the three behaviour lists (update, fixed update, late update) over N behaviours,
// against a plain loop of virtual calls over a std::vector of the same behaviours.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gamecode/BehaviourManager.h"

namespace {

class CountingBehaviour : public Behaviour {
 public:
  CountingBehaviour()
      : Behaviour(kMemBaseObject, kCreateObjectLocked),
        updateNode(this),
        fixedNode(this),
        lateNode(this) {}
  void Update() override { ++count; }
  void FixedUpdate() override { ++count; }
  void LateUpdate() override { ++count; }

  BehaviourListNode updateNode, fixedNode, lateNode;
  int count = 0;
};

// Behaviours spread over a few execution-order keys, as scripts with and without an order are.
std::vector<std::unique_ptr<CountingBehaviour>> MakeBehaviours(int count) {
  std::vector<std::unique_ptr<CountingBehaviour>> behaviours;
  for (int i = 0; i < count; ++i) behaviours.push_back(std::make_unique<CountingBehaviour>());
  return behaviours;
}
int KeyOf(int index) { return index % 8 == 0 ? -100 : (index % 8 == 1 ? 100 : 0); }

void BM_BehaviourLists_Ours(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto behaviours = MakeBehaviours(count);
  BehaviourManager update;
  FixedBehaviourManager fixed;
  LateBehaviourManager late;
  for (int i = 0; i < count; ++i) {
    update.AddBehaviour(behaviours[i]->updateNode, KeyOf(i));
    fixed.AddBehaviour(behaviours[i]->fixedNode, KeyOf(i));
    late.AddBehaviour(behaviours[i]->lateNode, KeyOf(i));
  }
  for (auto _ : state) {
    update.Update();
    fixed.Update();
    late.Update();
  }
  benchmark::DoNotOptimize(behaviours[0]->count);
  // Items: calls; the time per item is ns per behaviour per list.
  state.SetItemsProcessed(state.iterations() * count * 3);
}

void BM_BehaviourLists_Vector(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto behaviours = MakeBehaviours(count);
  std::vector<Behaviour*> update, fixed, late;
  for (auto& behaviour : behaviours) {
    update.push_back(behaviour.get());
    fixed.push_back(behaviour.get());
    late.push_back(behaviour.get());
  }
  for (auto _ : state) {
    for (Behaviour* behaviour : update) behaviour->Update();
    for (Behaviour* behaviour : fixed) behaviour->FixedUpdate();
    for (Behaviour* behaviour : late) behaviour->LateUpdate();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(behaviours[0]->count);
  state.SetItemsProcessed(state.iterations() * count * 3);
}

}  // namespace

BENCHMARK(BM_BehaviourLists_Ours)
    ->Name("BM_BehaviourLists/ours")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->MinTime(0.05);
BENCHMARK(BM_BehaviourLists_Vector)
    ->Name("BM_BehaviourLists/std_vector")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->MinTime(0.05);

BENCHMARK_MAIN();
