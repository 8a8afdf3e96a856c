// The physics kit layer against raw Bullet on the same scenes: one simulation step of a box
// pile, a chain of hinged bodies and a trigger-heavy scene with 100 and 1,000 bodies, and
// closest-hit raycasts. Both variants start from the same state and run the same number of
// steps, with the same solver settings, sleep thresholds and friction.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "physics/NxPhysicsSDK.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSteps = 60;

enum SceneKind { kBoxPile, kHingeChain, kTriggers };

NxVec3 PilePosition(int i) {
  const int perLayer = 100;
  const int layer = i / perLayer, k = i % perLayer;
  return NxVec3(float(k % 10) * 1.1f - 5.0f, 0.5f + float(layer) * 1.05f,
                float(k / 10) * 1.1f - 5.0f);
}

// Chains of 20 hinged boxes hanging from the world.
NxVec3 ChainPosition(int i) {
  const int chain = i / 20, link = i % 20;
  return NxVec3(float(chain % 10) * 3.0f, 50.0f - float(link) * 1.2f, float(chain / 10) * 3.0f);
}

NxVec3 TriggerBodyPosition(int i) {
  return NxVec3(float(i % 20) * 2.0f, 3.0f + float((i / 20) % 5) * 2.0f, float(i / 100) * 2.0f);
}

// ---- our layer ----------------------------------------------------------------------------------

struct OurScene {
  explicit OurScene(SceneKind kind, int count) {
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr);
    NxSceneDesc desc;
    desc.gravity = NxVec3(0, -9.81f, 0);
    scene = sdk->createScene(desc);
    scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
    NxBoxShapeDesc ground;
    ground.dimensions = NxVec3(200, 0.5f, 200);
    NxActorDesc groundActor;
    groundActor.shapes = {&ground};
    groundActor.globalPose.t = NxVec3(0, -0.5f, 0);
    scene->createActor(groundActor);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    NxBodyDesc body;
    NxActorDesc actor;
    actor.shapes = {&box};
    actor.body = &body;
    actor.density = 1;
    std::vector<NxActor*> bodies;
    for (int i = 0; i < count; ++i) {
      actor.globalPose.t = kind == kBoxPile      ? PilePosition(i)
                           : kind == kHingeChain ? ChainPosition(i)
                                                 : TriggerBodyPosition(i);
      bodies.push_back(scene->createActor(actor));
    }
    if (kind == kHingeChain) {
      for (int i = 0; i < count; ++i) {
        NxRevoluteJointDesc hinge;
        hinge.actor[0] = (i % 20) ? bodies[i - 1] : nullptr;
        hinge.actor[1] = bodies[i];
        const NxVec3 anchor = ChainPosition(i) + NxVec3(0, 0.6f, 0);
        hinge.setGlobalAnchor(anchor);
        hinge.setGlobalAxis(NxVec3(0, 0, 1));
        scene->createJoint(hinge);
      }
      for (NxActor* b : bodies) b->setLinearVelocity(NxVec3(2, 0, 0));
    }
    if (kind == kTriggers) {
      NxBoxShapeDesc zone;
      zone.dimensions = NxVec3(0.8f, 0.8f, 0.8f);
      zone.shapeFlags = NX_TRIGGER_ENABLE;
      NxActorDesc zoneActor;
      zoneActor.shapes = {&zone};
      for (int i = 0; i < count; ++i) {
        zoneActor.globalPose.t = TriggerBodyPosition(i) - NxVec3(0, 2.0f, 0);
        scene->createActor(zoneActor);
      }
      scene->setUserTriggerReport(&report);
    }
  }
  ~OurScene() { NxReleasePhysicsSDK(sdk); }
  void Step() {
    scene->simulate(kDt);
    scene->flushStream();
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
  }
  struct CountingReport : NxUserTriggerReport {
    void onTrigger(NxShape&, NxShape&, NxTriggerFlag) override { ++count; }
    long count = 0;
  } report;
  NxPhysicsSDK* sdk = nullptr;
  NxScene* scene = nullptr;
};

// ---- raw Bullet
// -----------------------------------------------------------------------------------

