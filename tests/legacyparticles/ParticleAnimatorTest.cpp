/*
 * Checks what a ParticleAnimator does to particles in an update: ageing, removal, colour, motion,
 * growth and bounds. Most tests call UpdateAnimator directly on the fixture's own array and info
 * record, so energies and time steps can be chosen exactly and no emitter adds particles. The last
 * test runs an emitter together with its animator and follows a one-shot burst to the destruction
 * of its object.
 */
#include <cmath>

#include "LegacyParticlesTestKit.h"
#include "TransferRecorder.h"
#include "TransferTestSupport.h"
#include "legacyparticles/EllipsoidParticleEmitter.h"
#include "legacyparticles/ParticleAnimator.h"

using Korva::GameObject;

namespace {

// Fields not set here start at zero, position and spin included, so the expected values are just
// what the updates add.
Particle MakeParticle(float energy, float startEnergy, const Vector3f& velocity = Vector3f::kZero) {
  Particle p{};
  p.energy = energy;
  p.startEnergy = startEnergy;
  p.velocity = velocity;
  p.size = 1.0f;
  return p;
}

class ParticleAnimatorTest : public LegacyParticlesTest {
 protected:
  void SetUp() override {
    LegacyParticlesTest::SetUp();
    object = &Make("Animated", {"ParticleAnimator"});
    animator = &Get<ParticleAnimator>(*object);
    info.useWorldSpace = true;
    // The reported size limit is worked out from these two: maxSize, grown for maxEnergy seconds.
    info.maxSize = 1.0f;
    info.maxEnergy = 2.0f;
  }
  GameObject* object = nullptr;
  ParticleAnimator* animator = nullptr;
  ParticleArray particles{kMemParticles};
  ParticleEmitterInfo info;
};

TEST_F(ParticleAnimatorTest, PackedColourBlendStopsOneStepShort) {
  const ColorRGBA32 a(0, 100, 255, 10), b(255, 0, 0, 10);
  EXPECT_EQ(Lerp(a, b, 0), a);
  // Rounding towards minus infinity: up one step short of b, down all the way.
  EXPECT_EQ(Lerp(a, b, 255), ColorRGBA32(254, 0, 0, 10));
  // The step is (b - a) * t / 256, rounded down. At 128 red rises by 127.5, cut to 127, while blue
  // falls by 127.5, taken as 128, and so also ends at 127.
  EXPECT_EQ(Lerp(a, b, 128), ColorRGBA32(127, 50, 127, 10));
}

TEST_F(ParticleAnimatorTest, ColoursFollowTheKeysFromBirthToDeath) {
  for (int i = 0; i < 5; ++i) animator->m_ColorAnimation[i] = ColorRGBA32(0, 0, 0, i * 50);
  particles.push_back(MakeParticle(10.0f, 2.0f));          // fresh: clamped just below the last key
  // The update takes its 0.01 off the energy before it picks the colour; adding it here leaves
  // exactly half of the life.
  particles.push_back(MakeParticle(1.0f + 0.01f, 2.0f));   // half-way: key 2
  particles.push_back(MakeParticle(0.01f + 0.01f, 2.0f));  // nearly dead: nearly key 4
  animator->UpdateAnimator(particles, info, 0.01f);
  ASSERT_EQ(particles.size(), 3u);
  // Blends run from the later key back to the earlier one, so a fresh particle stands 255/256 of
  // the way from key 1 to key 0.
  EXPECT_EQ(particles[0].color,
            Lerp(animator->m_ColorAnimation[1], animator->m_ColorAnimation[0], 255));
  EXPECT_EQ(particles[1].color.a, 100);
  // 0.01 of 2 seconds is 0.005 of the life, or 0.02 of the way from key 4 back to key 3. That
  // small part of -50 rounds down to -1: 200 becomes 199.
  EXPECT_EQ(particles[2].color.a, 199);
}

TEST_F(ParticleAnimatorTest, MotionDampingGrowthAndRemovalOfTheDead) {
  animator->m_DoesAnimateColor = false;
  animator->m_Damping = 0.0f;
  animator->m_Force = Vector3f(0, -10, 0);
  animator->m_SizeGrow = -1.0f;
  particles.push_back(MakeParticle(0.05f, 1.0f, Vector3f(3, 0, 0)));  // dies this update
  particles.push_back(MakeParticle(1.0f, 1.0f, Vector3f(5, 5, 5)));
  Particle& last = particles.push_back();
  last = MakeParticle(1.0f, 1.0f, Vector3f(1, 0, 0));
  last.angularVelocity = 2.0f;
  animator->UpdateAnimator(particles, info, 0.1f);
  // The dead particle's place goes to the last one.
  ASSERT_EQ(particles.size(), 2u);
  // Only the last particle pushed spins, so the spin shows which one took the free place.
  EXPECT_EQ(particles[0].angularVelocity, 2.0f);
  EXPECT_FLOAT_EQ(particles[0].rotation, 0.2f);
  for (const Particle& p : particles) {
    // Damping 0 discards the old velocity; only the force impulse is left.
    EXPECT_EQ(p.velocity, Vector3f(0, -1, 0));
    // The force acts before the move: -10 * 0.1 gives a speed of -1, which over 0.1 seconds moves
    // the particle to -0.1 in the same update.
    EXPECT_FLOAT_EQ(p.position.y, -0.1f);
    EXPECT_EQ(p.size, 0.0f);
  }
  EXPECT_FLOAT_EQ(info.aabb.m_Max.y, -0.1f);
  // Shrinking leaves the limit at maxSize.
  EXPECT_EQ(info.maxParticleSize, 1.0f);
  animator->m_SizeGrow = 1.0f;
  animator->UpdateAnimator(particles, info, 0.1f);
  EXPECT_FLOAT_EQ(info.maxParticleSize, 4.0f);  // 1 * 2^maxEnergy
}

TEST_F(ParticleAnimatorTest, RotationAxisTurnsTheVelocity) {
  animator->m_WorldRotationAxis = Vector3f(0, 1, 0);
  particles.push_back(MakeParticle(1.0f, 1.0f, Vector3f(1, 0, 0)));
  animator->UpdateAnimator(particles, info, 0.5f);
  EXPECT_EQ(particles[0].velocity, Vector3f(1, 0, -0.5f));  // v + (dt * axis) x v
}

TEST_F(ParticleAnimatorTest, StopSimulationFreezesEverything) {
  animator->m_StopSimulation = true;
  particles.push_back(MakeParticle(0.01f, 1.0f, Vector3f(1, 0, 0)));
  // The step is far longer than the particle's energy, so it would die here if ageing came before
  // the stop check.
  animator->UpdateAnimator(particles, info, 1.0f);
  ASSERT_EQ(particles.size(), 1u);
  EXPECT_EQ(particles[0].energy, 0.01f);
  EXPECT_FALSE(info.HasBounds());
}

TEST_F(ParticleAnimatorTest, ScriptColourKeysCheckTheArray) {
  EXPECT_STREQ(animator->SetColorAnimation(nullptr, 5), "(null)");
  const ColorRGBAf colors[5] = {ColorRGBAf(2, -1, 0.5f, 1), ColorRGBAf(0, 0, 0, 0),
                                ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0),
                                ColorRGBAf(0, 0, 0, 0)};
  EXPECT_STREQ(animator->SetColorAnimation(colors, 4),
               " Array needs to contain exactly 5 Colors for colorAnimation.");
  // A refused array leaves the earlier keys untouched.
  EXPECT_EQ(animator->m_ColorAnimation[0], ColorRGBA32(255, 255, 255, 10));
  EXPECT_EQ(animator->SetColorAnimation(colors, 5), nullptr);
  // Components are clamped to 0..1 before packing, and 0.5 * 255 = 127.5 rounds to 128. A null
  // return means success.
  EXPECT_EQ(animator->m_ColorAnimation[0], ColorRGBA32(255, 0, 128, 255));
  ColorRGBAf back[5];
  animator->GetColorAnimation(back);
  EXPECT_FLOAT_EQ(back[0].b, 128.0f / 255.0f);
}

