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

}  // namespace

void InitCapsGLES(DeviceCaps& caps) {
  InitCommonCapsGLES(caps);
  caps.shaderLevel = 6;
  caps.maxLights = 8;
  const bool s3tc = InitSharedTextureCapsGLES(caps);
  caps.maxTexUnits = ClampTextureUnitsGLES(QueryGLInteger(GL_MAX_TEXTURE_UNITS, 2), 1, 8);
  caps.maxTexCoords = 2;
  caps.maxTexImageUnits = 0;
  caps.maxTextureSize = QueryGLInteger(GL_MAX_TEXTURE_SIZE, 1024);
  caps.maxCubeMapSize = 0;
  caps.maxRenderTextureSize = QueryGLInteger(GL_MAX_RENDERBUFFER_SIZE_OES, 1024);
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
  caps.supportedTextureFormats[11] = caps.supportedTextureFormats[12] = s3tc;
  // BGRA uploads need the extension; without it they take the RGBA32 fallback.
  caps.supportedTextureFormats[37] = QueryGLExtension("GL_EXT_texture_format_BGRA8888") ||
                                     QueryGLExtension("GL_APPLE_texture_format_BGRA8888");
  caps.supportedRenderTextureFormats[0] = true;
  for (int f : {1, 2, 3, 8, 10}) caps.supportedRenderTextureFormats[f] = false;
  caps.supportedRenderTextureFormats[4] =
      ProbeRenderTextureFormatGLES(true, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
  caps.supportedRenderTextureFormats[5] =
      ProbeRenderTextureFormatGLES(true, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
  caps.supportedRenderTextureFormats[6] =
      ProbeRenderTextureFormatGLES(true, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
  caps.gles11.hasVertexArrayObject = VertexArrayObjectsWork();
  caps.gles11.hasDepth24 = QueryGLExtension("GL_OES_depth24");
  caps.gles11.isPowerVR = caps.rendererString.find("PowerVR") != std::string::npos;
  caps.useVertexLMRGBM = false;
}

GfxDeviceGLES* CreateGfxDeviceGLES() {
  InitCapsGLES(gGraphicsCaps);
  return new GfxDeviceGLES();
}
