#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "FakeGfxDevice.h"
#include "camera/CameraUtility.h"

namespace {

// A device with a chosen flip switch (texture origin matching the screen's) and projection flip.
class FlipDevice : public FakeGfxDevice {
 public:
  FlipDevice(bool originMatches, bool projectionInverted) : m_Inverted(projectionInverted) {
    m_TextureOriginMatchesScreen = originMatches;
  }
  bool GetInvertProjectionMatrix() const override { return m_Inverted; }

 private:
  bool m_Inverted;
};

TEST(CameraUtilityTest, ScreenViewportsMirrorOnDevicesWhoseTextureOriginDiffers) {
  struct Case {
    bool originMatches, inverted, renderTexture;
    PixelRect in, out;
  };
  const PixelRect half{0, 0, 320, 240}, high{0, 400, 100, 200};
  for (const Case& c : {
           Case{false, false, false, half, {0, 240, 320, 240}},
           Case{false, false, false, high, {0, 0, 100, 80}},   // clamped at the bottom
           Case{true, true, false, half, {0, 240, 320, 240}},  // flipped projection
           Case{true, false, false, half, half},               // both ES devices
           Case{false, false, true, half, half},               // a render texture is active
       }) {
    FlipDevice device(c.originMatches, c.inverted);
    int texture = 0;  // only its presence is asked for
    if (c.renderTexture) device.SetActiveRenderTexture(reinterpret_cast<RenderTexture*>(&texture));
    PixelRect viewport = c.in;
    MirrorViewportForDevice(device, viewport, 480);
    EXPECT_EQ(viewport, c.out) << c.originMatches << c.inverted << c.renderTexture << " " << c.in.y
                               << "+" << c.in.height;
    device.SetActiveRenderTexture(nullptr);
  }
}

TEST(CameraUtilityTest, RoundRectToPixels) {
  EXPECT_EQ(RoundRectToPixels(Rectf(-0.5f, 1.49f, 10.4f, 10.5f)), (PixelRect{0, 1, 10, 11}));
  EXPECT_EQ(RoundRectToPixels(Rectf(-1.6f, 0, 0, 0)), (PixelRect{-2, 0, 0, 0}));
}

TEST(CameraUtilityTest, FrustumPlanesFromGLMMatrices) {
  const glm::mat4 p = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);
  Matrix4x4f m;
  std::memcpy(m.GetPtr(), glm::value_ptr(p), 64);
  Plane planes[6];
  FrustumPlanesFromMatrix(m, planes);
  // Camera at the origin looking down -z with a 90 degree field of view.
  const float h = std::sqrt(0.5f);
  const Vector3f normals[6] = {Vector3f(h, 0, -h),  Vector3f(-h, 0, -h), Vector3f(0, h, -h),
                               Vector3f(0, -h, -h), Vector3f(0, 0, -1),  Vector3f(0, 0, 1)};
  const float distances[6] = {0, 0, 0, 0, -1, 100};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(planes[i].normal.x, normals[i].x, 1e-5) << i;
    EXPECT_NEAR(planes[i].normal.y, normals[i].y, 1e-5) << i;
    EXPECT_NEAR(planes[i].normal.z, normals[i].z, 1e-5) << i;
    EXPECT_NEAR(planes[i].d, distances[i], 1e-3) << i;
  }
  // A point inside is on the positive side of all six.
  for (const Plane& plane : planes) EXPECT_GT(plane.GetDistanceToPoint(Vector3f(0, 0, -10)), 0);
}

TEST(CameraUtilityTest, ProjectionFailsInTheCameraPlane) {
  const glm::mat4 p = glm::perspective(glm::radians(60.0f), 1.0f, 0.3f, 100.0f);
  // An unrotated camera at the origin: camera space looks down -z, the camera down +z.
  Matrix4x4f projection, cameraToWorld;
  std::memcpy(projection.GetPtr(), glm::value_ptr(p), 64);
  cameraToWorld.SetScale(Vector3f(1, 1, -1));
  Matrix4x4f worldToClip = projection;
  worldToClip *= cameraToWorld;
  Vector3f out(9, 9, 9);
  EXPECT_FALSE(ProjectToPixels(Vector3f(1, 1, 0), cameraToWorld, worldToClip,
                               PixelRect{0, 0, 100, 100}, out));
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  EXPECT_TRUE(ProjectToPixels(Vector3f(0, 0, 5), cameraToWorld, worldToClip,
                              PixelRect{0, 0, 100, 100}, out));
  EXPECT_NEAR(out.x, 50, 1e-4);
  EXPECT_NEAR(out.z, 5, 1e-5);
}

}  // namespace
