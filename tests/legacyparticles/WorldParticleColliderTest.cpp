/*
 * Feeds particles to a WorldParticleCollider above a box floor and checks where they end up, which
 * ones are removed and which messages are sent. Particles are given at the position they have
 * already moved to, and the path tested is the one that velocity and time step brought them along.
 * The first three tests call UpdateParticleCollisions directly, while the message test runs whole
 * particle system updates.
 */
#include "LegacyParticlesTestKit.h"
#include "dynamics/BoxCollider.h"
#include "legacyparticles/EllipsoidParticleEmitter.h"
#include "legacyparticles/WorldParticleCollider.h"
#include "math/Quaternionf.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;

namespace {

class WorldParticleColliderTest : public LegacyParticlesTest {
 protected:
  void SetUp() override {
    LegacyParticlesTest::SetUp();
    // A floor whose top face is the plane y = 0.5.
    floor = &Make("Floor", {"BoxCollider"});
    Get<BoxCollider>(*floor).SetSize(Vector3f(20, 1, 20));
    object = &Make("Particles", {"WorldParticleCollider"});
    collider = &Get<WorldParticleCollider>(*object);
    collider->m_BounceFactor = 1.0f;
    info.useWorldSpace = true;
  }
  // Use the returned reference before the next Add, since growing the array may move its elements.
  Particle& Add(const Vector3f& position, const Vector3f& velocity, float energy = 1.0f) {
    Particle& p = particles.push_back();
    p = Particle{};
    p.position = position;
    p.velocity = velocity;
    p.size = 0.2f;
    p.energy = p.startEnergy = energy;
    return p;
  }

  GameObject* floor = nullptr;
  GameObject* object = nullptr;
  WorldParticleCollider* collider = nullptr;
  ParticleArray particles{kMemParticles};
  ParticleEmitterInfo info;
};

TEST_F(WorldParticleColliderTest, BouncesOffTheFloorJustAboveTheHit) {
  // Moves 5 * 0.1 = 0.5 down in the step, from y 0.9 to 0.4, and so crosses the floor top at 0.5.
  Add(Vector3f(0, 0.4f, 0), Vector3f(0, -5, 0));
  Add(Vector3f(3, 3, 3), Vector3f(0, -1e-5f, 0));  // did not move: never tested
  collider->UpdateParticleCollisions(particles, info, 0.1f);
  ASSERT_EQ(particles.size(), 2u);
  EXPECT_EQ(particles[0].velocity, Vector3f(0, 5, 0));
  EXPECT_NEAR(particles[0].position.y, 0.5f + 0.51f * 0.2f, 1e-5f);
  // The box ends at the bounced particle's 0.602 and not at the resting one's 3.
  EXPECT_NEAR(info.aabb.m_Max.y, particles[0].position.y, 1e-6f);
  EXPECT_EQ(particles[1].position, Vector3f(3, 3, 3));
}

TEST_F(WorldParticleColliderTest, KillRulesAndLayerMask) {
  // Each case repeats the falling particle with energy 1. A loss of 1 leaves no energy; bounce 0
  // leaves speed 0, which is below a kill velocity of 0.1 but not below 0. The last case would
  // remove the particle on a hit, so its survival shows that the mask prevented one.
  struct Case {
    const char* name;
    float bounce, energyLoss, minKill;
    UInt32 mask;
    size_t survivors;
  } cases[] = {
      {"bounce 0 stops on the surface", 0.0f, 0.0f, 0.0f, ~0u, 1},
      {"bounce 0 with a kill velocity removes", 0.0f, 0.0f, 0.1f, ~0u, 0},
      {"losing the whole energy removes", 1.0f, 1.0f, 0.0f, ~0u, 0},
      {"an empty layer mask hits nothing", 1.0f, 1.0f, 0.1f, 0u, 1},
  };
  for (const Case& c : cases) {
    particles.resize_uninitialized(0);
    collider->m_BounceFactor = c.bounce;
    collider->m_CollisionEnergyLoss = c.energyLoss;
    collider->m_MinKillVelocity = c.minKill;
    collider->m_CollidesWith.m_Bits = c.mask;
    Add(Vector3f(0, 0.4f, 0), Vector3f(0, -5, 0));
    collider->UpdateParticleCollisions(particles, info, 0.1f);
    EXPECT_EQ(particles.size(), c.survivors) << c.name;
  }
}

TEST_F(WorldParticleColliderTest, LocalSpaceBouncesInWorldAndStoresLocally) {
  // Upside down at height 2: local +y points down in the world.
  TransformOf(*object).SetPosition(Vector3f(0, 2, 0));
  TransformOf(*object).SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), M_PI));
  info.useWorldSpace = false;
  // World height is 2 - 1.6 = 0.4 and world velocity -5, the same hit as in the first test. The
  // bounce ends at world 0.602, stored as 2 - 0.602 = 1.398.
  Add(Vector3f(0, 1.6f, 0), Vector3f(0, 5, 0));
  collider->UpdateParticleCollisions(particles, info, 0.1f);
  ASSERT_EQ(particles.size(), 1u);
  EXPECT_NEAR(particles[0].velocity.y, -5.0f, 1e-4f);
  EXPECT_NEAR(particles[0].position.y, 2.0f - (0.5f + 0.51f * 0.2f), 1e-4f);
}

