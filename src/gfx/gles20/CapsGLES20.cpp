#include <string>

#include "gfx/CommonCapsGLES.h"
#include "gfx/DevicePlatformInfo.h"
#include "gfx/GLExtensions.h"
#include "gfx/GLFunctions.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles20/GfxDeviceGLES20.h"

namespace {

// Whether an 8x8 colour texture of the format (with a 16-bit depth buffer) makes a complete
// framebuffer. The bound framebuffer and renderbuffer are restored.
bool ProbeRenderTextureFormat(GLenum format, GLenum type) {
  GLint oldFramebuffer = 0, oldRenderbuffer = 0;
  gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
  gGL.GetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);
  GLuint framebuffer = 0, depth = 0, texture = 0;
  gGL.GenFramebuffers(1, &framebuffer);
  gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gGL.GenRenderbuffers(1, &depth);
  gGL.BindRenderbuffer(GL_RENDERBUFFER, depth);
  gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
  // A probe texture name of our own: engine texture IDs are used as names and are never
  // generated, so a generated name could collide with one later.
  gGL.GenTextures(1, &texture);
  gGL.BindTexture(GL_TEXTURE_2D, texture);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gGL.TexImage2D(GL_TEXTURE_2D, 0, format, 8, 8, 0, format, type, nullptr);
  gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  gGL.BindTexture(GL_TEXTURE_2D, 0);
  gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
  gGL.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer));
  gGL.DeleteTextures(1, &texture);
  gGL.DeleteRenderbuffers(1, &depth);
  gGL.DeleteFramebuffers(1, &framebuffer);
  return complete;
}

int ClampUnits(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void InitCapsGLES20(DeviceCaps& caps) {
  InitCommonCapsGLES(caps);
  caps.shaderLevel = 30;
  caps.hasShaderRenderPaths = true;
  caps.maxLights = 4;
  caps.hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
  caps.maxAnisotropy =
      caps.hasAnisoFilter ? QueryGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
  const int units = ClampUnits(QueryGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8), 1, 8);
  caps.maxTexImageUnits = caps.maxTexCoords = caps.maxTexUnits = units;
  caps.maxTextureSize = QueryGLInteger(GL_MAX_TEXTURE_SIZE, caps.maxTextureSize);
  caps.maxCubeMapSize = QueryGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, caps.maxCubeMapSize);
  caps.maxRenderTextureSize = QueryGLInteger(GL_MAX_RENDERBUFFER_SIZE, caps.maxRenderTextureSize);
  caps.hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
  caps.hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");
  caps.hasMultisample = QueryGLExtension("GL_APPLE_framebuffer_multisample");
  caps.hasBlendSquare = true;
  caps.hasSeparateAlphaBlend = true;
  caps.hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax");
  caps.hasCubemaps = true;
  caps.has3DTextures = false;
  caps.npotLevel =
      QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two")
          ? 2
          : 1;
  caps.hasRenderToTexture = true;
  caps.hasRenderToCubemap = true;
  caps.hasPackedDepthStencil = caps.hasTwoSidedStencil =
      QueryGLExtension("GL_OES_packed_depth_stencil");

  const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc");
  caps.supportedTextureFormats[10] = s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1");
  caps.supportedTextureFormats[11] =
      s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt3");
  caps.supportedTextureFormats[12] =
      s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt5");
  const bool pvrtc = QueryGLExtension("GL_IMG_texture_compression_pvrtc");
  for (int f = 30; f <= 33; ++f) caps.supportedTextureFormats[f] = pvrtc;
  caps.supportedTextureFormats[34] = QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
  const bool atc = QueryGLExtension("GL_AMD_compressed_ATC_texture") ||
                   QueryGLExtension("GL_ATI_texture_compression_atitc");
  caps.supportedTextureFormats[35] = caps.supportedTextureFormats[36] = atc;
  caps.supportedTextureFormats[37] = QueryGLExtension("GL_APPLE_texture_format_BGRA8888");
  caps.supportedTextureFormats[5] = caps.supportedTextureFormats[8] =
      caps.supportedTextureFormats[9] = false;

  caps.supportedRenderTextureFormats[0] = true;
  caps.supportedRenderTextureFormats[2] = false;
  caps.supportedRenderTextureFormats[4] = ProbeRenderTextureFormat(GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
  caps.supportedRenderTextureFormats[5] =
      ProbeRenderTextureFormat(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
  caps.supportedRenderTextureFormats[6] =
      ProbeRenderTextureFormat(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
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
  caps.alphaTestGreaterWorkaround = caps.isPowerVR || caps.isAdreno;
  caps.bufferUploadWorkaround = caps.isAdreno;
  caps.useVertexLMRGBM = false;
  caps.maxVertexAttribs = QueryGLInteger(GL_MAX_VERTEX_ATTRIBS, 16);
}

GfxDeviceGLES20* CreateGfxDeviceGLES20() {
  InitCapsGLES20(gGraphicsCaps);
  return new GfxDeviceGLES20();
}
