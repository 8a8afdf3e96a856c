/*
 * Runs one SDL window for OpenGL ES: it opens the window, makes contexts, shows frames and turns
 * SDL's events into DesktopEvents. Frames reach the screen either through Swap or, on X11, as BGRA
 * pictures in memory shared with the X server, which PictureOfSize sets up and ShowPicture fills.
 * Open must succeed before the rest has any effect; without a window the methods give null, false,
 * zero or an empty list. Close releases the shared picture, then the window, then SDL's video
 * part.
 */
#include "platform/linux/DesktopWindow.h"

#include <EGL/egl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

SDL_Window* SdlWindowOf(void* window) { return static_cast<SDL_Window*>(window); }

void SetSdlContextAttributes(int api) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  // OpenGL ES 1 is asked for as 1.1; other values of api become that major version with minor 0,
  // so 2 gives 2.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, api == 1 ? 1 : api);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, api == 1 ? 1 : 0);
}

// The video drivers that put a window on a screen a person sees and clicks. When no window
// system answers, SDL goes on to drivers that show nothing ("offscreen", "dummy"), on which the
// player would play on unseen and untouchable.
bool IsWindowSystemDriver(const char* driver) {
  // SDL gives null when no video driver is running.
  if (driver == nullptr) return false;
  for (const char* name : {"x11", "wayland", "kmsdrm"})
    if (std::strcmp(driver, name) == 0) return true;
  return false;
}

// Quotes a set value, so that in Open's error text an empty variable shows as "" and can be told
// from one that is not set.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string("\"") + value + "\"" : std::string("not set");
}

// Reads SDL's modifier state at the time of the call, not one stored in the event being
// translated.
bool SdlModifierHeld() { return (SDL_GetModState() & (KMOD_CTRL | KMOD_SHIFT)) != 0; }

int DesktopKeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return DesktopEvent::kKeyEscape;
    case SDLK_BACKSPACE:
      return DesktopEvent::kKeyBackspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return DesktopEvent::kKeyReturn;
    default:
      return DesktopEvent::kKeyOther;
  }
}

}  // namespace

// Scales the content to the largest size that fits the window with its proportions kept, and
// centres it. For a 1920x1080 window and 960x640 content the scale is min(2, 1.6875) = 1.6875,
// giving 1620x1080 at x 150, y 0. A size of zero or less gives a default DesktopFit.
DesktopFit DesktopFit::Of(int windowWidth, int windowHeight, int contentWidth, int contentHeight) {
  DesktopFit fit;
  if (windowWidth <= 0 || windowHeight <= 0 || contentWidth <= 0 || contentHeight <= 0) return fit;
  const double scale = std::min(static_cast<double>(windowWidth) / contentWidth,
                                static_cast<double>(windowHeight) / contentHeight);
  // The cap keeps rounding from making the fit larger than the window, which would turn the
  // offsets below negative.
  fit.width = std::min(windowWidth, static_cast<int>(std::lround(contentWidth * scale)));
  fit.height = std::min(windowHeight, static_cast<int>(std::lround(contentHeight * scale)));
  fit.x = (windowWidth - fit.width) / 2;
  fit.y = (windowHeight - fit.height) / 2;
  return fit;
}

// Only ever shrinks: a window that fits keeps its size, as it does when a size is not positive.
// 960x640 in an area of 1280x600 scales by 0.9375 to 900x600.
void FitWindowToArea(int width, int height, int areaWidth, int areaHeight, int* windowWidth,
                     int* windowHeight) {
  *windowWidth = width;
  *windowHeight = height;
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return;
  if (width <= areaWidth && height <= areaHeight) return;
  const DesktopFit fit = DesktopFit::Of(areaWidth, areaHeight, width, height);
  *windowWidth = std::max(1, fit.width);
  *windowHeight = std::max(1, fit.height);
}

DesktopWindow::~DesktopWindow() { Close(); }

