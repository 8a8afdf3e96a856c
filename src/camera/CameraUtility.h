// The projection and viewport arithmetic that cameras, culling, image filters, the skybox and the
// GUI share: pixel rounding, mirroring a viewport for the device, orthographic loaders, saving the
// device's matrices, and projecting between world and screen.
#pragma once

#include "geometry/Intersection.h"
#include "math/Matrix4x4f.h"
#include "math/Rectf.h"
#include "math/Vector3f.h"

class GfxDevice;

// A pixel viewport: x, y, width, height.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

PixelRect RoundRectToPixels(const Rectf& rect);
// Flips y for a device whose window origin is at the top (nothing while a render texture is
// active or when the device flips its projection itself); screenHeight < 0 reads the screen.
void MirrorViewportForDevice(GfxDevice& device, PixelRect& viewport, int screenHeight = -1);
// Round, mirror and set as the device viewport.
void ApplyViewportRect(const Rectf& rect);

Vector3f GetTexelCenterOffset(const GfxDevice& device);  // x, y used
void ApplyTexelCenterOffset(Matrix4x4f& matrix, bool flip, const GfxDevice& device);
void LoadUnitOrthoProjection(float zNear, float zFar, bool ignoreOffset = false);
void LoadRectOrthoProjection(const Rectf& rect, GfxDevice& device, bool setView, bool flip);
void LoadWindowPixelSpace();

// World, view, projection.
struct SavedDeviceMatrices {
  Matrix4x4f world, view, projection;
};
void SaveDeviceMatrices(SavedDeviceMatrices& saved);
void RestoreDeviceMatrices(const SavedDeviceMatrices& saved);

// x, y in pixels and z the distance in front of the camera; false for a point in the camera
// plane (then (0, 0, 0)).
bool ProjectToPixels(const Vector3f& point, const Matrix4x4f& cameraToWorld,
                     const Matrix4x4f& worldToClip, const PixelRect& viewport, Vector3f& out);
// The point at distance screen.z in front of the camera on the line through the pixel; false
// (and (0, 0, 0)) when it cannot be unprojected.
bool UnprojectFromPixels(const Vector3f& screen, const Matrix4x4f& cameraToWorld,
                         const Matrix4x4f& clipToWorld, const PixelRect& viewport, Vector3f& out);
