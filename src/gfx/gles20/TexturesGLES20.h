// Textures, render surfaces and read-back on OpenGL ES 2.0: what the device forwards its texture
// upload, render-target and read-back operations to.
#pragma once

#include <cstdint>

#include "gfx/GfxDeviceTypes.h"

class ImageView;

void UploadTexture2DGLES20(int textureID, TextureDimension dim, const uint8_t* data, int width,
                           int height, int format, int mipCount, int masterTextureLimit);
void UploadTextureSubData2DGLES20(int textureID, const uint8_t* data, int mipLevel, int x, int y,
                                  int width, int height, int format);
void UploadTextureCubeGLES20(int textureID, const uint8_t* data, int faceDataSize, int size,
                             int format, int mipCount);
bool ReadbackImageGLES20(ImageView& image, int left, int bottom, int width, int height, int destX,
                         int destY);

RenderSurfaceHandle CreateRenderColorSurfaceGLES20(int textureID, int width, int height, int format,
                                                   unsigned flags);
RenderSurfaceHandle CreateRenderDepthSurfaceGLES20(int textureID, int width, int height,
                                                   int depthFormat, unsigned flags);
void DestroyRenderSurfaceGLES20(RenderSurfaceHandle& surface);
// Binds colour and depth (face of a cube colour surface) on framebuffer; true when it changed.
bool BindRenderTargetsGLES20(RenderSurfaceHandle color, RenderSurfaceHandle depth, int face,
                             unsigned framebuffer);
RenderSurfaceHandle GetActiveRenderColorSurfaceGLES20();
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES20();
// Copies the rectangle of the current frame buffer into the colour surface's level 0; from a
// multisampled screen through its resolve (below), over the given framebuffer.
void GrabIntoRenderTextureGLES20(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                 int width, int height, unsigned framebuffer);
// The application shell's main surface when it is multisampled: its pixel size (false while it
// is not multisampled) and its resolve into the given attachments (0: none) through framebuffer,
// leaving the framebuffer binding as it was.
struct MainSurfaceResolveGLES20 {
  bool (*getMultisampledSize)(int* width, int* height) = nullptr;
  bool (*resolveInto)(unsigned framebuffer, unsigned colorTexture, unsigned colorRenderbuffer,
                      unsigned depthTexture, unsigned depthRenderbuffer) = nullptr;
};
void SetMainSurfaceResolveGLES20(const MainSurfaceResolveGLES20& resolve);
// The framebuffer the screen is drawn into (the shell's frame or the window's own, 0); until set,
// the one bound when render targets are first changed.
void SetDefaultFramebufferGLES20(unsigned framebuffer);
// RenderTextureFormat of the active colour surface, else of the default framebuffer.
int GetCurrentColorFormatGLES20();
// RenderTextureFormat of the bound framebuffer: its colour renderbuffer's internal format, or
// the colour bit counts of the window surface (4 for 5-6-5, 5 for 4-4-4-4, 6 for 5-5-5-1).
int GetDefaultFramebufferFormatGLES20();
// False only while the active colour surface has a depth format.
bool IsColorTargetWritableGLES20();
