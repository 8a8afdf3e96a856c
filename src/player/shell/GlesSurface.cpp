/*
 * Builds and tears down the buffers a GlesSurface draws into and carries each finished frame to
 * GlesContext for display. CreateSurface fixes the pixel size and calls CreateSurfaceBuffers,
 * which picks either the window's own framebuffer or offscreen storage with a depth buffer and, if
 * asked for, a multisampled framebuffer. PresentSurface runs once per frame and also remakes the
 * buffers when the window or a setting has changed. The extension flags and entry points are
 * shared by all surfaces, so QueryGlesExtensions has to run on a current context before
 * multisampled buffers can be made. Settings, the context and engine callbacks come through
 * GetGlesSurfaceServices, where a callback left unset is skipped or replaced by a default.
 */
#include "player/shell/GlesSurface.h"

#include <EGL/egl.h>

#include <cmath>
#include <vector>

#include "core/Log.h"
#include "core/Logging.h"
#include "gfx/GLExtensions.h"
#include "gfx/GLFunctions.h"
#include "gfx/gles20/TexturesGLES20.h"
#include "platform/linux/ViewModels.h"

namespace {

// ES 3 gives its own read and draw framebuffer targets the same values, so these constants serve
// the Apple resolve and the blit alike.
constexpr GLenum kReadFramebuffer = 0x8CA8;  // GL_READ_FRAMEBUFFER_APPLE
constexpr GLenum kDrawFramebuffer = 0x8CA9;  // GL_DRAW_FRAMEBUFFER_APPLE
constexpr GLenum kFramebufferBinding = 0x8CA6;
constexpr GLenum kRenderbufferBinding = 0x8CA7;

// What the last QueryGlesExtensions found. Presenting and buffer creation read these flags instead
// of asking GL again.
bool g_DiscardAvailable = false;
bool g_MultisamplingAvailable = false;
// Only a request: it has no effect until QueryGlesExtensions runs, and then only if the Apple
// extension is absent.
bool g_EmulateMultisample = false;
float g_ContentScale = 1.0f;

// Multisample entry points: the Apple extension's, or ES 3's storage and blit.
using StorageMultisampleFunc = void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
using ResolveFunc = void(GL_APIENTRY*)();
using BlitFunc = void(GL_APIENTRY*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                    GLbitfield, GLenum);
// Filled by QueryGlesExtensions. At most one of g_ResolveApple and g_Blit is set, because each
// belongs to a different branch there, and Resolve picks its method by which one it finds.
StorageMultisampleFunc g_StorageMultisample = nullptr;
ResolveFunc g_ResolveApple = nullptr;
BlitFunc g_Blit = nullptr;

// The framebuffer-object calls under the names the context's API has.
bool IsES1() { return GlesContext::Current() != nullptr && GlesContext::Current()->GetAPI() == 1; }
// Like the wrappers below, it asks for the API at each call, so the context current at that moment
// decides the entry point. With no current context the names without the OES suffix are used.
void GenFramebuffers(GLuint* n) {
  IsES1() ? gGL.GenFramebuffersOES(1, n) : gGL.GenFramebuffers(1, n);
}
void GenRenderbuffers(GLuint* n) {
  IsES1() ? gGL.GenRenderbuffersOES(1, n) : gGL.GenRenderbuffers(1, n);
}
void DeleteFramebuffer(GLuint n) {
  IsES1() ? gGL.DeleteFramebuffersOES(1, &n) : gGL.DeleteFramebuffers(1, &n);
}
void DeleteRenderbuffer(GLuint n) {
  IsES1() ? gGL.DeleteRenderbuffersOES(1, &n) : gGL.DeleteRenderbuffers(1, &n);
}
void BindFramebuffer(GLenum target, GLuint n) {
  IsES1() ? gGL.BindFramebufferOES(target, n) : gGL.BindFramebuffer(target, n);
}
void BindRenderbuffer(GLuint n) {
  IsES1() ? gGL.BindRenderbufferOES(GL_RENDERBUFFER, n) : gGL.BindRenderbuffer(GL_RENDERBUFFER, n);
}
void RenderbufferStorage(GLenum format, GLsizei width, GLsizei height) {
  IsES1() ? gGL.RenderbufferStorageOES(GL_RENDERBUFFER, format, width, height)
          : gGL.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}
void AttachRenderbuffer(GLenum attachment, GLuint n) {
  IsES1() ? gGL.FramebufferRenderbufferOES(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, n)
          : gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, n);
}
GLint GetInteger(GLenum name) {
  GLint value = 0;
  gGL.GetIntegerv(name, &value);
  return value;
}

