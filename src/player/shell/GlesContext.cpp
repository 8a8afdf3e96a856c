/*
 * Keeps an OpenGL ES context, on a surfaceless EGL display or on the desktop window, and gets
 * finished frames out of it. After creation and MakeCurrent, drawing goes into the window's own
 * framebuffer or into a renderbuffer sized from the layer; either way the storage size is
 * recorded, and presenting relies on it. PresentRenderbuffer hands the picture to the frame sink,
 * if there is one, and shows it in the window by a swap, a shared-memory put, a blit or a second
 * context. Bindings and contexts borrowed on the way are put back, since drawing goes on from
 * them.
 */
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
#include "platform/linux/DesktopWindow.h"
#include "platform/linux/ViewModels.h"

namespace {

// The context last made current through MakeCurrent; it is not owned. PresentToWindow switches to
// its presenting context without changing this, so it must switch back before it returns.
GlesContext* g_Current = nullptr;

// Framebuffer blits of OpenGL ES 3, which the window's present uses.
using WindowBlitFunc = void(GL_APIENTRY*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                          GLbitfield, GLenum);
constexpr GLenum kWindowReadFramebuffer = 0x8CA8;  // GL_READ_FRAMEBUFFER
constexpr GLenum kWindowDrawFramebuffer = 0x8CA9;  // GL_DRAW_FRAMEBUFFER
constexpr GLenum kWindowReadBinding = 0x8CAA;      // GL_READ_FRAMEBUFFER_BINDING
constexpr GLenum kWindowDrawBinding = 0x8CA6;      // GL_DRAW_FRAMEBUFFER_BINDING

WindowBlitFunc WindowBlit() {
  static const WindowBlitFunc blit =
      reinterpret_cast<WindowBlitFunc>(eglGetProcAddress("glBlitFramebuffer"));
  return blit;
}

// Whether the current context is OpenGL ES 3 or later (and so blits).
bool CurrentContextBlits() {
  // A function address alone proves nothing, since eglGetProcAddress may return one for a function
  // the context lacks; the version decides.
  const GLubyte* version = gGL.GetString(GL_VERSION);
  if (version == nullptr || WindowBlit() == nullptr) return false;
  const std::string text(reinterpret_cast<const char*>(version));
  // "OpenGL ES 3.2" has its major digit at offset 10 and passes, "OpenGL ES 2.0" does not, and the
  // "OpenGL ES-CM 1.1" of a 1.1 context lacks the searched text altogether.
  const size_t at = text.find("OpenGL ES ");
  return at != std::string::npos && at + 10 < text.size() && text[at + 10] >= '3' &&
         text[at + 10] <= '9';
}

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
  // libpng reports an error by jumping back to here. ok becomes true only after the last writing
  // call, so a failed write still reaches the clean-up below with ok false.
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
  // The file is closed whatever ok says, and a failing close counts as well, because buffered
  // bytes may be written only then.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int GlesLayer::PixelWidth() const {
  // Zero without a view, which the storage and window checks below refuse. The product is rounded,
  // not cut: 99.9999 gives 100.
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
  // On a window both contexts came from it and go back to it; the window must therefore outlive
  // this object.
  if (m_Window != nullptr) {
    m_Window->DestroyContext(m_Presenter);
    m_Window->DestroyContext(m_Context);
    if (m_Context != nullptr) ForgetGLExtensions();
    return;
  }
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
  // eglCreateContext makes a context of the API bound at that moment, so this comes first.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     api == 1 ? EGL_OPENGL_ES_BIT : EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Finding no configuration is not yet a failure: creation is tried with a null one, and its
  // result decides.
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

bool GlesContext::CreateOnWindow(int api, DesktopWindow* window) {
  std::string error;
  void* context = window != nullptr ? window->CreateContext(api, &error) : nullptr;
  if (context == nullptr) {
    m_Error = window != nullptr ? error : "no window";
    return false;
  }
  m_Window = window;
  m_Context = context;
  m_API = api;
  return true;
}

bool GlesContext::MakeCurrent() {
  if (m_Window != nullptr) {
    if (!m_Window->MakeCurrent(m_Context)) return false;
  } else if (!eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context)) {
    return false;
  }
  // The function table is shared by the contexts, so it is loaded again when the API changes or
  // none was current. This must come after the context is current and before g_Current is
  // replaced.
  if (g_Current == nullptr || g_Current->m_API != m_API) LoadGLFunctions();
  g_Current = this;
  return true;
}

