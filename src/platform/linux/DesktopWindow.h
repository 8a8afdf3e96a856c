// The game view on a desktop with a display: one SDL2 window whose OpenGL ES contexts (EGL on
// X11) the shell renders with and presents into, pictures put into it through memory shared with
// the X server, and the window's mouse, keyboard, focus and close events in a form of our own,
// for the shell to turn into the device's touches and application events. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DesktopEvent {
  enum Type {
    kMouseDown,
    kMouseUp,
    kMouseMove,
    kKeyDown,
    kKeyUp,
    kText,
    kFocusGained,
    kFocusLost,
    kExposed,  // the window's picture must be drawn again
    kClose,
  };
  enum Key { kKeyOther, kKeyEscape, kKeyBackspace, kKeyReturn };
  enum Button { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };

  Type type = kMouseMove;
  int button = 0;         // kMouseDown, kMouseUp: a Button
  float x = 0, y = 0;     // mouse events: window coordinates, origin top left
  bool modifier = false;  // Ctrl or Shift held with a mouse button
  int key = kKeyOther;    // kKeyDown, kKeyUp
  std::string text;       // kText: the typed characters, UTF-8
};

// Where a picture of contentWidth x contentHeight lies in a window of windowWidth x
// windowHeight when it is scaled to fit with its aspect kept and centred (letterboxed).
struct DesktopFit {
  int x = 0, y = 0, width = 0, height = 0;  // origin top left
  static DesktopFit Of(int windowWidth, int windowHeight, int contentWidth, int contentHeight);
};

// The window's size for a picture of width x height pixels on a display whose usable area is
// areaWidth x areaHeight: the picture's size, scaled down (aspect kept) where it does not fit.
void FitWindowToArea(int width, int height, int areaWidth, int areaHeight, int* windowWidth,
                     int* windowHeight);

class DesktopWindow {
 public:
  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Opens the window for a picture of width x height pixels, scaled down to fit the display,
  // for contexts of OpenGL ES api (1: 1.1, 2: 2.0). False with error set when there is no
  // display or no window.
  bool Open(const std::string& title, int width, int height, int api, std::string* error);
  bool IsOpen() const { return m_Window != nullptr; }
  void Close();

  // A context of OpenGL ES api (1, 2 or 3) on the window, not current; null with error set.
  void* CreateContext(int api, std::string* error);
  void DestroyContext(void* context);
  // Makes context current on the window (null: none).
  bool MakeCurrent(void* context);
  // Shows what the current context drew into the window's own framebuffer.
  void Swap();
  // Whether ShowPicture can show pictures of width x height: the window is that size, on an X
  // server that shares memory with us (MIT-SHM) and shows 8-bit blue-green-red pixels.
  bool ShowsPictures(int width, int height);
  // Shows a picture of width x height, 8-bit BGRA, bottom row first (as GL reads it), through
  // the shared memory: a software renderer's swap writes every frame's bytes down the display's
  // socket and waits for the server to read them. False, and nothing shown, when ShowsPictures
  // is false. The server copies the picture while the next frame is made.
  bool ShowPicture(int width, int height, const uint8_t* bgra);
  // Puts the last picture ShowPicture showed into the window again (false: there is none at
  // the window's size).
  bool ShowPictureAgain();
  // With a context current on the window: the depth bits of the window's own framebuffer, and
  // whether its back buffer still holds the picture after a swap (asked for where the window's
  // configuration allows it), so that the last frame can be shown again without drawing it.
  int GetDepthBits() const;
  bool KeepPictureAfterSwap();

  // The window's size in its event coordinates and its framebuffer's size in pixels.
  void GetSize(int* width, int* height) const;
  void GetDrawableSize(int* width, int* height) const;

  // The events that arrived since the last call, in order.
  std::vector<DesktopEvent> PollEvents();

 private:
  struct SharedPicture;
  // The shared picture at width x height, made or made again; null where there can be none.
  SharedPicture* PictureOfSize(int width, int height);
  void DropSharedPicture();
  static void PutSharedPicture(const SharedPicture& picture);

  void* m_Window = nullptr;
  bool m_VideoStarted = false;
  SharedPicture* m_Picture = nullptr;
  bool m_NoSharedPictures = false;  // the server or the window's pixels allow none
};
