/*
 * Checks how an EllipsoidParticleEmitter is stored, how many particles it emits and how it sets
 * each one up. Tests step a single emitter with UpdateParticleSystem, or the whole active list
 * with UpdateAllParticleSystems, then read its particle array and info record. The emitters here
 * have no animator, so nothing ages, moves or removes a particle after its birth, and array sizes
 * can be read as emission counts.
 */
#include <cmath>

#include "LegacyParticlesTestKit.h"
#include "TransferRecorder.h"
#include "legacyparticles/EllipsoidParticleEmitter.h"
#include "legacyparticles/ParticleAnimator.h"
#include "math/Rand.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;

namespace {

// The top-level lines of a type-tree walk (children and the component part left out).
template <class T>
std::vector<std::string> TopLevelFields(T& object) {
  TransferRecorder recorder;
  object.Transfer(recorder);
  std::vector<std::string> lines;
  // Nested fields are indented, and rfind with position 0 can match only at the start of the line,
  // which makes it a prefix test.
  for (const std::string& line : recorder.lines)
    if (line[0] != ' ' && line.rfind("m_GameObject", 0) != 0) lines.push_back(line);
  return lines;
}

class ParticleEmitterTest : public LegacyParticlesTest {
 protected:
  // Creates a bare object, then adds the components by name, emitter first. The object is handed
  // back through the first parameter for tests that also need its transform or activation.
  EllipsoidParticleEmitter& MakeEmitter(GameObject*& object,
                                        std::initializer_list<const char*> more = {},
                                        const Vector3f& position = Vector3f::kZero) {
    std::vector<const char*> names{"EllipsoidParticleEmitter"};
    names.insert(names.end(), more.begin(), more.end());
    object = &Make("Emitter", {}, position);
    for (const char* name : names) AddComponentByName(*object, name);
    return Get<EllipsoidParticleEmitter>(*object);
  }
};

TEST_F(ParticleEmitterTest, StoredLayoutKeepsFieldOrderAlignmentAndVersion) {
  GameObject* object = nullptr;
  EllipsoidParticleEmitter& emitter = MakeEmitter(object);
  // The whole list is compared, so a field that is added, renamed, moved or given other flags
  // fails the test. Each run of bools is closed by an Align before the wider fields go on.
  EXPECT_EQ(TopLevelFields(emitter), (std::vector<std::string>{"Version 2",
                                                               "m_Enabled bool 0x1",
                                                               "m_Emit bool 0x800",
                                                               "Align",
                                                               "minSize float 0x800",
                                                               "maxSize float 0x800",
                                                               "minEnergy float 0x800",
                                                               "maxEnergy float 0x800",
                                                               "minEmission float 0x800",
                                                               "maxEmission float 0x800",
                                                               "worldVelocity Vector3f 0x200800",
                                                               "localVelocity Vector3f 0x200800",
                                                               "rndVelocity Vector3f 0x200800",
                                                               "emitterVelocityScale float 0x0",
                                                               "tangentVelocity Vector3f 0x200000",
                                                               "angularVelocity float 0x800",
                                                               "rndAngularVelocity float 0x800",
                                                               "rndRotation bool 0x800",
                                                               "Simulate in Worldspace? bool 0x0",
                                                               "m_OneShot bool 0x0",
                                                               "Align",
                                                               "m_Ellipsoid Vector3f 0x200800",
                                                               "m_MinEmitterRange float 0x0"}));
}

TEST_F(ParticleEmitterTest, ReservesFromTheEstimateAndCapsOneShotBursts) {
  GameObject* object = nullptr;
  EllipsoidParticleEmitter& rate = MakeEmitter(object);
  rate.UpdateParticleSystem(1.0f / 60.0f);
  // 50 per second for 3 seconds: the single-precision 150 + 0.99999994 is 151.
  EXPECT_EQ(rate.GetParticles().capacity(), 151u);

  GameObject* burstObject = nullptr;
  EllipsoidParticleEmitter& burst = MakeEmitter(burstObject);
  burst.m_OneShot = true;
  // The request has to exceed kMaxLegacyParticles, or the cap would not be what limits the burst.
  burst.m_MinEmission = burst.m_MaxEmission = 20000.0f;
  burst.UpdateParticleSystem(1.0f / 60.0f);
  EXPECT_EQ(burst.GetParticles().size(), kMaxLegacyParticles);
  // Without an animator nothing dies, and a full one-shot array emits nothing more.
  burst.UpdateParticleSystem(1.0f / 60.0f);
  EXPECT_EQ(burst.GetParticles().size(), kMaxLegacyParticles);
}

TEST_F(ParticleEmitterTest, WrittenValuesKeepAOneShotBurstAndTheEmitterPosition) {
  // What an animation curve writing a member does each frame: the awake call with mode 0.
  GameObject* object = nullptr;
  EllipsoidParticleEmitter& burst = MakeEmitter(object, {}, Vector3f(1, 0, 0));
  burst.m_OneShot = true;
  burst.m_MinEmission = burst.m_MaxEmission = 30.0f;
  burst.UpdateParticleSystem(1.0f / 60.0f);
  const size_t emitted = burst.GetParticles().size();
  // Without this check, a burst that emitted nothing would pass the comparison below as 0 == 0.
  ASSERT_GT(emitted, 0u);
  burst.SetMinSize(2.0f);
  // Must not be taken for a load: clearing here would wipe the burst each time a curve writes a
  // value.
  burst.AwakeFromLoad(kAwakeInactive);
  EXPECT_EQ(burst.GetParticles().size(), emitted);
  burst.AwakeFromLoad(kAwakeFromLoad);
  EXPECT_EQ(burst.GetParticles().size(), 0u) << "a real load still clears the burst";
}

TEST_F(ParticleEmitterTest, RateCarriesTheFractionAcrossFrames) {
  GameObject* object = nullptr;
  EllipsoidParticleEmitter& emitter = MakeEmitter(object);
  // 10 per second at 60 frames per second is a sixth of a particle per frame. Dropping the
  // fraction each frame would emit nothing at all; carrying it yields one particle about every
  // sixth frame.
  emitter.m_MinEmission = emitter.m_MaxEmission = 10.0f;
  size_t previous = 0;
  int framesWithEmission = 0;
  for (int frame = 0; frame < 60; ++frame) {
    emitter.UpdateParticleSystem(1.0f / 60.0f);
    const size_t now = emitter.GetParticles().size();
    // Both sizes are unsigned, so a shrinking array would wrap to a huge difference and fail here
    // too.
    EXPECT_LE(now - previous, 1u);
    framesWithEmission += now > previous ? 1 : 0;
    previous = now;
  }
  // Sixty sixths make ten, but rounding in the summed fractions may leave the tenth just short at
  // the last frame.
  EXPECT_GE(framesWithEmission, 9);
  EXPECT_LE(framesWithEmission, 10);
}

TEST_F(ParticleEmitterTest, SetsUpParticlesInTheFixedOrderOfDraws) {
  GameObject* object = nullptr;
  EllipsoidParticleEmitter& emitter = MakeEmitter(object, {}, Vector3f(1, 2, 3));
  emitter.m_OneShot = true;
  emitter.m_MinEmission = emitter.m_MaxEmission = 1.0f;
  emitter.m_MinEnergy = 1.0f;
  emitter.m_MaxEnergy = 2.0f;
  emitter.SetMinSize(0.5f);
  emitter.SetMaxSize(1.5f);
  emitter.m_RndVelocity = Vector3f(1, 2, 3);
  emitter.m_RndRotation = true;
  emitter.m_AngularVelocity = 90.0f;
  emitter.m_RndAngularVelocity = 45.0f;
  emitter.m_Ellipsoid = Vector3f(2, 1, 0.5f);
  emitter.m_MinEmitterRange = 0.25f;
  const float dt = 0.1f;
  emitter.UpdateParticleSystem(dt);
  // Stops the test before the element access below if nothing was emitted.
  ASSERT_EQ(emitter.GetParticles().size(), 1u);
  const Particle& p = emitter.GetParticles()[0];

  // Replays the emitter's random sequence with a second generator of the same seed. Each draw has
  // to be made in the emitter's order, even when its value is not used, because one draw more or
  // less shifts all the values after it.
  Rand g(3);
  const float twoPi = 2.0f * static_cast<float>(M_PI);
  const float startEnergy = RangedRandom(g, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(p.startEnergy, startEnergy);
  // The frame's time is added at birth, and with no animator here to take it off again it stays
  // visible in the energy.
  EXPECT_FLOAT_EQ(p.energy, startEnergy + dt + 0.001f);
  RangedRandom(g, 0.0f, dt);  // spawn time: the emitter does not move
  g.GetFloat();               // movement fraction
  const Vector3f direction = RandomUnitVector(g);
  // The cube root spreads particles evenly through the volume instead of crowding them at the
  // centre. The minimum range goes in before the root, so 0.25 keeps them outside about 0.63 of
  // the radius, not 0.25 of it.
  const Vector3f shape =
      Scale(direction, Vector3f(2, 1, 0.5f)) * std::cbrt(RangedRandom(g, 0.25f, 1.0f));
  // Drawn in a statement of its own: C++ does not fix the order in which the operands of a product
  // are evaluated, and the direction must come before the length.
  const Vector3f unit = RandomUnitVector(g);
  const Vector3f velocity = Scale(unit * std::cbrt(g.GetFloat()), Vector3f(1, 2, 3));
  const float rotation = RangedRandom(g, 0.0f, twoPi);
  // Degrees per second become radians: 90 / 360 * 2 pi is about 1.571, and the spread of 45 either
  // way gives roughly 0.785 to 2.356.
  const float angular = (90.0f + RangedRandom(g, -45.0f, 45.0f)) / 360.0f * twoPi;
  const float size = RangedRandom(g, 0.5f, 1.5f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(p.position[i], Vector3f(1, 2, 3)[i] + shape[i]) << i;
    EXPECT_FLOAT_EQ(p.velocity[i], velocity[i]) << i;
  }
  EXPECT_FLOAT_EQ(p.rotation, rotation);
  EXPECT_FLOAT_EQ(p.angularVelocity, angular);
  EXPECT_FLOAT_EQ(p.size, size);
  EXPECT_EQ(p.color, ColorRGBA32(255, 255, 255, 255));
  // The record's box holds the new particle.
  EXPECT_EQ(emitter.GetInfo().aabb.m_Min, p.position);
}

TEST_F(ParticleEmitterTest, LocalSpaceEmitsAroundItsOwnOriginOnTheShell) {
  GameObject* object = nullptr;
  EllipsoidParticleEmitter& emitter = MakeEmitter(object, {}, Vector3f(10, 0, 0));
  emitter.m_UseWorldSpace = false;
  // A range from 1 to 1 leaves the radius no freedom, which puts each particle on the surface.
  emitter.m_MinEmitterRange = 1.0f;
  emitter.m_WorldVelocity = Vector3f(0, 0, 5);
  emitter.m_EmitterVelocityScale = 1.0f;
  // A quarter turn about y takes local z to world x, so world velocity (0, 0, 5) seen from the
  // emitter is (-5, 0, 0).
  TransformOf(*object).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), M_PI / 2));
  emitter.UpdateParticleSystem(0.5f);
  ASSERT_FALSE(emitter.GetParticles().empty());
  for (const Particle& p : emitter.GetParticles()) {
    // The base velocity is the world velocity brought into the emitter's space, and the spawn
    // moves the particle along it by a random part of the frame.
    EXPECT_NEAR(p.velocity.x, -5.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.z, 0.0f, 1e-4f);
  }
  // Any velocity would carry new particles off the shell during their spawn, and those already
  // emitted have been carried off, so both go before distances are measured. Distances near 1 also
  // show that the object's offset of 10 is left out.
  emitter.m_WorldVelocity = Vector3f::kZero;
  emitter.ClearParticles();
  emitter.UpdateParticleSystem(0.5f);
  for (const Particle& p : emitter.GetParticles()) EXPECT_NEAR(Magnitude(p.position), 1.0f, 1e-5f);
}

