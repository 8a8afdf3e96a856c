/*
 * Steps particle systems through whole frames and checks their flags, clocks and particle arrays
 * after each stage. Most tests set the read-only state and the modules first and then call Awake,
 * because waking is what starts play and prewarm; Frame then advances time. Tests that need an
 * exact moment write the state or the storage directly between frames. The threading tests build
 * the same seeded scene twice, with a teardown in between, and compare the results exactly. The
 * stored-settings tests patch written bytes and read them into a second system.
 */
#include <cmath>
#include <cstring>

#include "ParticleTestKit.h"
#include "TransferTestSupport.h"
#include "jobs/JobScheduler.h"

namespace {

TEST_F(ParticleTest, NewSystemDefaultsAndPlaybackFlags) {
  ParticleObject& o = Make();
  ParticleSystem& s = *o.system;
  const ParticleSystemReadOnlyState& ro = s.GetReadOnlyState();
  EXPECT_FLOAT_EQ(ro.lengthInSec, 5.0f);
  EXPECT_TRUE(ro.looping && ro.playOnAwake && ro.useLocalSpace && !ro.prewarm);
  EXPECT_TRUE(s.IsStopped());
  Awake(o);

  ParticleSystemState& st = s.GetState();
  // Play copies this into delayT, which is then counted down, so it has to be set before the call.
  s.GetReadOnlyState().startDelay = 0.5f;
  s.Play();
  EXPECT_TRUE(st.playing);
  EXPECT_TRUE(st.needRestart) << "Play does not clear the restart";
  EXPECT_FLOAT_EQ(st.delayT, 0.5f);
  EXPECT_TRUE(s.IsInActiveList());

  // A clock value set by hand tells the two kinds of Play apart: resuming keeps 2, restarting
  // returns to 0.
  st.t = 2.0f;
  s.Pause();
  EXPECT_FALSE(st.playing);
  // Pause clears the restart mark, and that is why the next Play goes on from the same time.
  EXPECT_FALSE(st.needRestart);
  s.Play();
  EXPECT_FLOAT_EQ(st.t, 2.0f) << "a paused system resumes";

  s.Stop();
  // Stop ends emission but not playback, so living particles can finish. The restart mark makes
  // the next Play begin at 0.
  EXPECT_TRUE(st.playing && st.needRestart && st.stopEmitting);
  s.Play();
  EXPECT_FLOAT_EQ(st.t, 0.0f) << "a stopped system restarts";
  EXPECT_FALSE(st.stopEmitting);

  st.isSubEmitter = true;
  s.Stop();
  s.Play();
  EXPECT_TRUE(st.stopEmitting) << "Play on a sub-emitter does nothing";
}

TEST_F(ParticleTest, AwakeJoinsTheListOnlyWhenActive) {
  ParticleObject& inactive = Make();
  // The object has not been made active, so waking it must neither list nor start it, even though
  // playOnAwake is true by default.
  inactive.system->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_FALSE(inactive.system->IsInActiveList());
  EXPECT_FALSE(inactive.system->IsPlaying());

  ParticleObject& quiet = Make();
  quiet.system->GetReadOnlyState().playOnAwake = false;
  Awake(quiet);
  // An active system is listed even when it does not start by itself; being listed and playing are
  // separate states.
  EXPECT_TRUE(quiet.system->IsInActiveList());
  EXPECT_FALSE(quiet.system->IsPlaying());
}

TEST_F(ParticleTest, WrittenValuesOfARunningSystemDoNotRestartIt) {
  // What an animation curve writing a member does each frame: the awake call with mode 0.
  ParticleObject& o = Make();
  Awake(o);
  ParticleSystem& s = *o.system;
  ParticleSystemState& st = s.GetState();
  ASSERT_TRUE(st.playing);
  st.t = 2.0f;
  st.delayT = 0.0f;
  // A delay written during play must not refill delayT, or an animated value would hold the system
  // back each frame.
  s.GetReadOnlyState().startDelay = 1.0f;
  s.GetReadOnlyState().lengthInSec = -3.0f;
  // This awake call still corrects ranges, such as the length of −3, but must leave the clock and
  // the playing flag alone.
  s.AwakeFromLoad(kAwakeInactive);
  EXPECT_TRUE(st.playing);
  EXPECT_FLOAT_EQ(st.t, 2.0f) << "the cycle goes on";
  EXPECT_FLOAT_EQ(st.delayT, 0.0f);
  EXPECT_GT(s.GetReadOnlyState().lengthInSec, 0.0f) << "values are still brought into range";
}

TEST_F(ParticleTest, StepsAreEqualAndAtMostThirtyMilliseconds) {
  struct Case {
    float dt, step;
  };
  // The frame is cut into the fewest equal steps of at most 0.03 s: 0.05 gives two of 0.025 and
  // 0.1 gives four of 0.025, while 0.03 stays whole.
  const Case cases[] = {{0.05f, 0.025f}, {0.03f, 0.03f}, {0.01f, 0.01f}, {0.1f, 0.025f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ParticleSystem::GetStepDeltaTime(c.dt, false), c.step) << c.dt;
}

TEST_F(ParticleTest, StartDelaySwallowsTimeFirst) {
  ParticleObject& o = Make();
  o.system->GetReadOnlyState().startDelay = 1.0f;
  Awake(o);
  // Three frames of 0.4 s make 1.2 s; the first two disappear in the delay of 1 s and the third
  // leaves 0.2 s.
  const float expected[] = {0.0f, 0.0f, 0.2f};
  for (float t : expected) {
    Frame(*o.system, 0.4f);
    // What is left after the delay runs in steps of 0.4/14 s; a rounding remainder may wait.
    EXPECT_NEAR(o.system->GetState().t + o.system->GetState().accumulatedDt, t, 1e-5f);
  }
  EXPECT_TRUE(o.system->IsPlaying()) << "playing during the delay";
}

TEST_F(ParticleTest, LifetimeEndsInTheStepAfterItReachesZero) {
  ParticleObject& o = Make();
  o.system->GetInitialModule().lifetime.SetScalar(0.5f);
  SetBurst(*o.system, 1);
  Awake(o);
  Frame(*o.system, 0.02f);
  ASSERT_EQ(o.system->GetParticleCount(), 1u);
  o.system->GetParticleStorage().lifetime[0] = 0.5f;
  Frame(*o.system, 0.025f);
  o.system->GetParticleStorage().lifetime[0] = 0.25f;  // one more step leaves exactly 0
  Frame(*o.system, 0.025f);
  // Steps of a quarter second: the lifetime reaches 0 and the particle lives on.
  o.system->GetParticleStorage().lifetime[0] = 0.0f;
  EXPECT_EQ(o.system->GetParticleCount(), 1u);
  // The step that begins with a lifetime of 0 is the one that removes the particle.
  Frame(*o.system, 0.025f);
  EXPECT_EQ(o.system->GetParticleCount(), 0u);
}

TEST_F(ParticleTest, CapacityDropsWhatDoesNotFit) {
  ParticleObject& o = Make();
  o.system->GetInitialModule().maxNumParticles = 10;
  SetBurst(*o.system, 15);
  Awake(o);
  Frame(*o.system, 0.02f);
  EXPECT_EQ(o.system->GetParticleCount(), 10u);
  // The storage is already full, so further frames must not push it past the limit of 10.
  for (int i = 0; i < 5; ++i) Frame(*o.system, 0.02f);
  EXPECT_EQ(o.system->GetParticleCount(), 10u);
}

TEST_F(ParticleTest, KillingMovesTheLastParticleIntoTheSlot) {
  ParticleObject& o = Make();
  ParticleSystemParticles& ps = o.system->GetParticleStorage();
  ParticleSystem::AddNewParticles(*o.system, 3);
  for (int i = 0; i < 3; ++i) ps.lifetime[i] = static_cast<float>(i + 1);
  size_t count = 3;
  ParticleSystem::KillParticle(o.system->GetReadOnlyState(), o.system->GetState(), ps, 0, count);
  // KillParticle lowers the count it is given and leaves the array length to the caller. Slot 0
  // now holds the former last particle, so a loop that kills must look at the same index again.
  ps.array_resize(count);
  EXPECT_EQ(ps.array_size(), 2u);
  EXPECT_FLOAT_EQ(ps.lifetime[0], 3.0f);
  EXPECT_FLOAT_EQ(ps.lifetime[1], 2.0f);
}

TEST_F(ParticleTest, NonLoopingSystemStopsWhenItsLastParticleDies) {
  ParticleObject& o = Make();
  ParticleSystem& s = *o.system;
  s.GetReadOnlyState().looping = false;
  s.GetReadOnlyState().lengthInSec = 2.0f;
  s.GetInitialModule().lifetime.SetScalar(0.5f);
  s.GetEmissionModule().rate.SetScalar(10.0f);
  Awake(o);
  int frames = 0;
  // Two seconds take about 100 frames; the limit of 200 keeps a clock that never arrives from
  // hanging the test.
  while (s.GetState().t < 2.0f && frames < 200) {
    Frame(s, 0.02f);
    ++frames;
  }
  // The end of the cycle acts like Stop: emission ends and a restart is marked, but the system
  // plays on for the particles still alive.
  EXPECT_TRUE(s.GetState().stopEmitting && s.GetState().needRestart);
  EXPECT_TRUE(s.IsPlaying());
  const size_t alive = s.GetParticleCount();
  EXPECT_GT(alive, 0u);
  // Thirty frames are 0.6 s, longer than the lifetime of 0.5 s, so the last particle born has died
  // by then.
  for (int i = 0; i < 30; ++i) Frame(s, 0.02f);
  EXPECT_EQ(s.GetParticleCount(), 0u);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_FALSE(s.IsInActiveList());
}

TEST_F(ParticleTest, MovingEmitterLaysNewbornsAlongItsPath) {
  ParticleObject& o = Make();
  ParticleSystem& s = *o.system;
  s.GetReadOnlyState().useLocalSpace = false;
  // Without a start speed, a newborn's position comes from the emitter's path alone.
  s.GetInitialModule().speed.SetScalar(0.0f);
  // 200 particles a second, which is four in a frame of 0.02 s.
  s.GetEmissionModule().rate.SetScalar(4.0f / 0.02f);
  Awake(o);
  Frame(s, 0.02f);
  const size_t before = s.GetParticleCount();
  o.transform->SetLocalPosition(Vector3f(0.2f, 0, 0));  // 10 units/s
  Frame(s, 0.02f);
  ParticleSystemParticles& ps = s.GetParticleStorage();
  ASSERT_EQ(ps.array_size(), before + 4);
  for (size_t i = before; i < ps.array_size(); ++i) {
    // Newborns have to lie between the emitter's old place at 0 and its new one at 0.2, with a
    // little room for rounding.
    EXPECT_GE(ps.position[i].x, -1e-4f);
    EXPECT_LE(ps.position[i].x, 0.2f + 1e-4f);
    // Earlier entries are the later-born, nearer to where the emitter is now.
    if (i > before) {
      EXPECT_LT(ps.position[i].x, ps.position[i - 1].x);
    }
  }
}

TEST_F(ParticleTest, SpeedZeroLeavesEverythingAsItWas) {
  ParticleObject& o = Make();
  ParticleSystem& s = *o.system;
  SetBurst(s, 3);
  Awake(o);
  Frame(s, 0.02f);
  // Copies, not references, because the next frame works on the same state and storage.
  const Vector3f min = s.GetState().boundsMin, p = s.GetParticleStorage().position[0];
  s.GetReadOnlyState().speed = 0.0f;
  Frame(s, 0.02f);
  EXPECT_EQ(s.GetParticleCount(), 3u);
  EXPECT_EQ(s.GetParticleStorage().position[0].z, p.z);
  EXPECT_EQ(s.GetState().boundsMin.z, min.z);
}

TEST_F(ParticleTest, SameSeedSameParticlesAndSeedZeroDiffers) {
  float first[4][3];
  for (int round = 0; round < 4; ++round) {
    ParticleObject& o = Make();
    // Rounds 0 and 1 share seed 5 and must agree. Rounds 2 and 3 use 0, which asks for a different
    // seed each time.
    o.system->GetReadOnlyState().randomSeed = round < 2 ? 5u : 0u;
    SetBurst(*o.system, 3);
    Awake(o);
    Frame(*o.system, 0.02f);
    for (int i = 0; i < 3; ++i) first[round][i] = o.system->GetParticleStorage().randomValue[i];
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first[0][i], first[1][i]);
    EXPECT_NE(first[2][i], first[3][i]);
  }
}

TEST_F(ParticleTest, PrewarmStartsFullAtTimeZeroAndStaysBounded) {
  ParticleObject& o = Make();
  ParticleSystem& s = *o.system;
  s.GetReadOnlyState().prewarm = true;
  s.GetReadOnlyState().startDelay = 3.0f;
  s.GetInitialModule().lifetime.SetScalar(5.0f);
  s.GetEmissionModule().rate.SetScalar(10.0f);
  Awake(o);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_FLOAT_EQ(s.GetState().t, 0.0f);
  EXPECT_FLOAT_EQ(s.GetState().delayT, 0.0f) << "prewarm never sets the delay";
  // At 10 particles a second, each living 5 s, about 50 are alive once the system is full; the
  // margin allows for step rounding.
  EXPECT_NEAR(static_cast<float>(s.GetParticleCount()), 50.0f, 2.0f);

  // A very long lifetime must not turn Play into tens of thousands of steps.
  ParticleObject& slow = Make();
  slow.system->GetReadOnlyState().prewarm = true;
  slow.system->GetInitialModule().lifetime.SetScalar(1000.0f);
  slow.system->GetEmissionModule().rate.SetScalar(1.0f);
  Awake(slow);
  // Nothing dies within 1000 s, so at one particle a second the count measures the time simulated:
  // at most kMaxPrewarmSteps steps of 0.02 s, plus 2 for rounding.
  EXPECT_LE(slow.system->GetParticleCount(),
            static_cast<size_t>(ParticleSystem::kMaxPrewarmSteps * 0.02f + 2));
  EXPECT_GT(slow.system->GetParticleCount(), 0u);
}

TEST_F(ParticleTest, SelfReferencingSubEmittersTerminate) {
  ParticleObject& a = Make();
  ParticleObject& b = Make();
  a.system->GetInitialModule().lifetime.SetScalar(1.0f);
  b.system->GetInitialModule().lifetime.SetScalar(2.0f);
  // Two loops: a and b refer to each other, and b also to itself.
  a.system->GetSubModule().subEmitters[kSubEmitterDeath] = b.system;
  b.system->GetSubModule().subEmitters[kSubEmitterBirth] = a.system;
  b.system->GetSubModule().subEmitters[kSubEmitterDeath] = b.system;
  // a → b (2) → a (1) is cut where a repeats; b → b likewise.
  const float life = ParticleSystem::GetMaxSubEmitterLifetime(*a.system, 1.0f);
  EXPECT_TRUE(std::isfinite(life));
  // The walk has to count at least the given 1 s of a and the 2 s of b before it is cut.
  EXPECT_GE(life, 3.0f);
  a.system->GetSubModule().SetEnabled(true);
  a.system->GetReadOnlyState().prewarm = true;
  // Waking with prewarm and sub-emitters enabled has to get through the same loops and come back.
  Awake(a);
  EXPECT_TRUE(a.system->IsPlaying());
}

TEST_F(ParticleTest, WorkerThreadsGiveTheSameFramesAsInline) {
  auto run = [this](bool threads) {
    if (threads) CreateJobScheduler();
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 8; ++i) {
      ParticleObject& o = Make();
      // Fixed nonzero seeds, so both runs draw the same random numbers.
      o.system->GetReadOnlyState().randomSeed = 10u + static_cast<uint32_t>(i);
      o.system->GetEmissionModule().rate.SetScalar(200.0f);
      o.system->GetShapeModule().SetEnabled(true);
      o.system->GetInitialModule().gravityModifier = 1.0f;
      Awake(o);
      systems.push_back(o.system);
    }
    for (int f = 0; f < 20; ++f)
      ParticleSystem::Update(systems.data(), systems.size(), 0.05f, false);
    std::vector<float> out;
    for (ParticleSystem* s : systems)
      for (size_t i = 0; i < s->GetParticleCount(); ++i)
        out.push_back(s->GetParticleStorage().position[i].x +
                      s->GetParticleStorage().position[i].y);
    // The results are copied out before this point, since TearDown destroys the systems. It also
    // gives the second run a fresh start.
    if (threads) DestroyJobScheduler();
    TearDown();
    return out;
  };
  const std::vector<float> inline_ = run(false);
  const std::vector<float> threaded = run(true);
  // Two empty results would be equal as well, so the comparison needs particles to mean anything.
  ASSERT_FALSE(inline_.empty());
  EXPECT_EQ(inline_, threaded);
}

