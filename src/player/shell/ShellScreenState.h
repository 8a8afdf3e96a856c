// What the shell tells the screen manager and reads back from it: the allowed-orientation mask,
// the requested and current orientation and the surface size in pixels. Orientation codes: 1
// portrait, 2 upside down, 3 landscape left, 4 landscape right, 5 automatic (requested only), 0
// none; allowed-mask bits 1, 2, 4, 8 for codes 1-4.
#pragma once

#include "platform/linux/ScreenTurn.h"

struct ShellScreenState {
  int allowedOrientations = 0xF;
  int requestedOrientation = 1;
  int currentOrientation = 1;
  int width = 0;
  int height = 0;
  // The game is locked to landscape and the device's screen is taller than wide: the device
  // shows the view turned on its glass (set at start-up), and turn is how it shows it now.
  bool glassTurnsView = false;
  ScreenTurn turn;
};

ShellScreenState& GetShellScreenState();

// A platform interface orientation 1-4 as the same code, anything else as 1.
int ConvertInterfaceOrientation(int orientation);
// The allowed-mask bit of a code 1-4 (0 for others).
int OrientationMaskBit(int orientation);
// defaultScreenOrientation 0-4 as the requested orientation (0 -> 1, 1 -> 2, 2 -> 4, 3 -> 3,
// 4 -> 5, others 0).
int RequestedOrientationForDefault(int defaultScreenOrientation);
inline bool IsLandscapeOrientation(int orientation) { return orientation == 3 || orientation == 4; }
// The orientation a game whose allowed mask is only landscape shows in on a screen of the
// given points taller than wide: landscape left where allowed, else landscape right; 0 when the
// screen shows the game as it is (another mask, or a screen as wide as tall or wider).
int LockedOrientationOnTallScreen(int allowedOrientations, float width, float height);
