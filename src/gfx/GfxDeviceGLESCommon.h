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
    m_DrawDepthFunc = func;
    m_DrawDepthWrite = state->sourceState.depthWrite ? 1 : 0;
    SendDepthState(func, m_DrawDepthWrite);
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
    if (m_DeferDepthClears) {
      ClearDeferringDepth(flags, color, depth, stencil);
      return;
    }
    GLbitfield bits = 0;
    if ((flags & kGfxClearColor) && IsColorTargetWritable()) {
      PrepareColorClear(color);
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

  // With m_DeferDepthClears on, a clear of only depth and stencil waits until something reads
  // or writes them, a later clear of the same buffers over as much replaces it, and a draw
  // whose depth test cannot fail runs with the test off. Every camera clears depth before it
  // draws, while the overlay and label cameras draw nothing that tests against anything but
  // that clear: on a software rasteriser each clear is a pass over the whole depth buffer and
  // each test a read of it, for a result known beforehand. What reaches the colour buffer is
  // the same fragment for fragment. A clear still waiting when the frame is shown waits on into
  // the next frame, whose first camera clears colour and depth together over it (nothing shows
  // depth). The device calls PrepareDepthForDraw before each draw, FlushPendingDepthClear before
  // the target changes or the stencil state changes, and DropPendingDepthClear when GL's state
  // is lost.
  void PrepareDepthForDraw(bool lines) {
    if (!m_DeferDepthClears) return;
    const int func = m_DrawDepthFunc, write = m_DrawDepthWrite;
    if (func == -1 || write == -1) {  // the draw takes GL's depth state as it stands
      FlushPendingDepthClear();
      m_DepthKnown = false;
      return;
    }
    bool passes = write == 0 && (func == -2 || func == GL_ALWAYS);
    // A buffer cleared to the far end everywhere the draw can reach passes every fragment of
    // LEQUAL (window depth never exceeds 1); a depth offset or a line's rasterisation are not
    // worth reasoning about.
    if (!passes && write == 0 && func == GL_LEQUAL && m_DepthKnown && m_KnownDepth >= 1.0f &&
        !lines && m_State.offsetFactor == 0.0f && m_State.offsetUnits == 0.0f &&
        CoversDrawRegion(m_KnownDepthRect))
      passes = true;
    if (passes && !m_StencilTestOn) {
      if (m_State.depthFunc != -2) {
        gGL.Disable(GL_DEPTH_TEST);
        m_State.depthFunc = -2;
      }
      return;
    }
    FlushPendingDepthClear();
    SendDepthState(func, write);
    if (write && func != -2) m_DepthKnown = false;
  }

  // A colour clear writes every channel whatever the blend state's mask, which is sent again at
  // the next draw.
  void PrepareColorClear(const float color[4]) {
    if (m_State.colorWriteMask != 15) {
      gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      m_State.colorWriteMask = 15;
      m_CurrBlendState = nullptr;
    }
    gGL.ClearColor(color[0], color[1], color[2], color[3]);
  }

  // Sends the depth function (-2: the test off) and write mask GL does not already hold.
  void SendDepthState(int func, int write) {
    if (func != m_State.depthFunc) {
      if (func == -2) {
        gGL.Disable(GL_DEPTH_TEST);
      } else {
        gGL.DepthFunc(func);
        gGL.Enable(GL_DEPTH_TEST);
      }
      m_State.depthFunc = func;
    }
    if (write != m_State.depthWrite) {
      gGL.DepthMask(write ? GL_TRUE : GL_FALSE);
      m_State.depthWrite = write;
    }
  }

  // Issues the depth and stencil clear that waits, over the region it was given.
  void FlushPendingDepthClear() {
    if (m_PendingClear.bits == 0) return;
    const PendingDepthClear p = m_PendingClear;
    m_PendingClear.bits = 0;
    const bool scissored = p.region[2] >= 0;
    const int scissorWas = m_State.scissor;
    int rectWas[4];
    std::memcpy(rectWas, m_State.scissorRect, sizeof rectWas);
    if (scissored)
      SetScissorRect(p.region[0], p.region[1], p.region[2], p.region[3]);
    else
      DisableScissor();
    if (p.bits & GL_DEPTH_BUFFER_BIT) {
      if (m_State.depthWrite != 1) {
        gGL.DepthMask(GL_TRUE);
        m_State.depthWrite = 1;
      }
      gGL.ClearDepthf(p.depth);
    }
    if (p.bits & GL_STENCIL_BUFFER_BIT) gGL.ClearStencil(p.stencil);
    gGL.Clear(p.bits);
    if (scissorWas == 1) {
      if (!scissored || std::memcmp(rectWas, p.region, sizeof rectWas) != 0)
        SetScissorRect(rectWas[0], rectWas[1], rectWas[2], rectWas[3]);
    } else if (scissorWas == 0) {
      DisableScissor();
    } else {
      m_State.scissor = -1;  // unknown before: the next scissor call sets GL again
      std::memcpy(m_State.scissorRect, rectWas, sizeof rectWas);
    }
  }

  // GL's buffers or state are gone (a new context): the clear that waited goes with them. The
  // depth state the next draw asks for stays what it was.
  void DropPendingDepthClear() {
    m_PendingClear.bits = 0;
    m_DepthKnown = false;
  }

  // A new context: GL's depth test is off and writes depth, as a draw there would find it.
  void DepthStateAtGLDefaults() {
    m_DrawDepthFunc = -2;
    m_DrawDepthWrite = 1;
    m_StencilTestOn = false;
  }

  // The target changes: what was cleared must be in it before, and nothing is known of the next.
  void LeaveDepthTarget() {
    FlushPendingDepthClear();
    m_DepthKnown = false;
  }

  void SetStencilTestOn(bool on) {
    if (on) FlushPendingDepthClear();
    m_StencilTestOn = on;
  }

  bool m_DeferDepthClears = false;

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

  // The depth state the next draw asks for (-1 unknown; the function -2 for disabled).
  int m_DrawDepthFunc = -1, m_DrawDepthWrite = -1;

 private:
  // A clear region: the scissor rectangle at the clear, or {0, 0, -1, -1} for the whole target.
  struct PendingDepthClear {
    GLbitfield bits = 0;
    float depth = 1.0f;
    int stencil = 0;
    int region[4] = {0, 0, -1, -1};
  };

  void ClearRegion(int out[4]) const {
    if (m_State.scissor == 1) {
      std::memcpy(out, m_State.scissorRect, sizeof m_State.scissorRect);
    } else {
      out[0] = out[1] = 0;
      out[2] = out[3] = -1;
    }
  }

  // Whether region a holds all of region b.
  static bool RegionCovers(const int a[4], const int b[4]) {
    if (a[2] < 0) return true;
    if (b[2] < 0) return false;
    return a[0] <= b[0] && a[1] <= b[1] && a[0] + a[2] >= b[0] + b[2] && a[1] + a[3] >= b[1] + b[3];
  }

  // Fragments lie inside the viewport, and inside the scissor rectangle when it is on.
  bool CoversDrawRegion(const int region[4]) const {
    if (region[2] < 0) return true;
    if (m_State.scissor == 1 && RegionCovers(region, m_State.scissorRect)) return true;
    return RegionCovers(region, m_State.viewport);
  }

  void ClearDeferringDepth(unsigned flags, const float color[4], float depth, int stencil) {
    GLbitfield later = 0;
    if (flags & kGfxClearDepth) later |= GL_DEPTH_BUFFER_BIT;
    if (flags & kGfxClearStencil) later |= GL_STENCIL_BUFFER_BIT;
    int region[4];
    ClearRegion(region);
    // The clear that waits is replaced when this one clears at least its buffers over at least
    // its region; else it goes first.
    if (later != 0 && m_PendingClear.bits != 0) {
      if ((later & m_PendingClear.bits) == m_PendingClear.bits &&
          RegionCovers(region, m_PendingClear.region))
        m_PendingClear.bits = 0;
      else
        FlushPendingDepthClear();
    }
    // As an immediate clear leaves GL's depth writes on, the next draw without a depth state of
    // its own writes depth.
    if (flags & kGfxClearDepth) {
      m_CurrDepthState = nullptr;
      if (m_DrawDepthFunc != -1) m_DrawDepthWrite = 1;
      m_DepthKnown = true;
      m_KnownDepth = depth;
      std::memcpy(m_KnownDepthRect, region, sizeof region);
    }
    if ((flags & kGfxClearColor) && IsColorTargetWritable()) {
      // Colour with depth and stencil as one clear, as before.
      PrepareColorClear(color);
      GLbitfield bits = GL_COLOR_BUFFER_BIT | later;
      if (later & GL_DEPTH_BUFFER_BIT) {
        if (m_State.depthWrite != 1) {
          gGL.DepthMask(GL_TRUE);
          m_State.depthWrite = 1;
        }
        gGL.ClearDepthf(depth);
      }
      if (later & GL_STENCIL_BUFFER_BIT) gGL.ClearStencil(stencil);
      gGL.Clear(bits);
      return;
    }
    if (later == 0) return;
    m_PendingClear.bits = later;
    m_PendingClear.depth = depth;
    m_PendingClear.stencil = stencil;
    std::memcpy(m_PendingClear.region, region, sizeof region);
  }

  PendingDepthClear m_PendingClear;
  // Since the last depth clear of the bound target nothing wrote depth: every pixel of the
  // region holds m_KnownDepth.
  bool m_DepthKnown = false;
  float m_KnownDepth = 1.0f;
  int m_KnownDepthRect[4] = {0, 0, -1, -1};
  bool m_StencilTestOn = false;

 protected:
  std::vector<Vertex> m_ImmVertices;
  Vertex m_ImmCurrent{};
  GfxPrimitiveType m_ImmMode = kPrimitiveTriangles;
};
