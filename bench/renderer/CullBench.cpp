/*
 * Times frustum culling of a scene and its end-of-frame visibility pass, setting each against a
 * plain loop over a flat array. A World fills a scene with stub renderers and keeps a copy of
 * their boxes, so the culling reference tests the same data without the scene. Worlds are built
 * before the timed loops, and the fixed seed gives equal counts the same boxes in both culling
 * runs.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/Object.h"
#include "geometry/Intersection.h"
#include "renderer/BaseRenderer.h"
#include "renderer/RendererClasses.h"
#include "renderer/Scene.h"
#include "shaders/Material.h"

namespace {

class BenchRenderer final : public BaseRenderer {
 public:
  explicit BenchRenderer(const AABB& bounds) : BaseRenderer(kRendererMesh) {
    // World and local bounds are the same box, and the empty UpdateTransformInfo below leaves it
    // as set here.
    m_TransformInfo.worldAABB = bounds;
    m_TransformInfo.localAABB = bounds;
  }
  void Render(int, const ChannelBindings&) override {}
  void UpdateTransformInfo() override {}
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Korva::Material> GetMaterial(int) const override { return PPtr<Korva::Material>(); }
};

struct World {
  explicit World(int n) {
    // The object model is started once per process, although every benchmark run builds a World of
    // its own.
    static bool started = false;
    if (!started) {
      StartObjectModelForTests(&RegisterRendererClasses);
      started = true;
    }
    scene = NewObject<Korva::Scene>();
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits over 2^24 give a value from 0 up to but not including 1, which a float
      // holds exactly; times 400 less 200, a coordinate lies in [-200, 200).
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < n; ++i) {
      // Spread over a box twice the frustum's size: about half the nodes are visible.
      const Vector3f c(next() * 400 - 200, next() * 400 - 200, next() * 400 - 200);
      renderers.emplace_back(new BenchRenderer(AABB(c, Vector3f(1, 1, 1))));
      scene->AddRenderer(*renderers.back());
      // Pushed in step with renderers, since the reference loop uses one index for both arrays.
      bounds.push_back(AABB(c, Vector3f(1, 1, 1)));
    }
    const Vector3f normals[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                 Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    // Opposite normals with the same distance pair up per axis: x + 130 >= 0 and -x + 130 >= 0
    // keep x between -130 and 130.
    for (int i = 0; i < 6; ++i) {
      parameters.planes[i].normal = normals[i];
      parameters.planes[i].d = 130;
    }
    parameters.planeCount = 6;
    for (float& d : parameters.layerCullDistances) d = 1000;
  }
  // This body runs before the members are destroyed, so the renderers are still alive while the
  // scene lets go of them.
  ~World() {
    // The scene's destructor reports renderers still registered; these are not components.
    while (scene->GetNodeCount() > 0) scene->RemoveRenderer(scene->GetNodeCount() - 1);
    DestroyObjectNow(scene);
  }
  Korva::Scene* scene;
  std::vector<std::unique_ptr<BenchRenderer>> renderers;
  std::vector<AABB> bounds;
  CullingParameters parameters;
};

// The context must be the vector of renderers that BM_Cull_ours hands to CullScene.
bool Keep(void* context, const SceneNode& node, const AABB&) {
  static_cast<std::vector<BaseRenderer*>*>(context)->push_back(node.renderer);
  return true;
}

void BM_Cull_ours(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  const bool dirty = state.range(1) != 0;
  std::vector<BaseRenderer*> visible;
  // Room for every renderer up front keeps reallocation out of the timing.
  visible.reserve(world.renderers.size());
  for (auto _ : state) {
    // Marking happens inside the timed loop, so the dirty runs include its cost as well as the
    // cull's.
    if (dirty)
      for (int i = 0; i < world.scene->GetNodeCount(); ++i) world.scene->SetDirtyAABB(i);
    visible.clear();
    world.scene->CullScene(world.parameters, &Keep, &visible, nullptr);
    benchmark::DoNotOptimize(visible.data());
    world.scene->EndFrameVisibility();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same box test and callback over a plain bounds array.
void BM_Cull_reference(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  std::vector<BaseRenderer*> visible;
  visible.reserve(world.renderers.size());
  for (auto _ : state) {
    visible.clear();
    for (size_t i = 0; i < world.bounds.size(); ++i)
      if (TestAABBAgainstPlanes(world.bounds[i], world.parameters.planes, 6))
        visible.push_back(world.renderers[i].get());
    benchmark::DoNotOptimize(visible.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EndFrameVisibility_ours(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    world.scene->EndFrameVisibility();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EndFrameVisibility_reference(benchmark::State& state) {
  std::vector<uint8_t> bytes(static_cast<size_t>(state.range(0)), 1);
  for (auto _ : state) {
    // A byte starting at 1 becomes 2, then 0, and stays 0; every round still reads and writes each
    // byte.
    for (uint8_t& b : bytes) b = (b & 1) ? 2 : 0;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The second argument is the dirty switch: 0 culls with clean boxes, 1 marks every node first.
BENCHMARK(BM_Cull_ours)->Name("BM_Cull/ours")->ArgsProduct({{1000, 10000, 50000}, {0, 1}});
BENCHMARK(BM_Cull_reference)->Name("BM_Cull/reference")->ArgsProduct({{1000, 10000, 50000}, {0}});
BENCHMARK(BM_EndFrameVisibility_ours)->Name("BM_EndFrameVisibility/ours")->Arg(10000);
BENCHMARK(BM_EndFrameVisibility_reference)->Name("BM_EndFrameVisibility/reference")->Arg(10000);
BENCHMARK_MAIN();
