// The legacy particles at their cap of 16,250: the collider's raycast per moving particle
// against the back end's own ray test of the same rays; the renderer's back-to-front sort of a
// reversed array against std::stable_sort on the particles themselves (and the old stepping-back
// sort at a size it can still finish); and a whole frame of emitter, animator and vertex
// generation against streaming the same bytes with memcpy.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "camera/CameraClasses.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/DynamicsClasses.h"
#include "dynamics/PhysicsManager.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"
#include "input/TimeManager.h"
#include "legacyparticles/EllipsoidParticleEmitter.h"
#include "legacyparticles/LegacyParticlesClasses.h"
#include "legacyparticles/ParticleAnimator.h"
#include "legacyparticles/ParticleRenderer.h"
#include "legacyparticles/WorldParticleCollider.h"
#include "physics/NxPhysicsSDK.h"
#include "renderer/RendererClasses.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "shaders/ShadersClasses.h"

namespace {

constexpr int kCap = static_cast<int>(kMaxLegacyParticles);
constexpr float kDt = 1.0f / 60.0f;

// Floor and FullEmitter both call this, and the flag keeps a second fixture from starting the
// engine again. Order matters: classes first, then the managers made from them, with AwakeFromLoad
// on the physics manager last.
void StartEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  StartObjectModelForTests([] {
    RegisterInputClasses();
    RegisterGameCodeClasses();
    RegisterGraphicsClasses();
    RegisterShadersClasses();
    RegisterRendererClasses();
    RegisterCameraClasses();
    RegisterDynamicsClasses();
    RegisterLegacyParticlesClasses();
  });
  InitializeGameObjectUtility();
  TimeManager* time = NewObject<TimeManager>();
  SetManagerInContext(kTimeManagerSlot, time);
  PhysicsManager* physics = NewObject<PhysicsManager>();
  SetManagerInContext(kPhysicsManagerSlot, physics);
  physics->AwakeFromLoad(kAwakeFromLoad);
}

// Particles in a 20 x 20 column above a floor whose top is y = 0, each falling; every other one
// crosses the floor this step.
std::vector<Particle> FallingParticles(int count) {
  std::vector<Particle> particles(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Particle& p = particles[static_cast<size_t>(i)];
    p = Particle{};
    // i % 128 picks the column and i / 128 the row, 0.15 apart, so x runs from -9.6 to 9.45. Odd
    // particles end the step at y = -0.05, even ones at 2.0.
    p.position = Vector3f(float(i % 128) * 0.15f - 9.6f, (i % 2) ? -0.05f : 2.0f,
                          float((i / 128) % 128) * 0.15f - 9.6f);
    // At 6 units per second a 1/60 s step moves 0.1, so an odd particle came from y = 0.05 and
    // passed through y = 0, while an even one came from 2.1 and stays clear.
    p.velocity = Vector3f(0, -6, 0);
    p.size = 0.1f;
    p.energy = p.startEnergy = 5.0f;
  }
  return particles;
}

// The scene of both collision benchmarks. The box is 1 high and centred at -0.5, which puts its
// top at y = 0, and its 40 x 40 extent reaches well past the particles on each side.
struct Floor {
  Floor() {
    StartEngine();
    object = &CreateGameObject("Floor", "Transform", "BoxCollider", nullptr);
    object->QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
    object->QueryComponent<BoxCollider>()->SetSize(Vector3f(40, 1, 40));
    shower = &CreateGameObject("Shower", "Transform", "WorldParticleCollider", nullptr);
  }
  // Both objects go with the fixture, so the next benchmark's rays do not meet a leftover floor as
  // well as their own.
  ~Floor() {
    DestroyGameObjectHierarchy(*object);
    DestroyGameObjectHierarchy(*shower);
  }
  Korva::GameObject* object;
  Korva::GameObject* shower;
};

