// The LOD groups' per-camera mask computation (level choice with cross-fade bands) against a
// plain loop over a flat array of the same points and level distances that only picks the
// first level in range.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/Object.h"
#include "renderer/CullingParameters.h"
#include "renderer/LODGroup.h"
#include "renderer/RendererClasses.h"

namespace {

// Groups of three levels (0.6, 0.3, 0.1 of the screen) with a fade band, scattered so that
// every level and the culled case occur.
struct Groups {
  explicit Groups(int n) {
    static LODGroup* group = [] {
      StartObjectModelForTests(&RegisterRendererClasses);
      LODGroup* g = NewObject<LODGroup>();
      g->ResetWithContext(0);
      g->SetScreenRelativeTransitionHeight(0.1f);
      return g;
    }();
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < n; ++i) {
      const Vector3f point(next() * 200 - 100, next() * 20, next() * 200 - 100);
      const float size = 1 + next() * 4;
      manager.UpdateEntry(manager.AddEntry(*group), *group, point, size);
    }
    parameters.lodFieldOfView = 60;
  }
  LODGroupManager manager;
  CullingParameters parameters;
};

void BM_LODMasks_ours(benchmark::State& state) {
  Groups groups(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(groups.manager.ComputeLODMasks(groups.parameters));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct FlatEntry {
  Vector3f point;
  float distances[3];
};

void BM_LODMasks_reference(benchmark::State& state) {
  Groups groups(static_cast<int>(state.range(0)));
  std::vector<FlatEntry> entries;
  for (int i = 1; i < groups.manager.GetEntryCount(); ++i) {
    const LODGroupEntry& e = groups.manager.GetEntry(i);
    entries.push_back({e.worldReferencePoint, {e.distances[0], e.distances[1], e.distances[2]}});
  }
  std::vector<uint8_t> masks(entries.size());
  const float s = 2.0f * std::tan(30.0f * 3.14159265f / 180.0f);
  for (auto _ : state) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const float d2 = SqrMagnitude(entries[i].point - groups.parameters.lodPosition) * s * s;
      uint8_t mask = 0;
      for (int level = 0; level < 3; ++level) {
        const float d = entries[i].distances[level];
        if (d2 < d * d) {
          mask = static_cast<uint8_t>(1u << level);
          break;
        }
      }
      masks[i] = mask;
    }
    benchmark::DoNotOptimize(masks.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_LODMasks_ours)->Name("BM_LODMasks/ours")->Arg(1000)->Arg(10000);
BENCHMARK(BM_LODMasks_reference)->Name("BM_LODMasks/reference")->Arg(1000)->Arg(10000);
BENCHMARK_MAIN();
