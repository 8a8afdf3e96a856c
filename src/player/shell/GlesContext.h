// The GL context of the shell, on Mesa's surfaceless EGL (no window) or on a desktop window: API 2
// asks for an OpenGL ES 2.0 (or later) context, API 1 for OpenGL ES 1.1. The layer's drawable is
// our own colour renderbuffer storage at the layer's pixel size, or, where the window shows the
// frames as they are drawn, the window's own framebuffer; presenting reads the frame back into an
// optional frame sink, shows it in the window when there is one, and counts the frame. Failures
// of storage and present can be forced for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/ScreenTurn.h"

class DesktopWindow;
class ShellView;

// The drawable of the GL view: its view gives the size in points and the content scale.
struct GlesLayer {
  ShellView* view = nullptr;
  bool opaque = false;
  bool retainedBacking = true;
  bool rgba8 = false;  // colour format RGBA8, else RGB565
  int PixelWidth() const;
  int PixelHeight() const;
};

// Receives every presented frame, RGBA8, bottom row first.
using FrameSink = std::function<void(int width, int height, const uint8_t* rgba, uint64_t frame)>;

class GlesContext {
 public:
  GlesContext() = default;
  ~GlesContext();
  GlesContext(const GlesContext&) = delete;
  GlesContext& operator=(const GlesContext&) = delete;

  // A context of API version api (1 or 2), not yet current. False with GetError() on failure.
  bool Create(int api);
  // The same on the window: frames are presented there, fitted to its size.
  bool CreateOnWindow(int api, DesktopWindow* window);
  DesktopWindow* GetWindow() const { return m_Window; }
  int GetAPI() const { return m_API; }
  const std::string& GetError() const { return m_Error; }
  bool MakeCurrent();
  static GlesContext* Current();
  static void ClearCurrent();

  // Storage for the bound renderbuffer from the layer; a null layer detaches (nothing to do
  // here). False when the layer has no size or a failure is forced.
  bool RenderbufferStorageFromDrawable(const GlesLayer* layer);
  // Whether frames of the layer's size, with a depth buffer of depthBits, can be drawn straight
  // into the window's own framebuffer (0) instead of an offscreen frame copied there at each
  // present: the window is at the frames' size, shows them unturned and has the same depth
  // buffer. On a copy a software rasterizer spends as much as on a full-screen layer.
  bool WindowTakesFrames(const GlesLayer* layer, int depthBits) const;
  // Draws the layer's frames into the window's own framebuffer from now on (true when
  // WindowTakesFrames), or, with a null layer, into storage again.
  bool UseWindowFramebuffer(const GlesLayer* layer, int depthBits);
  bool DrawsIntoWindow() const { return m_DrawsIntoWindow; }
  // Copies the frame's picture (the frames' size, from the bottom left) between two framebuffers
  // (the window's own is 0) where the context blits: the frame drawn before a switch between the
  // window and an offscreen frame is shown from where it goes on.
  void CopyPicture(unsigned from, unsigned to);
  // Presents the bound renderbuffer: reads it back into the sink when there is one, through
  // framebuffer, which holds it (the binding is restored); 0 while the frames are drawn into the
  // window.
  bool PresentRenderbuffer(unsigned framebuffer);
  uint64_t GetPresentedFrames() const { return m_Presented; }
  // Shows the framebuffer's picture in the window again (no frame is counted or captured); for
  // a window uncovered or resized while no frames are made.
  void ShowInWindowAgain(unsigned framebuffer);

  // The sink gets each frame as the glass shows it, or with asGlass false as the view has it
  // (a sink that keeps only the last frame turns it when it is asked for).
  void SetFrameSink(FrameSink sink, bool asGlass = true) {
    m_Sink = std::move(sink);
    m_SinkAsGlass = asGlass;
  }
  // How the device's glass shows the view: the frame sink and the window get the pictures
  // turned so (the sink at the glass's size).
  void SetScreenTurn(const ScreenTurn& turn) { m_Turn = turn; }
  void ForceStorageFailure(bool fail) { m_FailStorage = fail; }
  void ForcePresentFailure(bool fail) { m_FailPresent = fail; }

 private:
  // Copies the presented frame into the window's framebuffer and shows it; pixels: the frame read
  // back already and turned as the glass shows it (RGBA8, bottom row first), or null.
  void PresentToWindow(unsigned framebuffer, const uint8_t* pixels);
  bool BlitToWindow(unsigned framebuffer, unsigned readTarget, int width, int height);
  // Shows the frame drawn into the window's own framebuffer by reading it into memory and
  // putting it through the memory the window shares with its display server (false: that
  // cannot be done here, and nothing is shown).
  bool ShowThroughSharedMemory();
  // The framebuffer's picture (RGBA8, bottom row first) turned as the glass shows it (as the view
  // has it with turned false).
  std::vector<uint8_t> ReadTurnedPicture(unsigned framebuffer, bool turned = true) const;

  void* m_Display = nullptr;
  DesktopWindow* m_Window = nullptr;
  bool m_DirectBlit = false;  // the context blits framebuffers itself (OpenGL ES 3)
  bool m_DrawsIntoWindow = false;
  mutable int m_WindowDepthBits = -1;  // -1: not asked yet
  // The window's back buffer still holds the last frame after its swap (shown again by a swap).
  bool m_WindowKeepsPicture = false;
  // Frames go through shared memory: a software context that reads BGRA (-1: not asked yet).
  int m_PutsThroughSharedMemory = -1;
  std::vector<uint8_t> m_WindowPicture;
  // An OpenGL ES 1.1 context has no blit: a second context on the window shows its frames.
  void* m_Presenter = nullptr;
  unsigned m_PresenterTexture = 0;
  unsigned m_PresenterFramebuffer = 0;
  int m_PresenterWidth = 0;
  int m_PresenterHeight = 0;
  bool m_PresentFailureReported = false;
  void* m_Context = nullptr;
  int m_API = 0;
  int m_StorageWidth = 0;
  int m_StorageHeight = 0;
  uint64_t m_Presented = 0;
  FrameSink m_Sink;
  bool m_SinkAsGlass = true;
  ScreenTurn m_Turn;
  bool m_FailStorage = false;
  bool m_FailPresent = false;
  std::string m_Error;
};

// A frame sink writing folder/frame-NNNNN.png (libpng); false from the writer is logged once.
// Only the frames the capture filter accepts are written (every frame without one).
FrameSink MakePngFrameSink(const std::string& folder);
// The filter of the sinks made after it (a recorded run's --capture-frames); empty: all.
void SetCaptureFrameFilter(std::function<bool(uint64_t frame)> accept);
