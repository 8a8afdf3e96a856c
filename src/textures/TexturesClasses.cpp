#include "textures/TexturesClasses.h"

#include "serialize/TransferFunctions.h"
#include "textures/Cubemap.h"
#include "textures/LightmapSettings.h"
#include "textures/RenderTexture.h"
#include "textures/Texture3D.h"
#include "textures/WebCamTexture.h"

namespace {

template <class T>
void RegisterWithTransfer() {
  if (Object::GetClassInfo(T::kClassID) != nullptr) return;
  T::RegisterClass();
  RegisterObjectTransferFunctions<T>();
}

}  // namespace

void RegisterTexturesClasses() {
  Object::ReplaceClassCallbacks(Texture::kClassID, &RegisterWithTransfer<Texture>, nullptr,
                                nullptr);
  Object::ReplaceClassCallbacks(Texture2D::kClassID, &RegisterWithTransfer<Texture2D>, nullptr,
                                nullptr);
  Object::ReplaceClassCallbacks(Cubemap::kClassID, &RegisterWithTransfer<Cubemap>, nullptr,
                                nullptr);
  Object::ReplaceClassCallbacks(RenderTexture::kClassID, &RegisterWithTransfer<RenderTexture>,
                                nullptr, nullptr);
  Object::RegisterClassCallbacks(Texture3D::kClassID, &RegisterWithTransfer<Texture3D>, nullptr,
                                 nullptr);
  Object::RegisterClassCallbacks(WebCamTexture::kClassID, &RegisterWithTransfer<WebCamTexture>,
                                 nullptr, nullptr);
  RegisterLightmapSettingsClass();
}

void RegisterLightmapSettingsClass() {
  Object::ReplaceClassCallbacks(LightmapSettings::kClassID, &RegisterWithTransfer<LightmapSettings>,
                                nullptr, nullptr);
}