// Sample counts of 0 and 1 both mean no anti-aliasing. A count of 4 is not enough by itself:
// without the entry points the surface is treated as single-sampled.
bool MultisamplingInForce(const GlesSurface& surface) {
  return surface.sampleCount >= 2 && g_MultisamplingAvailable;
}

// The depth buffer of the surface's frames in the window's own framebuffer: the 16 bits of its
// offscreen one, so that a frame drawn there is depth-tested exactly as it is offscreen.
constexpr int kWindowDepthBits = 16;

// Whether the surface's frames go straight into the window's framebuffer: a window that shows
// them at their size and unturned, with the same depth buffer, and no multisampled frame to
// resolve.
bool WindowTakesSurface(const GlesSurface& surface) {
  // The context is tested first, so a caller that gets true may use it without a null check of its
  // own. The answer can change between frames as the window is resized or turned, which is why
  // PresentSurface asks again each time.
  GlesContext* context = GetGlesSurfaceServices().context;
  return context != nullptr && surface.layer != nullptr &&
         surface.depthFormat == kGLDepthComponent16 &&
         !(surface.sampleCount >= 2 && g_StorageMultisample != nullptr) &&
         context->WindowTakesFrames(surface.layer, kWindowDepthBits);
}

void SetDefaultRenderTarget(unsigned framebuffer) {
  if (GetGlesSurfaceServices().setDefaultRenderTarget)
    GetGlesSurfaceServices().setDefaultRenderTarget(framebuffer);
}

