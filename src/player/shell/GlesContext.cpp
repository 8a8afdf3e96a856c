#include "player/shell/GlesContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/Logging.h"
#include "gfx/GLExtensions.h"
#include "gfx/GLFunctions.h"
#include "platform/linux/ViewModels.h"

namespace {

GlesContext* g_Current = nullptr;

EGLDisplay SurfacelessDisplay() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL rows run bottom to top; PNG rows top to bottom.
    for (int y = height - 1; y >= 0; --y)
      png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int GlesLayer::PixelWidth() const {
  return view == nullptr
             ? 0
             : static_cast<int>(std::lround(view->bounds.width * view->contentScaleFactor));
}

int GlesLayer::PixelHeight() const {
  return view == nullptr
             ? 0
             : static_cast<int>(std::lround(view->bounds.height * view->contentScaleFactor));
}

GlesContext::~GlesContext() {
  if (g_Current == this) ClearCurrent();
  if (m_Context != nullptr) {
    eglDestroyContext(m_Display, m_Context);
    ForgetGLExtensions();
  }
  if (m_Display != nullptr) eglTerminate(m_Display);
}

bool GlesContext::Create(int api) {
  EGLDisplay display = SurfacelessDisplay();
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    m_Error = "no surfaceless EGL display";
    return false;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     api == 1 ? EGL_OPENGL_ES_BIT : EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
    config = nullptr;
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, api, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    m_Error = "no OpenGL ES " + std::string(api == 1 ? "1.1" : "2.0") + " context";
    return false;
  }
  m_Display = display;
  m_Context = context;
  m_API = api;
  return true;
}

bool GlesContext::MakeCurrent() {
  if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context)) return false;
  if (g_Current == nullptr || g_Current->m_API != m_API) LoadGLFunctions();
  g_Current = this;
  return true;
}

GlesContext* GlesContext::Current() { return g_Current; }

void GlesContext::ClearCurrent() {
  if (g_Current != nullptr)
    eglMakeCurrent(g_Current->m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  g_Current = nullptr;
}

bool GlesContext::RenderbufferStorageFromDrawable(const GlesLayer* layer) {
  if (layer == nullptr) return true;
  const int width = layer->PixelWidth();
  const int height = layer->PixelHeight();
  if (m_FailStorage || width <= 0 || height <= 0) return false;
  const GLenum format = layer->rgba8 ? 0x8058 /* GL_RGBA8_OES */ : 0x8D62 /* GL_RGB565_OES */;
  if (m_API == 1)
    gGL.RenderbufferStorageOES(GL_RENDERBUFFER_OES, format, width, height);
  else
    gGL.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  m_StorageWidth = width;
  m_StorageHeight = height;
  return true;
}

bool GlesContext::PresentRenderbuffer(unsigned framebuffer) {
  if (m_FailPresent) return false;
  ++m_Presented;
  if (m_Sink && m_StorageWidth > 0 && m_StorageHeight > 0) {
    std::vector<uint8_t> pixels(static_cast<size_t>(m_StorageWidth) * m_StorageHeight * 4);
    GLint previous = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (m_API == 1)
      gGL.BindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    else
      gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGL.ReadPixels(0, 0, m_StorageWidth, m_StorageHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (m_API == 1)
      gGL.BindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous));
    else
      gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    m_Sink(m_StorageWidth, m_StorageHeight, pixels.data(), m_Presented);
  } else {
    gGL.Flush();
  }
  return true;
}

namespace {
std::function<bool(uint64_t)>& CaptureFrameFilter() {
  static std::function<bool(uint64_t)> filter;
  return filter;
}
}  // namespace

void SetCaptureFrameFilter(std::function<bool(uint64_t frame)> accept) {
  CaptureFrameFilter() = std::move(accept);
}

FrameSink MakePngFrameSink(const std::string& folder) {
  auto reported = std::make_shared<bool>(false);
  return [folder, reported, accept = CaptureFrameFilter()](int width, int height,
                                                           const uint8_t* rgba, uint64_t frame) {
    if (accept && !accept(frame)) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05llu.png", static_cast<unsigned long long>(frame));
    if (!WritePng(folder + name, width, height, rgba) && !*reported) {
      *reported = true;
      LogError("Could not write the captured frame " + folder + name);
    }
  };
}
