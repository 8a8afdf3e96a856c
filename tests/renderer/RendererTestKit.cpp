/*
 * Builds the small world that the renderer tests run in. A static initializer starts the object
 * model with the engine's classes and two test classes. SetUp then installs a fresh scene, and
 * Make adds objects that each carry a transform, a renderer and a listener. Visibility messages
 * reach the listener through registered callbacks, which append names that tests collect with
 * TakeEvents. TearDown undoes this in reverse, with the objects going before the scene.
 */
#include "RendererTestKit.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "animation/AnimationClasses.h"
#include "baseclasses/MessageHandler.h"
#include "graphics/GraphicsClasses.h"
#include "renderer/RendererClasses.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"
#include "shaders/ShadersClasses.h"

IMPLEMENT_OBJECT_CLASS(TestRenderer, false)
IMPLEMENT_OBJECT_CLASS(VisibilityListener, false)

namespace {

// One function is generated per message, with the recorded name fixed as a template argument. That
// argument must have static storage, hence the named arrays below instead of string literals.
template <const char* Name>
void Record(Object* receiver, int, MessageData&) {
  // The cast holds because InitializeClass registers these callbacks for the listener's class ID
  // only.
  auto& listener = *static_cast<VisibilityListener*>(receiver);
  listener.events.push_back(Name);
  if (listener.action) {
    auto action = listener.action;  // the action may destroy the listener
    action(Name);
  }
}
constexpr char kVisible[] = "visible";
constexpr char kInvisible[] = "invisible";
constexpr char kWillRender[] = "willrender";

void RegisterTestClasses() {
  RegisterGraphicsClasses();
  RegisterAnimationClasses();
  RegisterShadersClasses();
  RegisterRendererClasses();
  Object::RegisterClassCallbacks(
      TestRenderer::kClassID,
      [] {
        TestRenderer::RegisterClass();
        RegisterObjectTransferFunctions<TestRenderer>();
      },
      nullptr, nullptr);
  Object::RegisterClassCallbacks(VisibilityListener::kClassID, &VisibilityListener::RegisterClass,
                                 &VisibilityListener::InitializeClass, nullptr);
}

// Kept only for its initializer, which runs the setup before the tests start.
[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&RegisterTestClasses);

}  // namespace

void VisibilityListener::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnBecameVisible, &Record<kVisible>);
  RegisterMessageCallback(kClassID, kOnBecameInvisible, &Record<kInvisible>);
  RegisterMessageCallback(kClassID, kOnWillRenderObject, &Record<kWillRender>);
}

void RendererTest::SetUp() {
  scene = NewObject<Korva::Scene>();
  SetManagerInContext(kSceneSlot, scene);
}

void RendererTest::TearDown() {
  // A test may have destroyed some of its objects already, so only living ones are destroyed here.
  for (auto& object : objects)
    if (IsAlive(*object)) Destroy(*object);
  objects.clear();
  // Processes the update list while the scene is still installed; the slot is then cleared before
  // the scene is destroyed.
  UpdateAllRenderers();
  SetManagerInContext(kSceneSlot, nullptr);
  DestroyObjectNow(scene);
}

RenderedObject& RendererTest::Make(const Vector3f& position, bool active, bool wantsWillRender) {
  // Each object is allocated on its own, so references returned earlier stay valid when the vector
  // grows.
  objects.emplace_back(new RenderedObject());
  RenderedObject& object = *objects.back();
  object.gameObject = NewObject<Korva::GameObject>();
  object.gameObject->SetName("Object");
  object.transform = NewObject<Transform>();
  object.transform->Reset();
  object.transform->SetLocalPosition(position);
  object.gameObject->AttachComponent(*object.transform);
  object.renderer = NewObject<TestRenderer>();
  object.gameObject->AttachComponent(*object.renderer);
  object.listener = NewObject<VisibilityListener>();
  object.listener->wantsWillRender = wantsWillRender;
  object.gameObject->AttachComponent(*object.listener);
  object.instanceID = object.gameObject->GetInstanceID();
  // Activation comes after all components are attached, so the listener is there when the
  // supported messages are worked out. An inactive object is left for the test to wake.
  if (active) {
    object.gameObject->Activate();
    object.gameObject->UpdateSupportedMessages();
  }
  return object;
}

bool RendererTest::IsAlive(const RenderedObject& object) const {
  // The stored pointer is compared but not followed, so this also works after the object is gone.
  // That is why Make keeps a copy of the ID.
  return Object::LookupInstanceID(object.instanceID) == object.gameObject;
}

void RendererTest::Destroy(RenderedObject& object) { DestroySceneObjectNow(*object.gameObject); }

std::vector<std::string> RendererTest::TakeEvents(RenderedObject& object) {
  std::vector<std::string> events;
  // The swap empties the listener, so the next call returns only newer events.
  events.swap(object.listener->events);
  return events;
}

CullingParameters BoxCullingParameters(float half) {
  CullingParameters p;
  const Vector3f normals[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                               Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
  // Each normal points inwards and a point is inside while normal · point + d is not negative.
  // With half 10, a point at x = 100 gives -100 + 10 = -90 on the second plane and is outside.
  for (int i = 0; i < 6; ++i) {
    p.planes[i].normal = normals[i];
    p.planes[i].d = half;
  }
  p.planeCount = 6;
  for (float& d : p.layerCullDistances) d = half;
  p.layerCullMode = kLayerCullPlanar;
  return p;
}
