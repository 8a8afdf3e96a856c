#include "gfx/CommonCapsGLES.h"

#include "core/Log.h"
#include "gfx/DevicePlatformInfo.h"
#include "gfx/GLFunctions.h"
#include "gfx/GraphicsCaps.h"

namespace {

std::string GLString(GLenum name) {
  const GLubyte* text = gGL.GetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "<unknown>";
}

}  // namespace

int QueryGLInteger(unsigned pname, int fallback) {
  GLint value = fallback;
  gGL.GetIntegerv(pname, &value);
  return value;
}

void InitCommonCapsGLES(DeviceCaps& caps) {
  caps.rendererString = GLString(GL_RENDERER);
  caps.vendorString = GLString(GL_VENDOR);
  caps.versionString = GLString(GL_VERSION);
  caps.driverVersionString = caps.versionString;
  PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
  PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
  PrintConsole("Version:  %s\n", caps.versionString.c_str());
  const GLubyte* extensions = gGL.GetString(GL_EXTENSIONS);
  if (extensions != nullptr)
    PrintConsole("%s\n", reinterpret_cast<const char*>(extensions));
  else
    PrintConsole("glGetString(GL_EXTENSIONS) - failure");
  caps.glExtensions = reinterpret_cast<const char*>(extensions);
  caps.videoMemoryMB =
      static_cast<float>(EstimateVideoMemoryMB(GetDevicePlatformInfo().physicalMemoryMB));
}

int WindowSurfaceColorFormatGLES() {
  GLint r = 0, g = 0, b = 0, a = 0;
  gGL.GetIntegerv(GL_RED_BITS, &r);
  gGL.GetIntegerv(GL_GREEN_BITS, &g);
  gGL.GetIntegerv(GL_BLUE_BITS, &b);
  gGL.GetIntegerv(GL_ALPHA_BITS, &a);
  if (r == 4 && g == 4 && b == 4 && a == 4) return 5;
  if (r == 5 && g == 5 && b == 5 && a == 1) return 6;
  if (r == 5 && g == 6 && b == 5 && a == 0) return 4;
  return 0;
}
