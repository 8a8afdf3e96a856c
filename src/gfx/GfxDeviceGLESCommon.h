// What the two OpenGL ES devices share: the render-state objects and the GL state they filter the
// same way through their shadow record (raster and depth state, front face, viewport, scissor, the
// active texture unit, clearing), the recording of immediate-mode vertices, and the buffers' life
// (mesh buffers on the device's list, the one streaming buffer made on first need). State is the
// device's shadow record, with the fields these use; a batch of Vertex records is drawn
// (ImmediateEnd) once it holds more than FlushAfter vertices and ends on a whole primitive;
// MeshBuffer and StreamBuffer are the device's VBO and DynamicVBO kinds, made from the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/RenderStateCache.h"
#include "gfx/VBO.h"

template <class State, class Vertex, size_t FlushAfter, class MeshBuffer, class StreamBuffer>
class GfxDeviceGLESCommon : public GfxDevice {
 public:
  VBO* CreateVBO() override {
    MeshBuffer* vbo = new MeshBuffer(*this);
    m_VBOList.push_back(vbo->GetListNode());
    return vbo;
  }

  void DeleteVBO(VBO* vbo) override {
    if (vbo == nullptr) return;
    vbo->GetListNode().RemoveFromList();
    delete vbo;
  }

  DynamicVBO& GetDynamicVBO() override {
    if (m_DynamicVBO == nullptr) m_DynamicVBO = new StreamBuffer(*this);
    return *m_DynamicVBO;
  }

  DeviceBlendState* CreateBlendState(const GfxBlendState& state) override {
    return m_StateObjects.Blend(state);
  }
  DeviceDepthState* CreateDepthState(const GfxDepthState& state) override {
    return m_StateObjects.Depth(state);
  }
  DeviceStencilState* CreateStencilState(const GfxStencilState& state) override {
    return m_StateObjects.Stencil(state);
  }
  DeviceRasterState* CreateRasterState(const GfxRasterState& state) override {
    return m_StateObjects.Raster(state);
  }

  void SetRasterState(const DeviceRasterState* state) override {
    m_CurrRasterState = state;
    if (state == nullptr) return;
    ApplyRasterStateGL(state->sourceState, m_State.culling, m_State.offsetFactor,
                       m_State.offsetUnits);
  }