// Does nothing when a window is already open. On failure it fills *error and leaves m_Window null;
// if only the window could not be made, the video part stays started, so a later call skips that
// step and Close still ends it.
bool DesktopWindow::Open(const std::string& title, int width, int height, int api,
                         std::string* error) {
  if (m_Window != nullptr) return true;
  // EGL on X11 as well, the interface Mesa's OpenGL ES contexts come through everywhere; the
  // player's windows do not keep a compositor from blending them.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Lets the click that gives the window focus also arrive as a mouse event, instead of being used
  // up by the focus change.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Termination signals stay the application host's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!m_VideoStarted) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("no display: ") + SDL_GetError();
      return false;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); !IsWindowSystemDriver(driver)) {
      *error = std::string("no display: no window system answered (DISPLAY ") +
               EnvironmentValue("DISPLAY") + ", WAYLAND_DISPLAY " +
               EnvironmentValue("WAYLAND_DISPLAY") + "), only SDL's \"" +
               (driver != nullptr ? driver : "") + "\" video driver, which shows no window";
      // Balances the SDL_InitSubSystem above, since m_VideoStarted is still false and Close would
      // not do it.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    m_VideoStarted = true;
  }
  int windowWidth = width, windowHeight = height;
  SDL_Rect area;
  // When the usable area is not known, the window keeps the size asked for.
  if (SDL_GetDisplayUsableBounds(0, &area) == 0)
    FitWindowToArea(width, height, area.w, area.h, &windowWidth, &windowHeight);
  // SDL uses the GL attributes when it creates the window, so they have to be set before
  // SDL_CreateWindow; later changes would not alter this window's pixel format.
  SetSdlContextAttributes(api);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The depth buffer the game's offscreen frame has (16 bits), so that a frame drawn straight
  // into the window is depth-tested exactly as it would be there.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                       windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    *error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  m_Window = window;
  return true;
}

