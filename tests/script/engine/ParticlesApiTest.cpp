// The particle classes as scripts drive them: playing, pausing and stopping a hierarchy of
// particle systems, copies of live particles, and the legacy emitter's and animator's settings.
#include "ScriptEngineTestRuntime.h"
#include "graphics/Transform.h"
#include "legacyparticles/ParticleAnimator.h"
#include "legacyparticles/ParticleEmitter.h"
#include "particles/ParticleSystem.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptingUtilities.h"

namespace {

// Roots are the only objects a test has to remember: children hang below them through their
// Transforms, and destroying a root's hierarchy takes them along.
class ParticlesApiTest : public ScriptEngineTest {
 protected:
  // The recorded roots go before the base class runs, because its TearDown destroys every game
  // object still alive and would leave m_Roots full of dangling pointers.
  void TearDown() override {
    for (Korva::GameObject* gameObject : m_Roots) DestroyGameObjectHierarchy(*gameObject);
    m_Roots.clear();
    ScriptEngineTest::TearDown();
  }
  // A scene object under parent (a root when null), with a particle system when asked.
  Korva::GameObject& MakeObject(Korva::GameObject* parent, bool withSystem) {
    Korva::GameObject& gameObject = CreateGameObject("Particles", "Transform", nullptr);
    if (parent == nullptr)
      m_Roots.push_back(&gameObject);
    else
      gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
    if (withSystem) AddComponent(gameObject, ParticleSystem::kClassID);
    return gameObject;
  }
  static ParticleSystem& SystemOf(Korva::GameObject& gameObject) {
    return *gameObject.QueryComponent<ParticleSystem>();
  }
  void Run(const char* method, ParticleSystem& system, bool withChildren) {
    // Mono takes a reference argument as the object itself but a value argument as the address of
    // its value, hence &withChildren. The parameter lives until the call returns, which is long
    // enough.
    CallStatic("ParticleApi", method, {GetMonoWrapper(&system), &withChildren});
  }
  // CallStatic picks the script method by name and argument count, so this overload reaches
  // one-parameter methods and the one above two-parameter methods.
  void Run(const char* method, ParticleSystem& system) {
    CallStatic("ParticleApi", method, {GetMonoWrapper(&system)});
  }

