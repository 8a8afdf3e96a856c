// Plain types that the graphics device interface exchanges with its callers: render-state
// descriptors and the device's state objects, the render-state enumerations with their numeric
// values (stored in shaders and materials), fog, light and statistics records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Blend factors; the values are those shaders store.
enum BlendMode {
  kBlendZero = 0,
  kBlendOne = 1,
  kBlendDstColor = 2,
  kBlendSrcColor = 3,
  kBlendOneMinusDstColor = 4,
  kBlendSrcAlpha = 5,
  kBlendOneMinusSrcColor = 6,
  kBlendDstAlpha = 7,
  kBlendOneMinusDstAlpha = 8,
  kBlendSrcAlphaSaturate = 9,
  kBlendOneMinusSrcAlpha = 10,
  kBlendModeCount
};

enum BlendOp {
  kBlendOpAdd = 0,
  kBlendOpSub,
  kBlendOpRevSub,
  kBlendOpMin,
  kBlendOpMax,
  kBlendOpCount
};

// Depth, stencil and alpha comparisons. Disabled (0) and Never (1) both reach GL as GL_NEVER.
enum CompareFunction {
  kFuncDisabled = 0,
  kFuncNever,
  kFuncLess,
  kFuncEqual,
  kFuncLEqual,
  kFuncGreater,
  kFuncNotEqual,
  kFuncGEqual,
  kFuncAlways,
  kFuncCount
};

enum StencilOp {
  kStencilOpKeep = 0,
  kStencilOpZero,
  kStencilOpReplace,
  kStencilOpIncrSat,
  kStencilOpDecrSat,
  kStencilOpInvert,
  kStencilOpIncrWrap,
  kStencilOpDecrWrap,
  kStencilOpCount
};

enum CullMode { kCullOff = 0, kCullFront, kCullBack, kCullModeCount };

enum FogMode { kFogDisabled = 0, kFogLinear, kFogExp, kFogExp2, kFogModeCount };

// What SetNormalizationMode receives: the uniform / non-uniform scale bits of a transform type.
enum NormalizationMode {
  kNormalizationDisabled = 0,
  kNormalizationScale = 2,
  kNormalizationFull = 4
};

// Transform-type bits the device reads (from the scene's transform type).
enum {
  kTransformUniformScale = 2,
  kTransformNonUniformScale = 4,
  kTransformOddNegativeScale = 8,
};

// Texture kind of a unit or a texture property.
enum TextureDimension {
  kTexDimNone = 0,
  kTexDim1D = 1,
  kTexDim2D = 2,
  kTexDim3D = 3,
  kTexDimCUBE = 4,
  kTexDimAny = 5,
  kTexDimCount
};

// Texture-coordinate generation of a unit.
enum TexGenMode {
  kTexGenDisabled = 0,
  kTexGenSphereMap = 1,
  kTexGenObject = 2,
  kTexGenEyeLinear = 3,
  kTexGenCubeReflect = 4,
  kTexGenCubeNormal = 5,
  kTexGenCount
};

// Clear flags.
enum { kGfxClearColor = 1, kGfxClearDepth = 2, kGfxClearStencil = 4, kGfxClearAll = 7 };

// Immediate-mode primitives.
enum GfxPrimitiveType {
  kPrimitiveTriangles = 0,
  kPrimitiveTriangleStrip = 1,
  kPrimitiveQuads = 2,
  kPrimitiveLines = 3
};

// Colour write-mask bits of GfxBlendState::renderTargetWriteMask.
enum {
  kColorWriteA = 1,
  kColorWriteB = 2,
  kColorWriteG = 4,
  kColorWriteR = 8,
  kColorWriteAll = 15
};

// Render-state descriptors. The device compares them byte for byte, so unused bytes must be zero:
// the constructors zero the whole record before setting the defaults.
struct GfxBlendState {
  int32_t srcBlend;
  int32_t dstBlend;
  int32_t srcBlendAlpha;
  int32_t dstBlendAlpha;
  int32_t blendOp;
  int32_t blendOpAlpha;
  int32_t renderTargetWriteMask;
  int32_t alphaTest;
  uint8_t alphaToMask;
  GfxBlendState();
};

struct GfxDepthState {
  uint8_t depthWrite;
  int32_t depthFunc;
  GfxDepthState();
};

struct GfxStencilState {
  uint8_t stencilEnable;
  uint8_t readMask;
  uint8_t writeMask;
  int32_t stencilFuncFront;
  int32_t stencilFailOpFront;
  int32_t stencilZFailOpFront;
  int32_t stencilPassOpFront;
  int32_t stencilFuncBack;
  int32_t stencilFailOpBack;
  int32_t stencilZFailOpBack;
  int32_t stencilPassOpBack;
  GfxStencilState();
};

struct GfxRasterState {
  int32_t cullMode;
  int32_t depthBias;
  float slopeScaledDepthBias;
  GfxRasterState();
};

static_assert(sizeof(GfxBlendState) == 36 && sizeof(GfxDepthState) == 8 &&
                  sizeof(GfxStencilState) == 36 && sizeof(GfxRasterState) == 12,
              "render-state descriptors are compared as these many bytes");