// The shared picture goes first because it uses the X display and window that SDL is about to
// close. The fields are reset, so a second call, such as the destructor's after an explicit Close,
// finds nothing left to release and Open can start afresh.
void DesktopWindow::Close() {
  DropSharedPicture();
  if (m_Window != nullptr) SDL_DestroyWindow(SdlWindowOf(m_Window));
  m_Window = nullptr;
  if (m_VideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  m_VideoStarted = false;
}

// Returns a context that is not current, which the caller makes current with MakeCurrent and ends
// with DestroyContext. The one that was current before is put back; if there was none, the thread
// is left without one.
void* DesktopWindow::CreateContext(int api, std::string* error) {
  if (m_Window == nullptr) {
    *error = "no window";
    return nullptr;
  }
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  // Set again because the attributes are SDL's global state and api may differ from the one given
  // to Open.
  SetSdlContextAttributes(api);
  SDL_GLContext context = SDL_GL_CreateContext(SdlWindowOf(m_Window));
  if (context == nullptr) {
    *error = std::string("no OpenGL ES context: ") + SDL_GetError();
    return nullptr;
  }
  // The frame driver paces the frames; a present never waits for the display's refresh.
  SDL_GL_SetSwapInterval(0);
  // Creating makes the new context current: the caller decides which one is.
  SDL_GL_MakeCurrent(SdlWindowOf(m_Window), previous);
  return context;
}

void DesktopWindow::DestroyContext(void* context) {
  if (context == nullptr) return;
  // Released first when it is current on this thread, so that the thread is not left with a
  // deleted context.
  if (SDL_GL_GetCurrentContext() == context) SDL_GL_MakeCurrent(SdlWindowOf(m_Window), nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

// A null context releases the current one. False means there is no window or SDL refused.
bool DesktopWindow::MakeCurrent(void* context) {
  if (m_Window == nullptr) return false;
  return SDL_GL_MakeCurrent(SdlWindowOf(m_Window), static_cast<SDL_GLContext>(context)) == 0;
}

void DesktopWindow::Swap() {
  if (m_Window != nullptr) SDL_GL_SwapWindow(SdlWindowOf(m_Window));
}

// One picture in memory that both this process and the X server have mapped. image->data and
// segment.shmaddr point to the same block. The struct belongs to m_Picture from PictureOfSize
// until DropSharedPicture.
struct DesktopWindow::SharedPicture {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  int width = 0, height = 0;
  bool shown = false;  // a put was sent: the server may still be reading the memory
};

namespace {

// An X error while the server attaches a segment (one on another machine cannot) is an answer,
// not a fault: it is caught for that one request instead of ending the process.
bool g_AttachFailed = false;
// Xlib ignores the return value of an error handler; the flag carries the answer back to
// PictureOfSize.
int NoteAttachError(Display*, XErrorEvent*) {
  g_AttachFailed = true;
  return 0;
}

}  // namespace

// Gives the shared picture for exactly this size, making it on first use and again after a resize.
// A size other than the drawable's gives null for that call only, since pictures are not scaled. A
// failure while setting one up sets m_NoSharedPictures, so that later calls give up at once
// instead of trying for each frame.
DesktopWindow::SharedPicture* DesktopWindow::PictureOfSize(int width, int height) {
  if (m_Window == nullptr || m_NoSharedPictures || width <= 0 || height <= 0) return nullptr;
  int windowWidth = 0, windowHeight = 0;
  GetDrawableSize(&windowWidth, &windowHeight);
  if (windowWidth != width || windowHeight != height) return nullptr;
  if (m_Picture != nullptr && m_Picture->width == width && m_Picture->height == height)
    return m_Picture;
  DropSharedPicture();
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo checks this version and fails when it is not filled in.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(SdlWindowOf(m_Window), &info) || info.subsystem != SDL_SYSWM_X11 ||
      !XShmQueryExtension(info.info.x11.display)) {
    m_NoSharedPictures = true;
    return nullptr;
  }
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  // Pixels of 32 bits, blue in the lowest byte, the top byte unused: GL's BGRA bytes as they are.
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || attributes.depth != 24 ||
      attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
      attributes.visual->blue_mask != 0xFF) {
    m_NoSharedPictures = true;
    return nullptr;
  }
  auto* picture = new SharedPicture;
  picture->display = display;
  picture->window = info.info.x11.window;
  picture->width = width;
  picture->height = height;
  picture->gc = XCreateGC(display, picture->window, 0, nullptr);
  // The image keeps a pointer to picture->segment, so the segment has to live as long as the
  // image; both are in or held by the same SharedPicture. No memory is behind the image yet.
  picture->image = XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr,
                                   &picture->segment, width, height);
  // ShowPicture copies rows of width * 4 bytes straight in, so a server with another pixel size,
  // byte order or padding at the row ends cannot be used.
  bool ok = picture->gc != nullptr && picture->image != nullptr &&
            picture->image->bits_per_pixel == 32 && picture->image->byte_order == LSBFirst &&
            picture->image->bytes_per_line == width * 4;
  // Marks that no segment exists yet, so the removal below is skipped when an earlier step failed.
  picture->segment.shmid = -1;
  if (ok) {
    // Four bytes a pixel, 640x480 taking 1,228,800 bytes; the cast makes the product a size_t
    // before it can overflow an int. Mode 0600 limits access to the owner.
    picture->segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(width) * height * 4, IPC_CREAT | 0600);
    ok = picture->segment.shmid >= 0;
  }
  if (ok) {
    void* memory = shmat(picture->segment.shmid, nullptr, 0);
    // shmat reports failure with the address -1, not with null.
    ok = memory != reinterpret_cast<void*>(-1);
    picture->segment.shmaddr = picture->image->data = ok ? static_cast<char*>(memory) : nullptr;
  }
  if (ok) {
    picture->segment.readOnly = False;
    // Errors of requests sent earlier arrive now, under the old handler, and are not taken for a
    // failed attach.
    XSync(display, False);
    g_AttachFailed = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(&NoteAttachError);
    ok = XShmAttach(display, &picture->segment) != 0;
    // XShmAttach only queues the request. This waits until the server has dealt with it, so that
    // its error comes while NoteAttachError is still installed.
    XSync(display, False);
    // The handler holds for the whole process, so it is put back at once.
    XSetErrorHandler(previous);
    ok = ok && !g_AttachFailed;
  }
  // Marked for removal now: it goes when both sides have let it go, also if the process ends.
  if (picture->segment.shmid >= 0) shmctl(picture->segment.shmid, IPC_RMID, nullptr);
  // Undoes just the steps that were reached. The pixels belong to the shared segment and are let
  // go with shmdt, so the image's pointer is cleared before the image itself is destroyed.
  if (!ok) {
    if (picture->image != nullptr && picture->image->data != nullptr) shmdt(picture->image->data);
    if (picture->image != nullptr) {
      picture->image->data = nullptr;
      XDestroyImage(picture->image);
    }
    if (picture->gc != nullptr) XFreeGC(display, picture->gc);
    delete picture;
    m_NoSharedPictures = true;
    return nullptr;
  }
  m_Picture = picture;
  return m_Picture;
}