TEST_F(ParticleAnimatorTest, AutodestructCounterIsStoredAsAFlag) {
  animator->SetAutodestruct(true);
  particles.push_back(MakeParticle(1.0f, 1.0f));
  animator->UpdateAnimator(particles, info, 0.1f);
  // An update that sees live particles arms the counter.
  EXPECT_EQ(animator->GetAutodestructState(), 2);
  // Reading true keeps the armed counter; false clears it.
  transfer_test::Bytes stored = transfer_test::WriteBytes(*animator);
  transfer_test::ReadBytes(stored, *animator);
  EXPECT_EQ(animator->GetAutodestructState(), 2);
  animator->SetAutodestruct(false);
  EXPECT_EQ(animator->GetAutodestructState(), 0);
  stored = transfer_test::WriteBytes(*animator);
  // The bytes were written while the flag was off; switching it on first gives the read something
  // to clear.
  animator->SetAutodestruct(true);
  transfer_test::ReadBytes(stored, *animator);
  EXPECT_EQ(animator->GetAutodestructState(), 0);
}

TEST_F(ParticleAnimatorTest, SpentOneShotBurstDestroysItsObjectInsteadOfReemitting) {
  GameObject& burst = Make("Burst", {"EllipsoidParticleEmitter", "ParticleAnimator"});
  // Taken now because the object itself must not be touched once it is destroyed.
  const SInt32 id = burst.GetInstanceID();
  auto& emitter = Get<EllipsoidParticleEmitter>(burst);
  emitter.m_OneShot = true;
  emitter.m_MinEnergy = emitter.m_MaxEnergy = 0.05f;
  emitter.m_MinEmission = emitter.m_MaxEmission = 4.0f;
  Get<ParticleAnimator>(burst).SetAutodestruct(true);
  emitter.UpdateParticleSystem(0.01f);
  EXPECT_EQ(emitter.GetParticles().size(), 4u);
  emitter.UpdateParticleSystem(0.1f);  // all die
  EXPECT_TRUE(emitter.GetParticles().empty());
  emitter.UpdateParticleSystem(0.1f);  // no new burst: the object is due for destruction
  EXPECT_TRUE(emitter.GetParticles().empty());
  EXPECT_TRUE(Alive(id));
  // Destruction waits in the delayed call queue, so the object outlives the emitter's update until
  // this runs.
  m_Calls->Update(DelayedCallManager::AfterUpdate);
  EXPECT_FALSE(Alive(id));
}

}  // namespace
