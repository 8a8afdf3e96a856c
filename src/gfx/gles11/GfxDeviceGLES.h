// The OpenGL ES 1.1 device: sets the fixed-function pipeline directly (render state, matrices,
// lights, material, fog, texture units with GL_COMBINE environments, texgen through texture
// matrices), filtering every call through a cache of what GL holds. It has no GPU programs.
#pragma once

#include <map>
#include <vector>

#include "gfx/GfxDeviceGLESCommon.h"
#include "gfx/gles11/VBOGLES.h"
struct DeviceCaps;

// Cached settings of one texture unit. Fields with values such as -1, 0xFFFFFFFF or 1000000 start
// on a marker outside ordinary settings, so a comparison with a real setting differs and the call
// goes through to GL.
struct TextureUnitStateGLES {
  int texID = -1;
  uint32_t color = 0xFFFFFFFFu, alpha = 0xFFFFFFFFu;
  int texGen = -1;
  Matrix4x4f textureMatrix;
  // A mip bias may be negative, so -1 would be a real setting; the unknown marker sits far outside
  // the useful range instead.
  float bias = 1000000.0f;
  bool identityMatrix = true;
  bool loadedIdentity = false;
  bool enabled = false;
  bool posForTexGen = false, nrmForTexGen = false;
  // Assigning a fresh object resets each field through its own initialiser, so a new field needs
  // only a default to be covered here. The device-wide positionTexGen and normalTexGen words live
  // outside this struct and keep their values.
  void Invalidate() { *this = TextureUnitStateGLES(); }
};

// The device's picture of what GL holds, handed to the base template as its state type and reached
// as m_State. On/off settings are int and not bool because they need a third value: -1 means
// unknown, which equals neither 0 nor 1.
struct DeviceStateGLES {
  unsigned offscreenFramebuffer = 0;
  int depthFunc = -1, depthWrite = -1;
  int blending = -1;
  int srcBlend = -1, destBlend = -1, srcBlendAlpha = -1, destBlendAlpha = -1;
  int alphaFunc = -1;
  float alphaValue = -1.0f;
  int culling = -1;
  bool appBackfaceMode = false, userBackfaceMode = false;
  int normalization = -1;
  int scissor = -1;
  int lighting = -1;
  float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4], ambient[4];
  float matShininess = -1.0f;
  int colorMaterial = -1;
  // Polygon offsets are often small negative numbers such as -1, so the unknown marker is -1000
  // here.
  float offsetFactor = -1000.0f, offsetUnits = -1000.0f;
  int colorWriteMask = -1;
  float color[4];
  // Eight units, matching the eight coordinate pairs of ImmediateVertexGLES. An index must stay
  // within 0 to 7, so raising the unit count means changing both arrays and the vertex size check.
  TextureUnitStateGLES textures[8];
  int activeTextureUnit = -1;
  // Device-wide summaries of the per-unit posForTexGen and nrmForTexGen flags. Non-zero means
  // vertex positions or normals are needed as texture coordinate input, so these words must follow
  // when a unit's flags change.
  uint32_t positionTexGen = 0, normalTexGen = 0;
  // GL accepts neither a negative attenuation nor a spot cutoff of -1000, so these defaults cannot
  // match a light that was really set.
  struct Light {
    int enabled = -1;
    float attenuation = -1.0f;
    float spotAngle = -1000.0f;
  } lights[8];
  int viewport[4] = {0, 0, 0, 0};
  int scissorRect[4] = {0, 0, 0, 0};
  // Borrowed pointers that serve as identities: an equal address tells that the same object was
  // used last, not that its contents are unchanged.
  const TextureCombinersHandle* lastCombiners = nullptr;
  const ShaderLab::PropertySheet* lastSheet = nullptr;
  int stencilRef = -1;
};

// An immediate-mode vertex of the fixed-function device: two coordinates per texture unit.
struct ImmediateVertexGLES {
  float vertex[3];
  float normal[3];
  uint8_t color[4];
  // Only two floats are stored for a unit, so the z taken by ImmediateTexCoord has no slot of its
  // own.
  float texCoords[8][2];
};
// 12 bytes of position, 12 of normal, 4 of colour and 8 * 2 * 4 = 64 of texture coordinates make
// 92. Each member is a multiple of four bytes, so there is no padding; client array strides and
// offsets depend on this.
static_assert(sizeof(ImmediateVertexGLES) == 92, "immediate vertices are 92 bytes");