GlesContext* GlesContext::Current() { return g_Current; }

void GlesContext::ClearCurrent() {
  if (g_Current != nullptr && g_Current->m_Window != nullptr)
    g_Current->m_Window->MakeCurrent(nullptr);
  else if (g_Current != nullptr)
    eglMakeCurrent(g_Current->m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  g_Current = nullptr;
}

bool GlesContext::WindowTakesFrames(const GlesLayer* layer, int depthBits) const {
  if (m_Window == nullptr || layer == nullptr || m_Turn.IsTurned() || g_Current != this)
    return false;
  const int width = layer->PixelWidth(), height = layer->PixelHeight();
  int windowWidth = 0, windowHeight = 0;
  m_Window->GetDrawableSize(&windowWidth, &windowHeight);
  // Only an exact match will do, as the window's framebuffer is neither scaled nor turned on its
  // way out: an 1136 by 640 layer in a 1280 by 720 window needs a renderbuffer.
  if (width <= 0 || height <= 0 || width != windowWidth || height != windowHeight) return false;
  // The window's configuration is fixed once it has a context current.
  if (m_WindowDepthBits < 0) m_WindowDepthBits = m_Window->GetDepthBits();
  return m_WindowDepthBits == depthBits;
}

bool GlesContext::UseWindowFramebuffer(const GlesLayer* layer, int depthBits) {
  // On false the frame needs storage of its own, see RenderbufferStorageFromDrawable, and
  // presenting no longer takes the window as already drawn.
  if (layer == nullptr || m_FailStorage || !WindowTakesFrames(layer, depthBits)) {
    m_DrawsIntoWindow = false;
    return false;
  }
  // Asked only on the change to window drawing; ShowInWindowAgain uses the answer to tell whether
  // a further swap has a picture to show.
  if (!m_DrawsIntoWindow) m_WindowKeepsPicture = m_Window->KeepPictureAfterSwap();
  m_DrawsIntoWindow = true;
  m_StorageWidth = layer->PixelWidth();
  m_StorageHeight = layer->PixelHeight();
  return true;
}

bool GlesContext::RenderbufferStorageFromDrawable(const GlesLayer* layer) {
  if (layer == nullptr) return true;
  m_DrawsIntoWindow = false;
  const int width = layer->PixelWidth();
  const int height = layer->PixelHeight();
  if (m_FailStorage || width <= 0 || height <= 0) return false;
  const GLenum format = layer->rgba8 ? 0x8058 /* GL_RGBA8_OES */ : 0x8D62 /* GL_RGB565_OES */;
  // The storage goes to the renderbuffer the caller has bound. In OpenGL ES 1.1 framebuffer
  // objects are an extension with entry points of their own.
  if (m_API == 1)
    gGL.RenderbufferStorageOES(GL_RENDERBUFFER_OES, format, width, height);
  else
    gGL.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  m_StorageWidth = width;
  m_StorageHeight = height;
  return true;
}

namespace {

constexpr GLenum kBgra = 0x80E1;  // GL_BGRA_EXT

// The framebuffer's pixels, RGBA8 (or BGRA8), bottom row first (the binding is restored).
void ReadFramebufferPixels(int api, unsigned framebuffer, int width, int height, uint8_t* out,
                           GLenum format = GL_RGBA) {
  GLint previous = 0;
  gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  if (api == 1)
    gGL.BindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
  else
    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gGL.ReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, out);
  if (api == 1)
    gGL.BindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous));
  else
    gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

}  // namespace

