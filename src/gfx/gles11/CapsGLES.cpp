#include <string>

#include "gfx/CommonCapsGLES.h"
#include "gfx/GLExtensions.h"
#include "gfx/GLFunctions.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles11/GfxDeviceGLES.h"

namespace {

// Some drivers list GL_OES_vertex_array_object for ES 1.1 contexts without dispatching its entry
// points there (Mesa answers every call with GL_INVALID_OPERATION): the extension counts only
// when making a vertex array object works.
bool VertexArrayObjectsWork() {
  if (!QueryGLExtension("GL_OES_vertex_array_object") || gGL.GenVertexArraysOES == nullptr)
    return false;
  for (int i = 0; i < 16 && gGL.GetError() != GL_NO_ERROR; ++i) {
  }
  GLuint vao = 0;
  gGL.GenVertexArraysOES(1, &vao);
  const bool works = gGL.GetError() == GL_NO_ERROR && vao != 0;
  if (vao != 0) gGL.DeleteVertexArraysOES(1, &vao);
  return works;
}

bool ProbeRenderTextureFormatOES(GLenum format, GLenum type) {
  GLint oldFramebuffer = 0, oldRenderbuffer = 0;
  gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFramebuffer);
  gGL.GetIntegerv(GL_RENDERBUFFER_BINDING_OES, &oldRenderbuffer);
  GLuint framebuffer = 0, depth = 0, texture = 0;
  gGL.GenFramebuffersOES(1, &framebuffer);
  gGL.BindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  gGL.GenRenderbuffersOES(1, &depth);
  gGL.BindRenderbufferOES(GL_RENDERBUFFER_OES, depth);
  gGL.RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
  gGL.GenTextures(1, &texture);
  gGL.BindTexture(GL_TEXTURE_2D, texture);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gGL.TexImage2D(GL_TEXTURE_2D, 0, format, 8, 8, 0, format, type, nullptr);
  gGL.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture,
                              0);
  gGL.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                 depth);
  const bool complete =
      gGL.CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
  gGL.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
  gGL.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                 0);
  gGL.BindTexture(GL_TEXTURE_2D, 0);
  gGL.BindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFramebuffer));
  gGL.BindRenderbufferOES(GL_RENDERBUFFER_OES, static_cast<GLuint>(oldRenderbuffer));
  gGL.DeleteTextures(1, &texture);
  gGL.DeleteRenderbuffersOES(1, &depth);
  gGL.DeleteFramebuffersOES(1, &framebuffer);
  return complete;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void InitCapsGLES(DeviceCaps& caps) {
  InitCommonCapsGLES(caps);
  caps.shaderLevel = 6;
  caps.maxLights = 8;
  caps.hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
  caps.maxAnisotropy =
      caps.hasAnisoFilter ? QueryGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
  caps.maxTexUnits = Clamp(QueryGLInteger(GL_MAX_TEXTURE_UNITS, 2), 1, 8);
  caps.maxTexCoords = 2;
  caps.maxTexImageUnits = 0;
  caps.maxTextureSize = QueryGLInteger(GL_MAX_TEXTURE_SIZE, 1024);
  caps.maxCubeMapSize = 0;
  caps.maxRenderTextureSize = QueryGLInteger(GL_MAX_RENDERBUFFER_SIZE_OES, 1024);
  caps.hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
  caps.hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");
  caps.hasMultisample = false;
  // The fixed-function blend tables have no SrcColor source nor DstColor destination: passes
  // that use them must fall back rather than render unblended.
  caps.hasBlendSquare = false;
  caps.hasSeparateAlphaBlend = false;
  caps.hasShaderRenderPaths = false;
  caps.hasCubemaps = caps.has3DTextures = false;
  if (QueryGLExtension("GL_OES_texture_npot") ||
      QueryGLExtension("GL_ARB_texture_non_power_of_two"))
    caps.npotLevel = 2;
  else if (QueryGLExtension("GL_APPLE_texture_2D_limited_npot") ||
           QueryGLExtension("GL_IMG_texture_npot"))
    caps.npotLevel = 1;
  else
    caps.npotLevel = 0;
  caps.hasRenderToTexture = true;
  caps.hasRenderToCubemap = caps.hasPackedDepthStencil = caps.hasTwoSidedStencil = false;
  caps.hasNativeDepthTexture = caps.hasNativeShadowMap = false;
  const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc");
  caps.supportedTextureFormats[10] = s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1");
  caps.supportedTextureFormats[11] = caps.supportedTextureFormats[12] = s3tc;
  const bool pvrtc = QueryGLExtension("GL_IMG_texture_compression_pvrtc");
  for (int f = 30; f <= 33; ++f) caps.supportedTextureFormats[f] = pvrtc;
  caps.supportedTextureFormats[34] = QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
  const bool atc = QueryGLExtension("GL_AMD_compressed_ATC_texture") ||
                   QueryGLExtension("GL_ATI_texture_compression_atitc");
  caps.supportedTextureFormats[35] = caps.supportedTextureFormats[36] = atc;
  // BGRA uploads need the extension; without it they take the RGBA32 fallback.
  caps.supportedTextureFormats[37] = QueryGLExtension("GL_EXT_texture_format_BGRA8888") ||
                                     QueryGLExtension("GL_APPLE_texture_format_BGRA8888");
  caps.supportedTextureFormats[5] = caps.supportedTextureFormats[8] =
      caps.supportedTextureFormats[9] = false;
  caps.supportedRenderTextureFormats[0] = true;
  for (int f : {1, 2, 3, 8, 10}) caps.supportedRenderTextureFormats[f] = false;
  caps.supportedRenderTextureFormats[4] =
      ProbeRenderTextureFormatOES(GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
  caps.supportedRenderTextureFormats[5] =
      ProbeRenderTextureFormatOES(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
  caps.supportedRenderTextureFormats[6] =
      ProbeRenderTextureFormatOES(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
  caps.gles11.hasVertexArrayObject = VertexArrayObjectsWork();
  caps.gles11.hasDepth24 = QueryGLExtension("GL_OES_depth24");
  caps.gles11.isPowerVR = caps.rendererString.find("PowerVR") != std::string::npos;
  caps.useVertexLMRGBM = false;
}

GfxDeviceGLES* CreateGfxDeviceGLES() {
  InitCapsGLES(gGraphicsCaps);
  return new GfxDeviceGLES();
}
