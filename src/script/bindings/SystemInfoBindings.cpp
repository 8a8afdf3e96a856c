// Internal calls of KorvaEngine.SystemInfo: the device model and the graphics capabilities.
#include "gfx/GraphicsCaps.h"
#include "platform/DeviceInfo.h"
#include "script/InternalCalls.h"
#include "script/ScriptingUtilities.h"
#include "textures/RenderTexture.h"

MonoString* SystemInfo_Get_Custom_PropDeviceModel() {
  return MonoStringNewFromCpp(GetDeviceModel());
}

MonoBoolean SystemInfo_Get_Custom_PropSupportsRenderTextures() {
  return RenderTexture::IsEnabled();
}

// Formats outside the capability table are not supported.
MonoBoolean SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format) {
  if (!RenderTexture::IsEnabled()) return false;
  if (format < 0 || format >= kRenderTextureFormatCount) return false;
  return gGraphicsCaps.supportedRenderTextureFormats[format];
}

// Image effects draw into screen-sized (so generally non-power-of-two) render textures.
MonoBoolean SystemInfo_Get_Custom_PropSupportsImageEffects() {
  return RenderTexture::IsEnabled() && gGraphicsCaps.npotLevel > 0;
}
