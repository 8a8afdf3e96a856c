// GfxDevice: the one interface through which the engine reaches the GPU (render state, the
// transform matrices, fixed-function lighting, material and fog, texture units, GPU programs,
// vertex buffers, render targets, frames, immediate mode and read-back). The base class holds
// what both OpenGL ES devices share: built-in shader values, fog, frame statistics, batching,
// skinning and the texture-ID counter. Exactly one device exists; reach it through GetGfxDevice.
#pragma once

#include <cstdint>
#include <vector>

#include "containers/LinkedList.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/VBO.h"
#include "math/Matrix4x4f.h"

class GfxDevice;
class GpuProgram;
class ImageView;
class RenderTexture;
struct SkinMeshInfo;
namespace ShaderLab {
class PropertySheet;
struct ParserTexEnv;
}  // namespace ShaderLab

enum GfxDeviceRenderer { kGfxRendererOpenGLES = 7, kGfxRendererOpenGLES20 = 8 };

// What a fixed-function pass binds on its texture units: the stages stay owned by the pass.
struct TextureCombinersHandle {
  int count = 0;
  const ShaderLab::ParserTexEnv* stages = nullptr;
};

// What applying one texture stage to a unit produced: the constant colour (evaluated against the
// property sheet) and the stage's colour and alpha combiner words.
struct TextureStageResult {
  float constantColor[4] = {0, 0, 0, 0};
  bool hasConstantColor = false;
  uint32_t colorCombiner = 0xFFFFFFFFu;
  uint32_t alphaCombiner = 0xFFFFFFFFu;
};

// The shader language installs this: it finds stage's texture environment, binds it to unit on
// device (SetTexture, SetTextureTransform, ...) and fills result. Stage index is stageIndex.
using ApplyTextureStageFunc = void (*)(GfxDevice& device, int unit,
                                       const ShaderLab::ParserTexEnv* stages, int stageIndex,
                                       const ShaderLab::PropertySheet* sheet,
                                       TextureStageResult* result);
void SetApplyTextureStageFunc(ApplyTextureStageFunc func);
ApplyTextureStageFunc GetApplyTextureStageFunc();

// The vertex and index buffers of meshes whose skinning the device runs; see BeginSkinning.
// Runs a skinning job into its output pointer; frees its temporary block. Installed by meshes.
using RunSkinningJobFunc = void (*)(SkinMeshInfo& job, void* outVertices);
using ReleaseSkinningJobFunc = void (*)(SkinMeshInfo& job);
void SetSkinningJobFuncs(RunSkinningJobFunc run, ReleaseSkinningJobFunc release);

class GfxDevice {
 public:
  GfxDevice();
  virtual ~GfxDevice();
  GfxDevice(const GfxDevice&) = delete;
  GfxDevice& operator=(const GfxDevice&) = delete;

  // Forgets every cached GL state value and puts GL into the device's default state.
  virtual void InvalidateState() = 0;
  void SetStateFlag(int flag) { m_StateFlag = flag; }
  int GetStateFlag() const { return m_StateFlag; }
  // Forgets the combiners and sheet applied last (ES 1.1); nothing on ES 2.0.
  virtual void InvalidateTextureCombiners() {}

  // flags: kGfxClearColor | kGfxClearDepth | kGfxClearStencil.
  virtual void Clear(unsigned flags, const float color[4], float depth, int stencil) = 0;
  virtual void SetInvertProjectionMatrix(bool) {}
  virtual bool GetInvertProjectionMatrix() const { return false; }

  // Render-state objects: equal descriptors (byte for byte) give the same object, owned by the
  // device for its whole life.
  virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
  virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
  virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
  virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
  // Null state objects are ignored.
  virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
  virtual void SetRasterState(const DeviceRasterState* state) = 0;
  virtual void SetDepthState(const DeviceDepthState* state) = 0;
  virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
  virtual void SetSRGBWrite(bool) {}
  virtual bool GetSRGBWrite() const { return false; }
  // Inverts which winding is front-facing.
  virtual void SetReverseBackfacing(bool reverse) = 0;