// Many more systems than workers, with modules and sorting that differ from system to system,
// so that the workers take runs of several jobs and finish in any order: every particle array
// must come out byte for byte as the single-threaded frames leave it.
TEST_F(ParticleTest, SixtyFourSystemsOnTheWorkersMatchTheInlineUpdateByteForByte) {
  auto run = [this](bool threads) {
    if (threads) CreateJobScheduler();
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 64; ++i) {
      ParticleObject& o = Make(true);
      ParticleSystem& s = *o.system;
      s.GetReadOnlyState().randomSeed = 100u + static_cast<uint32_t>(i);
      // The settings repeat with periods of 2, 3, 4, 5 and 7, so neighbouring systems differ in
      // load and in the modules they run.
      s.GetEmissionModule().rate.SetScalar(50.0f + 25.0f * static_cast<float>(i % 7));
      s.GetShapeModule().SetEnabled(true);
      s.GetInitialModule().gravityModifier = 0.25f * static_cast<float>(i % 5);
      s.GetInitialModule().lifetime.SetScalar(0.3f + 0.1f * static_cast<float>(i % 4));
      s.GetVelocityModule().SetEnabled(i % 2 == 0);
      s.GetForceModule().SetEnabled(i % 3 == 0);
      s.GetSizeModule().SetEnabled(i % 4 == 1);
      s.GetRotationModule().SetEnabled(i % 5 == 2);
      s.GetColorModule().SetEnabled(i % 3 == 1);
      s.GetReadOnlyState().useLocalSpace = i % 2 == 1;
      o.renderer->SetSortMode(i % 4);
      o.transform->SetPosition(Vector3f(static_cast<float>(i), 0.5f * static_cast<float>(i), 0));
      Awake(o);
      systems.push_back(&s);
    }
    // Frame times cycle through 0.020, 0.021 and 0.022 s, each short enough to be a single step.
    for (int f = 0; f < 30; ++f)
      ParticleSystem::Update(systems.data(), systems.size(), 0.02f + 0.001f * (f % 3), false);
    std::vector<unsigned char> out;
    auto append = [&out](const auto& array) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(array.data());
      out.insert(out.end(), bytes, bytes + array.size() * sizeof(array[0]));
    };
    for (ParticleSystem* s : systems) {
      const ParticleSystemParticles& ps = s->GetParticleStorage();
      // The low byte of the count marks where a system begins, so particles that moved from one
      // system to another cannot cancel out unnoticed.
      out.push_back(static_cast<unsigned char>(ps.array_size() & 0xff));
      append(ps.position);
      append(ps.velocity);
      append(ps.animatedVelocity);
      append(ps.rotation);
      append(ps.rotationalSpeed);
      append(ps.size);
      append(ps.color);
      append(ps.randomValue);
      append(ps.lifetime);
      append(ps.startLifetime);
    }
    if (threads) DestroyJobScheduler();
    TearDown();
    return out;
  };
  const std::vector<unsigned char> inline_ = run(false);
  const std::vector<unsigned char> threaded = run(true);
  // Guards against a trivial match: on average there must be more than 1000 bytes per system.
  ASSERT_GT(inline_.size(), 64u * 1000u);
  // Comparing inside EXPECT_TRUE reports a mismatch without printing both long buffers.
  EXPECT_TRUE(inline_ == threaded);
}