// The device's state objects: one per distinct descriptor, owned by the device, compared by
// pointer. The GL fields hold translated values.
struct DeviceBlendState {
  GfxBlendState sourceState;
};

struct DeviceDepthState {
  GfxDepthState sourceState;
  unsigned glFunc = 0;
};

struct DeviceStencilState {
  GfxStencilState sourceState;
  unsigned stencilFuncFront = 0, stencilFailOpFront = 0, depthFailOpFront = 0, depthPassOpFront = 0;
  unsigned stencilFuncBack = 0, stencilFailOpBack = 0, depthFailOpBack = 0, depthPassOpBack = 0;
};

struct DeviceRasterState {
  GfxRasterState sourceState;
};

// What a device holds of the state a material pass sets up, as bytes: two equal records mean that
// setting the same pass up again, with the same inputs, would change nothing.
struct PassSetupRecord {
  static constexpr size_t kCapacity = 224;
  uint32_t size = 0;
  unsigned char bytes[kCapacity];

  bool operator==(const PassSetupRecord& other) const {
    return size == other.size && std::memcmp(bytes, other.bytes, size) == 0;
  }
};

// Fixed-function fog as last applied.
struct FogParams {
  int32_t mode = kFogDisabled;
  float color[4] = {0, 0, 0, 0};
  float start = 0.0f;
  float end = 0.0f;
  float density = 0.0f;
};

// One fixed-function light as the render loop hands it to the device.
enum LightType { kLightSpot = 0, kLightDirectional = 1, kLightPoint = 2 };
struct GfxVertexLight {
  float position[4] = {0, 0, 0, 1};  // for a directional light its forward direction
  float spotDirection[4] = {0, 0, 1, 0};
  float color[4] = {0, 0, 0, 0};
  float quadAtten = 0.0f;
  float spotAngle = -1.0f;  // degrees; -1 when not a spot light
  int32_t type = kLightDirectional;
};

// This frame's drawing counters; times are tick differences (core/Ticks.h).
struct DeviceFrameStats {
  int32_t renderTargetChanges = 0;
  int32_t vertexUploads = 0, vertexUploadBytes = 0;
  int32_t indexUploads = 0, indexUploadBytes = 0;
  int32_t drawCalls = 0, triangles = 0, trianglesDrawn = 0, vertices = 0;
  int64_t drawTime = 0;
  int32_t batches = 0, batchedObjects = 0, batchedTriangles = 0, batchedVertices = 0;
  int64_t batchTime = 0;
  int64_t clearTime = 0;
  // Not cleared per frame: render textures keep it up to date.
  int32_t renderTextureBytes = 0;
  float renderTime = 0.0f;
  double renderTimeStart = 0.0;
  bool renderTimerRunning = false;

  // Zeroes the per-frame counters (renderTargetChanges through clearTime).
  void ClearPerFrame();
  // Copies the per-frame counters and renderTime, not renderTextureBytes nor the timer start.
  void CopySavedFrom(const DeviceFrameStats& other);
};

// The location of one built-in state matrix in a GPU program: -1 when the program does not use it.
struct BuiltinMatrixBinding {
  int32_t location = -1;
  uint16_t rows = 0;
  uint16_t cols = 0;
};

// Per-renderer property overrides for exactly one following draw.
struct RendererPropertyBlock {
  enum Kind : uint8_t { kVector = 1, kMatrix = 4 };
  struct Entry {
    int32_t nameIndex;  // the shader property name's index
    uint8_t kind;
    int32_t offset;  // into values, in floats
  };
  std::vector<Entry> entries;
  std::vector<float> values;

  void Clear() {
    entries.clear();
    values.clear();
  }
  void AddVector(int nameIndex, const float v[4]);
  void AddMatrix(int nameIndex, const float m[16]);
};

// Render surfaces (colour or depth buffers of render textures) as the device hands them out.
// The device that creates a surface owns the record; callers keep the handle only.
struct RenderSurfaceBase {
  int textureID = 0;  // 0 when the surface is not a texture
  int width = 0;
  int height = 0;
  int samples = 1;
  unsigned flags = 0;  // bit 0 cube map, bit 1 mip maps
  bool colorSurface = true;
  int format = 0;  // RenderTextureFormat for colour, depth format for depth
  virtual ~RenderSurfaceBase() = default;
};

struct RenderSurfaceHandle {
  RenderSurfaceBase* object = nullptr;
  RenderSurfaceHandle() = default;
  explicit RenderSurfaceHandle(RenderSurfaceBase* o) : object(o) {}
  bool IsValid() const { return object != nullptr; }
  void Reset() { object = nullptr; }
  bool operator==(const RenderSurfaceHandle& o) const { return object == o.object; }
};

// Depth bits asked of a render texture → its depth format (0 none, 1 16-bit, 2 24-bit).
inline int DepthBitsToDepthFormat(int bits) { return bits <= 0 ? 0 : (bits <= 16 ? 1 : 2); }

// Triangles a draw of count indices makes.
inline int TrianglesFromIndexCount(int count, bool strip) {
  return strip ? (count > 2 ? count - 2 : 0) : count / 3;
}
