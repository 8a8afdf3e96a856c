// A graphics device that draws nothing and records what textures ask of it: uploads (with
// a copy of the bytes), sampling parameters and deletions. Installed as the process-wide device
// while it lives.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "gfx/GfxDevice.h"
#include "math/Matrix4x4f.h"

// Tests read the public members directly. The vectors grow in call order until the test clears
// them, while single values such as the viewport keep just the latest call. Setters with empty
// bodies drop their arguments, so the matching getters do not reflect them.
class FakeGfxDevice : public GfxDevice {
 public:
  struct Upload {
    // For cube uploads masterTextureLimit holds the size of one face's data instead; check cube
    // before reading it.
    int textureID, dimension, dataSize, width, height, format, mipCount, masterTextureLimit;
    std::vector<uint8_t> bytes;
    bool cube;
  };
  struct Params {
    int textureID, dimension, filter, wrap, aniso;
    bool hasMipMap;
  };

  // Fakes do not stack: the destructor sets the process-wide device to null rather than to the one
  // installed before, so keep one alive at a time.
  FakeGfxDevice() { SetGfxDevice(this); }
  ~FakeGfxDevice() override { SetGfxDevice(nullptr); }

  std::vector<Upload> uploads;
  std::vector<Params> params;
  std::vector<int> deleted;
  // The fixed-function lights set (index, light) in order, the last DisableLights index and the
  // last ambient colour.
  std::vector<std::pair<int, GfxVertexLight>> setLights;
  // Stays at -1 until DisableLights is called, which tells "not called" apart from index 0.
  int lightsDisabledFrom = -1;
  float ambient[4] = {0, 0, 0, 0};
  int uploads3D = 0;

