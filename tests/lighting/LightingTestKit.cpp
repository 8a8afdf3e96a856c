/*
 * Builds the scene that the lighting tests run in. Object classes are registered during static
 * initialisation, before any test; SetUp then puts fresh render settings in the manager slot, and
 * the lights made later work with the light manager those settings own. Scene objects are
 * remembered by instance id, so TearDown can clean up whatever a test has left.
 */
#include "LightingTestKit.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "graphics/GraphicsClasses.h"
#include "lighting/LightingClasses.h"
#include "math/Quaternionf.h"
#include "renderer/RendererClasses.h"
#include "shaders/ShadersClasses.h"
#include "textures/TexturesClasses.h"

namespace {

void RegisterTestClasses() {
  RegisterGraphicsClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterRendererClasses();
  RegisterLightingClasses();
}

// Runs as a static initialiser, and ahead of gNodeRenderer because it is defined first.
[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&RegisterTestClasses);

NodeRenderer gNodeRenderer;

}  // namespace

void LightingTest::SetUp() {
  settings = NewObject<RenderSettings>();
  settings->Reset();
  SetManagerInContext(kRenderSettingsSlot, settings);
  lights = &settings->GetLightManager();
}

void LightingTest::TearDown() {
  // An object the test already destroyed is no longer found by its id and is skipped. Objects go
  // before the settings, which own the light manager.
  for (SInt32 id : objects) {
    auto* go = dynamic_cast<Korva::GameObject*>(Object::LookupInstanceID(id));
    if (go != nullptr) DestroySceneObjectNow(*go);
  }
  objects.clear();
  SetManagerInContext(kRenderSettingsSlot, nullptr);
  DestroyObjectNow(settings);
}

Light& LightingTest::MakeLight(int type, const Vector3f& position, float intensity,
                               const ColorRGBAf& color) {
  Korva::GameObject* go = NewObject<Korva::GameObject>();
  objects.push_back(go->GetInstanceID());
  Transform* transform = NewObject<Transform>();
  transform->Reset();
  transform->SetLocalPosition(position);
  go->AttachComponent(*transform);
  Light* light = NewObject<Light>();
  light->Reset();
  // Type, colour and intensity are in place before the object is activated.
  light->SetType(type);
  light->SetColor(color);
  light->SetIntensity(intensity);
  go->AttachComponent(*light);
  go->Activate();
  light->TransformChanged();
  return *light;
}

void LightingTest::AimLight(Light& light, float xDegrees, float yDegrees) {
  Transform* t = light.QueryComponent<Transform>();
  t->SetLocalRotation(EulerToQuaternion(
      Vector3f(xDegrees * 3.14159265f / 180.0f, yDegrees * 3.14159265f / 180.0f, 0)));
  // The rotation is set on the transform, so the light is told of it by hand.
  light.TransformChanged();
}

VisibleNode LightingTest::MakeNode(const Vector3f& position, float halfSize) {
  VisibleNode node;
  node.transformInfo.worldMatrix.SetTranslate(position);
  node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(halfSize, halfSize, halfSize));
  node.transformInfo.worldAABB = AABB(position, Vector3f(halfSize, halfSize, halfSize));
  node.transformInfo.invScale = 1.0f;
  // All nodes share this one renderer: changing its layer changes it for each of them.
  node.renderer = &gNodeRenderer;
  return node;
}

void LightingTest::DestroyLight(Light& light) { DestroySceneObjectNow(*light.GetGameObjectPtr()); }
