// Internal calls of KorvaEngine.Screen over the screen manager. An orientation set here is only
// requested: the frame driver applies it at the next frame.
#include "platform/ScreenManager.h"
#include "script/InternalCalls.h"

int Screen_Get_Custom_PropWidth() { return GetScreenManager().GetWidth(); }

int Screen_Get_Custom_PropHeight() { return GetScreenManager().GetHeight(); }

int Screen_Get_Custom_PropOrientation() { return GetScreenManager().GetScreenOrientation(); }

void Screen_Set_Custom_PropOrientation(int orientation) {
  // Codes the frame driver cannot lay out are not even requested.
  if (orientation < 1 || orientation > 5) return;
  GetScreenManager().SetRequestedOrientation(orientation);
}