// Clears m_Picture first and does nothing when there is none. The order matters: the server
// detaches, the sync waits for that, and only then is the memory unmapped here.
void DesktopWindow::DropSharedPicture() {
  SharedPicture* picture = m_Picture;
  m_Picture = nullptr;
  if (picture == nullptr) return;
  XShmDetach(picture->display, &picture->segment);
  // The server lets the segment go before we do.
  XSync(picture->display, False);
  shmdt(picture->segment.shmaddr);
  picture->image->data = nullptr;
  XDestroyImage(picture->image);
  XFreeGC(picture->display, picture->gc);
  delete picture;
}

// The whole picture into the window, sent at once and not waited for.
void DesktopWindow::PutSharedPicture(const SharedPicture& picture) {
  // The final False asks for no completion event, which is why ShowPicture needs a sync before it
  // writes to the memory again.
  XShmPutImage(picture.display, picture.window, picture.gc, picture.image, 0, 0, 0, 0,
               static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), False);
  XFlush(picture.display);
}

// Not a mere query: it sets the picture up if it can, so a true answer means that the next
// ShowPicture of this size finds it ready.
bool DesktopWindow::ShowsPictures(int width, int height) {
  return PictureOfSize(width, height) != nullptr;
}

// Takes width * height * 4 bytes, rows without gaps and the bottom one first, as GL reads them
// back. False means that nothing was shown and the caller has to use another way.
bool DesktopWindow::ShowPicture(int width, int height, const uint8_t* bgra) {
  SharedPicture* picture = PictureOfSize(width, height);
  if (picture == nullptr) return false;
  // The server has read the last picture once it has answered a request sent after it.
  if (picture->shown) XSync(picture->display, False);
  // X wants the top row first, so the rows are copied in reverse: with a height of 3, rows 0, 1
  // and 2 take source rows 2, 1 and 0.
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(picture->image->data + row * y, bgra + row * (height - 1 - y), row);
  PutSharedPicture(*picture);
  picture->shown = true;
  return true;
}

// Sends the last picture once more, for instance after the window was uncovered. It needs no sync
// because the memory is only read. False when nothing was shown yet or the drawable has changed
// size since.
bool DesktopWindow::ShowPictureAgain() {
  int width = 0, height = 0;
  GetDrawableSize(&width, &height);
  if (m_Picture == nullptr || !m_Picture->shown || m_Picture->width != width ||
      m_Picture->height != height)
    return false;
  PutSharedPicture(*m_Picture);
  return true;
}

namespace {

// The configuration of the window surface that is current, from EGL (whichever framebuffer the
// context has bound); false when there is none.
bool CurrentWindowConfig(EGLDisplay* display, EGLSurface* surface, EGLConfig* config) {
  *display = eglGetCurrentDisplay();
  *surface = eglGetCurrentSurface(EGL_DRAW);
  if (*display == EGL_NO_DISPLAY || *surface == EGL_NO_SURFACE) return false;
  EGLint id = 0, count = 0;
  if (!eglQuerySurface(*display, *surface, EGL_CONFIG_ID, &id)) return false;
  // With EGL_CONFIG_ID in the list, eglChooseConfig ignores other attributes and returns just the
  // configuration with that id.
  const EGLint query[] = {EGL_CONFIG_ID, id, EGL_NONE};
  return eglChooseConfig(*display, query, config, 1, &count) && count == 1;
}

}  // namespace

// Tells what the window really got, which may be more than the 16 bits Open asks for. Needs a
// context of the window current on this thread; otherwise 0.
int DesktopWindow::GetDepthBits() const {
  EGLDisplay display;
  EGLSurface surface;
  EGLConfig config;
  EGLint bits = 0;
  if (m_Window == nullptr || SDL_GL_GetCurrentContext() == nullptr ||
      !CurrentWindowConfig(&display, &surface, &config) ||
      !eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &bits))
    return 0;
  return bits;
}