TEST_F(WorldParticleColliderTest, MessagesReachBothObjectsAfterTheWalkEvenWhenAHandlerDestroys) {
  // An emitter raining onto the floor, whose handler destroys the emitter on the first hit.
  GameObject& shower =
      Make("Shower", {"EllipsoidParticleEmitter", "ParticleAnimator", "WorldParticleCollider"},
           Vector3f(0, 0.8f, 0));
  // Taken now because the object is gone by the time Alive is asked.
  const SInt32 showerID = shower.GetInstanceID();
  auto& emitter = Get<EllipsoidParticleEmitter>(shower);
  emitter.m_Ellipsoid = Vector3f(0.1f, 0.01f, 0.1f);
  emitter.m_LocalVelocity = Vector3f(0, -20, 0);
  // 500 per second over 0.05 s is about 25 particles, so one step brings many hits.
  emitter.m_MinEmission = emitter.m_MaxEmission = 500.0f;
  Get<WorldParticleCollider>(shower).m_SendCollisionMessage = true;
  int showerHits = 0;
  AddScript(shower, "Shower", {"OnParticleCollision"},
            [&](FakeMonoBehaviour& self, const std::string&) {
              ++showerHits;
              EXPECT_EQ(self.GetReceived().back().data.GetPointer<GameObject>(), floor);
            });
  FakeMonoBehaviour& floorScript = AddScript(
      *floor, "Floor", {"OnParticleCollision"}, [&](FakeMonoBehaviour& self, const std::string&) {
        EXPECT_EQ(self.GetReceived().back().data.GetPointer<GameObject>(), &shower);
        DestroyObjectImmediate(&shower, false);
      });
  ParticleEmitter::UpdateAllParticleSystems(0.05f);  // emits
  // At speed 20 the particles fall 1 unit in this step, from about 0.8 to -0.2.
  ParticleEmitter::UpdateAllParticleSystems(0.05f);  // moves them through the floor top
  // The queue must be empty again even though the later hits belonged to a destroyed object.
  EXPECT_EQ(WorldParticleCollider::GetQueuedCollisionMessageCount(), 0u);
  EXPECT_EQ(showerHits, 1);
  EXPECT_FALSE(Alive(showerID));
  // The shower first, then the floor; the later hits went with the destroyed emitter.
  ASSERT_EQ(floorScript.GetReceived().size(), 1u);
  EXPECT_EQ(floorScript.GetReceived()[0].message, "OnParticleCollision");
}

}  // namespace