// The caller binds the multisampled framebuffer as the read target and the destination as the draw
// target beforehand. In the blit, source and destination are the same rectangle because ES 3
// allows no scaling or offset when reading from a multisampled framebuffer.
void Resolve(const GlesSurface& surface) {
  if (g_ResolveApple != nullptr) {
    g_ResolveApple();
  } else if (g_Blit != nullptr) {
    const GLint w = static_cast<GLint>(surface.width), h = static_cast<GLint>(surface.height);
    g_Blit(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
}

// Each name goes back to 0 once deleted, so a second call does nothing and
// CreateDepthAndMsaaBuffers can start from a clean slate. The colour storage and the main
// framebuffer are left alone.
void DestroyDepthAndMsaaBuffers(GlesSurface& surface) {
  if (surface.depthbuffer != 0) {
    DeleteRenderbuffer(surface.depthbuffer);
    CheckGlesError(__FILE__, __LINE__);
    surface.depthbuffer = 0;
  }
  if (surface.msaaDepthbuffer != 0) {
    DeleteRenderbuffer(surface.msaaDepthbuffer);
    CheckGlesError(__FILE__, __LINE__);
    surface.msaaDepthbuffer = 0;
  }
  if (surface.msaaColorbuffer != 0) {
    DeleteRenderbuffer(surface.msaaColorbuffer);
    CheckGlesError(__FILE__, __LINE__);
    surface.msaaColorbuffer = 0;
  }
  if (surface.msaaFramebuffer != 0) {
    DeleteFramebuffer(surface.msaaFramebuffer);
    CheckGlesError(__FILE__, __LINE__);
    surface.msaaFramebuffer = 0;
  }
}

// Makes the game's context current for the scope when another (or none) is.
class ContextScope {
 public:
  // GL names belong to the current context, so deleting or binding them under another one would
  // hit the wrong objects. If no context was current before, the destructor restores nothing and
  // the game's context stays current.
  ContextScope() : m_Previous(GlesContext::Current()) {
    GlesContext* game = GetGlesSurfaceServices().context;
    if (game != nullptr && game != m_Previous) game->MakeCurrent();
  }
  ~ContextScope() {
    GlesContext* game = GetGlesSurfaceServices().context;
    if (m_Previous != nullptr && m_Previous != game) m_Previous->MakeCurrent();
  }

 private:
  GlesContext* m_Previous;
};

}  // namespace

// The object is built at the first call and lives until the program ends. Callers configure it by
// writing to the returned reference, and the functions here read it afresh, so a changed callback
// counts from the next call.
GlesSurfaceServices& GetGlesSurfaceServices() {
  static GlesSurfaceServices services;
  return services;
}

bool IsDiscardAvailable() { return g_DiscardAvailable; }
bool IsMultisamplingAvailable() { return g_MultisamplingAvailable; }
void SetEmulateAppleMultisample(bool emulate) { g_EmulateMultisample = emulate; }
float GetContentScale() { return g_ContentScale; }

// Needs the context it describes to be current. The pointers are cleared first, so a second query
// on a different context keeps no entry point from the earlier one.
void QueryGlesExtensions() {
  g_DiscardAvailable = QueryGLExtension("GL_EXT_discard_framebuffer");
  g_MultisamplingAvailable = QueryGLExtension("GL_APPLE_framebuffer_multisample");
  g_StorageMultisample = nullptr;
  g_ResolveApple = nullptr;
  g_Blit = nullptr;
  if (g_MultisamplingAvailable) {
    g_StorageMultisample = reinterpret_cast<StorageMultisampleFunc>(
        eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    g_ResolveApple =
        reinterpret_cast<ResolveFunc>(eglGetProcAddress("glResolveMultisampleFramebufferAPPLE"));
  } else if (g_EmulateMultisample && !IsES1()) {
    // ES 3 contexts have both entry points; an ES 2 library may still export them, so the
    // context's version decides.
    const char* version = reinterpret_cast<const char*>(gGL.GetString(GL_VERSION));
    // Matching at position 0 accepts strings such as "OpenGL ES 3.2 ..." and turns away "OpenGL ES
    // 2.0 ...".
    if (version != nullptr && std::string(version).find("OpenGL ES 3") == 0) {
      g_StorageMultisample = reinterpret_cast<StorageMultisampleFunc>(
          eglGetProcAddress("glRenderbufferStorageMultisample"));
      g_Blit = reinterpret_cast<BlitFunc>(eglGetProcAddress("glBlitFramebuffer"));
      g_MultisamplingAvailable = g_StorageMultisample != nullptr && g_Blit != nullptr;
    }
  }
  // Covers a driver that announces the Apple extension but does not hand out its storage function:
  // multisampled buffers could not be made, so the flag must not promise them.
  if (g_StorageMultisample == nullptr) g_MultisamplingAvailable = false;
}

// glGetError returns one recorded error and clears it. An error left by an earlier unchecked call
// is therefore reported at the next check, with that check's file and line.
unsigned CheckGlesError(const char* file, int line) {
  const GLenum error = gGL.GetError();
  if (error != GL_NO_ERROR) PrintConsole("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
  return error;
}

// False means the screen is too large, and the surface is then left untouched. True says only that
// the size was accepted: storage can still fail inside CreateSurfaceBuffers, and SurfaceHasBuffers
// tells whether it did.
bool CreateSurface(ShellView& view, GlesSurface& surface) {
  KORVA_ASSERT(surface.layer != nullptr &&
               surface.layer->view == &view);  // eaglLayer == [view layer]
  float width = std::round(view.bounds.width);
  float height = std::round(view.bounds.height);
  const GlesSurfaceServices& services = GetGlesSurfaceServices();
  const int targetResolution = services.getTargetResolution ? services.getTargetResolution() : 0;
  view.contentScaleFactor = 1.0f;
  // With setting 0 or 2, a view of 320 x 480 points at scale 2 becomes 640 x 960 pixels; other
  // settings keep one pixel per point. The view's scale has to be set before the buffers are made,
  // since the layer takes its pixel size from the view.
  if ((targetResolution == 0 || targetResolution == 2) && services.getScreenScale) {
    const float scale = services.getScreenScale();
    view.contentScaleFactor = scale;
    width = std::round(width * scale);
    height = std::round(height * scale);
    g_ContentScale = scale;
  }
  // A screen beyond the device's render buffers or viewports could only draw with errors in
  // every frame: it is refused with the reason.
  const GLint maxRenderbuffer = GetInteger(0x84E8);  // GL_MAX_RENDERBUFFER_SIZE
  // Starts at zero so that a failed query reads as an unknown limit, and the test below refuses
  // nothing on an unknown limit.
  GLint maxViewport[2] = {0, 0};
  gGL.GetIntegerv(0x0D3A, maxViewport);  // GL_MAX_VIEWPORT_DIMS
  CheckGlesError(__FILE__, __LINE__);
  // A size equal to the limit passes: with a limit of 4096, a width of 4096 is accepted and 4097
  // is refused.
  if (maxRenderbuffer > 0 && maxViewport[0] > 0 && maxViewport[1] > 0 &&
      (width > maxRenderbuffer || height > maxRenderbuffer || width > maxViewport[0] ||
       height > maxViewport[1])) {
    PrintConsole(
        "The screen of %.0f x %.0f pixels is larger than this device can draw (render buffers "
        "up to %d x %d pixels, viewports up to %d x %d)\n",
        width, height, maxRenderbuffer, maxRenderbuffer, maxViewport[0], maxViewport[1]);
    return false;
  }
  surface.width = width;
  surface.height = height;
  CreateSurfaceBuffers(surface);
  // Creating the buffers can leave a depth renderbuffer bound, while presenting works on the bound
  // renderbuffer. When the frames go into the window, colorbuffer is 0 and this binds nothing.
  BindRenderbuffer(surface.colorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  return true;
}

bool SurfaceHasBuffers(const GlesSurface& surface) {
  return surface.colorbuffer != 0 || surface.drawsIntoWindow;
}

// Remakes everything from the surface's current settings, so callers change use32bitColor or
// sampleCount first and then call it. The layer must not be null. On failure the surface is left
// without buffers and only a console line reports it.
void CreateSurfaceBuffers(GlesSurface& surface) {
  // Read before the old buffers go, because destroying them leaves renderbuffer 0 bound. Only the
  // failure path below uses it.
  const GLint previousRenderbuffer = GetInteger(kRenderbufferBinding);
  CheckGlesError(__FILE__, __LINE__);
  DestroySurfaceBuffers(surface);

  // The layer carries the colour choice to the context, so it is filled in before any storage is
  // requested.
  surface.layer->opaque = true;
  surface.layer->retainedBacking = false;
  surface.layer->rgba8 = surface.use32bitColor;

  GlesContext* context = GetGlesSurfaceServices().context;
  // Both the check and the switch must succeed; if the context declines the switch, the offscreen
  // path below takes over.
  surface.drawsIntoWindow =
      WindowTakesSurface(surface) && context->UseWindowFramebuffer(surface.layer, kWindowDepthBits);
  // No GL objects are made here: the names were zeroed by DestroySurfaceBuffers, and framebuffer 0
  // brings its own colour and depth buffers.
  if (surface.drawsIntoWindow) {
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGlesError(__FILE__, __LINE__);
    SetDefaultRenderTarget(0);
    BindRenderbuffer(0);
    CheckGlesError(__FILE__, __LINE__);
    return;
  }
  if (context != nullptr) context->UseWindowFramebuffer(nullptr, 0);

  GenRenderbuffers(&surface.colorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  BindRenderbuffer(surface.colorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  // The context gives storage to whichever renderbuffer is bound, so the new one has to be bound
  // first.
  const bool stored = context != nullptr && context->RenderbufferStorageFromDrawable(surface.layer);
  CheckGlesError(__FILE__, __LINE__);
  // With colorbuffer back at 0 and no framebuffer made, SurfaceHasBuffers answers false.
  if (!stored) {
    DeleteRenderbuffer(surface.colorbuffer);
    CheckGlesError(__FILE__, __LINE__);
    surface.colorbuffer = 0;
    BindRenderbuffer(static_cast<GLuint>(previousRenderbuffer));
    CheckGlesError(__FILE__, __LINE__);
    PrintConsole("FAILED allocating render buffer storage from gles context\n");
    return;
  }

  GenFramebuffers(&surface.framebuffer);
  CheckGlesError(__FILE__, __LINE__);
  BindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
  CheckGlesError(__FILE__, __LINE__);
  // The engine must learn the new name, since the previous framebuffer has been deleted. If
  // multisampling applies, CreateDepthAndMsaaBuffers redirects it once more.
  SetDefaultRenderTarget(surface.framebuffer);
  AttachRenderbuffer(GL_COLOR_ATTACHMENT0, surface.colorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  CreateDepthAndMsaaBuffers(surface);
}

// Keeps the colour storage and the main framebuffer, so a change of sample count offscreen
// replaces only the buffers that depend on it. Afterwards the framebuffer to draw into is bound
// and is the default render target.
void CreateDepthAndMsaaBuffers(GlesSurface& surface) {
  BindRenderbuffer(surface.colorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  // Binding and default target move to the main framebuffer before the old multisampled one is
  // deleted, so neither is left naming a deleted object.
  BindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
  CheckGlesError(__FILE__, __LINE__);
  SetDefaultRenderTarget(surface.framebuffer);
  DestroyDepthAndMsaaBuffers(surface);
  BindRenderbuffer(surface.colorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  BindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
  CheckGlesError(__FILE__, __LINE__);

  const GLsizei width = static_cast<GLsizei>(surface.width);
  const GLsizei height = static_cast<GLsizei>(surface.height);
  // A sample count of 4 without a storage function also ends up here and gives a plain frame. The
  // depth buffer attaches to the main framebuffer bound above; a depthFormat of 0 means none.
  if (surface.sampleCount < 2 || g_StorageMultisample == nullptr) {
    if (surface.depthFormat != 0) {
      GenRenderbuffers(&surface.depthbuffer);
      CheckGlesError(__FILE__, __LINE__);
      BindRenderbuffer(surface.depthbuffer);
      CheckGlesError(__FILE__, __LINE__);
      RenderbufferStorage(surface.depthFormat, width, height);
      CheckGlesError(__FILE__, __LINE__);
      AttachRenderbuffer(GL_DEPTH_ATTACHMENT, surface.depthbuffer);
      CheckGlesError(__FILE__, __LINE__);
    }
    return;
  }

  // In this branch the main framebuffer gets no depth buffer and only receives the resolved
  // colours. Colour and depth use the same sample count, because a framebuffer with mixed counts
  // is incomplete.
  GenRenderbuffers(&surface.msaaColorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  BindRenderbuffer(surface.msaaColorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  GenFramebuffers(&surface.msaaFramebuffer);
  CheckGlesError(__FILE__, __LINE__);
  BindFramebuffer(GL_FRAMEBUFFER, surface.msaaFramebuffer);
  CheckGlesError(__FILE__, __LINE__);
  SetDefaultRenderTarget(surface.msaaFramebuffer);
  g_StorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(surface.sampleCount),
                       surface.colorFormat, width, height);
  CheckGlesError(__FILE__, __LINE__);
  AttachRenderbuffer(GL_COLOR_ATTACHMENT0, surface.msaaColorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  if (surface.depthFormat != 0) {
    GenRenderbuffers(&surface.msaaDepthbuffer);
    CheckGlesError(__FILE__, __LINE__);
    BindRenderbuffer(surface.msaaDepthbuffer);
    CheckGlesError(__FILE__, __LINE__);
    g_StorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(surface.sampleCount),
                         kGLDepthComponent16, width, height);
    CheckGlesError(__FILE__, __LINE__);
    AttachRenderbuffer(GL_DEPTH_ATTACHMENT, surface.msaaDepthbuffer);
    CheckGlesError(__FILE__, __LINE__);
  }
}

// Can be called on a surface that is partly built or already empty, since each step tests its flag
// or name and resets it. The default render target is not changed, so a caller that goes on
// drawing has to set a new one.
void DestroySurfaceBuffers(GlesSurface& surface) {
  if (surface.drawsIntoWindow) {
    surface.drawsIntoWindow = false;
    if (GlesContext* context = GetGlesSurfaceServices().context)
      context->UseWindowFramebuffer(nullptr, 0);
  }
  if (surface.colorbuffer != 0) {
    // Detaching with a null layer concerns the bound renderbuffer, so it is bound for that call
    // and unbound again before being deleted.
    BindRenderbuffer(surface.colorbuffer);
    CheckGlesError(__FILE__, __LINE__);
    if (GlesContext* context = GetGlesSurfaceServices().context)
      context->RenderbufferStorageFromDrawable(nullptr);
    BindRenderbuffer(0);
    CheckGlesError(__FILE__, __LINE__);
    DeleteRenderbuffer(surface.colorbuffer);
    CheckGlesError(__FILE__, __LINE__);
    surface.colorbuffer = 0;
  }
  if (surface.framebuffer != 0) {
    DeleteFramebuffer(surface.framebuffer);
    CheckGlesError(__FILE__, __LINE__);
    surface.framebuffer = 0;
  }
  DestroyDepthAndMsaaBuffers(surface);
}

void DestroySurfaceWithContext(GlesSurface& surface) {
  // Comes first so that both the wait for the GPU and the deletions run on the game's context; the
  // earlier context returns when the function ends.
  ContextScope scope;
  if (GetGlesSurfaceServices().finishRendering) GetGlesSurfaceServices().finishRendering();
  DestroySurfaceBuffers(surface);
}

// The order matters: the resolve fills the main framebuffer, the screenshot reads it, and only
// then may buffers be discarded, as their contents are undefined afterwards. Setting changes wait
// until the frame has been shown, because remaking the buffers loses the picture.
void PresentSurface(GlesSurface& surface) {
  const GlesSurfaceServices& services = GetGlesSurfaceServices();
  // The frame is dropped without a message while a rebuild is under way, as the buffers may be
  // about to be replaced.
  if (services.isSurfaceRebuilding && services.isSurfaceRebuilding()) return;
  ContextScope scope;
  const bool msaa = MultisamplingInForce(surface);
  if (msaa) {
    BindFramebuffer(kReadFramebuffer, surface.msaaFramebuffer);
    CheckGlesError(__FILE__, __LINE__);
    BindFramebuffer(kDrawFramebuffer, surface.framebuffer);
    CheckGlesError(__FILE__, __LINE__);
    Resolve(surface);
    CheckGlesError(__FILE__, __LINE__);
  }
  if (services.isScreenshotPending && services.isScreenshotPending()) {
    const GLint previous = GetInteger(kFramebufferBinding);
    CheckGlesError(__FILE__, __LINE__);
    BindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    CheckGlesError(__FILE__, __LINE__);
    if (services.captureScreenshot) services.captureScreenshot();
    BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    CheckGlesError(__FILE__, __LINE__);
  }
  if (g_DiscardAvailable) {
    // Three slots cover the fullest case, which is multisampled colour, depth and stencil.
    GLenum attachments[3];
    GLsizei count = 0;
    if (surface.drawsIntoWindow) {
      // The window's own framebuffer names its buffers, not attachments.
      attachments[count++] = 0x1801;  // GL_DEPTH_EXT
      attachments[count++] = 0x1802;  // GL_STENCIL_EXT
    } else {
      // Once resolved, the multisampled colours are no longer needed. Without multisampling the
      // colour attachment is the very frame about to be presented, so it stays off the list.
      if (msaa) attachments[count++] = GL_COLOR_ATTACHMENT0;
      if (surface.depthFormat != 0) attachments[count++] = GL_DEPTH_ATTACHMENT;
      attachments[count++] = GL_STENCIL_ATTACHMENT;
    }
    gGL.DiscardFramebufferEXT(msaa ? kReadFramebuffer : GL_FRAMEBUFFER, count, attachments);
    CheckGlesError(__FILE__, __LINE__);
  }

  GlesContext* context = services.context;
  // A window resized or turned since takes the frames straight, or no longer does: the frame just
  // drawn goes along before it is shown, so that none shows out of place or not at all.
  if (context != nullptr && WindowTakesSurface(surface) != surface.drawsIntoWindow) {
    // Copying to the window has to come before CreateSurfaceBuffers, which deletes the offscreen
    // framebuffer; copying from the window has to come after it, when the new framebuffer exists.
    // If the context declines the window after all, the first copy is brought back by the second.
    if (!surface.drawsIntoWindow) context->CopyPicture(surface.framebuffer, 0);
    CreateSurfaceBuffers(surface);
    if (!surface.drawsIntoWindow) context->CopyPicture(0, surface.framebuffer);
  }
  BindRenderbuffer(surface.colorbuffer);
  CheckGlesError(__FILE__, __LINE__);
  // A failed present is only logged; the setting changes below are still applied for the next
  // frame.
  if (context == nullptr || !context->PresentRenderbuffer(surface.framebuffer))
    PrintConsole("failed to present renderbuffer (%s:%i)\n", __FILE__, __LINE__);

  const bool use32 =
      services.getUse32BitDisplayBuffer ? services.getUse32BitDisplayBuffer() : false;
  // The colour depth belongs to the storage itself, so a change here needs all the buffers remade,
  // not just depth and multisampling.
  if (use32 != surface.use32bitColor) {
    surface.use32bitColor = use32;
    CreateSurfaceBuffers(surface);
    BindRenderbuffer(surface.colorbuffer);
    CheckGlesError(__FILE__, __LINE__);
  }
  if (g_MultisamplingAvailable) {
    const unsigned samples =
        services.getAntiAliasingSamples ? services.getAntiAliasingSamples(0) : 0;
    if (samples != surface.sampleCount) {
      surface.sampleCount = samples;
      // The new count is stored first because WindowTakesSurface reads it. Going from 0 to 4
      // samples while drawing into the window needs offscreen storage, and going from 4 to 0 may
      // hand the frames back to the window, so both remake everything. A change from 2 to 4
      // offscreen replaces only the depth and multisampled buffers.
      if (surface.drawsIntoWindow || WindowTakesSurface(surface))
        CreateSurfaceBuffers(surface);
      else
        CreateDepthAndMsaaBuffers(surface);
      BindRenderbuffer(surface.colorbuffer);
      CheckGlesError(__FILE__, __LINE__);
    }
    // Runs after each present, not just after a change: the resolve bound the main framebuffer for
    // drawing, and the next frame has to start in the multisampled one.
    if (surface.sampleCount >= 2) {
      BindFramebuffer(GL_FRAMEBUFFER, surface.msaaFramebuffer);
      CheckGlesError(__FILE__, __LINE__);
      SetDefaultRenderTarget(surface.msaaFramebuffer);
    }
  }
}

// Resolves the current multisampled picture into a caller's framebuffer, attaching the given
// targets to it first. For colour and depth alike a texture wins over a renderbuffer, and if both
// are 0 the existing attachment stays. False means nothing was done.
bool ResolveMsaaInto(const GlesSurface& surface, unsigned target, unsigned colorTexture,
                     unsigned colorRenderbuffer, unsigned depthTexture,
                     unsigned depthRenderbuffer) {
  // The surface's own two framebuffers are refused: one is the source itself, and the other is
  // filled by PresentSurface.
  if (!MultisamplingInForce(surface) || target == surface.msaaFramebuffer ||
      target == surface.framebuffer)
    return false;
  const GLint previous = GetInteger(kFramebufferBinding);
  CheckGlesError(__FILE__, __LINE__);
  BindFramebuffer(kDrawFramebuffer, target);
  CheckGlesError(__FILE__, __LINE__);
  if (colorTexture != 0)
    gGL.FramebufferTexture2D(kDrawFramebuffer, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture,
                             0);
  else if (colorRenderbuffer != 0)
    gGL.FramebufferRenderbuffer(kDrawFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                colorRenderbuffer);
  CheckGlesError(__FILE__, __LINE__);
  if (depthTexture != 0)
    gGL.FramebufferTexture2D(kDrawFramebuffer, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
  else if (depthRenderbuffer != 0)
    gGL.FramebufferRenderbuffer(kDrawFramebuffer, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                depthRenderbuffer);
  CheckGlesError(__FILE__, __LINE__);
  BindFramebuffer(kReadFramebuffer, surface.msaaFramebuffer);
  CheckGlesError(__FILE__, __LINE__);
  Resolve(surface);
  CheckGlesError(__FILE__, __LINE__);
  // Binding GL_FRAMEBUFFER sets the read and draw targets together, which undoes both separate
  // bindings made above.
  BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  CheckGlesError(__FILE__, __LINE__);
  return true;
}

namespace {
// Not owned. The surface has to outlive its registration: call SetSurfaceForScreenGrabs with null
// or another surface before it goes away.
const GlesSurface* g_GrabbedSurface = nullptr;
}  // namespace

// The callbacks capture nothing and read g_GrabbedSurface at each call, so they follow the
// surface's current sample count and buffers. A null surface registers a resolve with neither
// callback set.
void SetSurfaceForScreenGrabs(const GlesSurface* surface) {
  g_GrabbedSurface = surface;
  MainSurfaceResolveGLES20 resolve;
  if (surface != nullptr) {
    resolve.getMultisampledSize = [](int* width, int* height) {
      const GlesSurface* s = g_GrabbedSurface;
      // The framebuffer test covers a surface whose sample count is set but whose multisampled
      // buffers do not exist. On false, width and height are not written.
      if (s == nullptr || !MultisamplingInForce(*s) || s->msaaFramebuffer == 0) return false;
      *width = static_cast<int>(s->width);
      *height = static_cast<int>(s->height);
      return true;
    };
    resolve.resolveInto = [](unsigned framebuffer, unsigned colorTexture,
                             unsigned colorRenderbuffer, unsigned depthTexture,
                             unsigned depthRenderbuffer) {
      return g_GrabbedSurface != nullptr &&
             ResolveMsaaInto(*g_GrabbedSurface, framebuffer, colorTexture, colorRenderbuffer,
                             depthTexture, depthRenderbuffer);
    };
  }
  SetMainSurfaceResolveGLES20(resolve);
}

// True in exactly the cases where ResolveMsaaInto would go ahead with this framebuffer as its
// target; the two conditions have to be changed together.
bool NeedsMsaaResolve(const GlesSurface& surface, unsigned framebuffer) {
  return MultisamplingInForce(surface) && framebuffer != surface.framebuffer &&
         framebuffer != surface.msaaFramebuffer;
}

// Makes no GL calls and leaves the services and the surface registered for grabs as they are.
// Multisampling stays off until QueryGlesExtensions runs again.
void ResetGlesSurfaceState() {
  g_DiscardAvailable = false;
  g_MultisamplingAvailable = false;
  g_EmulateMultisample = false;
  g_StorageMultisample = nullptr;
  g_ResolveApple = nullptr;
  g_Blit = nullptr;
  g_ContentScale = 1.0f;
}
