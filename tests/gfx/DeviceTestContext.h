// Test fixture: a surfaceless EGL context of one OpenGL ES version with the engine's device made
// on it, torn down after each test; helpers to read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "gfx/EglHeadlessContext.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"

class DeviceTestContext : public testing::Test {
 protected:
  static constexpr int kSize = 32;
  virtual int GlesVersion() const { return 2; }
  void SetUp() override {
    ASSERT_TRUE(m_Context.Create(GlesVersion(), kSize, kSize)) << m_Context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(GlesVersion()));
    m_Device = &GetGfxDevice();
    m_Device->SetViewport(0, 0, kSize, kSize);
  }
  void TearDown() override {
    ShutdownGfxDevice();
    m_Context.Destroy();
  }
  std::array<uint8_t, 4> Pixel(int x, int y) {
    std::array<uint8_t, 4> p{};
    m_Device->CaptureScreenshot(x, y, 1, 1, p.data());
    return p;
  }
  // Gives the context's framebuffer a 24-bit depth and 8-bit stencil buffer (it has colour only).
  void AttachDepthStencil() {
    const bool es1 = GlesVersion() == 1;
    GLuint rb = 0;
    (es1 ? gGL.GenRenderbuffersOES : gGL.GenRenderbuffers)(1, &rb);
    (es1 ? gGL.BindRenderbufferOES : gGL.BindRenderbuffer)(GL_RENDERBUFFER, rb);
    (es1 ? gGL.RenderbufferStorageOES : gGL.RenderbufferStorage)(
        GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kSize, kSize);
    for (GLenum attachment : {GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_STENCIL_ATTACHMENT)})
      (es1 ? gGL.FramebufferRenderbufferOES : gGL.FramebufferRenderbuffer)(
          GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rb);
  }
  void ClearTo(float r, float g, float b, float a) {
    const float color[4] = {r, g, b, a};
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
  }

  EglHeadlessContext m_Context;
  GfxDevice* m_Device = nullptr;
};

inline std::array<uint8_t, 4> RGBA(int r, int g, int b, int a) {
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
          static_cast<uint8_t>(a)};
}
