/*
 * Hands the test binary's object model start-up a callback that registers the real classes, and
 * gives each physics test its managers on a clock moved by hand. SetUp installs the time manager
 * and then the physics manager, Step drives both from m_Now, and TearDown clears what the test
 * made before it checks that the scene is empty.
 */
#include "DynamicsTestSupport.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "dynamics/DynamicsClasses.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "input/InputClasses.h"
#include "mesh/MeshClasses.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "terrain/TerrainClasses.h"

namespace {

void ReplaceDynamicsClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
  RegisterGraphicsClasses();
  RegisterMeshClasses();
  RegisterTerrainClasses();
  RegisterDynamicsClasses();
}

// Nothing reads this value; it exists so that the call runs during static initialisation.
[[maybe_unused]] const bool g_Environment =
    StartObjectModelForBinary(&ReplaceDynamicsClasses, &InitializeGameObjectUtility);

}  // namespace

void DynamicsTest::SetUp() {
  ASSERT_NE(GetPhysicsSDK(), nullptr);
  m_Time = m_Made.InstallManager<TimeManager>(kTimeManagerSlot);
  m_Time->SetFixedDeltaTime(kFixedDelta);
  m_Time->Restart();
  m_Physics = m_Made.InstallManager<PhysicsManager>(kPhysicsManagerSlot);
  m_Physics->AwakeFromLoad(kAwakeFromLoad);
}

void DynamicsTest::TearDown() {
  m_Made.Clear();
  // Every test leaves an empty scene behind.
  EXPECT_EQ(Scene().getNbActors(), 0u);
  EXPECT_EQ(Scene().getNbJoints(), 0u);
}

std::vector<std::string> DynamicsTest::Names(const FakeMonoBehaviour& behaviour) {
  std::vector<std::string> names;
  for (const FakeMonoBehaviour::Received& received : behaviour.GetReceived())
    names.push_back(received.message);
  return names;
}

void DynamicsTest::Step(int count) {
  for (int i = 0; i < count; ++i) {
    // The total is kept across calls because AdvanceTo takes an absolute time, not a delta.
    m_Now += kFixedDelta;
    m_Time->AdvanceTo(m_Now);
    while (m_Time->NextFixedStep()) m_Physics->FixedUpdate();
  }
}