  void SetDepthState(const DeviceDepthState* state) override {
    if (state == m_CurrDepthState) return;
    m_CurrDepthState = state;
    if (state == nullptr) return;
    // Disabled switches the test off; Never keeps it on and fails every fragment. The shadow
    // record keeps the GL function, -2 for disabled.
    const int func =
        state->sourceState.depthFunc == kFuncDisabled ? -2 : static_cast<int>(state->glFunc);
    if (func != m_State.depthFunc) {
      if (func == -2) {
        gGL.Disable(GL_DEPTH_TEST);
      } else {
        gGL.DepthFunc(func);
        gGL.Enable(GL_DEPTH_TEST);
      }
      m_State.depthFunc = func;
    }
    if (state->sourceState.depthWrite != m_State.depthWrite) {
      gGL.DepthMask(state->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
      m_State.depthWrite = state->sourceState.depthWrite;
    }
  }

  void SetReverseBackfacing(bool reverse) override {
    if (m_State.userBackfaceMode != reverse) {
      m_State.userBackfaceMode = reverse;
      ApplyFrontFace();
    }
  }

  void SetViewport(int x, int y, int width, int height) override {
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    gGL.Viewport(x, y, width, height);
  }
  void GetViewport(int out[4]) const override {
    std::memcpy(out, m_State.viewport, sizeof m_State.viewport);
  }

  void SetScissorRect(int x, int y, int width, int height) override {
    if (m_State.scissor != 1) {
      gGL.Enable(GL_SCISSOR_TEST);
      m_State.scissor = 1;
    }
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    gGL.Scissor(x, y, width, height);
  }
  void DisableScissor() override {
    if (m_State.scissor != 0) {
      gGL.Disable(GL_SCISSOR_TEST);
      m_State.scissor = 0;
    }
  }
  bool IsScissorEnabled() const override { return m_State.scissor == 1; }
  void GetScissorRect(int out[4]) const override {
    std::memcpy(out, m_State.scissorRect, sizeof m_State.scissorRect);
  }

  // Clears what flags name; colour only where the colour target takes colour (not a depth
  // texture). The write masks clearing needs stay on, and the state objects that set them are
  // applied anew.
  void Clear(unsigned flags, const float color[4], float depth, int stencil) override {
    GLbitfield bits = 0;
    if ((flags & kGfxClearColor) && IsColorTargetWritable()) {
      if (m_State.colorWriteMask != 15) {
        gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_State.colorWriteMask = 15;
        m_CurrBlendState = nullptr;
      }
      gGL.ClearColor(color[0], color[1], color[2], color[3]);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kGfxClearDepth) {
      gGL.DepthMask(GL_TRUE);
      m_State.depthWrite = 1;
      m_CurrDepthState = nullptr;
      gGL.ClearDepthf(depth);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kGfxClearStencil) {
      gGL.ClearStencil(stencil);
      bits |= GL_STENCIL_BUFFER_BIT;
    }
    gGL.Clear(bits);
  }

  void ImmediateBegin(GfxPrimitiveType type) override {
    m_ImmMode = type;
    m_ImmVertices.clear();
  }

  void ImmediateVertex(float x, float y, float z) override {
    const size_t n = m_ImmVertices.size();
    if (n > FlushAfter && ((m_ImmMode == kPrimitiveTriangles && n % 3 == 0) ||
                           (m_ImmMode != kPrimitiveTriangles && n % 4 == 0))) {
      // A strip goes on from its last two vertices, so the flush loses no triangle.
      const bool strip = m_ImmMode == kPrimitiveTriangleStrip;
      Vertex carry[2];
      if (strip) {
        carry[0] = m_ImmVertices[n - 2];
        carry[1] = m_ImmVertices[n - 1];
      }
      const GfxPrimitiveType mode = m_ImmMode;
      ImmediateEnd();
      ImmediateBegin(mode);
      if (strip) m_ImmVertices.insert(m_ImmVertices.end(), carry, carry + 2);
    }
    m_ImmCurrent.vertex[0] = x;
    m_ImmCurrent.vertex[1] = y;
    m_ImmCurrent.vertex[2] = z;
    m_ImmVertices.push_back(m_ImmCurrent);
  }

  void ImmediateNormal(float x, float y, float z) override {
    m_ImmCurrent.normal[0] = x;
    m_ImmCurrent.normal[1] = y;
    m_ImmCurrent.normal[2] = z;
  }

  void ImmediateColor(float r, float g, float b, float a) override {
    const float c[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i) {
      // Written so that NaN (which fails every comparison) becomes 0.
      const float v = c[i] > 0.0f ? (c[i] < 1.0f ? c[i] : 1.0f) : 0.0f;
      m_ImmCurrent.color[i] = static_cast<uint8_t>(v * 255.0f);
    }
  }

  const State& GetState() const { return m_State; }

 protected:
  // The device's tables of GL compare functions and stencil operations, by engine value.
  GfxDeviceGLESCommon(const unsigned* compareGL, const unsigned* stencilOpGL)
      : m_StateObjects(compareGL, stencilOpGL) {}

  // Whether the bound colour target takes colour (a depth texture bound as colour does not).
  virtual bool IsColorTargetWritable() const = 0;

  // Which winding is front: mirrored once by an odd negative scale and once by the user's flag.
  void ApplyFrontFace() {
    gGL.FrontFace(m_State.appBackfaceMode == m_State.userBackfaceMode ? GL_CW : GL_CCW);
  }

  // Makes every mesh buffer's GL objects again on a new context (the streaming buffer is the
  // device's own business: one keeps it, the other makes it again).
  void RecreateMeshBuffers() {
    for (auto it = m_VBOList.begin(); it != m_VBOList.end(); ++it) (*it)->Recreate();
  }

  // The device's destructor calls this where its GL objects go.
  void DeleteStreamBuffer() {
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
  }

  void ActivateTextureUnit(int unit) {
    if (unit != m_State.activeTextureUnit) {
      gGL.ActiveTexture(GL_TEXTURE0 + unit);
      m_State.activeTextureUnit = unit;
    }
  }

  State m_State;
  RenderStateCache m_StateObjects;
  StreamBuffer* m_DynamicVBO = nullptr;
  const DeviceBlendState* m_CurrBlendState = nullptr;
  const DeviceDepthState* m_CurrDepthState = nullptr;
  const DeviceStencilState* m_CurrStencilState = nullptr;
  const DeviceRasterState* m_CurrRasterState = nullptr;

  std::vector<Vertex> m_ImmVertices;
  Vertex m_ImmCurrent{};
  GfxPrimitiveType m_ImmMode = kPrimitiveTriangles;
};
