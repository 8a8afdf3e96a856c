// The GUI layer tests' fixture: the object model with the camera, text and GUI layer classes,
// an OpenGL ES 2.0 device on a surfaceless EGL context with a render manager and scene
// registry in their slots, scene objects made by component name, and a GUI element that
// records the camera rectangles it is drawn with.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "baseclasses/GameObject.h"
#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "gfx/EglHeadlessContext.h"
#include "graphics/Transform.h"
#include "guilayer/GUIElement.h"
#include "renderer/Scene.h"

// Appends "<name>@<camera width>" to a shared log when drawn; its screen rectangle is set.
class RecordingElement : public GUIElement {
  DECLARE_OBJECT_CLASS(RecordingElement, GUIElement, 216)
 public:
  RecordingElement(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}
  static std::vector<std::string>& Log();
  void RenderGUIElement(const Rectf& cameraRect) override;
  Rectf GetScreenRect(const Rectf&) override { return rect; }
  Rectf rect;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

class GUILayerTest : public testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;
  void SetUp() override;
  void TearDown() override;

  // A camera with a GUI layer clearing to black over the whole window.
  Camera& MakeCamera(const std::string& name, float depth = 0);
  // An active object with a Transform and the named component; its Transform at position.
  template <class T>
  T& MakeElement(const char* className, const Vector3f& position) {
    return *static_cast<T*>(MakeElementOfClass(className, position));
  }
  GUIElement* MakeElementOfClass(const char* className, const Vector3f& position);
  std::array<int, 4> Pixel(int x, int y);

  RenderManager* manager = nullptr;
  Korva::Scene* scene = nullptr;
  std::vector<SInt32> objects;
  EglHeadlessContext context;
  LogCapture log;
};
