#include "camera/CameraClasses.h"

#include "camera/Camera.h"
#include "camera/RenderManager.h"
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

}  // namespace

void RegisterCameraClasses() {
  Object::ReplaceClassCallbacks(Camera::kClassID, &RegisterCamera, &Camera::InitializeClass,
                                nullptr);
  Object::ReplaceClassCallbacks(RenderManager::kClassID, &RegisterRenderManager, nullptr, nullptr);
}
