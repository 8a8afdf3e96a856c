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
