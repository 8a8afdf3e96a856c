/*
 * Builds an OpenGL ES context that has no EGL surface and draws into a renderbuffer attached to a
 * framebuffer object. Create works through display, config, context and framebuffer in that order,
 * storing each handle in a member as soon as it exists. A failing step after the version check
 * goes through Fail, which records the EGL error and has Destroy release whatever was stored so
 * far. Destroy is also the destructor's work and the first step of Create, so one object can be
 * created again.
 */
#include "gfx/EglHeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>

#include "gfx/GLExtensions.h"

namespace {

// The ES 1.1 framebuffer-object entry points come from an extension, so they are looked up.
typedef void (*GenFunc)(GLsizei, GLuint*);
typedef void (*BindFunc)(GLenum, GLuint);
typedef void (*StorageFunc)(GLenum, GLenum, GLsizei, GLsizei);
typedef void (*AttachFunc)(GLenum, GLenum, GLenum, GLuint);
typedef GLenum (*StatusFunc)(GLenum);
typedef void (*DeleteFunc)(GLsizei, const GLuint*);

// The framebuffer calls for one ES version, looked up afresh by Create and Destroy rather than
// kept in the object.
struct FramebufferCalls {
  GenFunc genFramebuffers, genRenderbuffers;
  BindFunc bindFramebuffer, bindRenderbuffer;
  StorageFunc renderbufferStorage;
  AttachFunc framebufferRenderbuffer;
  StatusFunc checkFramebufferStatus;
  DeleteFunc deleteFramebuffers, deleteRenderbuffers;
};

template <typename F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(eglGetProcAddress(name));
}

bool GetFramebufferCalls(int glesVersion, FramebufferCalls* calls) {
  // For version 1 the base name gains the suffix, as in glGenFramebuffersOES; version 2 has these
  // calls in its core, without a suffix.
  const char* suffix = glesVersion == 1 ? "OES" : "";
  char name[64];
  // Each call overwrites the same buffer, so a returned name must be used before the next get.
  auto get = [&](const char* base) {
    snprintf(name, sizeof name, "%s%s", base, suffix);
    return name;
  };
  calls->genFramebuffers = Lookup<GenFunc>(get("glGenFramebuffers"));
  calls->genRenderbuffers = Lookup<GenFunc>(get("glGenRenderbuffers"));
  calls->bindFramebuffer = Lookup<BindFunc>(get("glBindFramebuffer"));
  calls->bindRenderbuffer = Lookup<BindFunc>(get("glBindRenderbuffer"));
  calls->renderbufferStorage = Lookup<StorageFunc>(get("glRenderbufferStorage"));
  calls->framebufferRenderbuffer = Lookup<AttachFunc>(get("glFramebufferRenderbuffer"));
  calls->checkFramebufferStatus = Lookup<StatusFunc>(get("glCheckFramebufferStatus"));
  calls->deleteFramebuffers = Lookup<DeleteFunc>(get("glDeleteFramebuffers"));
  calls->deleteRenderbuffers = Lookup<DeleteFunc>(get("glDeleteRenderbuffers"));
  // One missing entry point fails the whole set, so callers need no null checks of their own.
  return calls->genFramebuffers && calls->genRenderbuffers && calls->bindFramebuffer &&
         calls->bindRenderbuffer && calls->renderbufferStorage && calls->framebufferRenderbuffer &&
         calls->checkFramebufferStatus && calls->deleteFramebuffers && calls->deleteRenderbuffers;
}

const GLenum kRGBA8 = 0x8058;  // GL_RGBA8_OES; both ES versions on Mesa accept it

}  // namespace

EglHeadlessContext::~EglHeadlessContext() { Destroy(); }

bool EglHeadlessContext::Fail(const std::string& what) {
  char code[32];
  // Read the error code before Destroy, whose own EGL calls would replace it. Destroy leaves
  // m_Error alone, so the message outlives the clean-up.
  snprintf(code, sizeof code, " (EGL error 0x%x)", eglGetError());
  m_Error = what + code;
  Destroy();
  return false;
}