  std::vector<Korva::GameObject*> m_Roots;
};

TEST_F(ParticlesApiTest, SettingsAndCounts) {
  ParticleSystem& system = SystemOf(MakeObject(nullptr, true));
  // The values are written on the native side and read back through the script, so 3.5, False and
  // 1.25 at the head of the text show that both sides share one state.
  system.GetReadOnlyState().lengthInSec = 3.5f;
  system.GetReadOnlyState().looping = false;
  system.GetInitialModule().lifetime.SetScalar(1.25f);
  system.Pause();
  EXPECT_EQ(CallStaticText("ParticleApi", "Settings", {GetMonoWrapper(&system)}),
            "3.5:False:1.25:False:0");
  EXPECT_FALSE(system.GetReadOnlyState().playOnAwake);
  // The wrapper is fetched while the system is alive; the script then uses it after the native
  // object is gone and must get an exception instead of stale data.
  MonoObject* wrapper = GetMonoWrapper(&system);
  DestroyObjectImmediate(&system);
  EXPECT_EQ(CallStaticText("ParticleApi", "Destroyed", {wrapper}), "NullReferenceException: ");
}

// A paused system resumes where it was; a stopped one starts again from time 0; a sub-emitter
// is left alone.
TEST_F(ParticlesApiTest, PlayResumesOrRestarts) {
  ParticleSystem& system = SystemOf(MakeObject(nullptr, true));
  system.Stop();
  Run("Play", system, false);
  EXPECT_TRUE(system.IsPlaying());
  EXPECT_TRUE(system.IsInActiveList());
  // A time set by hand tells the two cases apart: resuming after Pause keeps 1.5, while Play after
  // StopAll goes back to 0.
  system.GetState().t = 1.5f;
  Run("Pause", system, false);
  EXPECT_FALSE(system.IsPlaying());
  Run("Play", system, false);
  EXPECT_TRUE(system.IsPlaying());
  EXPECT_FLOAT_EQ(system.GetState().t, 1.5f);
  Run("StopAll", system);
  EXPECT_TRUE(system.GetState().stopEmitting);
  Run("Play", system, false);
  EXPECT_FLOAT_EQ(system.GetState().t, 0.0f);

  ParticleSystem& sub = SystemOf(MakeObject(nullptr, true));
  sub.Stop();
  // The playing flag is cleared by hand as well, so a Play that ignored isSubEmitter would show up
  // as true.
  sub.GetState().isSubEmitter = true;
  sub.GetState().playing = false;
  Run("Play", sub, false);
  EXPECT_FALSE(sub.IsPlaying());
}

// Children with a particle system are reached depth first; a child without one hides what lies
// below it.
TEST_F(ParticlesApiTest, HierarchyStopsAtChildrenWithoutSystems) {
  Korva::GameObject& root = MakeObject(nullptr, true);
  Korva::GameObject& child = MakeObject(&root, true);
  Korva::GameObject& grandchild = MakeObject(&child, true);
  Korva::GameObject& plain = MakeObject(&root, false);
  Korva::GameObject& hidden = MakeObject(&plain, true);
  // All four systems start out not playing, so a true after PlayAll can only come from that call.
  // The plain object is not in the list because SystemOf dereferences the query's result and needs
  // a system to be there.
  for (Korva::GameObject* o : {&root, &child, &grandchild, &hidden}) {
    SystemOf(*o).Stop();
    SystemOf(*o).GetState().playing = false;
  }
  Run("PlayAll", SystemOf(root));
  EXPECT_TRUE(SystemOf(root).IsPlaying());
  EXPECT_TRUE(SystemOf(child).IsPlaying());
  EXPECT_TRUE(SystemOf(grandchild).IsPlaying());
  EXPECT_FALSE(SystemOf(hidden).IsPlaying());
  // Pausing from the middle of the tree goes downwards only: the grandchild stops with the child,
  // and the root plays on.
  Run("Pause", SystemOf(child), true);
  EXPECT_TRUE(SystemOf(root).IsPlaying());
  EXPECT_FALSE(SystemOf(child).IsPlaying());
  EXPECT_FALSE(SystemOf(grandchild).IsPlaying());
}

TEST_F(ParticlesApiTest, GetParticlesCopiesAtMostTheArrayLength) {
  ParticleSystem& system = SystemOf(MakeObject(nullptr, true));
  ParticleSystem::AddNewParticles(system, 25);
  ParticleSystemParticles& ps = system.GetParticleStorage();
  // Each particle carries its index: x is i and the lifetime is 0.5 * i. In the expected text,
  // 9:4.5 is therefore particle 9 (0.5 * 9), and 24 is the last of the 25. The -7 values cannot
  // come from this loop, which writes nothing below 0.
  for (int i = 0; i < 25; ++i) {
    ps.position[i] = Vector3f(static_cast<float>(i), 0, 0);
    ps.lifetime[i] = 0.5f * i;
  }
  EXPECT_EQ(CallStaticText("ParticleApi", "Particles", {GetMonoWrapper(&system)}),
            "10:9:4.5|25:24:-7:-7|0:0");
}

TEST_F(ParticlesApiTest, LegacyEmitterAndAnimator) {
  Korva::GameObject& gameObject = MakeObject(nullptr, false);
  auto* emitter =
      static_cast<ParticleEmitter*>(AddComponentByName(gameObject, "EllipsoidParticleEmitter"));
  // The component is asked for by name and cast without a check, so the test stops here if none
  // was made.
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(CallStaticText("ParticleApi", "Emitter", {GetMonoWrapper(emitter)}),
            "0:2.5:True:False");
  EXPECT_FALSE(emitter->IsEmitting());
  auto* animator =
      static_cast<ParticleAnimator*>(AddComponent(gameObject, ParticleAnimator::kClassID));
  EXPECT_EQ(CallStaticText("ParticleApi", "Animator", {GetMonoWrapper(animator)}),
            "KorvaException:  Array needs to contain exactly 5 Colors for colorAnimation.|"
            "NullReferenceException: (null)|5:128.00:1:1:0:51.00");
  EXPECT_EQ(animator->GetAutodestructState(), 1);
}

}  // namespace
