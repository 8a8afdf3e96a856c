/*
 * Connects the lens flare and trail classes to the class registry and hooks flares into cameras
 * and lights. RegisterEffectsClasses replaces each class's callbacks; Flare's entry also names the
 * initializer that installs the two hooks. From then on lights get their flare handles from the
 * flare manager, and a camera's flare step ends in its RenderFlares.
 */
#include "effects/EffectsClasses.h"

#include "camera/Camera.h"
#include "camera/HaloManager.h"
#include "effects/Flare.h"
#include "effects/FlareManager.h"
#include "effects/TrailRenderer.h"
#include "graphics/Transform.h"
#include "lighting/Light.h"
#include "renderer/PlaceholderRenderer.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"

static_assert(TrailRenderer::kClassID == DerivedRendererClassID::kTrailRenderer,
              "the renderer area's stand-in takes this id");

namespace {

// Lights with a flare take their handles from the flare manager.
class LightFlares final : public LightEffectManagers {
 public:
  // Halos are stubbed out here: each request gets handle 0, and updates and deletes do nothing.
  int AddHalo() override { return 0; }
  void UpdateHalo(int, const Vector3f&, const ColorRGBA32&, float, UInt32) override {}
  void DeleteHalo(int) override {}
  int AddFlare() override { return GetFlareManager().AddFlare(); }
  void UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional,
                   float brightness, const ColorRGBAf& color, UInt32 layerMask,
                   UInt32 ignoreLayers) override {
    // An object that is not a Flare turns into null here, and the manager skips entries without a
    // flare when drawing.
    GetFlareManager().UpdateFlare(handle, dynamic_cast<Flare*>(flare), position, directional,
                                  brightness, color, layerMask, ignoreLayers);
  }
  void DeleteFlare(int handle) override { GetFlareManager().DeleteFlare(handle); }
};
LightFlares gLightFlares;

// A camera draws the flares when its scene object has an enabled flare layer.
void RenderCameraFlares(Camera& camera) {
  Korva::GameObject* go = camera.GetGameObjectPtr();
  auto* layer =
      go != nullptr ? dynamic_cast<FlareLayer*>(go->QueryComponent(FlareLayer::kClassID)) : nullptr;
  // A camera without a scene object or without the layer leaves layer null and draws no flares.
  if (layer != nullptr && layer->GetEnabled()) GetFlareManager().RenderFlares();
}

void InitializeFlares() {
  // The manager object has static storage, so the pointer handed over stays valid while the
  // program runs.
  SetLightFlareManagers(&gLightFlares);
  Camera::SetRenderFlaresFunc(&RenderCameraFlares);
}

}  // namespace

void RegisterEffectsClasses() {
  Object::ReplaceClassCallbacks(Flare::kClassID, &RegisterClassWithTransferOnce<Flare>,
                                &InitializeFlares, nullptr);
  Object::ReplaceClassCallbacks(LensFlare::kClassID, &RegisterClassWithTransferOnce<LensFlare>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(FlareLayer::kClassID, &RegisterClassWithTransferOnce<FlareLayer>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(TrailRenderer::kClassID,
                                &RegisterClassWithTransferOnce<TrailRenderer>,
                                &TrailRenderer::InitializeClass, nullptr);
}
