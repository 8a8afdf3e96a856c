// Cameras on scene objects for the camera tests, over a render manager and a scene registry in
// their slots, with a recording listener for the camera messages.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "gfx/EglHeadlessContext.h"
#include "graphics/Transform.h"
#include "renderer/Renderer.h"
#include "renderer/Scene.h"
#include "resources/ResourceHosts.h"

class Shader;
namespace Korva {
class Material;
}

// Records "OnPreCull", "OnPreRender", "OnPostRender" and "OnWillRenderObject" (with the camera's
// name) into a shared log, and runs an optional action inside each.
class CameraListener : public Korva::Component {
  DECLARE_OBJECT_CLASS(CameraListener, Korva::Component, 216)
 public:
  CameraListener(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
  static void InitializeClass();
  static std::vector<std::string>& Log();
  UInt32 GetSupportedMessages() override {
    return wantsWillRender ? static_cast<UInt32>(Korva::kSupportsWillRenderObject) : 0u;
  }
  bool wantsWillRender = false;

  std::function<void(const std::string&)> action;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

struct CameraObject {
  Korva::GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Camera* camera = nullptr;
  Renderer* renderer = nullptr;
  CameraListener* listener = nullptr;
};

class CameraTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  CameraObject& MakeCamera(const std::string& name, float depth = 0, bool active = true);
  // A scene object with a stand-in renderer (no bounds of its own) and a listener.
  CameraObject& MakeRendered(const std::string& name, const Vector3f& position);
  void Destroy(CameraObject& object);

  RenderManager* manager = nullptr;
  Korva::Scene* scene = nullptr;
  std::vector<std::unique_ptr<CameraObject>> cameras;
};

// The camera kit on the OpenGL ES 2.0 device of a surfaceless EGL context, size pixels square,
// with the render manager's window covering it; temporaries and program caches go at the end.
class GLES2CameraTest : public CameraTest {
 protected:
  explicit GLES2CameraTest(int size) : m_Size(size) {}
  void SetUp() override;
  void TearDown() override;
  std::array<int, 4> Pixel(int x, int y);

  const int m_Size;
  EglHeadlessContext m_Context;
};

// Built-in shaders made from shader text: while it lives, the built-in resource lookup finds
// each provided shader under its resource name ("Internal-BlitCopy.shader", ...).
class BuiltinShaderStorage : public AssetStorage {
 public:
  BuiltinShaderStorage();
  ~BuiltinShaderStorage() override;
  // The material made for the shader text (its shader is the resource); owned by the storage.
  Korva::Material* Provide(const char* resourceName, const char* shaderText);
  SInt32 GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID) override;
  bool ReloadFromDisk(Object*) override { return false; }
  void UnloadNonDirtyStreams() override {}

 private:
  std::vector<std::pair<SInt32, SInt32>> m_FileToInstance;
  std::vector<Korva::Material*> m_Materials;
};

// An OpenGL ES 2.0 program (vertex and fragment in one "!!GLES" text) around a fragment body
// that can read `uv` (texture coordinate 0) and `_MainTex`; drawn without depth test or write.
std::string TexturedPassShader(const char* name, const char* fragmentBody);