TEST_F(ParticleTest, GetParticlesFillsAndAddsTheOptionalArrays) {
  ParticleObject& o = Make();
  SetBurst(*o.system, 3);
  Awake(o);
  Frame(*o.system, 0.02f);
  ScriptParticle records[5];
  // The pattern makes any write past the returned count visible in the comparison below.
  std::memset(static_cast<void*>(records), 0xAB, sizeof(records));
  // The result is the smaller of the space offered and the particles alive: 2 of 3 here, then 3
  // with room for 5.
  EXPECT_EQ(o.system->GetParticles(records, 2), 2);
  EXPECT_EQ(o.system->GetParticles(records, 5), 3);
  EXPECT_FLOAT_EQ(records[0].lifetime, o.system->GetParticleStorage().lifetime[0]);
  EXPECT_FLOAT_EQ(records[0].axisOfRotation.y, 1.0f);
  unsigned char tail[sizeof(ScriptParticle)];
  std::memset(tail, 0xAB, sizeof(tail));
  EXPECT_EQ(std::memcmp(&records[3], tail, sizeof(tail)), 0) << "the rest is untouched";
  // Reading records switches on the optional arrays, because a record has fields for them.
  EXPECT_TRUE(o.system->GetParticleStorage().usesAxisOfRotation);
  EXPECT_TRUE(o.system->GetParticleStorage().usesEmitAccumulator);
}

