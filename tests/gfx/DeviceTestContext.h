// Test fixture: a surfaceless EGL context of one OpenGL ES version with the engine's device made
// on it, torn down after each test; helpers to read pixels back, and a quad mesh to draw.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "gfx/EglHeadlessContext.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VBO.h"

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

// A quad mesh of one colour in separate streams, two triangles.
struct QuadMesh {
  float positions[4][3];
  uint8_t colors[4][4];
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  // A quad from (x0, y0) to (x1, y1), one colour.
  QuadMesh(float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b) {
    const float p[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    std::memcpy(positions, p, sizeof p);
    for (auto& c : colors) {
      c[0] = r;
      c[1] = g;
      c[2] = b;
      c[3] = 255;
    }
  }
  VertexBufferData Vertices() {
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = positions;
    data.channels[kShaderChannelColor] = colors;
    data.vertexCount = 4;
    return data;
  }
  IndexBufferData Indices() {
    IndexBufferData data;
    data.indices = indices;
    data.count = 6;
    return data;
  }
};
