#include "platform/ScreenManagerIPhone.h"

#include <algorithm>

#include "platform/DeviceInfo.h"
#include "platform/PlayerPrefs.h"

bool ScreenManagerIPhone::SetResolutionImmediate(int width, int height, bool, int) {
  const int orientation = GetScreenOrientation();
  if (orientation == 3 || orientation == 4) {
    SetWidthHeight(std::max(width, height), std::min(width, height));
  } else if (orientation == 1 || orientation == 2) {
    SetWidthHeight(std::min(width, height), std::max(width, height));
  } else {
    SetWidthHeight(width, height);
  }
  PublishWindowRectangle(GetWidth(), GetHeight());
  PlayerPrefs::SetInt("Screenmanager Resolution Width", GetWidth());
  PlayerPrefs::SetInt("Screenmanager Resolution Height", GetHeight());
  PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", IsFullScreen() ? 1 : 0);
  return true;
}

void ScreenManagerIPhone::GetCurrentResolution(int* width, int* height, int* refreshRate) const {
  *width = GetWidth();
  *height = GetHeight();
  *refreshRate = 60;
}

int ScreenManagerIPhone::GetSetting3() const { return GetScreenCanDarken() ? 15 : -1; }

void ScreenManagerIPhone::SetSetting3(int timeout) { SetScreenCanDarken(timeout != -1); }

int ScreenManagerIPhone::GetPlatformQuery() const { return int(GetScreenDPI()); }

void ScreenManagerIPhone::SetScreenOrientation(int orientation) {
  // Only 1-4 are orientations a view can be laid out for (5, automatic rotation, is a request
  // that the frame driver resolves to one of them); anything else would leave the current
  // orientation a value without a layout.
  if (orientation == GetScreenOrientation() || orientation < 1 || orientation > 4) return;
  m_Orientation = orientation;
  SetResolutionImmediate(GetWidth(), GetHeight(), true, 60);
}
