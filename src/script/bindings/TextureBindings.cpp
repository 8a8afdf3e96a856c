// Internal calls of KorvaEngine.Texture and KorvaEngine.Texture2D.
#include "baseclasses/Object.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"
#include "textures/Texture2D.h"

int Texture_CUSTOM_Internal_GetWidth(MonoObject* texture) {
  return GetThisOrRaise<Texture>(texture).GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(MonoObject* texture) {
  return GetThisOrRaise<Texture>(texture).GetDataHeight();
}

void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format,
                                      MonoBoolean mipmap, MonoBoolean linear) {
  Texture2D* texture = NewObject<Texture2D>(kMemTexture);
  texture->Reset();
  if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kInitMipMap : 0, 1)) {
    DestroyObjectNow(texture);
    RaiseKorvaException("Failed to create texture because of invalid parameters.");
  }
  texture->SetStoredColorSpaceNoApply(linear ? 0 : 1);
  if (self != nullptr) AttachMonoWrapper(self, texture);
  texture->AwakeFromLoad(4);
}
