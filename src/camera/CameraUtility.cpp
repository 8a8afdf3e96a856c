/*
 * Converts rectangles to device viewports, loads orthographic projections and maps points between
 * world space and pixels. A rectangle is rounded first, mirrored second and only then set as the
 * viewport. The loaders overwrite device matrices and put nothing back, so a caller that needs the
 * old ones wraps the work in the save and restore pair. The two point conversions read no device
 * state and work from the matrices and viewport passed in.
 */
#include "camera/CameraUtility.h"

#include <algorithm>
#include <cmath>

#include "camera/RenderManager.h"
#include "gfx/GfxDevice.h"
#include "platform/ScreenManager.h"

// Positions go through floor so that negative ones round like positive ones: -1.7 becomes -2,
// where a plain cast of -1.2 would give -1. Sizes are taken as non-negative, so truncation is
// enough for them.
PixelRect RoundRectToPixels(const Rectf& rect) {
  PixelRect r;
  r.x = static_cast<int>(std::floor(rect.x + 0.5f));
  r.y = static_cast<int>(std::floor(rect.y + 0.5f));
  r.width = static_cast<int>(rect.width + 0.5f);
  r.height = static_cast<int>(rect.height + 0.5f);
  return r;
}

void MirrorViewportForDevice(GfxDevice& device, PixelRect& viewport, int screenHeight) {
  // Devices whose window and texture origins agree (both OpenGL ES devices) need no flip.
  if (device.TextureOriginMatchesScreen() && !device.GetInvertProjectionMatrix()) return;
  if (device.GetActiveRenderTexture() != nullptr) return;
  if (screenHeight < 0) {
    ScreenManager* screen = GetScreenManagerPtr();
    screenHeight = screen != nullptr ? screen->GetHeight() : 0;
  }
  // Both edges are measured from the opposite side of the screen and sorted, so y is again the
  // smaller one. On a height of 600, y 100 and height 200 give edges 500 and 300, hence y 300,
  // height 200. What falls below 0 is cut off: y 500 becomes y 0, height 100.
  const int a = screenHeight - viewport.y;
  const int b = screenHeight - viewport.y - viewport.height;
  viewport.y = std::max(std::min(a, b), 0);
  viewport.height = std::max(a, b) - viewport.y;
}

void ApplyViewportRect(const Rectf& rect) {
  GfxDevice& device = GetGfxDevice();
  PixelRect r = RoundRectToPixels(rect);
  MirrorViewportForDevice(device, r);
  device.SetViewport(r.x, r.y, r.width, r.height);
}

Vector3f GetTexelCenterOffset(const GfxDevice& device) {
  if (!device.UsesHalfTexelOffset()) return Vector3f(0, 0, 0);
  return Vector3f(0.5f, device.GetActiveRenderTexture() == nullptr ? -0.5f : 0.5f, 0);
}

void ApplyTexelCenterOffset(Matrix4x4f& m, bool flip, const GfxDevice& device) {
  const Vector3f offset = GetTexelCenterOffset(device);
  // Folds a shift of the input into the translation: m0 * (x - 0.5) + m12. Only the diagonal
  // scales are read, so the matrix must have no rotation or skew.
  m.GetPtr()[12] -= m.GetPtr()[0] * offset.x;
  m.GetPtr()[13] -= m.GetPtr()[5] * (flip ? -offset.y : offset.y);
}

void LoadUnitOrthoProjection(float zNear, float zFar, bool ignoreOffset) {
  GfxDevice& device = GetGfxDevice();
  float dx = 0, dy = 0;
  if (device.UsesHalfTexelOffset() && !ignoreOffset) {
    int viewport[4];
    device.GetViewport(viewport);
    // Half a pixel in a view one unit wide: 200 pixels give 0.0025. An empty viewport gets no
    // offset, which avoids dividing by zero.
    dx = viewport[2] != 0 ? 0.5f / viewport[2] : 0.0f;
    dy = viewport[3] != 0 ? 0.5f / viewport[3] : 0.0f;
    if (device.GetActiveRenderTexture() == nullptr) dy = -dy;
  }
  Matrix4x4f projection;
  projection.SetOrtho(dx, dx + 1, dy, dy + 1, zNear, zFar);
  device.SetProjectionMatrix(projection);
  device.SetViewMatrix(Matrix4x4f::kIdentity);
}