TEST_F(ParticleTest, StoredSettingsAreClampedOnReadAndInitialIsWrittenEnabled) {
  ParticleObject& o = Make();
  // Disabled on purpose, so that the 1 expected in the bytes can come from the writing alone.
  o.system->GetInitialModule().SetEnabled(false);
  transfer_test::Bytes bytes = transfer_test::WriteBytes(*o.system);
  // Patch lengthInSec, startDelay and speed (5, 0, 1) to 0.02, -1, -2, and read back.
  const float defaults[3] = {5.0f, 0.0f, 1.0f}, patched[3] = {0.02f, -1.0f, -2.0f};
  size_t at = 0;
  for (; at + 12 <= bytes.size(); ++at)
    if (std::memcmp(bytes.data() + at, defaults, 12) == 0) break;
  // When the pattern is missing, the loop leaves at + 12 past the end and the test stops here,
  // before anything is patched.
  ASSERT_LT(at + 12, bytes.size());
  // The InitialModule's "enabled" follows the eight top-level fields (16 + 4 bytes).
  EXPECT_EQ(bytes[at + 20], 1) << "InitialModule is always written enabled";
  std::memcpy(bytes.data() + at, patched, 12);
  bytes[at + 20] = 0;
  ParticleObject& r = Make();
  transfer_test::ReadBytes(bytes, *r.system);
  // Each value moves to the nearest allowed one: 0.02 up to 0.1, and −1 and −2 up to 0.
  EXPECT_FLOAT_EQ(r.system->GetReadOnlyState().lengthInSec, 0.1f);
  EXPECT_FLOAT_EQ(r.system->GetReadOnlyState().startDelay, 0.0f);
  EXPECT_FLOAT_EQ(r.system->GetReadOnlyState().speed, 0.0f);
  EXPECT_FALSE(r.system->GetInitialModule().GetEnabled()) << "a read keeps what the stream holds";
}

