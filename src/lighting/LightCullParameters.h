// LightCullParameters: what the light manager culls lights against for one camera (eye, view
// direction, frustum planes), with the shadow distance, planes and culling sphere kept for a
// shadow pass this platform does not run. The camera fills it before its render loop.
#pragma once

#include "geometry/Intersection.h"
#include "math/Matrix4x4f.h"
#include "math/Vector3f.h"

class Camera;

struct LightCullParameters {
  const Camera* camera = nullptr;
  Matrix4x4f clipToWorld;
  Matrix4x4f worldToClip;
  Vector3f eyePosition{0, 0, 0};
  Vector3f viewDirection{0, 0, 1};
  float viewportSize[2] = {0, 0};
  float layerCullDistances[32] = {};
  bool layerCullSpherical = false;
  float farPlaneOffset = 0.0f;
  Plane cullingPlanes[6];
  Plane shadowPlanes[6];
  Vector3f shadowSphereCenter{0, 0, 0};
  float shadowSphereRadius = 1e15f;
  float shadowSphereRadiusSqr = 1e30f;
  bool shadowSphereValid = false;
  float shadowDistance = 0.0f;
  float nearClip = 0.0f;
  float farClip = 0.0f;
  float shadowDistanceFraction = 0.0f;
};

// Real-time shadows are not drawn here: "SHADOWS_OFF" on, the six other shadow keywords off.
void SetShadowsOffKeywords();
