/*
 * Registers the engine classes the tests need once per binary, then builds and tears down a
 * graphics device, render manager and scene around each test. The Make functions create scene
 * objects by component name and note their instance IDs in a shared list, which TearDown walks
 * backwards. Drawn elements report through one static log that SetUp empties, so a test sees only
 * its own draws.
 */
#include "GUILayerTestKit.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "camera/CameraClasses.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/GraphicsClasses.h"
#include "guilayer/GUILayerClasses.h"
#include "lighting/LightingClasses.h"
#include "renderer/RendererClasses.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"
#include "serialize/TransferFunctions.h"
#include "settings/SettingsClasses.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "text/TextClasses.h"
#include "textures/TexturesClasses.h"

IMPLEMENT_OBJECT_CLASS(RecordingElement, false)

namespace {

// The initializer runs for its side effect during static initialization; the variable itself is
// never read.
[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(
    [] {
      RegisterGraphicsClasses();
      RegisterTexturesClasses();
      RegisterShadersClasses();
      RegisterRendererClasses();
      RegisterSettingsClasses();
      RegisterLightingClasses();
      RegisterCameraClasses();
      RegisterTextClasses();
      RegisterGUILayerClasses();
      Object::RegisterClassCallbacks(RecordingElement::kClassID,
                                     &RegisterClassWithTransfer<RecordingElement>, nullptr,
                                     nullptr);
    },
    &InitializeGameObjectUtility);

}  // namespace

std::vector<std::string>& RecordingElement::Log() {
  // One log serves all elements, so entries from different cameras and elements keep their drawing
  // order.
  static std::vector<std::string> log;
  return log;
}

void RecordingElement::RenderGUIElement(const Rectf& cameraRect) {
  // The cast drops the fraction, so a width of 32.0 logs as "32" and a test can compare plain
  // strings.
  Log().push_back(std::string(GetName()) + "@" +
                  std::to_string(static_cast<int>(cameraRect.width)));
}

void GUILayerTest::SetUp() {
  // The context comes first because the GLES device needs a current one to make its calls.
  ASSERT_TRUE(context.Create(2, kWidth, kHeight)) << context.GetError();
  gGraphicsCaps.Reset();
  ASSERT_TRUE(InitializeGfxDevice(2));
  Shader::ReloadAllShaders();
  manager = NewObject<RenderManager>();
  SetManagerInContext(kRenderManagerSlot, manager);
  scene = NewObject<Korva::Scene>();
  SetManagerInContext(kSceneSlot, scene);
  manager->SetWindowRectangles(Rectf(0, 0, kWidth, kHeight));
  RecordingElement::Log().clear();
}

void GUILayerTest::TearDown() {
  // IDs are kept instead of pointers because a test may destroy an object itself; the lookup then
  // has to give null, and the entry is skipped.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (auto* go = dynamic_cast<Korva::GameObject*>(Object::LookupInstanceID(*it)))
      DestroyGameObjectHierarchy(*go);
  objects.clear();
  // Queued removes of the destroyed elements leave the list for the next test.
  if (GUIElementList* list = GetGUIElementList()) list->ApplyPending();
  // Each slot is emptied before its object is destroyed, so a lookup through the slot cannot
  // return a dangling pointer.
  SetManagerInContext(kSceneSlot, nullptr);
  DestroyObjectNow(scene);
  SetManagerInContext(kRenderManagerSlot, nullptr);
  DestroyObjectNow(manager);
  // Programs made for this context are not valid in the next test's.
  ResetFixedFunctionProgramCachesGLES20();
  // The device goes before the context, since releasing GL resources needs the context still
  // alive.
  ShutdownGfxDevice();
  context.Destroy();
}

Camera& GUILayerTest::MakeCamera(const std::string& name, float depth) {
  // The trailing nullptr ends the variable-length list of component names.
  Korva::GameObject& go = CreateGameObject(name, "Transform", "Camera", "GUILayer", nullptr);
  objects.push_back(go.GetInstanceID());
  auto& camera = *go.QueryComponent<Camera>();
  camera.SetDepth(depth);
  camera.SetClearFlags(Camera::kClearSolidColor);
  camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
  return camera;
}

GUIElement* GUILayerTest::MakeElementOfClass(const char* className, const Vector3f& position) {
  Korva::GameObject& go = CreateGameObject(className, "Transform", className, nullptr);
  objects.push_back(go.GetInstanceID());
  go.QueryComponent<Transform>()->SetLocalPosition(position);
  // The cast is unchecked, so className must name a class derived from GUIElement, and the T given
  // to MakeElement must match it.
  return static_cast<GUIElement*>(go.QueryComponent(Object::StringToClassID(className)));
}

std::array<int, 4> GUILayerTest::Pixel(int x, int y) {
  uint8_t p[4] = {};
  GetGfxDevice().CaptureScreenshot(x, y, 1, 1, p);
  // Channels are widened to int so that a failed comparison prints numbers instead of characters.
  return {p[0], p[1], p[2], p[3]};
}
