/*
 * Replaces the class callbacks of Light and RenderSettings; the light manager needs no entry here
 * because each RenderSettings creates its own.
 */
#include "lighting/LightingClasses.h"

#include "lighting/Light.h"
#include "lighting/RenderSettings.h"
#include "serialize/TransferFunctions.h"

void RegisterLightingClasses() {
  Object::ReplaceClassCallbacks(Light::kClassID, &RegisterClassWithTransfer<Light>,
                                &Light::InitializeClass, nullptr);
  Object::ReplaceClassCallbacks(RenderSettings::kClassID,
                                &RegisterClassWithTransfer<RenderSettings>,
                                &RenderSettings::InitializeClass, nullptr);
}
