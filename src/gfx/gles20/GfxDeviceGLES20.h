// The OpenGL ES 2.0 device: keeps a shadow of GL state so redundant calls are skipped, turns the
// render-state objects into GL calls, and emulates fixed-function transform, lighting, fog,
// texture combiners and alpha test by recording them and choosing a GLSL program at each draw.
#pragma once

#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "gfx/GfxDeviceGLESCommon.h"
#include "gfx/gles20/FixedFunctionStateGLES20.h"
#include "gfx/gles20/ProgramUniformCacheGLES20.h"
#include "gfx/gles20/VBOGLES20.h"
struct DeviceCaps;

struct TextureUnitStateGLES20 {
  int texID = 0;
  TextureDimension texDim = kTexDimNone;
  uint32_t color = 0xFFFFFFFFu, alpha = 0xFFFFFFFFu;  // combiner words of the pass
  float texEnvColor[4] = {-1, -1, -1, -1};
  int texGen = -1;
  Matrix4x4f textureMatrix;
  float bias = 1000000.0f;
  bool identityMatrix = true;
  bool posForTexGen = false, nrmForTexGen = false;
  // Back to the reset values; keepID false also forgets the bound texture.
  void Invalidate();
};

struct TransformStateGLES20 {
  Matrix4x4f worldMatrix, viewMatrix, projectionMatrix, worldViewMatrix;
  Matrix4x4f mvpMatrix;  // projection × world-view, while kMVPDirty is clear
  enum {
    kWorldDirty = 1,
    kViewDirty = 2,
    kProjDirty = 4,
    kWorldViewDirty = kWorldDirty | kViewDirty,
    kMVPDirty = 8  // set with any of the three
  };
  unsigned dirtyFlags = kWorldDirty | kViewDirty | kProjDirty | kMVPDirty;
  void Invalidate();
  // Refreshes worldView when world or view changed.
  const Matrix4x4f& GetWorldViewMatrix();
  // Refreshes the model-view-projection product when world, view or projection changed: the
  // passes of one object share it.
  const Matrix4x4f& GetMVPMatrix();
};

struct DeviceStateGLES20 {
  unsigned auxFramebuffer = 0;
  int depthFunc = -1, depthWrite = -1;
  int blending = -1;
  int srcBlend = -1, destBlend = -1, srcBlendAlpha = -1, destBlendAlpha = -1;
  int blendOp = -1, blendOpAlpha = -1;
  int alphaFunc = -1;
  float alphaValue = -1.0f;
  int culling = -1;
  bool appBackfaceMode = false, userBackfaceMode = false;
  int normalization = -1;
  int scissor = -1;
  bool lighting = false, separateSpecular = false;
  float matDiffuse[4] = {}, matAmbient[4] = {}, matSpecular[4] = {}, matEmissive[4] = {},
        ambient[4] = {};
  float matShininess = -1.0f;
  int colorMaterial = -1;
  float offsetFactor = -1000.0f, offsetUnits = -1000.0f;
  int colorWriteMask = -1;
  float color[4] = {};
  TextureUnitStateGLES20 textures[8];
  int textureCount = 0;
  int activeTextureUnit = -1;
  uint32_t positionTexGen = 0, normalTexGen = 0;
  int vertexLightCount = 0;
  int vertexLightTypes[8];
  TransformStateGLES20 transform;
  bool vertexColorsPresent = true;
  int viewport[4] = {0, 0, 0, 0};
  int scissorRect[4] = {0, 0, 0, 0};
  GpuProgram* activeGpuProgram = nullptr;
  const ShaderLab::PropertySheet* activeGpuProgramSheet = nullptr;
  int activeProgramName = -1;
  int stencilRef = -1;
};

// An immediate-mode vertex of the programmable device: three coordinates per texture unit.
struct ImmediateVertexGLES20 {
  float vertex[3];
  float normal[3];
  uint8_t color[4];
  float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexGLES20) == 124, "immediate vertices are 124 bytes");

