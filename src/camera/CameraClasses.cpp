/*
 * Registers the camera area's classes with the object system. Each class has a small function that
 * registers it together with its transfer code, and RegisterCameraClasses hands these functions
 * over as callbacks, adding InitializeClass for Camera and HaloManager.
 */
#include "camera/CameraClasses.h"

#include "camera/Camera.h"
#include "camera/HaloManager.h"
#include "camera/RenderManager.h"
#include "camera/Skybox.h"
#include "serialize/TransferFunctions.h"
#include "textures/RenderTexture.h"

namespace {

void RegisterCamera() { RegisterClassWithTransferOnce<Camera>(); }
void RegisterRenderManager() { RegisterClassWithTransferOnce<RenderManager>(); }
void RegisterSkybox() { RegisterClassWithTransferOnce<Skybox>(); }
void RegisterHaloManager() { RegisterClassWithTransferOnce<HaloManager>(); }
void RegisterHalo() { RegisterClassWithTransferOnce<Halo>(); }
void RegisterHaloLayer() { RegisterClassWithTransferOnce<HaloLayer>(); }

}  // namespace

void RegisterCameraClasses() {
  Object::ReplaceClassCallbacks(Camera::kClassID, &RegisterCamera, &Camera::InitializeClass,
                                nullptr);
  Object::ReplaceClassCallbacks(RenderManager::kClassID, &RegisterRenderManager, nullptr, nullptr);
  Object::ReplaceClassCallbacks(Skybox::kClassID, &RegisterSkybox, nullptr, nullptr);
  Object::ReplaceClassCallbacks(HaloManager::kClassID, &RegisterHaloManager,
                                &HaloManager::InitializeClass, nullptr);
  // Halo and HaloLayer are registered as new entries, whereas the four classes above replace the
  // callbacks held under their class IDs.
  Object::RegisterClassCallbacks(Halo::kClassID, &RegisterHalo, nullptr, nullptr);
  Object::RegisterClassCallbacks(HaloLayer::kClassID, &RegisterHaloLayer, nullptr, nullptr);
}
