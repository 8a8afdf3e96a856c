/*
 * Exercises the particle modules at two levels. Some tests call a module's update directly on
 * hand-filled particle storage, passing the first index and the end index of the particles to
 * treat, so each result can be worked out by hand. The fixture tests build whole systems,
 * configure them before Awake and step them with fixed frame times. Values carried between steps,
 * such as the emission accumulator and the stored velocity, live in the state and the particle
 * storage, so the tests reuse those objects to follow a sequence and replace them to start afresh.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ParticleTestKit.h"

namespace {

// Storage with a single white particle at the origin. Its remaining lifetime equals its start
// lifetime, so it is at the very beginning of its life until a test lowers the former.
ParticleSystemParticles OneParticle(const Vector3f& velocity,
                                    const Vector3f& animated = Vector3f(0, 0, 0)) {
  ParticleSystemParticles ps;
  ps.array_resize(1);
  ps.position[0] = Vector3f(0, 0, 0);
  ps.velocity[0] = velocity;
  ps.animatedVelocity[0] = animated;
  ps.rotation[0] = ps.rotationalSpeed[0] = 0.0f;
  ps.size[0] = 1.0f;
  ps.color[0] = ColorRGBA32(255, 255, 255, 255);
  ps.randomValue[0] = 0.5f;
  ps.lifetime[0] = ps.startLifetime[0] = 1.0f;
  return ps;
}

TEST(EmissionTest, SpansWrapsBurstsAndFractions) {
  EmissionModule e;
  e.rate.SetScalar(10.0f);
  e.m_BurstCount = 2;
  e.burstParticleCount[0] = 3;
  e.burstTime[0] = 0.0f;
  e.burstParticleCount[1] = 5;
  // This lies a hair past the end of the 5 s cycle and must still fire with the span that reaches
  // the end.
  e.burstTime[1] = 5.00005f;
  ParticleEmissionState state;
  int rate = 0;
  // Over the loop wrap 4.9 → 0.1 of a 5 s cycle: 0.1·10 + 0.1·10 rate particles (the float sum
  // lands a hair below 2, the rest waits in the accumulator) and both bursts.
  const int n = EmissionModule::Emit(state, rate, e, Vector3f(0, 0, 0), 4.9f, 0.1f, 0.2f, 5.0f);
  // Emit returns the total and hands back the rate particles separately through its second
  // argument, so the difference is what the bursts gave.
  EXPECT_EQ(n - rate, 3 + 5);
  EXPECT_NEAR(static_cast<float>(rate) + state.accumulator, 2.0f, 1e-5f);

  // A burst at the end of a span fires in the next one.
  e.m_BurstCount = 1;
  // A span includes its start but not its end, so a burst on a boundary fires exactly once: not in
  // 0.9 to 1.0, but in 1.0 to 1.1. The 3 is the count still set for the first burst.
  e.burstTime[0] = 1.0f;
  e.rate.SetScalar(0.0f);
  state = ParticleEmissionState();
  EXPECT_EQ(EmissionModule::Emit(state, rate, e, Vector3f(0, 0, 0), 0.9f, 1.0f, 0.1f, 5.0f), 0);
  EXPECT_EQ(EmissionModule::Emit(state, rate, e, Vector3f(0, 0, 0), 1.0f, 1.1f, 0.1f, 5.0f), 3);

  // Half a particle per step: one every second step.
  e.m_BurstCount = 0;
  // 5 per second over 0.1 s is 0.5 per call, and the accumulator in the state carries the half
  // over. The counts are checked in pairs because rounding may decide which call of a pair emits.
  e.rate.SetScalar(5.0f);
  state = ParticleEmissionState();
  int counts[4];
  for (int& n : counts)
    n = EmissionModule::Emit(state, rate, e, Vector3f(0, 0, 0), 1, 1.1f, 0.1f, 5);
  EXPECT_EQ(counts[0] + counts[1], 1);
  EXPECT_EQ(counts[2] + counts[3], 1);

  // Distance emission from an emitter at rest.
  e.m_Type = kEmissionTypeDistance;
  // With zero velocity no distance is covered, so nothing is due, yet the spawn interval is still
  // filled in.
  state = ParticleEmissionState();
  EXPECT_EQ(EmissionModule::Emit(state, rate, e, Vector3f(0, 0, 0), 1, 1.1f, 0.1f, 5), 0);
  EXPECT_FLOAT_EQ(state.spawnInterval, 1.0f);
}

TEST(EmissionTest, StoredBurstCountIsLimitedToTheFourBursts) {
  EmissionModule e;
  // The count indexes fixed arrays of four bursts, so a stored 200 must be cut down before Emit
  // loops over it. The bursts keep their defaults, which together put 120 particles into the first
  // 0.1 s.
  e.m_BurstCount = 200;
  e.CheckConsistency();
  EXPECT_EQ(e.m_BurstCount, 4);
  e.rate.SetScalar(0.0f);
  ParticleEmissionState state;
  int rate = 0;
  EXPECT_EQ(EmissionModule::Emit(state, rate, e, Vector3f(0, 0, 0), 0.0f, 0.1f, 0.1f, 5.0f), 120);
}

// Lifetime and size both blend between 2 and 4 with the particle's own stored random value, so
// they come out equal: a value of 0.25 gives 2.5 for each. Drawing a second random number for
// either would break this.
TEST_F(ParticleTest, StartValuesShareOneRandomValue) {
  ParticleObject& o = Make();
  InitialModule& m = o.system->GetInitialModule();
  for (MinMaxCurve* c : {&m.lifetime, &m.size}) {
    c->GetMaxCurve().SetKeysSorted(nullptr, 0);
    AnimationCurve::Key hi[2] = {AnimationCurve::Key(0, 4), AnimationCurve::Key(1, 4)};
    AnimationCurve::Key lo[2] = {AnimationCurve::Key(0, 2), AnimationCurve::Key(1, 2)};
    c->GetMaxCurve().SetKeysSorted(hi, 2);
    c->GetMinCurve().SetKeysSorted(lo, 2);
    c->SetMode(kMinMaxRandomBetweenTwoScalars);
  }
  SetBurst(*o.system, 50);
  Awake(o);
  Frame(*o.system, 0.02f);
  const ParticleSystemParticles& ps = o.system->GetParticleStorage();
  for (size_t i = 0; i < ps.array_size(); ++i) {
    const float r = ps.randomValue[i];
    EXPECT_NEAR(ps.startLifetime[i], 2.0f + 2.0f * r, 1e-5f);
    EXPECT_NEAR(ps.size[i], ps.startLifetime[i], 1e-5f);
  }
}

// The velocity module's contribution goes to animatedVelocity, which reads 2 after every step and
// does not grow to 4 and 6. Force goes into the stored velocity and adds 10 · 0.1 = 1 per step,
// giving 1, 2, 3. The 1s in y and z come from the velocity curves left at their default.
TEST(LifetimeModulesTest, VelocityIsNotAccumulatedAndForceIs) {
  ParticleSystemReadOnlyState ro;
  ParticleSystemState state;
  InitialModule initial;
  ParticleSystemParticles ps = OneParticle(Vector3f(0, 0, 0));
  VelocityModule velocity;
  velocity.x.SetScalar(2.0f);
  ForceModule force;
  force.x.SetScalar(10.0f);
  for (int step = 0; step < 3; ++step) {
    initial.ApplyGravity(ro, state, ps, 0, 1, 0.1f);
    velocity.Update(ro, state, ps, 0, 1);
    force.Update(ro, state, ps, 0, 1, 0.1f);
    EXPECT_EQ(ps.animatedVelocity[0], Vector3f(2, 1, 1));
    EXPECT_NEAR(ps.velocity[0].x, static_cast<float>(step + 1), 1e-5f);
  }
}

TEST(LifetimeModulesTest, ClampVelocityDampensTheTotalIntoTheStoredVelocity) {
  struct Case {
    bool separate;
    Vector3f velocity, animated;
    float limit, dampen;
    Vector3f expected;
  };
  // The limit applies to stored plus animated velocity, and dampen is the share of the excess
  // removed: 8 against 5 at 0.5 leaves 8 - 0.5 · 3 = 6.5. In the fourth row the total 4 + 4 is cut
  // to 5, and taking off the animated 4 leaves 1 to store. Separate axes keep their sign, and a
  // zero velocity, which has no direction to scale, stays zero.
  const Case cases[] = {
      {false, Vector3f(8, 0, 0), Vector3f(0, 0, 0), 5, 1.0f, Vector3f(5, 0, 0)},
      {false, Vector3f(0, 8, 0), Vector3f(0, 0, 0), 5, 0.5f, Vector3f(0, 6.5f, 0)},
      {false, Vector3f(3, 0, 0), Vector3f(0, 0, 0), 5, 1.0f, Vector3f(3, 0, 0)},
      {false, Vector3f(4, 0, 0), Vector3f(4, 0, 0), 5, 1.0f, Vector3f(1, 0, 0)},
      {true, Vector3f(-8, 0, 0), Vector3f(0, 0, 0), 5, 1.0f, Vector3f(-5, 0, 0)},
      {false, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 5, 1.0f, Vector3f(0, 0, 0)},
  };
  for (const Case& c : cases) {
    ClampVelocityModule clamp;
    clamp.separateAxis = c.separate;
    clamp.dampen = c.dampen;
    // All four curves get the limit, so the same table serves both the per-axis and the magnitude
    // mode.
    for (MinMaxCurve* m : {&clamp.x, &clamp.y, &clamp.z, &clamp.magnitude}) m->SetScalar(c.limit);
    ParticleSystemParticles ps = OneParticle(c.velocity, c.animated);
    clamp.Update(ps, 0, 1);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR((&ps.velocity[0].x)[k], (&c.expected.x)[k], 1e-5f);
    EXPECT_EQ(ps.animatedVelocity[0], c.animated);
  }
}

TEST(LifetimeModulesTest, ConsistencyClampsOfTheRanges) {
  ColorBySpeedModule color;
  // An empty range would divide by zero, so it is widened by 0.001. Here the lower end moves down,
  // and speed 0 then maps to 0.001 / 0.001 = 1.
  color.range = Vector2f(0, 0);
  color.CheckConsistency();
  EXPECT_FLOAT_EQ(color.range.x, -0.001f);
  EXPECT_FLOAT_EQ(SpeedRangeTime(0.0f, color.range), 1.0f) << "any speed maps to the end";

  RotationBySpeedModule rotation;
  // This module widens an empty range the other way, by raising the upper end.
  rotation.range = Vector2f(2, 2);
  rotation.CheckConsistency();
  EXPECT_FLOAT_EQ(rotation.range.x, 2.0f);
  EXPECT_FLOAT_EQ(rotation.range.y, 2.001f);

  UVModule uv;
  // Cycles lose their fraction, and the row is held to the last of the 4 tile rows, index 3.
  uv.cycles = 2.7f;
  uv.tilesY = 4;
  uv.rowIndex = 9;
  uv.CheckConsistency();
  EXPECT_FLOAT_EQ(uv.cycles, 2.0f);
  EXPECT_EQ(uv.rowIndex, 3);
}

TEST(LifetimeModulesTest, RenderModulesChangeOnlyTheRenderData) {
  ParticleSystemParticles ps = OneParticle(Vector3f(0, 0, 0));
  ps.lifetime[0] = 0.5f;

  UVModule uv;
  uv.frameOverTime.SetScalar(1.0f);
  // Starts at a value the module should not produce, so a result that was never written would
  // show.
  float frame = -1.0f;
  uv.Update(ps, &frame);
  EXPECT_FLOAT_EQ(frame, 0.0f) << "a frame of 1 over one cycle is the first frame";

  SizeModule size;
  // A curve of -1 would turn the rendered size 2 into -2; it is held at 0, while the particle's
  // own size stays 1.
  AnimationCurve::Key keys[2] = {AnimationCurve::Key(0, -1), AnimationCurve::Key(1, -1)};
  size.curve.GetMaxCurve().SetKeysSorted(keys, 2);
  size.curve.SetMode(kMinMaxCurve);
  float rendered = 2.0f;
  size.Update(ps, &rendered);
  EXPECT_FLOAT_EQ(rendered, 0.0f);
  EXPECT_FLOAT_EQ(ps.size[0], 1.0f);

  ColorModule color;
  color.gradient.maxColor = ColorRGBA32(128, 255, 0, 255);
  // The colours multiply channel by channel with 255 as one: 255 by 128 gives 128, 128 by 255
  // stays 128, and 255 by 0 gives 0.
  ColorRGBA32 c(255, 128, 255, 255);
  color.Update(ps, &c);
  EXPECT_EQ(c, ColorRGBA32(128, 128, 0, 255));
}

// One step against a single plane. The last two vectors count only when the particle survives; for
// a killed one they are placeholders that are not compared.
struct CollisionCase {
  const char* what;
  int type;
  float dampen, bounce, energyLoss, minKillSpeed;
  Vector3f start, velocity;  // where the step ended (dt 1), and the velocity
  bool alive;
  Vector3f position, expectedVelocity;
};

TEST_F(ParticleTest, PlaneCollisions) {
  ParticleObject& plane = Make();
  plane.transform->SetLocalPosition(Vector3f(0, 0, 0));
  // In "mirror" the particle fell from y = 1 at speed 2, hit halfway through the step and spends
  // the other half rising back to 1. "slide" hits at x = 0.5, loses the downward part and slides
  // on to 1, while "stop" loses all its velocity and stays at 0.5. A speed of 2 is below the kill
  // speed 3, but exactly 3 survives. Starting on the plane and moving through it is a hit; just
  // reaching it at the end of the step is not.
  const CollisionCase cases[] = {
      {"mirror", 0, 0, 1, 0, 0, Vector3f(0, -1, 0), Vector3f(0, -2, 0), true, Vector3f(0, 1, 0),
       Vector3f(0, 2, 0)},
      {"slide", 0, 0, 0, 0, 0, Vector3f(1, -1, 0), Vector3f(1, -2, 0), true, Vector3f(1, 0, 0),
       Vector3f(1, 0, 0)},
      {"stop", 0, 1, 1, 0, 0, Vector3f(1, -1, 0), Vector3f(1, -2, 0), true, Vector3f(0.5f, 0, 0),
       Vector3f(0, 0, 0)},
      {"lifetime", 0, 0, 1, 1, 0, Vector3f(0, -1, 0), Vector3f(0, -2, 0), false, Vector3f(),
       Vector3f()},
      {"too slow", 0, 0, 1, 0, 3, Vector3f(0, -1, 0), Vector3f(0, -2, 0), false, Vector3f(),
       Vector3f()},
      {"exactly the kill speed", 0, 0, 1, 0, 3, Vector3f(0, -1.5f, 0), Vector3f(0, -3, 0), true,
       Vector3f(0, 1.5f, 0), Vector3f(0, 3, 0)},
      {"starts on the plane", 0, 0, 1, 0, 0, Vector3f(0, -1, 0), Vector3f(0, -1, 0), true,
       Vector3f(0, 1, 0), Vector3f(0, 1, 0)},
      {"ends on the plane", 0, 0, 1, 0, 0, Vector3f(0, 0, 0), Vector3f(0, -1, 0), true,
       Vector3f(0, 0, 0), Vector3f(0, -1, 0)},
      {"other type", 1, 0, 1, 0, 0, Vector3f(0, -1, 0), Vector3f(0, -2, 0), true,
       Vector3f(0, -1, 0), Vector3f(0, -2, 0)},
  };
  for (const CollisionCase& c : cases) {
    ParticleObject& o = Make();
    ParticleSystem& s = *o.system;
    // In world space the positions in the table can be compared with the plane directly.
    s.GetReadOnlyState().useLocalSpace = false;
    CollisionModule& collision = s.GetCollisionModule();
    collision.type = c.type;
    collision.dampen = c.dampen;
    collision.bounce = c.bounce;
    collision.energyLossOnCollision = c.energyLoss;
    collision.minKillSpeed = c.minKillSpeed;
    collision.planes[0] = plane.transform;
    // Has to follow the assignment of the transform, because the collision step works from what is
    // gathered here.
    collision.UpdatePlanes(s.GetReadOnlyState(), s.GetState());
    ASSERT_EQ(collision.GetPlaneCount(), 1);
    // The particle is where the step ended; it started at position − dt · velocity (dt 1).
    ParticleSystemParticles ps = OneParticle(c.velocity);
    ps.position[0] = c.start;
    // An energy loss of 1 costs the whole start lifetime of 1, which is more than the 0.9 left, so
    // the particle dies.
    ps.lifetime[0] = 0.9f;
    size_t end = 1;
    collision.Update(s.GetReadOnlyState(), s.GetState(), ps, 0, end, 1.0f);
    ASSERT_EQ(ps.array_size(), c.alive ? 1u : 0u) << c.what;
    if (!c.alive) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR((&ps.position[0].x)[k], (&c.position.x)[k], 1e-5f) << c.what;
      EXPECT_NEAR((&ps.velocity[0].x)[k], (&c.expectedVelocity.x)[k], 1e-5f) << c.what;
    }
  }
}

// A kill fills the freed slot with the last particle. Particles 0 and 2 cross the plane and 1 does
// not, so after 0 dies, 2 sits in slot 0 and must be tested there before the loop moves on, or it
// would survive.
TEST_F(ParticleTest, ACollisionKillRetestsTheParticleMovedIntoTheSlot) {
  ParticleObject& plane = Make();
  ParticleObject& o = Make();
  ParticleSystem& s = *o.system;
  s.GetReadOnlyState().useLocalSpace = false;
  CollisionModule& collision = s.GetCollisionModule();
  collision.energyLossOnCollision = 1.0f;
  collision.planes[0] = plane.transform;
  collision.planes[1] = nullptr;
  collision.UpdatePlanes(s.GetReadOnlyState(), s.GetState());
  ParticleSystemParticles ps;
  ps.array_resize(3);
  for (size_t i = 0; i < 3; ++i) {
    ps.position[i] = Vector3f(static_cast<float>(i), -0.5f, 0);
    ps.velocity[i] = Vector3f(0, -1, 0);
    ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.startLifetime[i] = 1.0f;
    ps.lifetime[i] = 0.9f;
  }
  ps.position[1].y = 5.0f;  // does not cross
  size_t end = 3;
  collision.Update(s.GetReadOnlyState(), s.GetState(), ps, 0, end, 1.0f);
  ASSERT_EQ(ps.array_size(), 1u);
  // The x coordinate was set to the original index and nothing moves along x, so it tells which
  // particle is left.
  EXPECT_FLOAT_EQ(ps.position[0].x, 1.0f);
}

TEST_F(ParticleTest, DeathBurstsBecomeSubEmitterParticles) {
  ParticleObject& child = Make();
  child.system->GetReadOnlyState().playOnAwake = false;
  SetBurst(*child.system, 3);
  // Long enough that no child particle dies before the count is taken.
  child.system->GetInitialModule().lifetime.SetScalar(10.0f);
  Awake(child);
  ParticleObject& parent = Make();
  parent.system->GetInitialModule().lifetime.SetScalar(0.05f);
  SetBurst(*parent.system, 4);
  parent.system->GetSubModule().SetEnabled(true);
  parent.system->GetSubModule().subEmitters[kSubEmitterDeath] = child.system;
  Awake(parent);
  ParticleSystem* both[2] = {parent.system, child.system};
  // Six frames make 0.12 s, well past the parent's particle lifetime of 0.05 s, so all 4 die and
  // leave 4 · 3 = 12 child particles.
  for (int f = 0; f < 6; ++f) ParticleSystem::Update(both, 2, 0.02f, false);
  EXPECT_EQ(parent.system->GetParticleCount(), 0u);
  EXPECT_EQ(child.system->GetParticleCount(), 12u) << "3 per dying particle";
  EXPECT_TRUE(child.system->GetState().isSubEmitter);
  EXPECT_TRUE(child.system->IsPlaying()) << "woken by its first particles";
  child.system->Play();
  EXPECT_TRUE(child.system->GetState().stopEmitting) << "it never emits on its own";
}

// The child's start delay runs against the age of the parent particle that carries it. That
// particle lives 2 s, so it outlasts the whole test.
TEST_F(ParticleTest, BirthSubEmitterWaitsForItsStartDelay) {
  ParticleObject& child = Make();
  child.system->GetReadOnlyState().playOnAwake = false;
  child.system->GetReadOnlyState().startDelay = 0.5f;
  child.system->GetEmissionModule().rate.SetScalar(50.0f);
  Awake(child);
  ParticleObject& parent = Make();
  parent.system->GetInitialModule().lifetime.SetScalar(2.0f);
  parent.system->GetInitialModule().speed.SetScalar(0.0f);
  SetBurst(*parent.system, 1);
  parent.system->GetSubModule().SetEnabled(true);
  parent.system->GetSubModule().subEmitters[kSubEmitterBirth] = child.system;
  Awake(parent);
  ParticleSystem* both[2] = {parent.system, child.system};
  for (int f = 0; f < 20; ++f) ParticleSystem::Update(both, 2, 0.02f, false);  // 0.4 s old
  EXPECT_EQ(child.system->GetParticleCount(), 0u);
  for (int f = 0; f < 10; ++f) ParticleSystem::Update(both, 2, 0.02f, false);  // 0.6 s old
  EXPECT_GT(child.system->GetParticleCount(), 0u);
  // About 0.1 s of emission at 50 per second is 5 particles, and the bound leaves room for frame
  // rounding. Without the delay, or with the waiting time made up afterwards, there would be about
  // 30.
  EXPECT_LE(child.system->GetParticleCount(), 8u);
}

TEST(SubEmitterTest, DuplicatesKeepTheirLastPosition) {
  // These addresses point at no object, so the function may compare the pointers but must not
  // follow them.
  ParticleSystem* a = reinterpret_cast<ParticleSystem*>(0x10);
  ParticleSystem* b = reinterpret_cast<ParticleSystem*>(0x20);
  ParticleSystem* list[3] = {a, b, a};
  RemoveDuplicateSubEmitters(list);
  // The earlier duplicate is cleared to null in place, so the other entries keep their slots.
  EXPECT_EQ(list[0], nullptr);
  EXPECT_EQ(list[1], b);
  EXPECT_EQ(list[2], a);
}

}  // namespace
