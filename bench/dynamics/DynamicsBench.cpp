// The physics components over the kit: one fixed step of the physics manager (step, pose
// write-back, message delivery) against the bare scene step of the same world; interpolating
// 1,000 bodies against setting 1,000 Transforms directly; and the manager's closest-hit raycast
// against the back end's own ray test on the same world.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/DynamicsClasses.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"
#include "input/TimeManager.h"
#include "physics/NxPhysicsSDK.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

namespace {

// The time manager's fixed step and the bare scene step both use this value, so the two variants
// are set up for the same time step.
constexpr float kDt = 0.02f;

void StartEngine() {
  // Every Pile calls this, and the library may run a benchmark function several times. The flag
  // makes sure the classes and managers are set up once per process.
  static bool started = false;
  if (started) return;
  started = true;
  StartObjectModelForTests([] {
    RegisterInputClasses();
    RegisterGameCodeClasses();
    RegisterGraphicsClasses();
    RegisterDynamicsClasses();
  });
  InitializeGameObjectUtility();
  // The time manager is in its slot with its step set before the physics manager is created and
  // woken.
  TimeManager* time = NewObject<TimeManager>();
  SetManagerInContext(kTimeManagerSlot, time);
  time->SetFixedDeltaTime(kDt);
  PhysicsManager* physics = NewObject<PhysicsManager>();
  SetManagerInContext(kPhysicsManagerSlot, physics);
  physics->AwakeFromLoad(kAwakeFromLoad);
}

// A pile of boxes with rigidbodies on a static floor, made of components.
struct Pile {
  explicit Pile(int count, int interpolation = Rigidbody::kNoInterpolation) {
    StartEngine();
    Korva::GameObject& floor = CreateGameObject("Floor", "Transform", "BoxCollider", nullptr);
    // The floor is 1 high and centred at -0.5, which puts its upper face at y = 0.
    floor.QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
    floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(400, 1, 400));
    objects.push_back(&floor);
    for (int i = 0; i < count; ++i) {
      // Boxes are laid in layers of 100, ten by ten. Box 257 is in layer 2 with k = 57, so column
      // 7 and row 5, and its centre is (2.7, 2.6, 0.5).
      const int layer = i / 100, k = i % 100;
      Korva::GameObject& box =
          CreateGameObject("Box", "Transform", "Rigidbody", "BoxCollider", nullptr);
      box.QueryComponent<Transform>()->SetPosition(Vector3f(
          float(k % 10) * 1.1f - 5.0f, 0.5f + float(layer) * 1.05f, float(k / 10) * 1.1f - 5.0f));
      Rigidbody* body = box.QueryComponent<Rigidbody>();
      body->SetInterpolation(interpolation);
      bodies.push_back(body);
      objects.push_back(&box);
    }
  }
  // The physics world is shared by the benchmarks, so a pile must take its objects with it or the
  // next one would be simulated together with its boxes.
  ~Pile() {
    for (Korva::GameObject* object : objects) DestroyGameObjectHierarchy(*object);
  }
  std::vector<Korva::GameObject*> objects;
  // These point to components of the objects above and own nothing; they are invalid once the
  // objects are destroyed.
  std::vector<Rigidbody*> bodies;
};

void BM_FixedStep_Ours(benchmark::State& state) {
  Pile pile(static_cast<int>(state.range(0)));
  for (auto _ : state) GetPhysicsManager().FixedUpdate();
}

void BM_FixedStep_Reference(benchmark::State& state) {
  Pile pile(static_cast<int>(state.range(0)));
  NxScene& scene = *GetDynamicsScene();
  for (auto _ : state) {
    // simulate starts the step, and fetchResults, told to wait, completes it. They have to stay
    // paired and in this order.
    scene.simulate(kDt);
    scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
  }
}

void BM_Interpolate_Ours(benchmark::State& state) {
  Pile pile(1000, Rigidbody::kExtrapolate);
  // The bodies get a velocity and one fixed step before the loop, so extrapolation has motion to
  // work from. The loop itself takes no further physics step.
  for (Rigidbody* body : pile.bodies) body->SetVelocity(Vector3f(0, 1, 0));
  GetPhysicsManager().FixedUpdate();
  for (auto _ : state) GetPhysicsManager().Interpolate();
  state.SetItemsProcessed(state.iterations() * 1000);
}

// 1,000 Transforms without physics set to poses directly, with change notification.
void BM_Interpolate_Reference(benchmark::State& state) {
  StartEngine();
  std::vector<Korva::GameObject*> objects;
  std::vector<Transform*> transforms;
  for (int i = 0; i < 1000; ++i) {
    objects.push_back(&CreateGameObject("Plain", "Transform", nullptr));
    transforms.push_back(objects.back()->QueryComponent<Transform>());
  }
  float offset = 0;
  for (auto _ : state) {
    // The offset moves on in each iteration, so the Transforms are given a new position each time
    // and not the one they already have.
    offset += 1e-3f;
    for (Transform* transform : transforms)
      transform->SetPositionAndRotation(Vector3f(offset, 1, 0), Quaternionf::Identity());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  for (Korva::GameObject* object : objects) DestroyGameObjectHierarchy(*object);
}

void BM_Raycast_Ours(benchmark::State& state) {
  Pile pile(1000);
  PhysicsManager& physics = GetPhysicsManager();
  int i = 0;
  for (auto _ : state) {
    // The rays go down over the centres of the pile's columns and repeat after 100. For i = 37 the
    // origin is (2.7, 20, -1.7). The highest of the ten layers is centred at 9.95, so the rays
    // start above the pile.
    const Vector3f origin(float(i % 10) * 1.1f - 5.0f, 20.0f, float((i / 10) % 10) * 1.1f - 5.0f);
    ++i;
    RaycastHit hit;
    // The mask has every bit set, so it excludes no layer.
    benchmark::DoNotOptimize(physics.Raycast(origin, Vector3f(0, -1, 0), 100.0f, ~0u, &hit));
  }
}

void BM_Raycast_Reference(benchmark::State& state) {
  Pile pile(1000);
  btDiscreteDynamicsWorld* world = GetDynamicsScene()->getBackEndWorld();
  int i = 0;
  for (auto _ : state) {
    const btVector3 from(float(i % 10) * 1.1f - 5.0f, 20.0f, float((i / 10) % 10) * 1.1f - 5.0f);
    ++i;
    // Bullet takes two end points where the manager takes a direction and a length. Going from y =
    // 20 to y = -80 covers the same 100 units.
    const btVector3 to = from + btVector3(0, -100, 0);
    // The callback stores the closest hit so far and uses it to discard farther ones. A reused one
    // would carry the previous ray's hit into the next test, hence a new one per ray.
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    world->rayTest(from, to, callback);
    benchmark::DoNotOptimize(callback.hasHit());
  }
}

}  // namespace

// The count is fixed because the cost of a step changes as the pile settles. Both variants thus
// time the first 60 steps of a newly built pile, 1.2 seconds at kDt.
BENCHMARK(BM_FixedStep_Ours)
    ->Name("BM_FixedStep/ours")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedStep_Reference)
    ->Name("BM_FixedStep/reference")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Interpolate_Ours)->Name("BM_Interpolate/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Interpolate_Reference)
    ->Name("BM_Interpolate/reference")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast_Ours)->Name("BM_Raycast/ours");
BENCHMARK(BM_Raycast_Reference)->Name("BM_Raycast/reference");

BENCHMARK_MAIN();
