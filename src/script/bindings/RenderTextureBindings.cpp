// Internal calls of KorvaEngine.RenderTexture.
#include "gfx/GfxDeviceTypes.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

RenderTexture& ThisRenderTexture(MonoObject* self) { return GetThisOrRaise<RenderTexture>(self); }

}  // namespace

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(MonoObject* rt) {
  RenderTexture* texture = NewObject<RenderTexture>();
  texture->Reset();
  if (rt != nullptr) AttachMonoWrapper(rt, texture);
  texture->AwakeFromLoad(4);
}

int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* mono) {
  return ThisRenderTexture(mono).GetWidth();
}
int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* mono) {
  return ThisRenderTexture(mono).GetHeight();
}

// Each setter below is refused with a logged error once the texture's surfaces exist.
void RenderTexture_CUSTOM_Internal_SetWidth(MonoObject* mono, int width) {
  ThisRenderTexture(mono).SetWidth(width);
}

void RenderTexture_CUSTOM_Internal_SetHeight(MonoObject* mono, int height) {
  ThisRenderTexture(mono).SetHeight(height);
}

void RenderTexture_CUSTOM_set_depth(MonoObject* self, int depth) {
  ThisRenderTexture(self).SetDepthFormat(DepthBitsToDepthFormat(depth));
}

void RenderTexture_CUSTOM_set_format(MonoObject* self, int format) {
  ThisRenderTexture(self).SetColorFormat(format);
}

void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(MonoObject* mono, MonoBoolean sRGB) {
  ThisRenderTexture(mono).SetSRGBReadWrite(sRGB != 0);
}

// Kept for scripts that set it; the size alone decides.
void RenderTexture_CUSTOM_set_isPowerOfTwo(MonoObject* self, MonoBoolean) {
  GetThisOrRaise<RenderTexture>(self);
}

MonoObject* RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBuffer, int format,
                                              int readWrite) {
  return GetMonoWrapper(GetRenderBufferManager().GetTempBuffer(
      width, height, DepthBitsToDepthFormat(depthBuffer), format, false, true, readWrite));
}

// The pool reports a texture it did not hand out.
void RenderTexture_CUSTOM_ReleaseTemporary(MonoObject* temp) {
  GetRenderBufferManager().ReleaseTempBuffer(ScriptingObjectToNative<RenderTexture>(temp));
}

// The texture (made on first use) or, for null, the back buffer becomes the target.
void RenderTexture_CUSTOM_set_active(MonoObject* texture) {
  RenderTexture* target = ScriptingObjectToNative<RenderTexture>(texture);
  RenderTexture::SetActive(target);
  RenderTexture::SetSRGBWriteForTarget(target);
}