  void SetTextureParams(int textureID, TextureDimension dim, int filter, int wrap, int aniso,
                        bool hasMipMap) override {
    // The braces fill Params in declaration order, so reordering its fields means reordering this
    // list too.
    params.push_back({textureID, dim, filter, wrap, aniso, hasMipMap});
  }
  void UploadTexture2D(int textureID, TextureDimension dim, const uint8_t* data, int dataSize,
                       int width, int height, int format, int mipCount,
                       int masterTextureLimit) override {
    // Copies dataSize bytes, so the test can inspect them after the caller frees or reuses its
    // buffer. All dataSize bytes must be readable.
    uploads.push_back({textureID, dim, dataSize, width, height, format, mipCount,
                       masterTextureLimit, std::vector<uint8_t>(data, data + dataSize), false});
  }
  void UploadTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize,
                         int size, int format, int mipCount) override {
    // The single size fills both width and height, and faceDataSize goes into the
    // masterTextureLimit slot. A cube of size 4 is recorded as 4 by 4 with cube set.
    uploads.push_back({textureID, kTexDimCUBE, dataSize, size, size, format, mipCount, faceDataSize,
                       std::vector<uint8_t>(data, data + dataSize), true});
  }
  void UploadTexture3D(int textureID, const uint8_t* data, int dataSize, int width, int height,
                       int depth, int format, int mipCount) override {
    ++uploads3D;
    // The base class's own handling still runs after the call is counted; this override adds no
    // entry to uploads itself.
    GfxDevice::UploadTexture3D(textureID, data, dataSize, width, height, depth, format, mipCount);
  }
  // Partial updates leave no trace in uploads, so a test cannot observe them here.
  void UploadTextureSubData2D(int, const uint8_t*, int, int, int, int, int, int, int) override {}
  void DeleteTexture(int textureID) override { deleted.push_back(textureID); }
  bool ReadbackImage(ImageView&, int, int, int, int, int, int) override { return false; }
  // The three matrix getters return a reference to the same member, whatever was passed to the
  // matrix setters. The reference is valid only while the device lives.
  const Matrix4x4f& GetWorldMatrix() const override { return m_Identity; }
  const Matrix4x4f& GetViewMatrix() const override { return m_Identity; }
  const Matrix4x4f& GetProjectionMatrix() const override { return m_Identity; }
  // A reference return leaves no null to answer with, so code that reaches for the dynamic VBO
  // ends the test process at once.
  DynamicVBO& GetDynamicVBO() override { std::abort(); }

  // Render surfaces are plain records; binding and viewports are remembered.
  int defaultRTFormat = 0, defaultHDRFormat = 2;
  int viewport[4] = {0, 0, 0, 0};
  // Each entry is x, y, width, height; the surfaces involved are not kept.
  std::vector<std::vector<int>> grabs;
  // These are copies of the handles last bound and do not keep a surface alive.
  RenderSurfaceHandle activeColor, activeDepth;
  int GetDefaultRTFormat() const override { return defaultRTFormat; }
  int GetDefaultHDRRTFormat() const override { return defaultHDRFormat; }
  RenderSurfaceHandle CreateRenderColorSurface(int textureID, int width, int height, int format,
                                               unsigned flags) override {
    return MakeSurface(textureID, width, height, format, flags, true);
  }
  RenderSurfaceHandle CreateRenderDepthSurface(int textureID, int width, int height,
                                               int depthFormat, unsigned flags) override {
    return MakeSurface(textureID, width, height, depthFormat, flags, false);
  }
  // The active handles are compared while the surface still exists and are cleared if they match,
  // so the getters do not hand out a deleted surface. The caller's handle is reset as well, but
  // other copies of it still point to freed memory.
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override {
    if (surface == activeColor) activeColor.Reset();
    if (surface == activeDepth) activeDepth.Reset();
    delete surface.object;
    surface.Reset();
  }
  // Reads colors[0] whatever the count says, so colors must point to at least one handle. The
  // comparison has to come before the assignments, or the result would be false for each call.
  // Binding the same pair twice returns false the second time.
  bool SetRenderTargets(int, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int) override {
    const bool changed = !(colors[0] == activeColor) || !(depth == activeDepth);
    activeColor = colors[0];
    activeDepth = depth;
    return changed;
  }
  RenderSurfaceHandle GetActiveRenderColorSurface() override { return activeColor; }
  RenderSurfaceHandle GetActiveRenderDepthSurface() override { return activeDepth; }
  void SetViewport(int x, int y, int width, int height) override {
    viewport[0] = x, viewport[1] = y, viewport[2] = width, viewport[3] = height;
  }
  // The caller's array needs room for four ints: x, y, width, height, all zero until a viewport is
  // set.
  void GetViewport(int out[4]) const override {
    for (int i = 0; i < 4; ++i) out[i] = viewport[i];
  }
  void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int x, int y, int width,
                             int height) override {
    grabs.push_back({x, y, width, height});
  }

  // Every other slot does nothing.
  void InvalidateState() override {}
  void Clear(unsigned, const float*, float, int) override {}
  // The state creators return null, and the setters below ignore their arguments, so passing that
  // null back has no effect on this device.
  DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return nullptr; }
  DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return nullptr; }
  DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; }
  DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return nullptr; }
  void SetBlendState(const DeviceBlendState*, float) override {}
  void SetRasterState(const DeviceRasterState*) override {}
  void SetDepthState(const DeviceDepthState*) override {}
  void SetStencilState(const DeviceStencilState*, int) override {}
  void SetReverseBackfacing(bool) override {}
  void SetWorldMatrix(const Matrix4x4f&) override {}
  void SetViewMatrix(const Matrix4x4f&) override {}
  void SetProjectionMatrix(const Matrix4x4f&) override {}
  void GetWorldViewMatrix(Matrix4x4f&) override {}
  void SetNormalizationMode(int, bool) override {}
  void SetColorMaterial(bool, bool, int) override {}
  void SetMaterial(const float*, const float*, const float*, const float*, float) override {}
  void SetColor(const float*) override {}
  void SetScissorRect(int, int, int, int) override {}
  void DisableScissor() override {}
  // The empty braces give false, so scissoring reads as off even after SetScissorRect.
  bool IsScissorEnabled() const override { return {}; }
  // Leaves the caller's array as it was, so values found there afterwards are the caller's own.
  void GetScissorRect(int*) const override {}
  TextureCombinersHandle* CreateTextureCombiners(int, const ShaderLab::ParserTexEnv*) override {
    // Empty braces are a null pointer for this return type.
    return {};
  }
  void SetTextureCombiners(TextureCombinersHandle*, const ShaderLab::PropertySheet*) override {}
  void SetTexture(int, int, TextureDimension) override {}
  void SetTextureBias(int, float) override {}
  void SetTextureTransform(int, TextureDimension, TexGenMode, bool, const float*) override {}
  void SetMaterialProperties(const RendererPropertyBlock&) override {}
  void SetShaders(GpuProgram*, GpuProgram*, const ShaderLab::PropertySheet*) override {}
  bool IsShaderActive() const override { return {}; }
  // Keeps the index and does not touch setLights, so lights recorded earlier stay listed even if
  // their index is disabled.
  void DisableLights(int first) override { lightsDisabledFrom = first; }
  void SetLight(int index, const GfxVertexLight& light) override {
    // The light is stored by value. Setting index 0 twice gives two entries, so the list is a
    // history and not the current state of each light.
    setLights.push_back({index, light});
  }
  void SetAmbient(const float* color) override {
    // Copies four floats, so color must point to at least four.
    for (int i = 0; i < 4; ++i) ambient[i] = color[i];
  }
  void EnableFog(const FogParams&) override {}
  void DisableFog() override {}
  // Code under test gets no vertex buffer from this device and must cope with null.
  VBO* CreateVBO() override { return nullptr; }
  void DeleteVBO(VBO*) override {}
  void FinishRendering() override {}
  void ImmediateVertex(float, float, float) override {}
  void ImmediateNormal(float, float, float) override {}
  void ImmediateColor(float, float, float, float) override {}
  void ImmediateTexCoordAll(float, float, float) override {}
  void ImmediateTexCoord(int, float, float, float) override {}
  void ImmediateBegin(GfxPrimitiveType) override {}
  void ImmediateEnd() override {}
  // Reports failure and leaves the pixel buffer unwritten.
  bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return {}; }
  void BeforeDrawCall(bool) override {}
  bool IsPositionRequiredForTexGenUnit(int) const override { return {}; }
  bool IsNormalRequiredForTexGenUnit(int) const override { return {}; }
  bool IsPositionRequiredForTexGen() const override { return {}; }
  bool IsNormalRequiredForTexGen() const override { return {}; }
  void ResetDevice() override {}

 private:
  // Serves both colour and depth surfaces, which differ in the color flag; for depth, format holds
  // the depth format. The record is allocated with new and the device keeps no list of them, so
  // each surface needs its own DestroyRenderSurface call to be freed.
  static RenderSurfaceHandle MakeSurface(int textureID, int width, int height, int format,
                                         unsigned flags, bool color) {
    auto* surface = new RenderSurfaceBase();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->format = format;
    surface->flags = flags;
    surface->colorSurface = color;
    return RenderSurfaceHandle(surface);
  }
  Matrix4x4f m_Identity;
};
