// Screen capture from the OpenGL ES context current on the calling thread: the read-back the
// graphics device answers for screenshots, and a capture host built on it for players and tools
// that render without the camera path.
#pragma once

#include <functional>

#include "screenshot/Screenshot.h"

// Reads the rectangle of the bound frame buffer as RGBA32, bottom row first. False without a
// current context or when OpenGL reports an error.
bool ReadPixelsFromCurrentGLContext(int x, int y, int width, int height, UInt8* rgba32);

class GLScreenshotCaptureHost : public ScreenshotCaptureHost {
 public:
  // Re-draws the frame for tile (column, row) of a super-sampled capture.
  typedef std::function<void(int column, int row, int superSize)> RenderFunction;

  // window: the rectangle captured. Without a render function every tile reads the frame as it
  // stands.
  explicit GLScreenshotCaptureHost(const Rectf& window, RenderFunction render = nullptr)
      : m_Window(window), m_Render(std::move(render)) {}

  Rectf GetWindowRect() override { return m_Window; }
  bool ReadPixels(int x, int y, int width, int height, UInt8* rgba32) override {
    return ReadPixelsFromCurrentGLContext(x, y, width, height, rgba32);
  }
  void RenderWithProjectionOffset(int column, int row, int superSize) override {
    if (m_Render) m_Render(column, row, superSize);
  }

 private:
  Rectf m_Window;
  RenderFunction m_Render;
};
