// Render surfaces of the OpenGL ES 1.1 device on OES framebuffer objects: colour textures or
// renderbuffers and depth renderbuffers, the binding of render targets (with mip regeneration
// when a mipmapped target is left) and the copy of the frame buffer into a target.
#pragma once

#include "gfx/GfxDeviceTypes.h"

class GfxDevice;
class ImageView;

RenderSurfaceHandle CreateRenderColorSurfaceGLES(GfxDevice& device, int textureID, int width,
                                                 int height, int format, unsigned flags);
RenderSurfaceHandle CreateRenderDepthSurfaceGLES(GfxDevice& device, int textureID, int width,
                                                 int height, int depthFormat);
void DestroyRenderSurfaceGLES(GfxDevice& device, RenderSurfaceHandle& surface);
// Binds colour and depth on framebuffer (both null: the main framebuffer); true when changed.
bool BindRenderTargetsGLES(GfxDevice& device, RenderSurfaceHandle color, RenderSurfaceHandle depth,
                           int face, unsigned framebuffer);
RenderSurfaceHandle GetActiveRenderColorSurfaceGLES();
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES();
void GrabIntoRenderTextureGLES(GfxDevice& device, RenderSurfaceHandle color, int x, int y,
                               int width, int height);
int GetCurrentColorFormatGLES();
bool IsColorTargetWritableGLES();
// Reads frame-buffer pixels into the image at (destX, destY): RGBA32 directly, Alpha8, RGB24 and
// ARGB32 directly when the driver reads that form, else through an RGBA32 block; false otherwise.
bool ReadbackImageGLES(ImageView& image, int left, int bottom, int width, int height, int destX,
                       int destY);
// The main framebuffer's name (the shell's frame or the window's own, 0); until set, the one
// bound when render targets are first changed.
void SetMainFramebufferGLES(unsigned framebuffer);
// Forgets the active surfaces and the main framebuffer name (a new context).
void ResetRenderTargetsGLES();