TEST_F(ParticleEmitterTest, OnlyActiveEnabledEmittersAreUpdated) {
  GameObject* object = nullptr;
  EllipsoidParticleEmitter& emitter = MakeEmitter(object);
  // Later counts are compared with this one, since other emitters may be listed as well.
  const int listed = ParticleEmitter::GetActiveEmitterCount();
  EXPECT_GE(listed, 1);
  // The member is written directly, with no call that could take the emitter off the list, so the
  // update itself has to look at the flag.
  emitter.m_Enabled = false;
  ParticleEmitter::UpdateAllParticleSystems(0.1f);
  EXPECT_TRUE(emitter.GetParticles().empty());
  emitter.m_Enabled = true;
  // Unlike the case above, the emitter is enabled here and only its emission is off, which the
  // info record reports.
  emitter.SetEmit(false);
  ParticleEmitter::UpdateAllParticleSystems(0.1f);
  EXPECT_TRUE(emitter.GetParticles().empty());
  EXPECT_FALSE(emitter.GetInfo().isEmitting);
  emitter.SetEmit(true);
  ParticleEmitter::UpdateAllParticleSystems(0.1f);
  EXPECT_FALSE(emitter.GetParticles().empty());
  EXPECT_TRUE(emitter.GetInfo().hasEmitted);
  // Deactivation takes the emitter off the active list and also resets hasEmitted.
  object->Deactivate();
  EXPECT_EQ(ParticleEmitter::GetActiveEmitterCount(), listed - 1);
  EXPECT_FALSE(emitter.GetInfo().hasEmitted);
  // Negative script sizes are stored as 0.
  emitter.SetMinSize(-1.0f);
  emitter.SetMaxSize(-2.0f);
  EXPECT_EQ(emitter.GetMinSize(), 0.0f);
  EXPECT_EQ(emitter.GetMaxSize(), 0.0f);
}

}  // namespace
