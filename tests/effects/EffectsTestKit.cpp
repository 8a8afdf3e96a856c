/*
 * Gives each effects test a working object model with live managers. A static initializer starts
 * the model with the class registrations here, and the fixture then installs its managers before
 * each test and clears them after it.
 */
#include "EffectsTestKit.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "camera/CameraClasses.h"
#include "dynamics/DynamicsClasses.h"
#include "effects/EffectsClasses.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/GraphicsClasses.h"
#include "input/InputClasses.h"
#include "lighting/LightingClasses.h"
#include "renderer/RendererClasses.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "settings/SettingsClasses.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

namespace {

void ReplaceClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
  RegisterGraphicsClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterSettingsClasses();
  RegisterRendererClasses();
  RegisterCameraClasses();
  RegisterLightingClasses();
  RegisterDynamicsClasses();
  RegisterEffectsClasses();
}

// Runs during static initialization, before main starts a test. Only the call matters; nothing
// reads the constant, hence maybe_unused.
[[maybe_unused]] const bool g_Environment =
    StartObjectModelForBinary(&ReplaceClasses, &InitializeGameObjectUtility);

}  // namespace

void EffectsTest::SetUp() {
  m_Time = m_Made.InstallManager<TimeManager>(kTimeManagerSlot);
  m_Time->Restart();
  m_Calls = m_Made.InstallManager<DelayedCallManager>(kDelayedCallManagerSlot);
  m_Physics = m_Made.InstallManager<PhysicsManager>(kPhysicsManagerSlot);
  m_Physics->AwakeFromLoad(kAwakeFromLoad);
  m_RenderManager = m_Made.InstallManager<RenderManager>(kRenderManagerSlot);
  m_Scene = m_Made.InstallManager<Korva::Scene>(kSceneSlot);
}

// GoogleTest builds a new fixture object for each test, so the manager pointers need no reset
// after the clear.
void EffectsTest::TearDown() { m_Made.Clear(); }