  // SetWorldMatrix, then SetNormalizationMode(type & 6, odd-negative-scale bit of type).
  void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
  virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
  // Also resets the world matrix to identity.
  virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
  virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
  // view × world.
  virtual void GetWorldViewMatrix(Matrix4x4f& out) = 0;
  virtual const Matrix4x4f& GetWorldMatrix() const = 0;
  virtual const Matrix4x4f& GetViewMatrix() const = 0;
  virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
  virtual const Matrix4x4f& GetDeviceProjectionMatrix() const { return GetProjectionMatrix(); }
  // Built-in vector korva_Scale = (0, 0, 0, w).
  void SetBuiltinScale(float w) {
    m_BuiltinParamValues.SetVector(kShaderVecKorvaScale, 0, 0, 0, w);
  }
  // mode: NormalizationMode (6 counts as 4); an odd negative scale flips the front face.
  virtual void SetNormalizationMode(int mode, bool oddNegativeScale) = 0;

  // Fixed-function lighting: colorMaterialMode 0 none, 1 emission, 2 ambient and diffuse.
  virtual void SetColorMaterial(bool lighting, bool separateSpecular, int colorMaterialMode) = 0;
  virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                           const float emission[4], float shininess) = 0;
  // Constant vertex colour of fixed-function passes.
  virtual void SetColor(const float color[4]) = 0;

  virtual void SetViewport(int x, int y, int width, int height) = 0;
  virtual void GetViewport(int out[4]) const = 0;
  virtual void SetScissorRect(int x, int y, int width, int height) = 0;
  virtual void DisableScissor() = 0;
  virtual bool IsScissorEnabled() const = 0;
  virtual void GetScissorRect(int out[4]) const = 0;

  // Null when the device cannot run the combination.
  virtual TextureCombinersHandle* CreateTextureCombiners(int count,
                                                         const ShaderLab::ParserTexEnv* stages) = 0;
  // Frees it and nulls the pointer.
  virtual void DeleteTextureCombiners(TextureCombinersHandle*& combiners);
  virtual void SetTextureCombiners(TextureCombinersHandle* combiners,
                                   const ShaderLab::PropertySheet* sheet) = 0;
  virtual void SetTexture(int unit, int textureID, TextureDimension dim) = 0;
  // filter 0 point, 1 bilinear, 2 trilinear; wrap 0 repeat, 1 clamp.
  virtual void SetTextureParams(int textureID, TextureDimension dim, int filter, int wrap,
                                int anisoLevel, bool hasMipMap) = 0;
  virtual void SetTextureBias(int unit, float bias) = 0;
  virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                   const float matrix[16]) = 0;
  // Per-renderer overrides for the next draw only.
  virtual void SetMaterialProperties(const RendererPropertyBlock& block) = 0;

  // GPU programs for the next draws; null binds none.
  virtual void SetShaders(GpuProgram* vertexProgram, GpuProgram* fragmentProgram,
                          const ShaderLab::PropertySheet* sheet) = 0;
  virtual bool IsShaderActive() const = 0;

  // Turns off fixed-function lights from first on.
  virtual void DisableLights(int first) = 0;
  virtual void SetLight(int index, const GfxVertexLight& light) = 0;
  virtual void SetAmbient(const float color[4]) = 0;
  virtual void EnableFog(const FogParams& fog) = 0;
  virtual void DisableFog() = 0;
  // Fills record with the state the pass set-up calls (fog, shaders, colour material, material,
  // colour, blend, depth and raster state) leave in the device, and returns true, when making
  // those calls again with the same arguments on a device holding that record changes nothing;
  // false (this default) has every pass set up in full.
  virtual bool GetPassSetupRecord(PassSetupRecord&) const { return false; }
  // Whether GetPassSetupRecord would fill a record equal to this one (and return true); a device
  // may compare its state with the record where it lies instead of copying it out first.
  virtual bool PassSetupMatches(const PassSetupRecord& record) const {
    PassSetupRecord now;
    return GetPassSetupRecord(now) && now == record;
  }

  // Buffers: CreateVBO adds the buffer to the device's list; DeleteVBO takes null.
  virtual VBO* CreateVBO() = 0;
  virtual void DeleteVBO(VBO* vbo) = 0;
  // The device's single streaming buffer, made on first use; the reference stays valid for the
  // device's life (also across InvalidateState and ResetDevice).
  virtual DynamicVBO& GetDynamicVBO() = 0;

  // Skinning: with a target buffer a job writes straight into its mapped vertex stream (false
  // when it cannot be mapped; the job is released either way). A batch begun for two or more
  // jobs runs them on the job scheduler's workers when it has any: SkinMesh maps and submits,
  // EndSkinning waits for them, unmaps and releases, so each job record must live until then.
  // Otherwise SkinMesh runs the job at once.
  void BeginSkinning(int jobCount);
  bool SkinMesh(SkinMeshInfo& job, VBO* target);
  void EndSkinning();
  // Fence tokens: the work submitted so far, the token the next batch or skinning job carries,
  // and waiting until the device no longer reads memory tied to a token. Both OpenGL ES devices
  // copy what they draw before returning, so tokens are 0 and the wait returns at once.
  int CurrentFenceToken() const { return 0; }
  int NextFenceToken() const { return 0; }
  void WaitForFenceToken(int) {}
  int GetBatchHandle() const { return 0; }
  int GetSkinningOption() const { return 0; }
  void ReleaseBatchHandle(int) {}

  // Static batching over a combined mesh: ranges gathered into one index list, one draw.
  static int GetStaticBatchIndexLimit() { return 0xC000; }
  void BeginStaticBatching(const ChannelBindings& channels, bool strip);
  void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                       uint32_t firstIndexByte, uint32_t indexCount);
  void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int triangleCount,
                         uint32_t missingChannels);
  // Dynamic batching: small meshes transformed to world space into the streaming buffer.
  void BeginDynamicBatching(const ChannelBindings& channels, uint32_t channelMask,
                            uint32_t maxVertices, uint32_t maxIndices, bool strip);
  void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices,
                        uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                        uint32_t firstIndexByte, uint32_t indexCount);
  void EndDynamicBatching(int transformType, int triangleCount);

  // Render surfaces (Part of render textures); handles are opaque to callers.
  virtual RenderSurfaceHandle CreateRenderColorSurface(int textureID, int width, int height,
                                                       int format, unsigned flags) = 0;
  virtual RenderSurfaceHandle CreateRenderDepthSurface(int textureID, int width, int height,
                                                       int depthFormat, unsigned flags) = 0;
  // Destroys the surface, clears the handle and runs InvalidateState; nothing for a null handle.
  virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
  // Binds colors[0] and depth; returns whether the binding changed. face: cube face or 0.
  virtual bool SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                int face = 0) = 0;
  virtual void DiscardContents(RenderSurfaceHandle&) {}
  virtual RenderSurfaceHandle GetActiveRenderColorSurface() = 0;
  virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
  virtual bool IsRenderTargetSizeSupported(int width, int height, int colorFormat,
                                           int depthFormat) const;
  RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
  void SetActiveRenderTexture(RenderTexture* rt) { m_ActiveRenderTexture = rt; }

  // Texture IDs: process-wide, atomic, the first is 1, never reused.
  static int NextUniqueID();
  void ReleaseTextureID(int) {}
  // Uploads a 2D texture with mipCount levels; masterTextureLimit top levels are skipped.
  virtual void UploadTexture2D(int textureID, TextureDimension dim, const uint8_t* data,
                               int dataSize, int width, int height, int format, int mipCount,
                               int masterTextureLimit) = 0;
  virtual void UploadTextureSubData2D(int textureID, const uint8_t* data, int dataSize,
                                      int mipLevel, int x, int y, int width, int height,
                                      int format) = 0;
  virtual void UploadTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize,
                                 int size, int format, int mipCount) = 0;
  // Both OpenGL ES devices: "3D textures are not supported by OpenGLES!".
  virtual void UploadTexture3D(int textureID, const uint8_t* data, int dataSize, int width,
                               int height, int depth, int format, int mipCount);
  // Deletes it and unbinds it from every unit that holds it.
  virtual void DeleteTexture(int textureID) = 0;

  virtual void BeginFrame() {}
  virtual void EndFrame() {}
  virtual bool IsInsideFrame() const { return true; }
  // Shows the back buffer (through the installed present hook, else nothing).
  virtual void PresentFrame();
  virtual bool IsValidState() const { return true; }
  virtual bool HandleInvalidState() { return true; }
  // Waits for the GPU.
  virtual void FinishRendering() = 0;

  // Immediate mode (scripts' GL.Begin/End, image effects).
  virtual void ImmediateVertex(float x, float y, float z) = 0;
  virtual void ImmediateNormal(float x, float y, float z) = 0;
  virtual void ImmediateColor(float r, float g, float b, float a) = 0;
  virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
  // unit < 8, else "Invalid unit for texcoord".
  virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
  virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
  virtual void ImmediateEnd() = 0;

  // Reads width × height RGBA8 pixels of the current target at (x, y), bottom row first.
  virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
  virtual bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height,
                             int destX, int destY) = 0;
  virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x,
                                     int y, int width, int height) = 0;

  // Makes pending state effective; every draw calls it right before the GL draw call.
  virtual void BeforeDrawCall(bool immediateMode) = 0;
  // Whether the draw supplies per-vertex colours (buffer draws tell the device before drawing).
  virtual void SetVertexColorsPresent(bool) {}

  // Texture-coordinate generation of a unit needs positions (object/eye linear) or normals
  // (sphere map, cube reflect/normal); false while a GPU program is bound.
  virtual bool IsPositionRequiredForTexGenUnit(int unit) const = 0;
  virtual bool IsNormalRequiredForTexGenUnit(int unit) const = 0;
  virtual bool IsPositionRequiredForTexGen() const = 0;
  virtual bool IsNormalRequiredForTexGen() const = 0;

  // Frame statistics.
  void ClearFrameStats() { m_FrameStats.ClearPerFrame(); }
  void BeginRenderTimer();
  void EndRenderTimer();
  void SaveFrameStats() { m_SavedFrameStats.CopySavedFrom(m_FrameStats); }
  void RestoreFrameStats() { m_FrameStats.CopySavedFrom(m_SavedFrameStats); }
  DeviceFrameStats& GetFrameStats() { return m_FrameStats; }
  const DeviceFrameStats& GetFrameStats() const { return m_FrameStats; }

  // Rebuilds every device object after the GL context lost them, then InvalidateState.
  virtual void ResetDevice() = 0;
  // RenderTextureFormat of the current colour target (0 ARGB32).
  virtual int GetDefaultRTFormat() const { return 0; }
  virtual int GetDefaultHDRRTFormat() const { return 2; }

  int GetRenderer() const { return m_Renderer; }
  bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
  bool TextureOriginMatchesScreen() const { return m_TextureOriginMatchesScreen; }

  BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
  const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
  const FogParams& GetFogParams() const { return m_FogParams; }
  // The built-in matrix bindings of the program the next draw uses (all -1 by default).
  const BuiltinMatrixBinding* GetCurrentBuiltinBindings() const { return m_CurrentBindings; }
  void SetCurrentBuiltinBindings(const BuiltinMatrixBinding* bindings) {
    m_CurrentBindings = bindings != nullptr ? bindings : m_DefaultBindings;
  }
  // Every VBO the device created and has not deleted.
  List<VBO>& GetVBOList() { return m_VBOList; }
  // Brackets the draws of one batch under one set pass: between them only the world matrix and
  // the mesh drawn change, so a device may set up the pass's program values for the first draw
  // and only the matrices for the others. With valuesVary the draws are those of one pass under
  // other lights (the additional lights' passes of objects of one material, or batches of one
  // material apart only by their lights): the built-in values (the lights', the object's scale
  // and fade, the ambient) may change between draws as well, and the program's values are set
  // again at the next draw after MarkSamePassRunValues (every value) or
  // MarkSamePassRunBuiltinValues (only those read from the built-in values: a light's draw,
  // where nothing else changed); the pass's textures and state stay those of the run's first
  // draw.
  void BeginSamePassRun(bool valuesVary = false) {
    m_SamePassRun = true;
    m_SamePassRunReady = false;
    m_SamePassRunValuesVary = valuesVary;
    m_SamePassRunValuesChanged = false;
    m_SamePassRunSheetValuesChanged = false;
  }
  void EndSamePassRun() {
    m_SamePassRun = false;
    m_SamePassRunReady = false;
    m_SamePassRunValuesVary = false;
    m_SamePassRunValuesChanged = false;
    m_SamePassRunSheetValuesChanged = false;
  }
  bool InSamePassRun() const { return m_SamePassRun; }
  void MarkSamePassRunValues() {
    m_SamePassRunValuesChanged = true;
    m_SamePassRunSheetValuesChanged = true;
  }
  void MarkSamePassRunBuiltinValues() { m_SamePassRunValuesChanged = true; }
  // The next draw of the run sets its pass up in full (a light that binds a texture of its own).
  void RestartSamePassRun() { m_SamePassRunReady = false; }

 protected:
  // Adds a draw call: triangles, vertices, elapsed ticks; trianglesDrawn <= 0 counts triangles.
  void RecordDrawStats(int triangles, int vertices, int64_t ticks, int trianglesDrawn);
  void RecordBatchStats(int triangles, int vertices, int meshes, int64_t ticks);
  friend void RecordDeviceDrawStats(GfxDevice&, int, int, int64_t, int);
  friend void RecordDeviceUploadStats(GfxDevice&, bool, int);

  // One store for every device the process makes: the shader language's global properties keep
  // pointers to built-in values, which must outlive a device that is shut down and made again.
  BuiltinShaderParamValues& m_BuiltinParamValues;
  FogParams m_FogParams;
  DeviceFrameStats m_FrameStats;
  DeviceFrameStats m_SavedFrameStats;
  int m_Renderer = 0;
  RenderTexture* m_ActiveRenderTexture = nullptr;
  BuiltinMatrixBinding m_DefaultBindings[kShaderMatCount];
  const BuiltinMatrixBinding* m_CurrentBindings = m_DefaultBindings;
  bool m_TextureOriginMatchesScreen = true;
  bool m_UsesHalfTexelOffset = false;
  int m_StateFlag = 0;
  List<VBO> m_VBOList;
  bool m_SamePassRun = false;       // between BeginSamePassRun and EndSamePassRun
  bool m_SamePassRunReady = false;  // a draw of the run has set the pass's program up
  bool m_SamePassRunValuesVary = false;
  bool m_SamePassRunValuesChanged = false;       // since the run's last draw (valuesVary)
  bool m_SamePassRunSheetValuesChanged = false;  // and not only the built-in ones
};

