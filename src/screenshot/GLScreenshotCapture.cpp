#include "screenshot/GLScreenshotCapture.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

bool ReadPixelsFromCurrentGLContext(int x, int y, int width, int height, UInt8* rgba32) {
  if (rgba32 == nullptr || width <= 0 || height <= 0) return false;
  if (eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
  // Errors left by earlier calls are not this read's (bounded: a lost context may keep one).
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
  // RGBA rows are whole words, so the default pack alignment of 4 packs them tightly.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
  return glGetError() == GL_NO_ERROR;
}
