/*
 * Builds the object model for the test binary during static initialisation and gives each test its
 * own managers. The initialiser of g_Environment hands over the class registration and the
 * GameObjectUtility start-up; SetUp then puts time, delayed-call and physics managers in their
 * slots through m_Made, and TearDown clears m_Made.
 */
#include "LegacyParticlesTestKit.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "camera/CameraClasses.h"
#include "dynamics/DynamicsClasses.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "input/InputClasses.h"
#include "legacyparticles/LegacyParticlesClasses.h"
#include "math/Rand.h"
#include "renderer/RendererClasses.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "shaders/ShadersClasses.h"

namespace {

void ReplaceClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
  RegisterGraphicsClasses();
  RegisterShadersClasses();
  RegisterRendererClasses();
  RegisterCameraClasses();
  RegisterDynamicsClasses();
  RegisterLegacyParticlesClasses();
}

[[maybe_unused]] const bool g_Environment =
    StartObjectModelForBinary(&ReplaceClasses, &InitializeGameObjectUtility);

}  // namespace

void LegacyParticlesTest::SetUp() {
  // Keeps a test's random draws from depending on which tests ran before it.
  ReseedSharedRandomGenerators();
  m_Time = m_Made.InstallManager<TimeManager>(kTimeManagerSlot);
  m_Time->Restart();
  m_Calls = m_Made.InstallManager<DelayedCallManager>(kDelayedCallManagerSlot);
  m_Physics = m_Made.InstallManager<PhysicsManager>(kPhysicsManagerSlot);
  m_Physics->AwakeFromLoad(kAwakeFromLoad);
}

void LegacyParticlesTest::TearDown() { m_Made.Clear(); }
