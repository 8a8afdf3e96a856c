/*
 * Fills the capability record for an OpenGL ES 2.0 context from GL queries, extension checks,
 * render-target probes and fixed values, then creates the device that reads it. The GL context has
 * to be current before either function runs, and the workaround flags come last because they are
 * derived from fields filled earlier.
 */
#include <string>

#include "gfx/CommonCapsGLES.h"
#include "gfx/DevicePlatformInfo.h"
#include "gfx/GLExtensions.h"
#include "gfx/GLFunctions.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles20/GfxDeviceGLES20.h"

void InitCapsGLES20(DeviceCaps& caps) {
  // Comes first because later lines read fields they do not set, such as rendererString and the
  // texture size limits.
  InitCommonCapsGLES(caps);
  caps.shaderLevel = 30;
  caps.hasShaderRenderPaths = true;
  caps.maxLights = 4;
  const bool s3tc = InitSharedTextureCapsGLES(caps);
  // The upper bound matches the eight texture units the device keeps state for.
  const int units =
      ClampTextureUnitsGLES(QueryGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8), 1, 8);
  caps.maxTexImageUnits = caps.maxTexCoords = caps.maxTexUnits = units;
  caps.maxTextureSize = QueryGLInteger(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
  caps.maxCubeMapSize = QueryGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, caps.maxCubeMapSize);
  caps.maxRenderTextureSize = QueryGLInteger(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderTextureSize);
  caps.hasMultisample = QueryGLExtension("GL_APPLE_framebuffer_multisample");
  caps.hasBlendSquare = true;
  caps.hasSeparateAlphaBlend = true;
  caps.hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax");
  caps.hasCubemaps = true;
  caps.has3DTextures = false;
  // Plain ES 2.0 samples such textures only with clamped edges and no mipmaps, hence 1; either
  // extension lifts that and gives 2.
  caps.npotLevel =
      QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two")
          ? 2
          : 1;
  caps.hasRenderToTexture = true;
  caps.hasRenderToCubemap = true;
  // Without the extension SetStencilState applies the front-face settings to both faces.
  caps.hasPackedDepthStencil = caps.hasTwoSidedStencil =
      QueryGLExtension("GL_OES_packed_depth_stencil");

  caps.supportedTextureFormats[11] =
      s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt3");
  caps.supportedTextureFormats[12] =
      s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt5");
  caps.supportedTextureFormats[37] = QueryGLExtension("GL_APPLE_texture_format_BGRA8888");

  caps.supportedRenderTextureFormats[0] = true;
  caps.supportedRenderTextureFormats[2] = false;
  caps.supportedRenderTextureFormats[4] =
      ProbeRenderTextureFormatGLES(false, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
  caps.supportedRenderTextureFormats[5] =
      ProbeRenderTextureFormatGLES(false, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
  caps.supportedRenderTextureFormats[6] =
      ProbeRenderTextureFormatGLES(false, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
  caps.supportedRenderTextureFormats[8] = caps.supportedRenderTextureFormats[10] = false;

  caps.hasNativeDepthTexture =
      QueryGLExtension("GL_OES_depth_texture") || QueryGLExtension("GL_GOOGLE_depth_texture");
  caps.hasNativeShadowMap = caps.hasPackedDepthStencil && caps.hasNativeDepthTexture;
  caps.supportedRenderTextureFormats[1] = caps.hasNativeDepthTexture;
  caps.hasSRGBReadWrite = false;
  caps.hasGLSL = true;
  caps.hasDepth24 = QueryGLExtension("GL_OES_depth24");
  caps.hasVertexArrayObject = QueryGLExtension("GL_OES_vertex_array_object");
  caps.hasMapBuffer = QueryGLExtension("GL_OES_mapbuffer");
  const DevicePlatformInfo& platform = GetDevicePlatformInfo();
  caps.colorMaskWorkaround =
      platform.deviceModel == 10 && IsVersionInRange(platform.systemVersion, "4.3", "5.0");
  caps.isPowerVR = caps.rendererString.find("PowerVR") != std::string::npos;
  caps.isAdreno = caps.rendererString.find("Adreno") != std::string::npos;
  caps.isMali = caps.rendererString.find("Mali") != std::string::npos;
  // On these GPUs SetBlendState drops a greater-than alpha test whose reference is at most 0.01.
  caps.alphaTestGreaterWorkaround = caps.isPowerVR || caps.isAdreno;
  caps.bufferUploadWorkaround = caps.isAdreno;
  caps.useVertexLMRGBM = false;
  // Limits texture stages as well, since unit n takes its coordinates from attribute 3 + n.
  caps.maxVertexAttribs = QueryGLInteger(GL_MAX_VERTEX_ATTRIBS, 16);
}

// The capabilities are filled before construction because the device consults them from then on.
// The caller owns the returned object.
GfxDeviceGLES20* CreateGfxDeviceGLES20() {
  InitCapsGLES20(gGraphicsCaps);
  return new GfxDeviceGLES20();
}
