/*
 * Holds the process-wide screen manager and the two-step way its size and full-screen state
 * change. A request only fills fields in which -1 means nothing pending; ApplyRequestedResolution
 * later hands them to the virtual SetResolutionImmediate and clears them. The instance is made on
 * first use and lasts until ReleaseScreenManager, while the window rectangle function is a
 * separate static that outlives it.
 */
#include "platform/ScreenManager.h"

#include "platform/ScreenManagerIPhone.h"

namespace {
ScreenManager* gScreenManager = nullptr;
ScreenManager::WindowRectangleFunc gWindowRectangleFunc = nullptr;
}  // namespace

void ScreenManager::SetWindowRectangleFunc(WindowRectangleFunc func) {
  gWindowRectangleFunc = func;
}

void ScreenManager::PublishWindowRectangle(int width, int height) {
  if (gWindowRectangleFunc != nullptr) gWindowRectangleFunc(width, height);
}

void ScreenManager::ApplyRequestedResolution() {
  // The size goes first because the full-screen step resizes with GetWidth and GetHeight. With
  // 800x600 and full screen both pending, the second call then already works with the new size.
  // The answer of the resize is not looked at: a refused request is cleared too and not tried
  // again.
  if (m_RequestedWidth != -1 && m_RequestedHeight != -1) {
    SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullScreenFlag,
                           m_RequestedRefreshRate);
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;
  }
  if (m_RequestedFullScreen != -1) {
    SetIsFullscreenImmediate(m_RequestedFullScreen != 0);
    m_RequestedFullScreen = -1;
  }
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int) { return false; }

void ScreenManager::GetResolution(int* width, int* height, int* refreshRate) const {
  *width = 0;
  *height = 0;
  *refreshRate = 0;
}

void ScreenManager::GetCurrentResolution(int* width, int* height, int* refreshRate) const {
  *width = GetWidth();
  *height = GetHeight();
  *refreshRate = 0;
}

void ScreenManager::SetFlagB(bool flag) {
  // The flag is stored before the setter runs, so an override of SetSetting0 can already read the
  // new value.
  m_FlagB = flag;
  SetSetting0(GetSetting0());
}

void ScreenManager::SetWidthHeight(int width, int height) {
  m_Width = width;
  m_Height = height;
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate) {
  m_RequestedWidth = width;
  m_RequestedHeight = height;
  m_RequestedFullScreenFlag = fullScreen;
  m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::SetIsFullscreenImmediate(bool fullScreen) {
  // Asking for the state already in force causes no resize.
  if (fullScreen == IsFullScreen()) return;
  SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, 0);
}

// orientationBits is a mask and may name several orientations at once: with 5 stored, disallowing
// 4 leaves 1.
void ScreenManager::SetAllowedOrientation(int orientationBits, bool allowed) {
  if (allowed)
    m_AllowedOrientations |= orientationBits;
  else
    m_AllowedOrientations &= ~orientationBits;
}

void ScreenManager::SetFlagA(bool flag) {
  m_FlagA = flag;
  // Clearing the flag also switches setting 1 off; setting the flag leaves setting 1 as it is.
  if (!flag) SetSetting1(false);
}

bool ScreenManagerLinux::SetResolutionImmediate(int width, int height, bool fullScreen,
                                                int refreshRate) {
  SetWidthHeight(width, height);
  // Recorded so that the next SetIsFullscreenImmediate compares against the state now in force.
  m_FullScreen = fullScreen;
  m_RefreshRate = refreshRate;
  return true;
}

void ScreenManagerLinux::GetCurrentResolution(int* width, int* height, int* refreshRate) const {
  *width = GetWidth();
  *height = GetHeight();
  *refreshRate = m_RefreshRate;
}

void InitScreenManager() {
  if (gScreenManager == nullptr) gScreenManager = new ScreenManagerIPhone();
}

// References from GetScreenManager dangle after this. A later GetScreenManager builds a new
// instance with default values.
void ReleaseScreenManager() {
  delete gScreenManager;
  gScreenManager = nullptr;
}

ScreenManager& GetScreenManager() {
  InitScreenManager();
  return *gScreenManager;
}

// Unlike GetScreenManager this creates nothing, so it is null before the first use and after a
// release.
ScreenManager* GetScreenManagerPtr() { return gScreenManager; }
