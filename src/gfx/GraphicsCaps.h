// The process-wide record of what the graphics device can do. It holds start values until the
// device that is created overwrites what its probe knows; written once during set-up, read after.
#pragma once

#include <string>

enum { kTextureFormatCount = 41, kRenderTextureFormatCount = 11 };

// What a pass may need of the device, as bits: a pass runs when every bit it requires is among
// the device's (DeviceCaps::GetCapabilityBits).
enum DeviceCapabilityBits : unsigned {
  kCapsGpuPrograms = 1u << 0,        // vertex and fragment programs (GLSL)
  kCapsRenderToTexture = 1u << 1,    // render textures: grab passes fill one
  kCapsBlendMinMax = 1u << 2,        // blend operations other than add
  kCapsSeparateAlphaBlend = 1u << 3  // alpha blended apart from colour
};

struct DeviceCaps {
  DeviceCaps();
  // Back to the start values (tests that probe more than once per process).
  void Reset() { *this = DeviceCaps(); }
  unsigned GetCapabilityBits() const {
    return (hasGLSL && shaderLevel >= 20 ? kCapsGpuPrograms : 0u) |
           (hasRenderToTexture ? kCapsRenderToTexture : 0u) |
           (hasBlendMinMax ? kCapsBlendMinMax : 0u) |
           (hasSeparateAlphaBlend ? kCapsSeparateAlphaBlend : 0u);
  }

  std::string rendererString, vendorString, versionString, driverVersionString;
  int vendorID = 0, rendererID = 0;
  int shaderLevel = 5;
  float videoMemoryMB = 16.0f;
  int maxLights = 8;
  int maxAnisotropy = 1;
  int maxTexImageUnits = 1, maxTexCoords = 1, maxTexUnits = 1;
  int maxTextureSize = 256, maxCubeMapSize = 64, maxRenderTextureSize = 128;
  bool hasAnisoFilter = false;
  bool hasMipLevelBias = false;
  bool hasMipMaxLevel = false;
  bool hasFixedFunction = true;
  bool hasShaderRenderPaths = false;
  bool hasMultisample = false;
  bool hasBlendSquare = false, hasSeparateAlphaBlend = false;
  bool hasBlendMinMax = false;
  bool hasRenderTextureMipMaps = false;
  bool supportedTextureFormats[kTextureFormatCount];
  bool supportedRenderTextureFormats[kRenderTextureFormatCount];
  bool hasCubemaps = false;
  bool has3DTextures = false;
  int npotLevel = 0;  // 0 none, 1 restricted, 2 full
  bool hasSRGBReadWrite = false;
  bool hasRenderToTexture = false;
  bool hasRenderToCubemap = false;
  bool hasPackedDepthStencil = false, hasTwoSidedStencil = false;
  bool hasNativeDepthTexture = false;
  bool hasNativeShadowMap = false;
  bool hasSecondDepthTexture = false;
  bool hasGLSL = false;
  int maxVertexAttribs = 0;
  bool hasDepth24 = false;
  bool hasVertexArrayObject = false;
  bool hasMapBuffer = false;
  bool useVertexLMRGBM = true;
  // Driver flags (renderer-string tests).
  bool isPowerVR = false, isAdreno = false, isMali = false;
  bool alphaTestGreaterWorkaround = false;
  bool bufferUploadWorkaround = false;
  bool colorMaskWorkaround = false;
  // Vertex colours must be handed over in the device's byte order (red and blue exchanged);
  // neither OpenGL ES device asks for it.
  bool needsDeviceOrderVertexColors = false;
  // Meshes whose passes read tangents cannot be merged into one dynamic batch; neither OpenGL ES
  // device has this restriction.
  bool hasTangentBatchingRestriction = false;

  // Flags only the OpenGL ES 1.1 probe writes.
  struct GLES11 {
    bool hasFramebufferObject = false;
    bool isPowerVR = false;
    bool hasVertexArrayObject = false;
    bool hasDepth24 = false;
    bool hasTextureMaxLevel = false;
  } gles11;

  // What glGetString(GL_EXTENSIONS) returned (owned by the GL implementation and valid while its
  // context lives); null until the first QueryGLExtension, and again when that found none.
  const char* glExtensions = nullptr;
};

using GraphicsCaps = DeviceCaps;
extern DeviceCaps gGraphicsCaps;