// Asks EGL to keep the back buffer's contents across a swap, so that a frame can build on the last
// one. False means that the contents are undefined after Swap and each frame must be drawn in
// full. Needs a current context, as GetDepthBits does.
bool DesktopWindow::KeepPictureAfterSwap() {
  EGLDisplay display;
  EGLSurface surface;
  EGLConfig config;
  if (m_Window == nullptr || SDL_GL_GetCurrentContext() == nullptr ||
      !CurrentWindowConfig(&display, &surface, &config))
    return false;
  EGLint behaviour = 0, types = 0;
  if (eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
      behaviour == EGL_BUFFER_PRESERVED)
    return true;
  // EGL refuses preserved swaps on a configuration without this bit, so it is checked before
  // asking.
  if (!eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &types) ||
      (types & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) == 0)
    return false;
  return eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE;
}

// In SDL's window units, the ones mouse events use; GetDrawableSize gives pixels, and the two may
// differ on a scaled display.
void DesktopWindow::GetSize(int* width, int* height) const {
  *width = *height = 0;
  if (m_Window != nullptr) SDL_GetWindowSize(SdlWindowOf(m_Window), width, height);
}

void DesktopWindow::GetDrawableSize(int* width, int* height) const {
  *width = *height = 0;
  if (m_Window != nullptr) SDL_GL_GetDrawableSize(SdlWindowOf(m_Window), width, height);
}

// Empties SDL's queue and returns the events in order. Inside the switch, "continue" goes on to
// the next SDL event and drops this one, while "break" leads to the push_back below.
std::vector<DesktopEvent> DesktopWindow::PollEvents() {
  std::vector<DesktopEvent> events;
  if (m_Window == nullptr) return events;
  const Uint32 id = SDL_GetWindowID(SdlWindowOf(m_Window));
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    DesktopEvent out;
    switch (event.type) {
      // Carries no window id. SDL usually sends it along with the close event of the last window,
      // so one call may return kClose twice.
      case SDL_QUIT:
        out.type = DesktopEvent::kClose;
        break;
      case SDL_WINDOWEVENT:
        // Events of other windows in the process are dropped, here and for the mouse.
        if (event.window.windowID != id) continue;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          out.type = DesktopEvent::kFocusGained;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          out.type = DesktopEvent::kFocusLost;
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
          out.type = DesktopEvent::kClose;
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          out.type = DesktopEvent::kExposed;
        else
          continue;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.windowID != id) continue;
        out.type =
            event.type == SDL_MOUSEBUTTONDOWN ? DesktopEvent::kMouseDown : DesktopEvent::kMouseUp;
        if (event.button.button == SDL_BUTTON_LEFT)
          out.button = DesktopEvent::kButtonLeft;
        else if (event.button.button == SDL_BUTTON_RIGHT)
          out.button = DesktopEvent::kButtonRight;
        else if (event.button.button == SDL_BUTTON_MIDDLE)
          out.button = DesktopEvent::kButtonMiddle;
        else
          continue;
        out.x = static_cast<float>(event.button.x);
        out.y = static_cast<float>(event.button.y);
        out.modifier = SdlModifierHeld();
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.windowID != id) continue;
        out.type = DesktopEvent::kMouseMove;
        out.x = static_cast<float>(event.motion.x);
        out.y = static_cast<float>(event.motion.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (event.key.repeat != 0 && event.type == SDL_KEYUP) continue;
        out.type = event.type == SDL_KEYDOWN ? DesktopEvent::kKeyDown : DesktopEvent::kKeyUp;
        out.key = DesktopKeyOf(event.key.keysym.sym);
        break;
      case SDL_TEXTINPUT:
        // Typed text comes apart from the key events, as UTF-8, so a key that gives a character
        // can yield both kKeyDown and kText.
        out.type = DesktopEvent::kText;
        out.text = event.text.text;
        break;
      default:
        continue;
    }
    events.push_back(std::move(out));
  }
  return events;
}
