// The player's screen manager: pixel size laid out for the current orientation (width and
// height swap with landscape-ness), no resolution list, a 60 Hz refresh, the screen timeout as
// the idle-timer setting, the device's dots per inch, and the chosen size kept in the player
// preferences.
#pragma once

#include "platform/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager {
 public:
  // Orders width and height by the current orientation (landscape: the wider side is the
  // width), publishes them as the window rectangle, stores them with the full-screen flag as the
  // "Screenmanager ..." preferences and answers true. Full screen and refresh rate are not used.
  bool SetResolutionImmediate(int width, int height, bool fullScreen, int refreshRate) override;
  void GetCurrentResolution(int* width, int* height, int* refreshRate) const override;
  // 15 seconds while the screen may darken, -1 (never) otherwise; -1 keeps it lit.
  int GetSetting3() const override;
  void SetSetting3(int timeout) override;
  int GetPlatformQuery() const override;  // dots per inch
  // Ignores the current orientation and anything but the codes 1-4; else stores it and lays
  // the size out again.
  void SetScreenOrientation(int orientation) override;
};
