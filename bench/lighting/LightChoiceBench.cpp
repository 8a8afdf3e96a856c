/*
 * Times the choice of forward lights for a set of objects against a plain loop doing comparable
 * work. Both benchmarks read one World, built on first use and then kept, whose lights and boxes
 * come from a seeded generator, so each run sees the same scene. The engine path goes through the
 * LightManager of that World's RenderSettings, with a light cull opened before the queries and
 * closed after them. The reference copies the lights' data into arrays, then scores, sorts and
 * accumulates per object. Both count objects as items, so their rates compare directly.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "lighting/Light.h"
#include "lighting/LightCullParameters.h"
#include "lighting/LightManager.h"
#include "lighting/LightingClasses.h"
#include "lighting/RenderSettings.h"
#include "renderer/RendererClasses.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

namespace {

constexpr int kObjects = 500;
constexpr int kLights = 16;
constexpr int kPixelLights = 2;

// Gives every visible node a renderer to point at without drawing anything: layer 0 and one
// material slot holding an empty pointer. All 500 nodes share a single instance.
class BenchRenderer final : public BaseRenderer {
 public:
  BenchRenderer() : BaseRenderer(kRendererMesh) {}
  void Render(int, const ChannelBindings&) override {}
  void UpdateTransformInfo() override {}
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Korva::Material> GetMaterial(int) const override { return PPtr<Korva::Material>(); }
};

void RegisterClasses() {
  RegisterGraphicsClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterRendererClasses();
  RegisterLightingClasses();
}

// 16 point lights of range 30 and 500 unit boxes in a 60-unit cube: every object touches most
// lights, so each choice sorts about 16 candidates and folds about ten into the harmonics.
struct World {
  World() {
    static bool started = false;
    if (!started) {
      StartObjectModelForTests(&RegisterClasses);
      started = true;
    }
    settings = NewObject<RenderSettings>();
    settings->Reset();
    SetManagerInContext(kRenderSettingsSlot, settings);
    uint32_t seed = 777;
    auto next = [&seed] {
      // The unsigned product wraps modulo 2^32. The top 24 bits divided by 2^24 fit a float
      // exactly and lie in [0, 1), so next() * 60 - 30 starts at -30 and stays below 30.
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < kLights; ++i) {
      Korva::GameObject* go = NewObject<Korva::GameObject>();
      Transform* t = NewObject<Transform>();
      t->Reset();
      t->SetLocalPosition(Vector3f(next() * 60 - 30, next() * 60 - 30, next() * 60 - 30));
      go->AttachComponent(*t);
      Light* light = NewObject<Light>();
      light->Reset();
      light->SetRange(30);
      light->SetIntensity(0.5f + next());
      go->AttachComponent(*light);
      go->Activate();
      // The position was set before the light was attached, so the light is told of it explicitly.
      light->TransformChanged();
      lights.push_back(light);
    }
    nodes.resize(kObjects);
    for (VisibleNode& node : nodes) {
      const Vector3f c(next() * 60 - 30, next() * 60 - 30, next() * 60 - 30);
      // Matrix, local box and world box must describe one placement. There is no rotation or
      // scale, so the world box is the local one moved by c.
      node.transformInfo.worldMatrix.SetTranslate(c);
      node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
      node.transformInfo.worldAABB = AABB(c, Vector3f(0.5f, 0.5f, 0.5f));
      node.renderer = &renderer;
    }
    parameters.eyePosition = Vector3f(0, 0, -100);
    parameters.viewDirection = Vector3f(0, 0, 1);
    const Vector3f normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    // Six axis-aligned planes at distance 200 surround the scene. A light within 30 of the origin
    // on each axis and of range 30 reaches 60 at most, far inside them.
    for (int i = 0; i < 6; ++i) {
      parameters.cullingPlanes[i].normal = normals[i];
      parameters.cullingPlanes[i].d = 200;
    }
    parameters.farClip = 1000;
  }
  RenderSettings* settings;
  std::vector<Light*> lights;
  BenchRenderer renderer;
  VisibleNodes nodes;
  LightCullParameters parameters;
};

World& GetWorld() {
  static World world;
  return world;
}

void BM_ForwardLightChoice_ours(benchmark::State& state) {
  World& w = GetWorld();
  LightManager& manager = w.settings->GetLightManager();
  LightBuffer out, scratch;
  for (auto _ : state) {
    // The cull is begun and ended in every iteration, so its cost is timed too, spread over 500
    // queries. out is cleared once per pass, not per object.
    manager.BeginLightCulling(w.parameters);
    out.clear();
    for (const VisibleNode& node : w.nodes)
      manager.FindForwardLightsForObject(node, false, false, false, kPixelLights, false,
                                         ColorRGBAf(0.1f, 0.1f, 0.1f, 1), out, scratch);
    benchmark::DoNotOptimize(out.data());
    manager.EndLightCulling();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ForwardLightChoice_ours)
    ->Name("BM_ForwardLightChoice/ours")
    ->Unit(benchmark::kMicrosecond);

// The same scoring, a std::sort of the candidates and 27 multiply-adds per harmonic light.
void BM_ForwardLightChoice_reference(benchmark::State& state) {
  World& w = GetWorld();
  struct Candidate {
    float importance;
    int index;
  };
  std::vector<Vector3f> positions;
  std::vector<float> ranges, intensities;
  for (Light* l : w.lights) {
    positions.push_back(l->GetWorldPosition());
    ranges.push_back(l->GetRange());
    intensities.push_back(l->GetIntensity());
  }
  // 27 floats per object: nine basis functions times three colour channels, the channels side by
  // side.
  std::vector<float> sh(27 * kObjects);
  for (auto _ : state) {
    for (int o = 0; o < kObjects; ++o) {
      const AABB& box = w.nodes[static_cast<size_t>(o)].transformInfo.worldAABB;
      Candidate candidates[kLights];
      int n = 0;
      for (int i = 0; i < kLights; ++i) {
        // Distance to the nearest point of the box decides whether the light touches it at all; a
        // light exactly at its range is left out.
        const float d2 = SqrDistancePointAABB(positions[static_cast<size_t>(i)], box);
        const float r2 = ranges[static_cast<size_t>(i)] * ranges[static_cast<size_t>(i)];
        if (d2 >= r2) continue;
        // The score uses the distance to the box's centre instead. With intensity 1 and range 30,
        // a light 6 away gives 36 * 25 / 900 = 1 and scores 0.5; one 30 away scores 1/26.
        const float c2 = SqrMagnitude(box.m_Center - positions[static_cast<size_t>(i)]);
        candidates[n++] = {intensities[static_cast<size_t>(i)] / (1.0f + c2 * 25.0f / r2), i};
      }
      std::sort(candidates, candidates + n,
                [](const Candidate& a, const Candidate& b) { return a.importance > b.importance; });
      float* s = &sh[static_cast<size_t>(o) * 27];
      std::fill(s, s + 27, 0.0f);
      // Skips the six highest scores. With all 16 lights in reach, ten are folded in; with six or
      // fewer the sums stay zero.
      for (int j = kPixelLights + 4; j < n; ++j) {
        const Vector3f d =
            NormalizeSafe(positions[static_cast<size_t>(candidates[j].index)] - box.m_Center);
        const float basis[9] = {0.2820948f,
                                -0.48860252f * d.y,
                                0.48860252f * d.z,
                                -0.48860252f * d.x,
                                1.0925485f * d.x * d.y,
                                -1.0925485f * d.y * d.z,
                                0.9461747f * (d.z * d.z - 0.33333334f),
                                -1.0925485f * d.x * d.z,
                                0.54627424f * (d.x * d.x - d.y * d.y)};
        const float c = candidates[j].importance * 5.913586f;
        for (int k = 0; k < 9; ++k)
          for (int ch = 0; ch < 3; ++ch) s[k * 3 + ch] += basis[k] * c;
      }
    }
    benchmark::DoNotOptimize(sh.data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ForwardLightChoice_reference)
    ->Name("BM_ForwardLightChoice/reference")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
