// Particle hot paths, each against a same-run reference:
//   BM_CurveEvaluate: one curve at 4096 random ages; ours = MinMaxCurve::EvaluatePolynomials,
//     curve = MinMaxCurve::EvaluateCurves (key search through the cache), reference = a
//     hand-written Horner loop over the same two precomputed segments.
//   BM_ParticleStep/ours: frames of 8 systems × N particles with gravity, velocity, force and
//     size modules, one job per system, inline or on the workers; reference = a bare integrate loop
//     over the same structure of arrays and the same number of particle-steps.
//   BM_ParticleSystems: 1, 8 or 64 systems on the job workers against the same frames inline.
//   BM_LifetimeSort: SortParticles by remaining lifetime (keys, sort, in-place permutation)
//     against std::sort of the same (key, index) pairs alone ("reference", less work than ours)
//     and against the same keys, sort and a plain gather of the arrays ("fair").
//   BM_QuadWrite: the billboard writer (208 bytes per particle) against memcpy of as many bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "jobs/JobScheduler.h"
#include "mesh/MeshClasses.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "particles/ParticlesClasses.h"
#include "renderer/RendererClasses.h"
#include "shaders/ShadersClasses.h"

namespace {

void StartObjects() {
  StartObjectModelForTests([] {
    RegisterGraphicsClasses();
    RegisterShadersClasses();
    RegisterMeshClasses();
    RegisterRendererClasses();
    RegisterParticlesClasses();
  });
}

std::vector<float> RandomTimes(size_t n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<float> t(n);
  for (float& x : t) x = u(rng);
  return t;
}

MinMaxCurve ThreeKeyCurve() {
  MinMaxCurve c;
  AnimationCurve::Key keys[3] = {AnimationCurve::Key(0, 0), AnimationCurve::Key(0.4f, 1),
                                 AnimationCurve::Key(1, 0.2f)};
  keys[1].inSlope = keys[1].outSlope = 0.5f;
  c.GetMaxCurve().SetKeysSorted(keys, 3);
  c.SetMode(kMinMaxCurve);
  c.SetScalar(2.0f);
  return c;
}

void BM_CurveEvaluate(benchmark::State& state, int variant) {
  const std::vector<float> times = RandomTimes(4096);
  MinMaxCurve c = ThreeKeyCurve();
  const PolynomialCurve p = c.maxPolynomial;
  for (auto _ : state) {
    float sum = 0.0f;
    if (variant == 0) {
      for (float t : times) sum += c.EvaluatePolynomials(t, 0.5f);
    } else if (variant == 1) {
      for (float t : times) sum += c.EvaluateCurves(t, 0.5f);
    } else {
      for (float t : times) {
        const PolynomialSegment& s = t > p.splitTime ? p.segment1 : p.segment0;
        const float u = t > p.splitTime ? t - p.splitTime : t;
        sum += ((s.a * u + s.b) * u + s.c) * u + s.d;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}
BENCHMARK_CAPTURE(BM_CurveEvaluate, ours, 0);
BENCHMARK_CAPTURE(BM_CurveEvaluate, curve, 1);
BENCHMARK_CAPTURE(BM_CurveEvaluate, reference, 2);

struct Systems {
  std::vector<Korva::GameObject*> objects;
  std::vector<ParticleSystem*> systems;
  explicit Systems(int count, int particles) {
    for (int i = 0; i < count; ++i) {
      auto* go = NewObject<Korva::GameObject>();
      auto* transform = NewObject<Transform>();
      transform->Reset();
      go->AttachComponent(*transform);
      auto* s = NewObject<ParticleSystem>();
      go->AttachComponent(*s);
      s->GetReadOnlyState().randomSeed = 1u + static_cast<uint32_t>(i);
      s->GetInitialModule().maxNumParticles = particles;
      s->GetInitialModule().lifetime.SetScalar(1e6f);
      s->GetInitialModule().gravityModifier = 1.0f;
      s->GetEmissionModule().rate.SetScalar(0.0f);
      s->GetEmissionModule().m_BurstCount = 1;
      s->GetEmissionModule().burstParticleCount[0] = 0;
      s->GetVelocityModule().SetEnabled(true);
      s->GetForceModule().SetEnabled(true);
      s->GetSizeModule().SetEnabled(true);
      go->Activate();
      ParticleSystem::AddNewParticles(*s, static_cast<size_t>(particles));
      Matrix4x4f identity;
      identity.SetIdentity();
      s->GetInitialModule().Start(s->GetReadOnlyState(), s->GetState(), s->GetParticleStorage(),
                                  identity, 0, 0.0f);
      objects.push_back(go);
      systems.push_back(s);
    }
  }
  ~Systems() {
    for (Korva::GameObject* go : objects) {
      go->Deactivate(Korva::kWillDestroyGameObjectDeactivate);
      while (go->GetComponentCount() > 0) {
        Korva::Component& c = go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
        DestroyObjectNow(&c);
      }
      DestroyObjectNow(go);
    }
  }
};

void BM_ParticleStep(benchmark::State& state, bool ours) {
  StartObjects();
  const int particles = static_cast<int>(state.range(0));
  // 0: every job inline; 1: the process scheduler (one worker per processor but one).
  const int workers = static_cast<int>(state.range(1));
  if (workers > 0) CreateJobScheduler();
  Systems systems(8, particles);
  // One frame of 0.03 s is one step per system.
  for (auto _ : state) {
    if (ours) {
      ParticleSystem::Update(systems.systems.data(), systems.systems.size(), 0.03f, false);
    } else {
      for (ParticleSystem* s : systems.systems) {
        ParticleSystemParticles& ps = s->GetParticleStorage();
        const size_t n = ps.array_size();
        for (size_t i = 0; i < n; ++i) {
          ps.lifetime[i] -= 0.03f;
          ps.velocity[i].y -= 0.03f * 9.81f;
          ps.position[i] += 0.03f * (ps.velocity[i] + ps.animatedVelocity[i]);
          ps.rotation[i] += 0.03f * ps.rotationalSpeed[i];
        }
      }
    }
    benchmark::ClobberMemory();
  }
  if (workers > 0) DestroyJobScheduler();
  state.SetItemsProcessed(state.iterations() * 8 * particles);
}
void StepArgs(benchmark::internal::Benchmark* b) {
  for (int n : {1250, 12500})
    for (int w : {0, 1}) b->Args({n, w});
}
BENCHMARK_CAPTURE(BM_ParticleStep, ours, true)->Apply(StepArgs)->UseRealTime();
BENCHMARK_CAPTURE(BM_ParticleStep, reference, false)->Apply(StepArgs)->UseRealTime();

// Whole systems on the job workers: frames of 1, 8 or 64 systems of 1,000 particles each
// through ParticleSystem::Update with the process scheduler (one worker per processor but one,
// the main thread waiting) against the same frames with every job inline ("inline"); the ratio
// ours / inline is the inverse of the workers' speed-up.
void BM_ParticleSystems(benchmark::State& state, bool workers) {
  StartObjects();
  const int count = static_cast<int>(state.range(0));
  if (workers) CreateJobScheduler();
  Systems systems(count, 1000);
  for (auto _ : state) {
    ParticleSystem::Update(systems.systems.data(), systems.systems.size(), 0.03f, false);
    benchmark::ClobberMemory();
  }
  if (workers) DestroyJobScheduler();
  state.SetItemsProcessed(state.iterations() * count * 1000);
}
BENCHMARK_CAPTURE(BM_ParticleSystems, ours, true)->Arg(1)->Arg(8)->Arg(64)->UseRealTime();
BENCHMARK_CAPTURE(BM_ParticleSystems, inline, false)->Arg(1)->Arg(8)->Arg(64)->UseRealTime();

void FillStorage(ParticleSystemParticles& ps, size_t n) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.0f, 5.0f);
  ps.array_resize(n);
  for (size_t i = 0; i < n; ++i) {
    ps.position[i] = Vector3f(u(rng), u(rng), -u(rng));
    ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.rotation[i] = u(rng);
    ps.rotationalSpeed[i] = 0;
    ps.size[i] = 0.1f;
    ps.color[i] = ColorRGBA32(255, 255, 255, 255);
    ps.randomValue[i] = 0.5f;
    ps.lifetime[i] = ps.startLifetime[i] = u(rng);
  }
}

void BM_LifetimeSort(benchmark::State& state, bool ours) {
  const size_t n = static_cast<size_t>(state.range(0));
  ParticleSystemParticles source;
  FillStorage(source, n);
  Matrix4x4f zero;
  zero.SetZero();
  for (auto _ : state) {
    state.PauseTiming();
    ParticleSystemParticles ps;
    FillStorage(ps, n);
    std::vector<std::pair<int32_t, uint32_t>> keys(n);
    for (size_t i = 0; i < n; ++i)
      keys[i] = {static_cast<int32_t>(ps.lifetime[i] * 40000.0f), static_cast<uint32_t>(i)};
    state.ResumeTiming();
    if (ours) {
      ParticleSystemRenderer::SortParticles(zero, ps, kParticleSortOldestFirst);
    } else {
      std::sort(keys.begin(), keys.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    benchmark::DoNotOptimize(ps.lifetime.data());
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK_CAPTURE(BM_LifetimeSort, ours, true)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_LifetimeSort, reference, false)->Arg(1000)->Arg(10000)->Arg(100000);

// The same work as SortParticles done by hand: keys from the lifetimes, the same sort of
// (key, index) pairs, and the ten arrays gathered into a second storage whose memory is
// allocated and touched beforehand: the floor of the work, no allocation timed.
void BM_LifetimeSortFair(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<std::pair<int32_t, uint32_t>> keys(n);
  for (auto _ : state) {
    state.PauseTiming();
    ParticleSystemParticles ps, sorted;
    FillStorage(ps, n);
    FillStorage(sorted, n);  // its pages are in memory before the timing resumes
    state.ResumeTiming();
    for (size_t i = 0; i < n; ++i) {
      const float k = ps.lifetime[i] * 40000.0f;
      const int32_t key = !(k > static_cast<float>(INT32_MIN)) ? INT32_MIN
                          : k >= static_cast<float>(INT32_MAX) ? INT32_MAX
                                                               : static_cast<int32_t>(k);
      keys[i] = {key, static_cast<uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t j = 0; j < n; ++j) {
      const uint32_t i = keys[j].second;
      sorted.position[j] = ps.position[i];
      sorted.velocity[j] = ps.velocity[i];
      sorted.animatedVelocity[j] = ps.animatedVelocity[i];
      sorted.rotation[j] = ps.rotation[i];
      sorted.rotationalSpeed[j] = ps.rotationalSpeed[i];
      sorted.size[j] = ps.size[i];
      sorted.color[j] = ps.color[i];
      sorted.randomValue[j] = ps.randomValue[i];
      sorted.lifetime[j] = ps.lifetime[i];
      sorted.startLifetime[j] = ps.startLifetime[i];
    }
    benchmark::DoNotOptimize(sorted.lifetime.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_LifetimeSortFair)->Name("BM_LifetimeSort/fair")->Arg(1000)->Arg(10000)->Arg(100000);

void BM_QuadWrite(benchmark::State& state, bool ours) {
  const size_t n = static_cast<size_t>(state.range(0));
  ParticleSystemParticles ps;
  FillStorage(ps, n);
  std::vector<ParticleVertex> out(n * 4);
  std::vector<ParticleVertex> source(n * 4);
  ParticleDrawParams p;
  p.view.SetIdentity();
  p.particleToWorld.SetIdentity();
  p.farPlaneWidth = 10.0f;
  p.farClip = 10.0f;
  for (auto _ : state) {
    if (ours)
      WriteParticleQuads(p, ps, ps.color.data(), ps.size.data(), nullptr, 0, n, out.data());
    else
      std::memcpy(static_cast<void*>(out.data()), source.data(), n * 4 * sizeof(ParticleVertex));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n * 208));
}
BENCHMARK_CAPTURE(BM_QuadWrite, ours, true)->Arg(5333);
BENCHMARK_CAPTURE(BM_QuadWrite, reference, false)->Arg(5333);

}  // namespace

BENCHMARK_MAIN();
