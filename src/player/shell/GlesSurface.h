// The game's framebuffer: colour storage from the GL view's layer, a depth buffer and, while
// anti-aliasing is in force, a multisampled framebuffer resolved before presenting; or, where a
// desktop window shows the frames as they are drawn, the window's own framebuffer and its depth
// buffer. Makes and remakes the buffers, presents (resolve, screenshot, discard, present, then
// settings and window changes) and checks every GL call. Main thread only.
#pragma once

#include <functional>

#include "player/shell/GlesContext.h"

// GL enums of the buffers.
constexpr unsigned kGLRGBA8 = 0x8058;             // GL_RGBA8_OES
constexpr unsigned kGLRGB565 = 0x8D62;            // GL_RGB565_OES
constexpr unsigned kGLDepthComponent16 = 0x81A5;  // GL_DEPTH_COMPONENT16_OES

struct GlesSurface {
  unsigned colorFormat = 0;
  unsigned depthFormat = 0;
  unsigned framebuffer = 0;
  unsigned colorbuffer = 0;
  unsigned depthbuffer = 0;
  unsigned sampleCount = 0;
  unsigned msaaFramebuffer = 0;
  unsigned msaaColorbuffer = 0;
  unsigned msaaDepthbuffer = 0;
  float width = 0.0f;
  float height = 0.0f;
  GlesLayer* layer = nullptr;
  bool use32bitColor = false;
  bool drawsIntoWindow = false;  // framebuffer 0, the window's own: no colour or depth buffers
};

// What the surface asks of the rest of the shell and the engine.
struct GlesSurfaceServices {
  GlesContext* context = nullptr;
  std::function<bool()> isSurfaceRebuilding;                 // frame driver flag
  std::function<bool()> getUse32BitDisplayBuffer;            // player setting
  std::function<int()> getTargetResolution;                  // player setting
  std::function<float()> getScreenScale;                     // main screen scale
  std::function<unsigned(unsigned)> getAntiAliasingSamples;  // with its default value
  std::function<void(unsigned framebuffer)> setDefaultRenderTarget;
  std::function<bool()> isScreenshotPending;
  std::function<void()> captureScreenshot;  // reads the bound main framebuffer
  std::function<void()> finishRendering;    // waits for the GPU
};
GlesSurfaceServices& GetGlesSurfaceServices();

// Extension flags, false until QueryGlesExtensions.
bool IsDiscardAvailable();
bool IsMultisamplingAvailable();
void QueryGlesExtensions();
// Multisampling without the Apple extension, through ES 3 multisampled renderbuffers and a
// framebuffer blit as the resolve; takes effect at the next QueryGlesExtensions.
void SetEmulateAppleMultisample(bool emulate);

// "OpenGLES error 0x%04X in %s:%i\n" when GL reports an error; returns the error.
unsigned CheckGlesError(const char* file, int line);

bool CreateSurface(ShellView& view, GlesSurface& surface);
// Whether the surface has somewhere to draw: its colour storage or the window's framebuffer.
bool SurfaceHasBuffers(const GlesSurface& surface);
void CreateSurfaceBuffers(GlesSurface& surface);
void CreateDepthAndMsaaBuffers(GlesSurface& surface);
void DestroySurfaceBuffers(GlesSurface& surface);
void DestroySurfaceWithContext(GlesSurface& surface);
void PresentSurface(GlesSurface& surface);
bool ResolveMsaaInto(const GlesSurface& surface, unsigned targetFramebuffer, unsigned colorTexture,
                     unsigned colorRenderbuffer, unsigned depthTexture, unsigned depthRenderbuffer);
bool NeedsMsaaResolve(const GlesSurface& surface, unsigned framebuffer);
// The surface the device's grabs from the screen resolve while it is multisampled (null: none).
void SetSurfaceForScreenGrabs(const GlesSurface* surface);
// The scale CreateSurface applied (1 before it applied one).
float GetContentScale();

// For tests: extension flags and content scale back to their start.
void ResetGlesSurfaceState();
