/*
 * Connects the texture classes to the object system by handing it, for each class ID, a
 * registration function instantiated from a template for that type. Reading kClassID needs the
 * complete class definitions, hence the includes of the class headers.
 */
#include "textures/TexturesClasses.h"

#include "serialize/TransferFunctions.h"
#include "textures/Cubemap.h"
#include "textures/LightmapSettings.h"
#include "textures/RenderTexture.h"
#include "textures/Texture3D.h"
#include "textures/WebCamTexture.h"

namespace {}  // namespace

void RegisterTexturesClasses() {
  Object::ReplaceClassCallbacks(Texture::kClassID, &RegisterClassWithTransferOnce<Texture>, nullptr,
                                nullptr);
  Object::ReplaceClassCallbacks(Texture2D::kClassID, &RegisterClassWithTransferOnce<Texture2D>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(Cubemap::kClassID, &RegisterClassWithTransferOnce<Cubemap>, nullptr,
                                nullptr);
  Object::ReplaceClassCallbacks(RenderTexture::kClassID,
                                &RegisterClassWithTransferOnce<RenderTexture>, nullptr, nullptr);
  // These two have no earlier entry to take over, so they are registered rather than replaced.
  Object::RegisterClassCallbacks(Texture3D::kClassID, &RegisterClassWithTransferOnce<Texture3D>,
                                 nullptr, nullptr);
  Object::RegisterClassCallbacks(WebCamTexture::kClassID,
                                 &RegisterClassWithTransferOnce<WebCamTexture>, nullptr, nullptr);
  RegisterLightmapSettingsClass();
}

// Kept apart so that the lightmap settings can be registered without the texture classes.
void RegisterLightmapSettingsClass() {
  Object::ReplaceClassCallbacks(LightmapSettings::kClassID,
                                &RegisterClassWithTransferOnce<LightmapSettings>, nullptr, nullptr);
}
