/*
 * Holds the shared screen state and converts orientation codes with functions that keep no state
 * and give a fixed fallback for values out of range.
 */
#include "player/shell/ShellScreenState.h"

ShellScreenState& GetShellScreenState() {
  static ShellScreenState state;
  return state;
}

int ConvertInterfaceOrientation(int orientation) {
  return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

int OrientationMaskBit(int orientation) {
  return orientation >= 1 && orientation <= 4 ? 1 << (orientation - 1) : 0;
}

int RequestedOrientationForDefault(int defaultScreenOrientation) {
  static const int kRequested[] = {1, 2, 4, 3, 5};
  return defaultScreenOrientation >= 0 && defaultScreenOrientation <= 4
             ? kRequested[defaultScreenOrientation]
             : 0;
}

int LockedOrientationOnTallScreen(int allowedOrientations, float width, float height) {
  const int portrait = OrientationMaskBit(1) | OrientationMaskBit(2);
  const int landscape = OrientationMaskBit(3) | OrientationMaskBit(4);
  // A mask that allows any portrait, or no landscape at all, locks nothing.
  if ((allowedOrientations & portrait) != 0 || (allowedOrientations & landscape) == 0) return 0;
  if (height <= width) return 0;
  // On a 400 by 800 screen, mask 12 gives 3 and mask 8 gives 4.
  return (allowedOrientations & OrientationMaskBit(3)) != 0 ? 3 : 4;
}