struct RawScene {
  RawScene(SceneKind kind, int count)
      : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 4;
    gDeactivationTime = 0.4f;  // the kit's wake counter
    groundShape = std::make_unique<btBoxShape>(btVector3(200, 0.5f, 200));
    groundShape->setMargin(0.04f);
    ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(groundShape.get());
    ground->getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    ground->setFriction(0.70710678f);  // combined by product: 0.5, as our default material
    world.addCollisionObject(ground.get());
    boxShape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    boxShape->setMargin(0.04f);
    btVector3 inertia;
    boxShape->calculateLocalInertia(1.0f, inertia);
    for (int i = 0; i < count; ++i) {
      const NxVec3 p = kind == kBoxPile      ? PilePosition(i)
                       : kind == kHingeChain ? ChainPosition(i)
                                             : TriggerBodyPosition(i);
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, boxShape.get(), inertia);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      info.m_friction = 0.70710678f;
      info.m_linearSleepingThreshold = 0.15f;
      info.m_angularSleepingThreshold = 0.14f;
      info.m_angularDamping = 1.0f - std::exp(-0.05f);
      bodies.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(bodies.back().get());
    }
    if (kind == kHingeChain) {
      for (int i = 0; i < count; ++i) {
        const NxVec3 p = ChainPosition(i);
        btTransform frameB;
        frameB.setIdentity();
        frameB.setOrigin(btVector3(0, 0.6f, 0));
        // the hinge turns about the frame's z axis, world z
        btTransform frameA = frameB;
        btRigidBody* a = &btTypedConstraint::getFixedBody();
        if (i % 20) {
          a = bodies[i - 1].get();
          frameA.setOrigin(btVector3(0, -0.6f, 0));
        } else {
          frameA.setOrigin(btVector3(p.x, p.y + 0.6f, p.z));
        }
        auto hinge = std::make_unique<btHingeConstraint>(*a, *bodies[i], frameA, frameB);
        world.addConstraint(hinge.get(), true);
        hinges.push_back(std::move(hinge));
      }
      for (auto& b : bodies) b->setLinearVelocity(btVector3(2, 0, 0));
    }
    if (kind == kTriggers) {
      zoneShape = std::make_unique<btBoxShape>(btVector3(0.8f, 0.8f, 0.8f));
      for (int i = 0; i < count; ++i) {
        const NxVec3 p = TriggerBodyPosition(i) - NxVec3(0, 2.0f, 0);
        auto zone = std::make_unique<btCollisionObject>();
        zone->setCollisionShape(zoneShape.get());
        zone->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
        zone->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(zone.get(), btBroadphaseProxy::SensorTrigger,
                                 btBroadphaseProxy::DefaultFilter);
        zones.push_back(std::move(zone));
      }
    }
  }
  ~RawScene() {
    for (auto& h : hinges) world.removeConstraint(h.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& z : zones) world.removeCollisionObject(z.get());
    world.removeCollisionObject(ground.get());
  }
  void Step() {
    world.stepSimulation(kDt, 0);
    // The same trigger bookkeeping a raw user needs: walk the manifolds of the sensors.
    long overlaps = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if ((m->getBody0()->getCollisionFlags() | m->getBody1()->getCollisionFlags()) &
          btCollisionObject::CF_NO_CONTACT_RESPONSE)
        overlaps += m->getNumContacts();
    }
    benchmark::DoNotOptimize(overlaps);
  }
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  std::unique_ptr<btBoxShape> groundShape, boxShape, zoneShape;
  std::unique_ptr<btCollisionObject> ground;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionObject>> zones;
  std::vector<std::unique_ptr<btHingeConstraint>> hinges;
};

