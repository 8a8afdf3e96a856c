// Fills a camera's light-cull record before its render loop: eye and view direction, the world
// to clip matrix (rebuilt from the camera's own projection when the current one is not a plain
// perspective), frustum planes with the far plane at the far clip and at the shadow distance,
// and the shadow culling sphere.
#pragma once

#include "lighting/LightCullParameters.h"

// The smaller of the quality level's shadow distance and the camera's far clip distance.
float ComputeShadowDistance(const Camera& camera);
// False (outputs untouched) when the quality level has no stable shadow projection.
bool ComputeShadowCullSphere(const Camera& camera, Vector3f& center, float& radius);
void SetupLightCullParameters(const Camera& camera, const Vector3f& eyePosition,
                              LightCullParameters& parameters);
