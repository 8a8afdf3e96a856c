/*
 * Sets up what the camera tests run in: the registered engine classes, fixtures with a render
 * manager and a scene, and shaders that stand in for built-in resources. MakeCamera and
 * MakeRendered build game objects that carry a CameraListener, whose handlers write to one shared
 * log and then run an action chosen by the test. CameraTest clears the log and installs the
 * managers in SetUp, and takes all of it down in the opposite order. GLES2CameraTest wraps an
 * OpenGL ES 2.0 context and device around that.
 */
#include "CameraTestKit.h"

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/MessageHandler.h"
#include "camera/CameraClasses.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/GraphicsClasses.h"
#include "lighting/LightingClasses.h"
#include "renderer/RendererClasses.h"
#include "resources/BuiltinResourceManager.h"
#include "serialize/TransferFunctions.h"
#include "settings/SettingsClasses.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Material.h"
#include "shaders/ShadersClasses.h"
#include "textures/RenderBufferManager.h"
#include "textures/TexturesClasses.h"

IMPLEMENT_OBJECT_CLASS(CameraListener, false)

namespace {

// One function is generated per message, because the callback's parameters do not carry the name
// that goes into the log.
template <const char* Name>
void Record(Object* receiver, int, MessageData&) {
  auto& listener = *static_cast<CameraListener*>(receiver);
  CameraListener::Log().push_back(std::string(listener.GetName()) + "." + Name);
  if (listener.action) {
    // Runs a copy, so the action may replace or clear listener.action while it is executing.
    auto action = listener.action;
    action(Name);
  }
}
// Named arrays are needed because a string literal can't be a template argument.
constexpr char kPreCull[] = "OnPreCull";
constexpr char kPreRender[] = "OnPreRender";
constexpr char kPostRender[] = "OnPostRender";
constexpr char kWillRender[] = "OnWillRenderObject";

void RegisterTestClasses() {
  RegisterGraphicsClasses();
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterRendererClasses();
  RegisterSettingsClasses();
  RegisterLightingClasses();
  RegisterCameraClasses();
  Object::RegisterClassCallbacks(CameraListener::kClassID, &CameraListener::RegisterClass,
                                 &CameraListener::InitializeClass, nullptr);
}

// The variable exists for its initializer, which runs during static initialisation and hands over
// the registration function.
[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&RegisterTestClasses);

}  // namespace

std::vector<std::string>& CameraListener::Log() {
  // Built on first use, so it does not depend on the order in which globals are initialised.
  static std::vector<std::string> log;
  return log;
}

void CameraListener::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnPreCull, &Record<kPreCull>);
  RegisterMessageCallback(kClassID, kOnPreRender, &Record<kPreRender>);
  RegisterMessageCallback(kClassID, kOnPostRender, &Record<kPostRender>);
  RegisterMessageCallback(kClassID, kOnWillRenderObject, &Record<kWillRender>);
}

void CameraTest::SetUp() {
  manager = NewObject<RenderManager>();
  SetManagerInContext(kRenderManagerSlot, manager);
  scene = NewObject<Korva::Scene>();
  SetManagerInContext(kSceneSlot, scene);
  CameraListener::Log().clear();
}

// The game objects go first, while the scene and the manager they are registered with still exist.
// Each slot is emptied before its object is destroyed, so the context never points at a dead
// manager.
void CameraTest::TearDown() {
  for (auto& c : cameras)
    if (Object::LookupInstanceID(c->gameObject->GetInstanceID()) == c->gameObject) Destroy(*c);
  cameras.clear();
  SetManagerInContext(kSceneSlot, nullptr);
  DestroyObjectNow(scene);
  SetManagerInContext(kRenderManagerSlot, nullptr);
  DestroyObjectNow(manager);
}

CameraObject& CameraTest::MakeCamera(const std::string& name, float depth, bool active) {
  // Each entry is allocated on its own, so references returned earlier stay valid when the list
  // grows.
  cameras.emplace_back(new CameraObject());
  CameraObject& c = *cameras.back();
  c.gameObject = NewObject<Korva::GameObject>();
  c.gameObject->SetName(name.c_str());
  c.transform = NewObject<Transform>();
  c.transform->Reset();
  c.gameObject->AttachComponent(*c.transform);
  c.camera = NewObject<Camera>();
  c.camera->Reset();
  c.camera->SetDepth(depth);
  c.gameObject->AttachComponent(*c.camera);
  c.listener = NewObject<CameraListener>();
  c.gameObject->AttachComponent(*c.listener);
  // Activation waits until the depth is set and all components are attached. With active false the
  // caller can change more before activating the object itself.
  if (active) c.gameObject->Activate();
  return c;
}