bool EglHeadlessContext::Create(int glesVersion, int width, int height) {
  Destroy();
  m_Error.clear();
  // No EGL call has been made yet, so this sets the message directly instead of appending an EGL
  // error code through Fail.
  if (glesVersion != 1 && glesVersion != 2) {
    m_Error = "unsupported OpenGL ES version " + std::to_string(glesVersion);
    return false;
  }
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) return Fail("eglGetPlatformDisplayEXT is not available");
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return Fail("no surfaceless EGL display");
  // Stored before eglInitialize so that a failure from here on lets Destroy terminate the display;
  // with m_Display null, Destroy returns at once.
  m_Display = display;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return Fail("eglInitialize failed");
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("eglBindAPI(EGL_OPENGL_ES_API) failed");

  const EGLint renderable = glesVersion == 1 ? EGL_OPENGL_ES_BIT : EGL_OPENGL_ES2_BIT;
  // EGL_SURFACE_TYPE defaults to EGL_WINDOW_BIT, so the explicit 0 is needed to accept configs
  // that support no window surface.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, 0,
                                     EGL_RED_SIZE,        8,          EGL_GREEN_SIZE,   8,
                                     EGL_BLUE_SIZE,       8,          EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig can succeed with no match, hence the separate test of count.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
    return Fail("no EGL config for OpenGL ES " + std::to_string(glesVersion));
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, glesVersion, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return Fail("eglCreateContext failed");
  // Both members are set before MakeCurrent, which refuses a null m_Context, and before any Fail,
  // since Destroy picks the entry point names by m_GlesVersion.
  m_Context = context;
  m_GlesVersion = glesVersion;
  if (!MakeCurrent()) return Fail("eglMakeCurrent without a surface failed");

  FramebufferCalls calls;
  if (!GetFramebufferCalls(glesVersion, &calls))
    return Fail("framebuffer objects are not available");
  calls.genRenderbuffers(1, &m_Colorbuffer);
  calls.bindRenderbuffer(GL_RENDERBUFFER, m_Colorbuffer);
  calls.renderbufferStorage(GL_RENDERBUFFER, kRGBA8, width, height);
  calls.genFramebuffers(1, &m_Framebuffer);
  // Stays bound on success, so later drawing lands in this object; without a surface there is no
  // default framebuffer to draw to.
  calls.bindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
  calls.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                m_Colorbuffer);
  if (calls.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    return Fail("the framebuffer object is incomplete");
  // A context first made current without a surface starts with an empty viewport, so the size has
  // to be set here.
  glViewport(0, 0, width, height);
  return true;
}

void EglHeadlessContext::Destroy() {
  if (m_Display == nullptr) return;
  EGLDisplay display = m_Display;
  if (m_Context != nullptr) {
    FramebufferCalls calls;
    // GL deletes names in the current context, so this one is made current first. If that fails
    // the deletes are skipped, and the objects go with the context.
    if ((m_Framebuffer != 0 || m_Colorbuffer != 0) && MakeCurrent() &&
        GetFramebufferCalls(m_GlesVersion, &calls)) {
      calls.deleteFramebuffers(1, &m_Framebuffer);
      calls.deleteRenderbuffers(1, &m_Colorbuffer);
    }
    // Release the context before destroying it; EGL puts off destroying a context that is still
    // current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, m_Context);
    ForgetGLExtensions();
  }
  eglTerminate(display);
  // Cleared handles make a second Destroy do nothing and make IsCreated report false.
  m_Display = nullptr;
  m_Context = nullptr;
  m_Framebuffer = 0;
  m_Colorbuffer = 0;
  m_GlesVersion = 0;
}

bool EglHeadlessContext::MakeCurrent() {
  if (m_Display == nullptr || m_Context == nullptr) return false;
  return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
}

std::string EglHeadlessContext::GetGLString(unsigned name) {
  // glGetString returns null on an error, which must not reach the std::string constructor.
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}
