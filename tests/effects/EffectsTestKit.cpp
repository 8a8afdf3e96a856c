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

using Korva::GameObject;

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

[[maybe_unused]] const bool g_Environment =
    StartObjectModelForBinary(&ReplaceClasses, &InitializeGameObjectUtility);

}  // namespace

void EffectsTest::SetUp() {
  m_Time = NewObject<TimeManager>();
  SetManagerInContext(kTimeManagerSlot, m_Time);
  m_Time->Restart();
  m_Calls = NewObject<DelayedCallManager>();
  SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
  m_Physics = NewObject<PhysicsManager>();
  SetManagerInContext(kPhysicsManagerSlot, m_Physics);
  m_Physics->AwakeFromLoad(kAwakeFromLoad);
  m_RenderManager = NewObject<RenderManager>();
  SetManagerInContext(kRenderManagerSlot, m_RenderManager);
  m_Scene = NewObject<Korva::Scene>();
  SetManagerInContext(kSceneSlot, m_Scene);
}

void EffectsTest::TearDown() {
  for (SInt32 id : m_Objects)
    if (auto* gameObject = static_cast<GameObject*>(Object::LookupInstanceID(id)))
      DestroyGameObjectHierarchy(*gameObject);
  m_Objects.clear();
  SetManagerInContext(kSceneSlot, nullptr);
  DestroyObjectNow(m_Scene);
  SetManagerInContext(kRenderManagerSlot, nullptr);
  DestroyObjectNow(m_RenderManager);
  SetManagerInContext(kPhysicsManagerSlot, nullptr);
  DestroyObjectNow(m_Physics);
  SetManagerInContext(kDelayedCallManagerSlot, nullptr);
  DestroyObjectNow(m_Calls);
  SetManagerInContext(kTimeManagerSlot, nullptr);
  DestroyObjectNow(m_Time);
}

GameObject& EffectsTest::Make(const std::string& name,
                              std::initializer_list<const char*> components,
                              const Vector3f& position) {
  GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
  m_Objects.push_back(gameObject.GetInstanceID());
  gameObject.QueryComponent<Transform>()->SetPosition(position);
  for (const char* component : components)
    EXPECT_NE(AddComponentByName(gameObject, component), nullptr) << component;
  return gameObject;
}
