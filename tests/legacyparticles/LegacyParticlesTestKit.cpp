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

using Korva::GameObject;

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
  ReseedSharedRandomGenerators();
  m_Time = NewObject<TimeManager>();
  SetManagerInContext(kTimeManagerSlot, m_Time);
  m_Time->Restart();
  m_Calls = NewObject<DelayedCallManager>();
  SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
  m_Physics = NewObject<PhysicsManager>();
  SetManagerInContext(kPhysicsManagerSlot, m_Physics);
  m_Physics->AwakeFromLoad(kAwakeFromLoad);
}

void LegacyParticlesTest::TearDown() {
  for (SInt32 id : m_Objects)
    if (auto* gameObject = static_cast<GameObject*>(Object::LookupInstanceID(id)))
      DestroyGameObjectHierarchy(*gameObject);
  m_Objects.clear();
  SetManagerInContext(kPhysicsManagerSlot, nullptr);
  DestroyObjectNow(m_Physics);
  SetManagerInContext(kDelayedCallManagerSlot, nullptr);
  DestroyObjectNow(m_Calls);
  SetManagerInContext(kTimeManagerSlot, nullptr);
  DestroyObjectNow(m_Time);
}

GameObject& LegacyParticlesTest::Make(const std::string& name,
                                      std::initializer_list<const char*> components,
                                      const Vector3f& position) {
  GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
  m_Objects.push_back(gameObject.GetInstanceID());
  TransformOf(gameObject).SetPosition(position);
  for (const char* component : components)
    EXPECT_NE(AddComponentByName(gameObject, component), nullptr) << component;
  return gameObject;
}

FakeMonoBehaviour& LegacyParticlesTest::AddScript(
    GameObject& gameObject, const std::string& name, std::set<std::string> messages,
    std::function<void(FakeMonoBehaviour&, const std::string&)> onMessage) {
  m_Scripts.emplace_back();
  FakeScript& script = m_Scripts.back();
  script.name = name;
  script.messageMethods = std::move(messages);
  script.onMessage = std::move(onMessage);
  return AddFakeScriptBehaviour(gameObject, script);
}