// Stored values that are not finite or do not fit: a simulation speed of 4.3e9 used to spin the
// fixed step for ever, an emission rate of 2.9e9 overflowed the step's particle count.
TEST_F(ParticleTest, StoredValuesOutOfRangeAreMadeFiniteAndBounded) {
  ParticleObject& o = Make();
  // Set directly on the object, so the excessive values reach the stream and are brought into
  // range when read.
  o.system->GetEmissionModule().rate.SetScalar(2.9e9f);
  o.system->GetInitialModule().maxNumParticles = 0x7FFFFFFF;
  transfer_test::Bytes bytes = transfer_test::WriteBytes(*o.system);
  const float defaults[3] = {5.0f, 0.0f, 1.0f}, patched[3] = {NAN, INFINITY, 4.3e9f};
  size_t at = 0;
  for (; at + 12 <= bytes.size(); ++at)
    if (std::memcmp(bytes.data() + at, defaults, 12) == 0) break;
  ASSERT_LT(at + 12, bytes.size());
  std::memcpy(bytes.data() + at, patched, 12);
  ParticleObject& r = Make();
  transfer_test::ReadBytes(bytes, *r.system);
  const ParticleSystemReadOnlyState& ro = r.system->GetReadOnlyState();
  // NaN ends at the lower bound of the length, infinity at the upper bound of the delay, and 4.3e9
  // at the upper bound of the speed.
  EXPECT_FLOAT_EQ(ro.lengthInSec, 0.1f);
  EXPECT_FLOAT_EQ(ro.startDelay, 1e6f);
  EXPECT_FLOAT_EQ(ro.speed, 100.0f);
  EXPECT_FLOAT_EQ(r.system->GetEmissionModule().rate.GetScalar(), 1e6f);
  EXPECT_EQ(r.system->GetInitialModule().maxNumParticles, 1 << 20);

  // The delay kept from the stream is 1e6 s and would swallow all the frames below.
  r.system->GetReadOnlyState().startDelay = 0.0f;
  // A small capacity keeps the run short: the rate is still 1e6 and the speed 100, so each frame
  // offers far more particles than fit.
  r.system->GetInitialModule().maxNumParticles = 500;
  Awake(r);
  for (int i = 0; i < 3; ++i) Frame(*r.system, 0.1f);
  EXPECT_EQ(r.system->GetParticleCount(), 500u);

  // Curves: NaN scalars and keys read as 0, infinities as the largest kept value.
  MinMaxCurve curve;
  curve.SetScalar(NAN);
  AnimationCurve::Key keys[2] = {AnimationCurve::Key(0.0f, INFINITY),
                                 AnimationCurve::Key(NAN, -3.0f)};
  curve.GetMaxCurve().SetKeysSorted(keys, 2);
  MinMaxCurve read;
  transfer_test::ReadBytes(transfer_test::WriteBytes(curve), read);
  EXPECT_EQ(read.GetScalar(), 0.0f);
  ASSERT_EQ(read.GetMaxCurve().GetKeyCount(), 2);
  EXPECT_EQ(read.GetMaxCurve().GetKey(0).value, 1e6f);
  // Both keys now sit at time 0, so Evaluate must also cope with two keys that have no time
  // between them.
  EXPECT_EQ(read.GetMaxCurve().GetKey(1).time, 0.0f);
  EXPECT_TRUE(std::isfinite(read.Evaluate(0.5f, 0.5f)));
}

}  // namespace