class GfxDeviceGLES20 : public GfxDeviceGLESCommon<DeviceStateGLES20, ImmediateVertexGLES20, 2043,
                                                   GLES2VBO, DynamicGLES2VBO> {
 public:
  GfxDeviceGLES20();
  ~GfxDeviceGLES20() override;

  void InvalidateState() override;

  void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
  void SetStencilState(const DeviceStencilState* state, int stencilRef) override;

  void SetWorldMatrix(const Matrix4x4f& matrix) override;
  void SetViewMatrix(const Matrix4x4f& matrix) override;
  void SetProjectionMatrix(const Matrix4x4f& matrix) override;
  void GetWorldViewMatrix(Matrix4x4f& out) override;
  const Matrix4x4f& GetWorldMatrix() const override { return m_State.transform.worldMatrix; }
  const Matrix4x4f& GetViewMatrix() const override { return m_State.transform.viewMatrix; }
  const Matrix4x4f& GetProjectionMatrix() const override {
    return m_State.transform.projectionMatrix;
  }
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
  void SetMaterialProperties(const RendererPropertyBlock& block) override;

  bool GetPassSetupRecord(PassSetupRecord& record) const override;
  bool PassSetupMatches(const PassSetupRecord& record) const override;
  void SetShaders(GpuProgram* vertexProgram, GpuProgram* fragmentProgram,
                  const ShaderLab::PropertySheet* sheet) override;
  bool IsShaderActive() const override { return m_State.activeGpuProgram != nullptr; }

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

  void UploadTexture2D(int textureID, TextureDimension dim, const uint8_t* data, int dataSize,
                       int width, int height, int format, int mipCount,
                       int masterTextureLimit) override;
  void UploadTextureSubData2D(int textureID, const uint8_t* data, int dataSize, int mipLevel, int x,
                              int y, int width, int height, int format) override;
  void UploadTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize,
                         int size, int format, int mipCount) override;
  void DeleteTexture(int textureID) override;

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
  void SetVertexColorsPresent(bool present) override { m_State.vertexColorsPresent = present; }

  bool IsPositionRequiredForTexGenUnit(int unit) const override;
  bool IsNormalRequiredForTexGenUnit(int unit) const override;
  bool IsPositionRequiredForTexGen() const override;
  bool IsNormalRequiredForTexGen() const override;

  void ResetDevice() override;
  int GetDefaultRTFormat() const override;
  int GetDefaultHDRRTFormat() const override { return GetDefaultRTFormat(); }

  // glUseProgram only when the name differs from the cached one.
  void SetCurrentGLProgram(unsigned program);
  // Uniform uploads to the current program: glUniform{1-4}fv by components (1 to 4), and
  // glUniformMatrix3fv or 4fv by size (3 or 4). A value the program already holds (the last one
  // it was given here) is not sent again. What each program holds is forgotten when it is linked
  // again or deleted (ForgetProgramUniforms) and by InvalidateState (a lost context, GL used
  // behind the device).
  void SetUniformVector(int location, int components, const float* value);
  void SetUniformMatrix(int location, int size, const float* value);
  void ForgetProgramUniforms(unsigned program);
  // Forgets what every program holds: their next uploads all reach GL.
  void ForgetAllProgramUniforms();
  // Framebuffer object generated on first need (with render-to-texture support).
  unsigned GetAuxiliaryFramebuffer();
  // The fixed-function key the next draw would use (also what BeforeDrawCall builds).
  FixedFunctionStateGLES20 BuildFixedFunctionState() const;
  // The quad index buffer object (1024 quads) immediate-mode quads draw through.
  unsigned GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }
  // Number of state objects of each kind (blend, depth, stencil, raster).
  size_t GetStateObjectCount(int kind) const;

 private:
  bool IsColorTargetWritable() const override;
  void RefreshTexGenMasks(int unit);
  void UploadBuiltinMatrices();
  // The record's fields (PassSetupFieldsGLES20) into fields; false where no record is kept.
  bool FillPassSetupFields(void* fields) const;
  void UploadRendererProperties();

  RendererPropertyBlock m_PropertyBlock;
  // The program and sheet the current same-pass run's first draw set up.
  const GpuProgram* m_RunProgram = nullptr;
  const ShaderLab::PropertySheet* m_RunSheet = nullptr;
  // The values each program was given, by GL program name; the current program's entry.
  std::unordered_map<unsigned, ProgramUniformCacheGLES20> m_ProgramUniforms;
  ProgramUniformCacheGLES20* m_CurrentUniforms = nullptr;
  std::vector<uint16_t> m_QuadIndices;
  unsigned m_QuadIndexBuffer = 0;
};

// glUniform{1-4}fv (components 1 to 4) and glUniformMatrix3fv or 4fv (size 3 or 4) of one value,
// straight to GL: for programs used without the ES 2.0 device.
void SendUniformVectorGLES20(int location, int components, const float* value);
void SendUniformMatrixGLES20(int location, int size, const float* value);

// Fills the capability record for OpenGL ES 2.0 from the current context.
void InitCapsGLES20(DeviceCaps& caps);
// Probe, then the device (the set-up's ES 2.0 branch).
GfxDeviceGLES20* CreateGfxDeviceGLES20();