class GfxDeviceGLES : public GfxDeviceGLESCommon<DeviceStateGLES, ImmediateVertexGLES, 251, GLESVBO,
                                                 DynamicGLESVBO> {
 public:
  GfxDeviceGLES();
  ~GfxDeviceGLES() override;

  void InvalidateState() override;
  void InvalidateTextureCombiners() override;

  void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
  void SetStencilState(const DeviceStencilState* state, int stencilRef) override;

  void SetWorldMatrix(const Matrix4x4f& matrix) override;
  void SetViewMatrix(const Matrix4x4f& matrix) override;
  void SetProjectionMatrix(const Matrix4x4f& matrix) override;
  // Fixed-function GL has a single modelview matrix, while world and view are kept apart here, so
  // a change to either one affects this product.
  void GetWorldViewMatrix(Matrix4x4f& out) override;
  const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
  const Matrix4x4f& GetViewMatrix() const override { return m_View; }
  const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
  void SetNormalizationMode(int mode, bool oddNegativeScale) override;

  void SetColorMaterial(bool lighting, bool separateSpecular, int colorMaterialMode) override;
  void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                   const float emission[4], float shininess) override;
  void SetColor(const float color[4]) override;

  TextureCombinersHandle* CreateTextureCombiners(int count,
                                                 const ShaderLab::ParserTexEnv* stages) override;
  void SetTextureCombiners(TextureCombinersHandle* combiners,
                           const ShaderLab::PropertySheet* sheet) override;
  void SetTexture(int unit, int textureID, TextureDimension dim) override;
  void SetTextureParams(int textureID, TextureDimension dim, int filter, int wrap, int anisoLevel,
                        bool hasMipMap) override;
  void SetTextureBias(int unit, float bias) override;
  void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                           const float matrix[16]) override;
  // Per-renderer property overrides are dropped on this device; the call is accepted and changes
  // nothing.
  void SetMaterialProperties(const RendererPropertyBlock&) override {}

  void SetShaders(GpuProgram* vertexProgram, GpuProgram* fragmentProgram,
                  const ShaderLab::PropertySheet* sheet) override;
  bool IsShaderActive() const override { return false; }

  void DisableLights(int first) override;
  void SetLight(int index, const GfxVertexLight& light) override;
  void SetAmbient(const float color[4]) override;
  void EnableFog(const FogParams& fog) override;
  void DisableFog() override;

  RenderSurfaceHandle CreateRenderColorSurface(int textureID, int width, int height, int format,
                                               unsigned flags) override;
  RenderSurfaceHandle CreateRenderDepthSurface(int textureID, int width, int height,
                                               int depthFormat, unsigned flags) override;
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
  bool SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                        int face = 0) override;
  RenderSurfaceHandle GetActiveRenderColorSurface() override;
  RenderSurfaceHandle GetActiveRenderDepthSurface() override;
  int GetDefaultRTFormat() const override;
  // A request for an HDR format gets the ordinary default, so callers must not count on extra
  // range or precision.
  int GetDefaultHDRRTFormat() const override { return GetDefaultRTFormat(); }

  void UploadTexture2D(int textureID, TextureDimension dim, const uint8_t* data, int dataSize,
                       int width, int height, int format, int mipCount,
                       int masterTextureLimit) override;
  void UploadTextureSubData2D(int textureID, const uint8_t* data, int dataSize, int mipLevel, int x,
                              int y, int width, int height, int format) override;
  void UploadTextureCube(int, const uint8_t*, int, int, int, int, int) override;
  void DeleteTexture(int textureID) override;

  // The answer is constant, so callers cannot use it to detect an open frame on this device.
  bool IsInsideFrame() const override { return false; }
  void FinishRendering() override;

  void ImmediateTexCoordAll(float x, float y, float z) override;
  void ImmediateTexCoord(int unit, float x, float y, float z) override;
  void ImmediateEnd() override;

  bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
  bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX,
                     int destY) override;
  void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                             int width, int height) override;

  void BeforeDrawCall(bool immediateMode) override;

  bool IsPositionRequiredForTexGenUnit(int unit) const override;
  bool IsNormalRequiredForTexGenUnit(int unit) const override;
  // Tests the whole word, so one unit in need of positions is enough;
  // IsPositionRequiredForTexGenUnit answers for a single unit.
  bool IsPositionRequiredForTexGen() const override { return m_State.positionTexGen != 0; }
  bool IsNormalRequiredForTexGen() const override { return m_State.normalTexGen != 0; }

  void ResetDevice() override;

  // The framebuffer object render textures draw into, made on first need.
  unsigned GetOffscreenFramebuffer();

 private:
  bool IsColorTargetWritable() const override;
  void RefreshTexGenMasks(int unit);
  void ApplyCombiner(int unit, uint32_t color, uint32_t alpha);

  Matrix4x4f m_World, m_View, m_Projection;

  // Sixteen-bit indices reach vertices 0 to 65535, which at four vertices a quad allows at most
  // 16384 quads in one draw.
  std::vector<uint16_t> m_QuadIndices;
};

// Fills the capability record for OpenGL ES 1.1 from the current context.
void InitCapsGLES(DeviceCaps& caps);
GfxDeviceGLES* CreateGfxDeviceGLES();

// What the pass's stage at index says about itself, for the device's refusal checks: the
// combiner words and the dimension of its texture property. Installed by the shader language.
struct TextureStageDescription {
  // Zero words and a 2D dimension are what a caller sees for fields the describing function leaves
  // alone.
  uint32_t colorCombine = 0;
  uint32_t alphaCombine = 0;
  int dimension = kTexDim2D;
};
using DescribeTextureStageFunc = bool (*)(const ShaderLab::ParserTexEnv* stages, int index,
                                          TextureStageDescription* out);
// A plain function pointer carries no context of its own, so the installed function has to work
// from the stages and index it is given.
void SetDescribeTextureStageFunc(DescribeTextureStageFunc func);

// Fixed-function client arrays on OpenGL ES 1.1 (the buffers of this device use them).
void SetupClientArraysGLES(GfxDevice& device, const ChannelBindings& channels,
                           void* const channelPointers[kShaderChannelCount], int stride,
                           uint32_t missingChannels);
// Array enables outlast a draw call in GL. One left on would be fetched by the next draw through
// whatever pointer it last had.
void DisableClientArraysGLES();