void BM_Collide_Ours(benchmark::State& state) {
  Floor floor;
  WorldParticleCollider& collider = *floor.shower->QueryComponent<WorldParticleCollider>();
  const std::vector<Particle> start = FallingParticles(kCap);
  ParticleArray particles(kMemParticles);
  ParticleEmitterInfo info;
  for (auto _ : state) {
    // Restores the falling particles every pass; otherwise a later pass would start from ones that
    // had already bounced. The reference pays for the same copy.
    particles.assign(start.data(), start.data() + start.size());
    collider.UpdateParticleCollisions(particles, info, kDt);
    benchmark::DoNotOptimize(particles.data());
  }
  state.SetItemsProcessed(state.iterations() * kCap);
  // Every particle starts with velocity.y = -6, so a positive value after the last pass marks a
  // bounce. Comparing this counter with the reference's shows whether both found the same
  // collisions.
  state.counters["bounced"] = static_cast<double>(std::count_if(
      particles.begin(), particles.end(), [](const Particle& p) { return p.velocity.y > 0.0f; }));
}

void BM_Collide_Reference(benchmark::State& state) {
  Floor floor;
  btDiscreteDynamicsWorld* world = GetDynamicsScene()->getBackEndWorld();
  const std::vector<Particle> start = FallingParticles(kCap);
  std::vector<Particle> particles;
  for (auto _ : state) {
    particles = start;
    for (Particle& p : particles) {
      const Vector3f step = kDt * p.velocity;
      // position is where the step ended, so the ray starts one step back and reaches half a
      // particle size past the end. An odd particle has step 0.1 and length 0.15, a ray from y =
      // 0.05 to -0.10 that crosses the floor; an even one goes from 2.1 to 1.95 and misses.
      const Vector3f from = p.position - step;
      const float length = Magnitude(step) + p.size * 0.5f;
      const Vector3f to = from + step / Magnitude(step) * length;
      // The callback remembers the closest hit so far, so each ray needs a fresh one.
      btCollisionWorld::ClosestRayResultCallback hit(btVector3(from.x, from.y, from.z),
                                                     btVector3(to.x, to.y, to.z));
      world->rayTest(hit.m_rayFromWorld, hit.m_rayToWorld, hit);
      // Only the vertical sign flips, with no damping or position correction, which leaves the ray
      // tests as the main cost.
      if (hit.hasHit()) p.velocity.y = -p.velocity.y;
    }
    benchmark::DoNotOptimize(particles.data());
  }
  state.SetItemsProcessed(state.iterations() * kCap);
  state.counters["bounced"] = static_cast<double>(std::count_if(
      particles.begin(), particles.end(), [](const Particle& p) { return p.velocity.y > 0.0f; }));
}

// Nearest first: the worst order for a back-to-front sort, as after a camera turn.
std::vector<Particle> ReversedDepths(int count) {
  std::vector<Particle> particles(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    particles[static_cast<size_t>(i)] = Particle{};
    // z falls from count * 0.01 to 0.01, that is from 20 for 2,000 particles, and the reference
    // sorts it ascending, so every pair starts out of order.
    particles[static_cast<size_t>(i)].position = Vector3f(0, 0, float(count - i) * 0.01f);
  }
  return particles;
}