// The step's own processor time: both variants step on the calling thread alone, and the time
// the machine's other work holds the processor is then left out.
double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Each repetition first runs the same steps on a scene of its own, untimed: the allocators'
// pools, the page mappings and the caches are then as warm for the measured scene as for any
// later repetition, whichever variant runs first in the process.
template <class Scene>
void RunSteps(benchmark::State& state, SceneKind kind) {
  {
    Scene warmUp(kind, int(state.range(0)));
    for (int i = 0; i < kSteps; ++i) warmUp.Step();
  }
  Scene scene(kind, int(state.range(0)));
  for (auto _ : state) {
    const double start = ThreadSeconds();
    scene.Step();
    state.SetIterationTime(ThreadSeconds() - start);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_BoxPile_Ours(benchmark::State& s) { RunSteps<OurScene>(s, kBoxPile); }
void BM_BoxPile_Bullet(benchmark::State& s) { RunSteps<RawScene>(s, kBoxPile); }
void BM_HingeChain_Ours(benchmark::State& s) { RunSteps<OurScene>(s, kHingeChain); }
void BM_HingeChain_Bullet(benchmark::State& s) { RunSteps<RawScene>(s, kHingeChain); }
void BM_Triggers_Ours(benchmark::State& s) { RunSteps<OurScene>(s, kTriggers); }
void BM_Triggers_Bullet(benchmark::State& s) { RunSteps<RawScene>(s, kTriggers); }

// ---- raycasts
// ---------------------------------------------------------------------------------------

constexpr int kRays = 256;

NxVec3 RayOrigin(int i) {
  return NxVec3(float((i * 37) % 100) * 0.4f - 20.0f, 30.0f, float((i * 53) % 100) * 0.4f - 20.0f);
}

void BM_Raycast_Ours(benchmark::State& state) {
  OurScene scene(kBoxPile, int(state.range(0)));
  for (int i = 0; i < 30; ++i) scene.Step();
  NxRay ray;
  ray.dir = NxVec3(0, -1, 0);
  long hits = 0;
  for (auto _ : state)
    for (int i = 0; i < kRays; ++i) {
      ray.orig = RayOrigin(i);
      NxRaycastHit hit;
      hits +=
          scene.scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFF, 100.0f) != nullptr;
    }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_Raycast_Bullet(benchmark::State& state) {
  RawScene scene(kBoxPile, int(state.range(0)));
  for (int i = 0; i < 30; ++i) scene.Step();
  long hits = 0;
  for (auto _ : state)
    for (int i = 0; i < kRays; ++i) {
      const NxVec3 o = RayOrigin(i);
      const btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 100.0f, o.z);
      btCollisionWorld::ClosestRayResultCallback result(from, to);
      scene.world.rayTest(from, to, result);
      hits += result.hasHit();
    }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kRays);
}

}  // namespace

// Nine repetitions of the same deterministic steps each, timed by the step's processor time:
// the ratio's mean then rests on more than a moment of the machine's load.
#define KORVA_STEP_BENCH(fn, name)                                                                 \
  BENCHMARK(fn)->Name(name)->Arg(100)->Iterations(kSteps)->Repetitions(9)->UseManualTime()->Unit(  \
      benchmark::kMicrosecond);                                                                    \
  BENCHMARK(fn)->Name(name)->Arg(1000)->Iterations(kSteps)->Repetitions(9)->UseManualTime()->Unit( \
      benchmark::kMicrosecond)

KORVA_STEP_BENCH(BM_BoxPile_Ours, "BM_PhysicsStepBoxPile/ours");
KORVA_STEP_BENCH(BM_BoxPile_Bullet, "BM_PhysicsStepBoxPile/bullet");
KORVA_STEP_BENCH(BM_HingeChain_Ours, "BM_PhysicsStepHingeChain/ours");
KORVA_STEP_BENCH(BM_HingeChain_Bullet, "BM_PhysicsStepHingeChain/bullet");
KORVA_STEP_BENCH(BM_Triggers_Ours, "BM_PhysicsStepTriggers/ours");
KORVA_STEP_BENCH(BM_Triggers_Bullet, "BM_PhysicsStepTriggers/bullet");
BENCHMARK(BM_Raycast_Ours)->Name("BM_PhysicsRaycast/ours")->Arg(100)->Arg(1000)->MinTime(0.05);
BENCHMARK(BM_Raycast_Bullet)->Name("BM_PhysicsRaycast/bullet")->Arg(100)->Arg(1000)->MinTime(0.05);

// The repetitions of the kit and of raw Bullet run interleaved in a shuffled order, so that a
// change in the machine's load falls on both alike; a flag given on the command line wins.
int main(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