// Builds an object without a camera. It goes into the same list as the cameras, so TearDown
// destroys it too.
CameraObject& CameraTest::MakeRendered(const std::string& name, const Vector3f& position) {
  cameras.emplace_back(new CameraObject());
  CameraObject& c = *cameras.back();
  c.gameObject = NewObject<Korva::GameObject>();
  c.gameObject->SetName(name.c_str());
  c.transform = NewObject<Transform>();
  c.transform->Reset();
  c.transform->SetLocalPosition(position);
  c.gameObject->AttachComponent(*c.transform);
  c.renderer = static_cast<Renderer*>(
      Object::CreateObjectOfClass(26, 0, kMemBaseObject, kCreateObjectLocked));
  c.gameObject->AttachComponent(*c.renderer);
  c.listener = NewObject<CameraListener>();
  // Set before the listener is attached and before the supported messages are refreshed at the
  // end, so both steps already see the wish for OnWillRenderObject.
  c.listener->wantsWillRender = true;
  c.gameObject->AttachComponent(*c.listener);
  c.gameObject->Activate();
  c.gameObject->UpdateSupportedMessages();
  return c;
}

void CameraTest::Destroy(CameraObject& c) { DestroySceneObjectNow(*c.gameObject); }

void GLES2CameraTest::SetUp() {
  ASSERT_TRUE(m_Context.Create(2, m_Size, m_Size)) << m_Context.GetError();
  gGraphicsCaps.Reset();
  ASSERT_TRUE(InitializeGfxDevice(2));
  CameraTest::SetUp();
  // Uses the surface size for the window as well, so Pixel takes the same coordinates as the
  // cameras.
  manager->SetWindowRectangles(Rectf(0, 0, float(m_Size), float(m_Size)));
}

void GLES2CameraTest::TearDown() {
  CameraTest::TearDown();
  // Render buffers and cached programs are released while the device and its context still exist,
  // since GL objects can be deleted only through a living context.
  GetRenderBufferManager().Cleanup();
  ResetFixedFunctionProgramCachesGLES20();
  ShutdownGfxDevice();
  m_Context.Destroy();
}

std::array<int, 4> GLES2CameraTest::Pixel(int x, int y) {
  // Starts at zero, so a capture that writes nothing reads as 0, 0, 0, 0.
  uint8_t p[4] = {};
  GetGfxDevice().CaptureScreenshot(x, y, 1, 1, p);
  return {p[0], p[1], p[2], p[3]};
}

BuiltinShaderStorage::BuiltinShaderStorage() {
  // Installed before the resources are initialised, so lookups made there come to this object.
  // Nothing has been provided yet, so they get 0.
  SetAssetStorage(this);
  GetBuiltinResourceManager().InitializeResources();
}

BuiltinShaderStorage::~BuiltinShaderStorage() {
  for (Korva::Material* material : m_Materials) {
    // Fetched before the material is destroyed, because the material is the only way to its
    // shader.
    Shader* shader = material->GetShader();
    DestroyObjectNow(material);
    if (shader != nullptr) DestroyObjectNow(shader);
  }
  SetAssetStorage(nullptr);
  GetBuiltinResourceManager().Reset();
}

// Makes a material from the text and files its shader under the ID of each built-in resource with
// the given name. A name that matches no row adds no mapping, but the material is still returned.
// The storage keeps ownership, so callers must not destroy the result.
Korva::Material* BuiltinShaderStorage::Provide(const char* resourceName, const char* shaderText) {
  Korva::Material* material = Korva::Material::CreateMaterialFromShaderText(shaderText, 0);
  m_Materials.push_back(material);
  for (const BuiltinResource& row : GetBuiltinResourceManager().GetResources())
    if (std::string(row.name) == resourceName)
      m_FileToInstance.emplace_back(row.fileID, material->GetShader()->GetInstanceID());
  // Run again so that the manager can pick up the mapping just added.
  GetBuiltinResourceManager().InitializeResources();
  return material;
}

// Ignores the path and goes by the file ID alone. The first match wins, so providing a name twice
// keeps the earlier shader here; an unknown ID gives 0.
SInt32 BuiltinShaderStorage::GetInstanceIDFromPathAndFileID(const std::string&, SInt32 localID) {
  for (const auto& [file, instance] : m_FileToInstance)
    if (file == localID) return instance;
  return 0;
}

// Wraps a fragment body in a complete one-pass shader. The body becomes the inside of main() and
// may use _MainTex and uv: "gl_FragColor = texture2D(_MainTex, uv);" shows the texture unchanged.
// Culling and depth are switched off, so neither facing nor earlier depth hides the result. The
// line breaks around the #ifdef and #endif lines must stay, because a preprocessor directive needs
// a line of its own.
std::string TexturedPassShader(const char* name, const char* fragmentBody) {
  return std::string("Shader \"") + name +
         "\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass {"
         " Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
         "#ifdef VERTEX\n"
         "attribute vec4 _glesVertex;\n"
         "attribute vec4 _glesMultiTexCoord0;\n"
         "uniform mat4 glstate_matrix_mvp;\n"
         "varying highp vec2 uv;\n"
         "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;"
         " uv = _glesMultiTexCoord0.xy; }\n"
         "#endif\n"
         "#ifdef FRAGMENT\n"
         "uniform sampler2D _MainTex;\n"
         "varying highp vec2 uv;\n"
         "void main() { " +
         fragmentBody +
         " }\n"
         "#endif\n"
         "\" } } } } }";
}