bool GlesContext::PresentRenderbuffer(unsigned framebuffer) {
  if (m_FailPresent) return false;
  ++m_Presented;
  std::vector<uint8_t> pixels;
  const bool turned = m_Turn.IsTurned();
  if ((m_Sink || (turned && m_Window != nullptr)) && m_StorageWidth > 0 && m_StorageHeight > 0) {
    // With a window this is true, so the sink gets the turned picture and the window can use the
    // same pixels without a second read.
    const bool asGlass = m_SinkAsGlass || m_Window != nullptr;
    pixels = ReadTurnedPicture(framebuffer, asGlass);
    int width = m_StorageWidth, height = m_StorageHeight;
    if (asGlass) m_Turn.GlassSizeOf(m_StorageWidth, m_StorageHeight, &width, &height);
    if (m_Sink) m_Sink(width, height, pixels.data(), m_Presented);
    if (!asGlass) pixels.clear();
  } else if (m_Window == nullptr) {
    // Nothing is read or swapped on this path, so the commands are sent off here.
    gGL.Flush();
  }
  if (m_Window != nullptr) PresentToWindow(framebuffer, pixels.empty() ? nullptr : pixels.data());
  return true;
}

std::vector<uint8_t> GlesContext::ReadTurnedPicture(unsigned framebuffer, bool turned) const {
  std::vector<uint8_t> pixels(static_cast<size_t>(m_StorageWidth) * m_StorageHeight * 4);
  ReadFramebufferPixels(m_API, framebuffer, m_StorageWidth, m_StorageHeight, pixels.data());
  // The result then has the storage's size; a turned one has the size GlassSizeOf gives, which the
  // callers must use with it.
  if (!turned || !m_Turn.IsTurned()) return pixels;
  std::vector<uint8_t> glass;
  m_Turn.TurnPicture(m_StorageWidth, m_StorageHeight, pixels.data(), &glass);
  return glass;
}

void GlesContext::ShowInWindowAgain(unsigned framebuffer) {
  if (m_Window == nullptr || m_Presented == 0) return;
  // A back buffer that is not kept after a swap, or that a resize made anew, holds nothing to
  // show until the next frame.
  if (m_DrawsIntoWindow) {
    if (m_Window->ShowPictureAgain()) return;
    int width = 0, height = 0;
    m_Window->GetDrawableSize(&width, &height);
    if (m_WindowKeepsPicture && width == m_StorageWidth && height == m_StorageHeight)
      m_Window->Swap();
    return;
  }
  // Null makes the picture come from the framebuffer again, which must still hold the last frame.
  PresentToWindow(framebuffer, nullptr);
}

