#include "camera/CameraClasses.h"

#include "camera/Camera.h"
#include "camera/HaloManager.h"
#include "camera/RenderManager.h"
#include "camera/Skybox.h"
#include "serialize/TransferFunctions.h"
#include "textures/RenderTexture.h"

namespace {

template <class T>
void RegisterWithTransfer() {
  if (Object::GetClassInfo(T::kClassID) != nullptr) return;
  T::RegisterClass();
  RegisterObjectTransferFunctions<T>();
}

void RegisterCamera() { RegisterWithTransfer<Camera>(); }
void RegisterRenderManager() { RegisterWithTransfer<RenderManager>(); }
void RegisterSkybox() { RegisterWithTransfer<Skybox>(); }
void RegisterHaloManager() { RegisterWithTransfer<HaloManager>(); }
void RegisterHalo() { RegisterWithTransfer<Halo>(); }
void RegisterHaloLayer() { RegisterWithTransfer<HaloLayer>(); }

}  // namespace

void RegisterCameraClasses() {
  Object::ReplaceClassCallbacks(Camera::kClassID, &RegisterCamera, &Camera::InitializeClass,
                                nullptr);
  Object::ReplaceClassCallbacks(RenderManager::kClassID, &RegisterRenderManager, nullptr, nullptr);
  Object::ReplaceClassCallbacks(Skybox::kClassID, &RegisterSkybox, nullptr, nullptr);
  Object::ReplaceClassCallbacks(HaloManager::kClassID, &RegisterHaloManager,
                                &HaloManager::InitializeClass, nullptr);
  Object::RegisterClassCallbacks(Halo::kClassID, &RegisterHalo, nullptr, nullptr);
  Object::RegisterClassCallbacks(HaloLayer::kClassID, &RegisterHaloLayer, nullptr, nullptr);
}