void BM_Sort_Ours(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<Particle> start = ReversedDepths(count);
  ParticleArray particles(kMemParticles);
  Matrix4x4f view;
  for (auto _ : state) {
    // Puts the reversed order back each pass; otherwise the sort would get sorted input from the
    // second pass on.
    particles.assign(start.data(), start.data() + start.size());
    ParticleRenderer::SortByDepth(particles, view);
    benchmark::DoNotOptimize(particles.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_Sort_Reference(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<Particle> start = ReversedDepths(count);
  std::vector<Particle> particles;
  for (auto _ : state) {
    particles = start;
    std::stable_sort(particles.begin(), particles.end(), [](const Particle& a, const Particle& b) {
      return a.position.z < b.position.z;
    });
    benchmark::DoNotOptimize(particles.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// The sort the renderer used to run: swap and step back.
void BM_Sort_Stepping(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<Particle> start = ReversedDepths(count);
  std::vector<Particle> particles;
  // keys[i] is the depth of particles[i]. The two arrays must be swapped together and the keys
  // refilled after each copy.
  std::vector<float> keys(static_cast<size_t>(count));
  for (auto _ : state) {
    particles = start;
    for (int i = 0; i < count; ++i)
      keys[static_cast<size_t>(i)] = particles[static_cast<size_t>(i)].position.z;
    size_t i = 0;
    while (i + 1 < particles.size()) {
      if (keys[i] > keys[i + 1]) {
        std::swap(keys[i], keys[i + 1]);
        std::swap(particles[i], particles[i + 1]);
        // After a swap the smaller key must be checked against its new left neighbour, so i steps
        // back; at 0 there is none, and it goes on to 1. Keys 3, 2, 1 take three swaps: 2 3 1,
        // then 2 1 3, then 1 2 3.
        i = i == 0 ? 1 : i - 1;
      } else {
        ++i;
      }
    }
    benchmark::DoNotOptimize(particles.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

struct FullEmitter {
  FullEmitter() {
    StartEngine();
    object = &CreateGameObject("Emitter", "Transform", "EllipsoidParticleEmitter",
                               "ParticleAnimator", "ParticleRenderer", nullptr);
    emitter = object->QueryComponent<EllipsoidParticleEmitter>();
    // Equal minimum and maximum pin the emission at the cap and the energy at 1e6, leaving no
    // random spread in either. They are set before the first update, which runs in this
    // constructor and so stays out of the timed loop.
    emitter->m_OneShot = true;
    emitter->m_MinEnergy = emitter->m_MaxEnergy = 1e6f;
    emitter->m_MinEmission = emitter->m_MaxEmission = float(kCap);
    emitter->m_RndVelocity = Vector3f(1, 1, 1);
    emitter->UpdateParticleSystem(kDt);
    renderer = object->QueryComponent<ParticleRenderer>();
    // Four vertices per particle, 65,000 in all. GenerateVertices gets a bare pointer, so the
    // buffer must be large enough for every particle the emitter holds.
    vertices.resize(static_cast<size_t>(kCap) * 4);
  }
  ~FullEmitter() { DestroyGameObjectHierarchy(*object); }
  Korva::GameObject* object;
  EllipsoidParticleEmitter* emitter;
  ParticleRenderer* renderer;
  std::vector<ParticleVertex> vertices;
};

void BM_Frame_Ours(benchmark::State& state) {
  FullEmitter full;
  LegacyParticleDrawParams params;
  params.particleToView.SetTR(Vector3f(0, 0, -20), Quaternionf());
  for (auto _ : state) {
    full.emitter->UpdateParticleSystem(kDt);
    ParticleArray& particles = full.emitter->GetParticles();
    full.renderer->GenerateVertices(particles.data(), particles.size(), params,
                                    full.vertices.data());
    benchmark::DoNotOptimize(full.vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * kCap);
}

void BM_Frame_Reference(benchmark::State& state) {
  // Reading every particle and writing every vertex once, with nothing computed.
  std::vector<Particle> particles = FallingParticles(kCap);
  std::vector<ParticleVertex> vertices(static_cast<size_t>(kCap) * 4);
  const size_t bytes = particles.size() * sizeof(Particle);
  // Four vertices take as many bytes as three particles, so the copies at offsets 0, bytes and 2 *
  // bytes end exactly at the buffer's end. A size change in either type that breaks this stops the
  // build.
  static_assert(sizeof(ParticleVertex) * 4 == sizeof(Particle) * 3, "three copies fill the quads");
  for (auto _ : state) {
    char* out = reinterpret_cast<char*>(vertices.data());
    std::memcpy(out, particles.data(), bytes);
    std::memcpy(out + bytes, particles.data(), bytes);
    std::memcpy(out + 2 * bytes, particles.data(), bytes);
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * kCap);
}

}  // namespace

BENCHMARK(BM_Collide_Ours)->Name("BM_Collide/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collide_Reference)->Name("BM_Collide/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Ours)->Name("BM_Sort/ours")->Arg(2000)->Arg(kCap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sort_Reference)
    ->Name("BM_Sort/reference")
    ->Arg(2000)
    ->Arg(kCap)
    ->Unit(benchmark::kMicrosecond);
// Runs at 2,000 only: reversed input of n takes n(n-1)/2 swaps, 1,999,000 here but about 132
// million at the cap.
BENCHMARK(BM_Sort_Stepping)->Name("BM_Sort/stepping")->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Ours)->Name("BM_Frame/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Reference)->Name("BM_Frame/reference")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