bool GlesContext::BlitToWindow(unsigned framebuffer, unsigned readTarget, int width, int height) {
  int windowWidth = 0, windowHeight = 0;
  m_Window->GetDrawableSize(&windowWidth, &windowHeight);
  const DesktopFit fit = DesktopFit::Of(windowWidth, windowHeight, width, height);
  if (fit.width <= 0 || fit.height <= 0) return false;
  // The device keeps its own record of these states: they are put back as they were.
  GLint read = 0, draw = 0;
  gGL.GetIntegerv(kWindowReadBinding, &read);
  gGL.GetIntegerv(kWindowDrawBinding, &draw);
  // The scissor test would cut both the clear and the blit down to the drawing's rectangle.
  const bool scissor = gGL.IsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
  if (scissor) gGL.Disable(GL_SCISSOR_TEST);
  gGL.BindFramebuffer(kWindowDrawFramebuffer, 0);
  if (fit.width != windowWidth || fit.height != windowHeight) {
    // Bars where the window's shape is not the frame's.
    GLfloat clear[4];
    GLboolean mask[4];
    gGL.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    gGL.GetBooleanv(GL_COLOR_WRITEMASK, mask);
    gGL.ClearColor(0, 0, 0, 1);
    gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gGL.Clear(GL_COLOR_BUFFER_BIT);
    gGL.ClearColor(clear[0], clear[1], clear[2], clear[3]);
    gGL.ColorMask(mask[0], mask[1], mask[2], mask[3]);
  }
  // readTarget has to be the read target: GL_FRAMEBUFFER would also replace the draw binding to
  // the window made above.
  gGL.BindFramebuffer(readTarget, framebuffer);
  // Both run bottom to top; the fit is placed from the window's top.
  const int bottom = windowHeight - fit.y - fit.height;
  const bool sameSize = fit.width == width && fit.height == height;
  WindowBlit()(0, 0, width, height, fit.x, bottom, fit.x + fit.width, bottom + fit.height,
               GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  gGL.BindFramebuffer(kWindowReadFramebuffer, static_cast<GLuint>(read));
  gGL.BindFramebuffer(kWindowDrawFramebuffer, static_cast<GLuint>(draw));
  if (scissor) gGL.Enable(GL_SCISSOR_TEST);
  return true;
}

void GlesContext::CopyPicture(unsigned from, unsigned to) {
  if (m_Window == nullptr || m_StorageWidth <= 0 || m_StorageHeight <= 0) return;
  // Asked again until the answer is yes or a presenting context exists, which shows that blits
  // were missing. Without blits the copy is silently left out.
  if (m_API == 2 && !m_DirectBlit && m_Presenter == nullptr) m_DirectBlit = CurrentContextBlits();
  if (!m_DirectBlit) return;
  GLint read = 0, draw = 0;
  gGL.GetIntegerv(kWindowReadBinding, &read);
  gGL.GetIntegerv(kWindowDrawBinding, &draw);
  const bool scissor = gGL.IsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
  if (scissor) gGL.Disable(GL_SCISSOR_TEST);
  gGL.BindFramebuffer(kWindowReadFramebuffer, from);
  gGL.BindFramebuffer(kWindowDrawFramebuffer, to);
  WindowBlit()(0, 0, m_StorageWidth, m_StorageHeight, 0, 0, m_StorageWidth, m_StorageHeight,
               GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gGL.BindFramebuffer(kWindowReadFramebuffer, static_cast<GLuint>(read));
  gGL.BindFramebuffer(kWindowDrawFramebuffer, static_cast<GLuint>(draw));
  if (scissor) gGL.Enable(GL_SCISSOR_TEST);
}

namespace {

// Whether the current context rasterises on the CPU: its swap is then itself a copy of the
// picture to the display server, which a put through shared memory does more cheaply. A GPU's
// swap is the fast path, and reading its picture back would stall it.
bool CurrentContextIsSoftware() {
  const GLubyte* renderer = gGL.GetString(GL_RENDERER);
  if (renderer == nullptr) return false;
  const std::string text(reinterpret_cast<const char*>(renderer));
  return text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
         text.find("swrast") != std::string::npos;
}

}  // namespace

bool GlesContext::ShowThroughSharedMemory() {
  if (m_PutsThroughSharedMemory < 0)
    m_PutsThroughSharedMemory =
        QueryGLExtension("GL_EXT_read_format_bgra") && CurrentContextIsSoftware() ? 1 : 0;
  if (m_PutsThroughSharedMemory == 0 || !m_Window->ShowsPictures(m_StorageWidth, m_StorageHeight))
    return false;
  // Read as the window's pixels are laid out: no conversion on either side.
  m_WindowPicture.resize(static_cast<size_t>(m_StorageWidth) * m_StorageHeight * 4);
  // Framebuffer 0 is the window's own, so this works only while drawing goes there and before the
  // swap, which may leave the back buffer undefined.
  ReadFramebufferPixels(m_API, 0, m_StorageWidth, m_StorageHeight, m_WindowPicture.data(), kBgra);
  return m_Window->ShowPicture(m_StorageWidth, m_StorageHeight, m_WindowPicture.data());
}

// pixels, when given, must be the turned picture as ReadTurnedPicture returns it; null has it read
// here if the way through memory is taken.
void GlesContext::PresentToWindow(unsigned framebuffer, const uint8_t* pixels) {
  if (m_StorageWidth <= 0 || m_StorageHeight <= 0) return;
  if (m_DrawsIntoWindow) {
    if (!ShowThroughSharedMemory()) m_Window->Swap();
    return;
  }
  int width = 0, height = 0;
  m_Turn.GlassSizeOf(m_StorageWidth, m_StorageHeight, &width, &height);
  if (m_API == 2 && !m_DirectBlit && m_Presenter == nullptr) m_DirectBlit = CurrentContextBlits();
  // A blit cannot turn the picture: a turned one goes through memory as well.
  if (m_DirectBlit && !m_Turn.IsTurned()) {
    if (BlitToWindow(framebuffer, kWindowReadFramebuffer, width, height)) m_Window->Swap();
    return;
  }
  // Without blits the frame goes through memory to a presenting context of OpenGL ES 3.
  std::vector<uint8_t> readBack;
  // Read before the presenting context takes over, because framebuffer objects are not shared
  // between contexts.
  if (pixels == nullptr) {
    readBack = ReadTurnedPicture(framebuffer);
    pixels = readBack.data();
  }
  std::string error;
  if (m_Presenter == nullptr) m_Presenter = m_Window->CreateContext(3, &error);
  if (m_Presenter == nullptr || !m_Window->MakeCurrent(m_Presenter) || !CurrentContextBlits()) {
    // A missing presenter is tried again at each frame, but the log gets one line only.
    if (!m_PresentFailureReported)
      LogError("The window cannot show the frames: " +
               (error.empty() ? std::string("no OpenGL ES 3 context") : error));
    m_PresentFailureReported = true;
    m_Window->MakeCurrent(m_Context);
    return;
  }
  // These names belong to the presenting context, so they are made and used only while it is
  // current.
  if (m_PresenterTexture == 0) {
    gGL.GenTextures(1, &m_PresenterTexture);
    gGL.GenFramebuffers(1, &m_PresenterFramebuffer);
  }
  gGL.BindTexture(GL_TEXTURE_2D, m_PresenterTexture);
  // New storage is made only when the size changes, as after a quarter turn from 1136 by 640 to
  // 640 by 1136; otherwise the texels are replaced in place.
  if (width != m_PresenterWidth || height != m_PresenterHeight) {
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    m_PresenterWidth = width;
    m_PresenterHeight = height;
    gGL.BindFramebuffer(GL_FRAMEBUFFER, m_PresenterFramebuffer);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                             m_PresenterTexture, 0);
  } else {
    gGL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  if (BlitToWindow(m_PresenterFramebuffer, kWindowReadFramebuffer, width, height)) m_Window->Swap();
  m_Window->MakeCurrent(m_Context);
}

namespace {
std::function<bool(uint64_t)>& CaptureFrameFilter() {
  static std::function<bool(uint64_t)> filter;
  return filter;
}
}  // namespace

// The sink copies the filter when it is made, so this must be called before MakePngFrameSink; a
// later change does not reach it.
void SetCaptureFrameFilter(std::function<bool(uint64_t frame)> accept) {
  CaptureFrameFilter() = std::move(accept);
}

FrameSink MakePngFrameSink(const std::string& folder) {
  // Shared, because copies of the sink must agree on whether the failure was already logged.
  auto reported = std::make_shared<bool>(false);
  return [folder, reported, accept = CaptureFrameFilter()](int width, int height,
                                                           const uint8_t* rgba, uint64_t frame) {
    if (accept && !accept(frame)) return;
    char name[32];
    // Frame 7 becomes frame-00007.png. The 32 bytes just hold the longest case: 7 characters, 20
    // digits, 4 characters and the final zero.
    std::snprintf(name, sizeof name, "/frame-%05llu.png", static_cast<unsigned long long>(frame));
    if (!WritePng(folder + name, width, height, rgba) && !*reported) {
      *reported = true;
      LogError("Could not write the captured frame " + folder + name);
    }
  };
}
