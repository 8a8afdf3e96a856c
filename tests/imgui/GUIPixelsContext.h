// The real device that a GUI pixel test draws with: an EGL context of one OpenGL ES version with
// the engine's device on it, the built-in textures and shaders, the screen's size and a fresh
// GUI drawing state. Stop() releases what belongs to the device (the GUI's text meshes and
// materials, the parsed built-in shaders, the fixed-function programs, the built-in textures), so
// that the next test's device starts clean.
#pragma once

#include <gtest/gtest.h>

#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "imgui/GUIClip.h"
#include "imgui/GUIDrawing.h"
#include "imgui/TextMeshGenerator2.h"
#include "platform/ScreenManager.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Shader.h"
#include "text/BuiltinShaderMaterial.h"
#include "textures/BuiltinTextures.h"

class GUIPixelsContext {
 public:
  testing::AssertionResult Start(int glesVersion, int width, int height) {
    if (!m_Context.Create(glesVersion, width, height))
      return testing::AssertionFailure() << m_Context.GetError();
    gGraphicsCaps.Reset();
    if (!InitializeGfxDevice(glesVersion))
      return testing::AssertionFailure() << "no device for OpenGL ES " << glesVersion;
    InitializeBuiltinTextures();
    Shader::ReloadAllShaders();
    InitScreenManager();
    GetScreenManager().SetWidthHeight(width, height);
    GetGUIDrawingState() = GUIDrawingState();
    return testing::AssertionSuccess();
  }

  void Stop() {
    GetGUIClipState().EndThroughException();
    TextMeshGenerator2::CleanupAll();
    CleanupGUIDrawing();
    DestroyParsedBuiltinShaders();
    ResetFixedFunctionProgramCachesGLES20();
    CleanupBuiltinTextures();
    ShutdownGfxDevice();
    m_Context.Destroy();
  }

 private:
  EglHeadlessContext m_Context;
};