void LoadRectOrthoProjection(const Rectf& rect, GfxDevice& device, bool setView, bool flip) {
  Matrix4x4f projection;
  projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1, 100);
  ApplyTexelCenterOffset(projection, flip, device);
  device.SetProjectionMatrix(projection);
  if (setView) device.SetViewMatrix(Matrix4x4f::kIdentity);
}

void LoadWindowPixelSpace() {
  GfxDevice& device = GetGfxDevice();
  const Rectf window = GetRenderManager().GetWindowRectangle();
  PixelRect r = RoundRectToPixels(window);
  MirrorViewportForDevice(device, r);
  device.SetViewport(r.x, r.y, r.width, r.height);
  // The projection takes the window before rounding and mirroring, so drawing coordinates stay
  // those of the window rectangle.
  LoadRectOrthoProjection(window, device, true, false);
}

void SaveDeviceMatrices(SavedDeviceMatrices& saved) {
  GfxDevice& device = GetGfxDevice();
  saved.world = device.GetWorldMatrix();
  saved.view = device.GetViewMatrix();
  saved.projection = device.GetProjectionMatrix();
}

void RestoreDeviceMatrices(const SavedDeviceMatrices& saved) {
  GfxDevice& device = GetGfxDevice();
  device.SetProjectionMatrix(saved.projection);
  device.SetViewMatrix(saved.view);  // resets the world matrix, so it comes last
  device.SetWorldMatrix(saved.world);
}

// point and out must be different vectors, because point is read again after out.x and out.y are
// written.
bool ProjectToPixels(const Vector3f& point, const Matrix4x4f& cameraToWorld,
                     const Matrix4x4f& worldToClip, const PixelRect& viewport, Vector3f& out) {
  Vector3f clip;
  if (!worldToClip.PerspectiveMultiplyPoint3(point, clip)) {
    out = Vector3f(0, 0, 0);
    return false;
  }
  const Vector3f zAxis(cameraToWorld.GetPtr()[8], cameraToWorld.GetPtr()[9],
                       cameraToWorld.GetPtr()[10]);
  out.x = viewport.x + (clip.x + 1.0f) * viewport.width * 0.5f;
  out.y = viewport.y + (clip.y + 1.0f) * viewport.height * 0.5f;
  // The camera looks down its negative z axis, so the sign is turned; a negative result marks a
  // point behind the camera.
  out.z = -Dot(zAxis, point - cameraToWorld.GetPosition());
  return true;
}

bool UnprojectFromPixels(const Vector3f& screen, const Matrix4x4f& cameraToWorld,
                         const Matrix4x4f& clipToWorld, const PixelRect& viewport, Vector3f& out) {
  // The depth 0.95 merely picks some point on the pixel's line; the requested distance is applied
  // at the end. The viewport needs a nonzero width and height.
  const Vector3f q((screen.x - viewport.x) * 2.0f / viewport.width - 1.0f,
                   (screen.y - viewport.y) * 2.0f / viewport.height - 1.0f, 0.95f);
  Vector3f w;
  out = Vector3f(0, 0, 0);
  if (!clipToWorld.PerspectiveMultiplyPoint3(q, w)) return false;
  const Vector3f position = cameraToWorld.GetPosition();
  const Vector3f zAxis(cameraToWorld.GetPtr()[8], cameraToWorld.GetPtr()[9],
                       cameraToWorld.GetPtr()[10]);
  const float t = -Dot(zAxis, w - position);
  if (std::fabs(t) < 0.000001f) return false;
  // The inverse of an orthographic projection keeps 0, 0, 0, 1 as its last row; anything else
  // means perspective.
  const bool perspective = clipToWorld.Get(3, 0) != 0 || clipToWorld.Get(3, 1) != 0 ||
                           clipToWorld.Get(3, 2) != 0 || clipToWorld.Get(3, 3) != 1;
  // With t 50 and screen.z 10, perspective goes a fifth of the way from the camera to w, while
  // orthographic moves w back by 40 along the z axis.
  if (perspective)
    out = position + (w - position) * (screen.z / t);
  else
    out = w + zAxis * (t - screen.z);
  return true;
}
