/*
 * Builds the scene objects that particle tests run on and destroys them after each test. Make
 * joins a game object, a transform and a particle system and silences automatic emission, so the
 * particles come from what the test sets up. The fixture's list owns the holders until TearDown.
 */
#include "ParticleTestKit.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "graphics/GraphicsClasses.h"
#include "mesh/MeshClasses.h"
#include "particles/ParticlesClasses.h"
#include "renderer/RendererClasses.h"
#include "shaders/ShadersClasses.h"

namespace {

void RegisterTestClasses() {
  RegisterGraphicsClasses();
  RegisterShadersClasses();
  RegisterMeshClasses();
  RegisterRendererClasses();
  RegisterParticlesClasses();
}

[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&RegisterTestClasses);

}  // namespace

ParticleObject& ParticleTest::Make(bool withRenderer) {
  auto* o = new ParticleObject();
  objects.push_back(o);
  o->gameObject = NewObject<Korva::GameObject>();
  o->transform = NewObject<Transform>();
  o->transform->Reset();
  o->gameObject->AttachComponent(*o->transform);
  o->system = NewObject<ParticleSystem>();
  o->gameObject->AttachComponent(*o->system);
  if (withRenderer) {
    o->renderer = NewObject<ParticleSystemRenderer>();
    o->renderer->Reset();
    o->gameObject->AttachComponent(*o->renderer);
  }
  ParticleSystem& s = *o->system;
  s.GetReadOnlyState().randomSeed = 1;
  s.GetEmissionModule().rate.SetScalar(0.0f);
  s.GetShapeModule().SetEnabled(false);
  return *o;
}

// Uses slot 0 only, so a second call replaces the first burst. The count is narrowed to 16 bits,
// so n must stay within 0 to 65535.
void ParticleTest::SetBurst(ParticleSystem& system, int n, float time) {
  EmissionModule& e = system.GetEmissionModule();
  e.m_BurstCount = 1;
  e.burstParticleCount[0] = static_cast<uint16_t>(n);
  e.burstTime[0] = time;
}

void ParticleTest::Destroy(ParticleObject& o) {
  // A null gameObject marks an object as already destroyed, so a test may call Destroy itself and
  // TearDown then just deletes the holder.
  if (!o.gameObject) return;
  DestroySceneObjectNow(*o.gameObject);
  o.gameObject = nullptr;
}

void ParticleTest::TearDown() {
  for (ParticleObject* o : objects) {
    Destroy(*o);
    delete o;
  }
  objects.clear();
}