// Draw and upload statistics from the buffers: a draw call (trianglesDrawn -1 for immediate and
// streaming draws) and a vertex (or index) buffer upload of bytes.
void RecordDeviceDrawStats(GfxDevice& device, int triangles, int vertices, int64_t ticks,
                           int trianglesDrawn);
void RecordDeviceUploadStats(GfxDevice& device, bool vertices, int bytes);

// The process-wide device (null before set-up and after shutdown). Inline: every pass and draw
// asks for it several times.
namespace gfx_detail {
extern GfxDevice* gCurrentDevice;
// Reports the missing device as a broken invariant and stops the process.
[[noreturn]] void ReportNoGfxDevice();
}  // namespace gfx_detail
inline GfxDevice& GetGfxDevice() {
  if (gfx_detail::gCurrentDevice == nullptr) gfx_detail::ReportNoGfxDevice();
  return *gfx_detail::gCurrentDevice;
}
inline GfxDevice* GetGfxDevicePtr() { return gfx_detail::gCurrentDevice; }
// The device that executes GL calls: the same one on this platform.
inline GfxDevice& GetRealGfxDevice() { return GetGfxDevice(); }
void SetGfxDevice(GfxDevice* device);
inline bool IsGfxDevice() { return gfx_detail::gCurrentDevice != nullptr; }
// Set while the vertex-lit render loop draws its queue records: a fixed-function device may then
// skip setting texture combiners that equal the last ones with the same property sheet.
void SetTextureCombinerReuseAllowed(bool allowed);
bool IsTextureCombinerReuseAllowed();

// Reloads device resources after a context loss: bit 4 textures, bit 2 shaders, bit 1 render
// textures release their surfaces, in that order. Installed by the resource areas.
using ReloadDeviceResourcesFunc = void (*)(int flags);
void SetReloadDeviceResourcesFunc(ReloadDeviceResourcesFunc func);
ReloadDeviceResourcesFunc GetReloadDeviceResourcesFunc();

// Hook that shows the back buffer (the application shell installs it; tests may capture).
using PresentFrameFunc = void (*)();
void SetPresentFrameFunc(PresentFrameFunc func);

// Creates the device for the current GL context: apiVersion 2 makes the OpenGL ES 2.0 device,
// 1 the OpenGL ES 1.1 device, anything else none. Installs it with SetGfxDevice and returns
// whether one was made; the active colour space is gamma either way.
bool InitializeGfxDevice(int apiVersion);
// Deletes the device and clears the process-wide pointer.
void ShutdownGfxDevice();
