// Stand-in until the full texture and render-texture code lands: uncompressed RGBA32 uploads,
// no render surfaces (the default framebuffer stays bound), no image read-back.
#include "gfx/gles20/TexturesGLES20.h"

#include "gfx/GLFunctions.h"

namespace {
const int kFormatRGBA32 = 4;
}

void UploadTexture2DGLES20(int textureID, TextureDimension, const uint8_t* data, int width,
                           int height, int format, int mipCount, int masterTextureLimit) {
  if (format != kFormatRGBA32) return;
  gGL.BindTexture(GL_TEXTURE_2D, textureID);
  gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int level = 0;
  for (int mip = 0; mip < mipCount; ++mip) {
    if (mip >= masterTextureLimit) {
      gGL.TexImage2D(GL_TEXTURE_2D, level++, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     data);
    }
    data += width * height * 4;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
}

void UploadTextureSubData2DGLES20(int textureID, const uint8_t* data, int mipLevel, int x, int y,
                                  int width, int height, int format) {
  if (format != kFormatRGBA32) return;
  gGL.BindTexture(GL_TEXTURE_2D, textureID);
  gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data);
}

void UploadTextureCubeGLES20(int, const uint8_t*, int, int, int, int) {}
bool ReadbackImageGLES20(ImageView&, int, int, int, int, int, int) { return false; }
RenderSurfaceHandle CreateRenderColorSurfaceGLES20(int, int, int, int, unsigned) { return {}; }
RenderSurfaceHandle CreateRenderDepthSurfaceGLES20(int, int, int, int, unsigned) { return {}; }
void DestroyRenderSurfaceGLES20(RenderSurfaceHandle& surface) { surface.Reset(); }
bool BindRenderTargetsGLES20(RenderSurfaceHandle, RenderSurfaceHandle, int, unsigned) {
  return false;
}
RenderSurfaceHandle GetActiveRenderColorSurfaceGLES20() { return {}; }
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES20() { return {}; }
void GrabIntoRenderTextureGLES20(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int,
                                 unsigned) {}
int GetCurrentColorFormatGLES20() { return 0; }
bool IsColorTargetWritableGLES20() { return true; }
