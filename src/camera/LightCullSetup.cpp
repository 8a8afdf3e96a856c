/*
 * Fills one camera's light-culling record. SetupLightCullParameters settles the clip matrix first
 * and takes the frustum planes from it, so replacing a matrix that is not a plain perspective
 * changes the planes too. Shadow culling shares those planes except for the far one, and adds a
 * sphere when the quality settings ask for it.
 */
#include "camera/LightCullSetup.h"

#include <algorithm>

#include "camera/Camera.h"
#include "settings/QualitySettings.h"

namespace {

const QualitySetting* CurrentQuality() {
  QualitySettings* quality = GetQualitySettingsPtr();
  return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

Matrix4x4f Mul(const Matrix4x4f& a, const Matrix4x4f& b) {
  Matrix4x4f r = a;
  r *= b;
  return r;
}

// Whether the clip-space corners are those of a perspective frustum seen from the eye.
bool IsPlainPerspective(const Matrix4x4f& clipToWorld, const Vector3f& eye, float zNear,
                        float zFar) {
  Vector3f corners[8];
  FrustumCornersFromMatrix(clipToWorld, corners);
  for (int i = 0; i < 4; ++i) {
    const Vector3f& n = corners[i];
    const Vector3f& f = corners[i + 4];
    // A near corner pushed out from the eye by far/near must land on its far corner, within a
    // tenth of the edge's length (0.01 on squares). Parallel edges fail: with near 1 and far 100,
    // a corner 5 off the axis would land 500 off.
    const Vector3f p = eye + (n - eye) * (zFar / zNear);
    if (SqrMagnitude(p - f) > 0.01f * SqrMagnitude(f - n)) return false;
  }
  return true;
}

}  // namespace

float ComputeShadowDistance(const Camera& camera) {
  const QualitySetting* quality = CurrentQuality();
  const float distance = quality != nullptr ? quality->shadowDistance : camera.GetFar();
  return std::min(distance, camera.GetFar());
}

bool ComputeShadowCullSphere(const Camera& camera, Vector3f& center, float& radius) {
  const QualitySetting* quality = CurrentQuality();
  if (quality == nullptr || quality->shadowProjection == 0) return false;
  const float d = ComputeShadowDistance(camera);
  // A field of view of 60 degrees gives c = 0.4 * 2/3 = 0.267. For d = 100 the centre lies 26.7
  // ahead and the radius is 73.3, so the sphere ends d ahead of the eye.
  const float c = 0.4f * std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f);
  const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
  center = camera.GetPosition() + cameraToWorld.MultiplyVector3(Vector3f(0, 0, -c * d));
  radius = d * (1.0f - c);
  return true;
}

void SetupLightCullParameters(const Camera& camera, const Vector3f& eye, LightCullParameters& p) {
  p.camera = &camera;
  p.eyePosition = eye;
  const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
  p.viewDirection =
      -Vector3f(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
  const Rectf rect = camera.GetScreenViewportRect();
  p.viewportSize[0] = rect.width;
  p.viewportSize[1] = rect.height;
  p.shadowDistance = ComputeShadowDistance(camera);
  p.nearClip = camera.GetEffectiveNear();
  p.farClip = camera.GetEffectiveFar();
  p.shadowDistanceFraction = p.shadowDistance / p.farClip;

  p.worldToClip = camera.GetViewProjectionMatrix();
  InvertMatrix4x4(p.worldToClip, p.clipToWorld);
  if (!IsPlainPerspective(p.clipToWorld, eye, p.nearClip, p.farClip)) {
    p.worldToClip =
        Mul(camera.BuildProjection(p.nearClip, p.farClip), camera.GetWorldToCameraMatrix());
    InvertMatrix4x4(p.worldToClip, p.clipToWorld);
  }

  FrustumPlanesFromMatrix(p.worldToClip, p.shadowPlanes);
  p.shadowPlanes[4] = PlaneThroughPoint(p.viewDirection, eye);
  p.shadowPlanes[4].d -= p.nearClip;
  p.shadowPlanes[5] = PlaneThroughPoint(-p.viewDirection, eye);
  // Kept before the shadow distance is added, so that the culling copy below can put the same
  // plane at the far clip.
  p.farPlaneOffset = p.shadowPlanes[5].d;
  p.shadowPlanes[5].d += p.shadowDistance;
  std::copy(p.shadowPlanes, p.shadowPlanes + 6, p.cullingPlanes);
  p.cullingPlanes[5].d = p.farPlaneOffset + p.farClip;

  // Stays in force when no sphere is computed, since the call then leaves its outputs alone; its
  // square, 1e30, still fits a float.
  p.shadowSphereRadius = 1e15f;
  p.shadowSphereValid = ComputeShadowCullSphere(camera, p.shadowSphereCenter, p.shadowSphereRadius);
  p.shadowSphereRadiusSqr = p.shadowSphereRadius * p.shadowSphereRadius;

  std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32,
            p.layerCullDistances);
  p.layerCullSpherical = false;  // cameras cull layers by plane here
}
