// A camera's light-cull record: view direction and planes, the shadow distance and sphere under
// the quality level, and the rebuilt projection of an oblique custom matrix.
#include <cmath>

#include "CameraTestKit.h"
#include "camera/LightCullSetup.h"
#include "settings/QualitySettings.h"

namespace {

// Checks the light-cull record that SetupLightCullParameters fills from a camera, the current
// quality level and a view position. The fixture puts its own quality settings in the manager
// slot, so a test changes the level or the camera first and then runs the setup to see the effect.
// Expected values are worked out by hand or rebuilt from the camera.
class LightCullSetupTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    quality = NewObject<QualitySettings>();
    quality->Reset();
    SetManagerInContext(kQualitySettingsSlot, quality);
    camera = MakeCamera("c").camera;
  }
  void TearDown() override {
    CameraTest::TearDown();
    // The slot is emptied before the object is destroyed, so the context never holds a dangling
    // pointer.
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    DestroyObjectNow(quality);
  }
  QualitySetting& Level() { return quality->GetLevels()[quality->GetCurrentIndex()]; }
  QualitySettings* quality = nullptr;
  Camera* camera = nullptr;
};

TEST_F(LightCullSetupTest, PlanesLookAlongTheCamera) {
  camera->SetFar(50);
  Level().shadowDistance = 150;
  LightCullParameters p;
  SetupLightCullParameters(*camera, camera->GetPosition(), p);
  EXPECT_EQ(p.camera, camera);
  EXPECT_NEAR(p.viewDirection.z, 1.0f, 1e-6f) << "a camera looks along its +Z";
  // The smaller of 150 and 50 wins, and 50 / 50 gives the fraction 1 below.
  EXPECT_EQ(p.shadowDistance, 50.0f) << "the far clip bounds the shadow distance";
  EXPECT_EQ(p.shadowDistanceFraction, 1.0f);
  EXPECT_NEAR(p.cullingPlanes[4].GetDistanceToPoint(Vector3f(0, 0, 0.3f)), 0.0f, 1e-5f);
  EXPECT_NEAR(p.cullingPlanes[5].GetDistanceToPoint(Vector3f(0, 0, 50)), 0.0f, 1e-4f);
  // Plane normals point inwards: a point on the view axis is on the positive side.
  EXPECT_GT(p.cullingPlanes[0].GetDistanceToPoint(Vector3f(0, 0, 10)), 0.0f);
}

TEST_F(LightCullSetupTest, ShadowSphereFollowsTheQualityLevel) {
  Level().shadowDistance = 20;
  Level().shadowProjection = 0;
  LightCullParameters p;
  SetupLightCullParameters(*camera, camera->GetPosition(), p);
  EXPECT_FALSE(p.shadowSphereValid);
  EXPECT_EQ(p.shadowSphereRadius, 1e15f);

  Level().shadowProjection = 1;
  camera->SetFov(60);
  // The same record is filled again, so the setup must overwrite the invalid sphere left by the
  // first call.
  SetupLightCullParameters(*camera, camera->GetPosition(), p);
  // At 60 degrees c = 0.4 * 2/3, about 0.267: radius about 14.67, centre about 5.33 ahead.
  const float c = 0.4f * (1.0f - 60.0f / 180.0f);
  EXPECT_TRUE(p.shadowSphereValid);
  EXPECT_NEAR(p.shadowSphereRadius, 20 * (1 - c), 1e-4f);
  EXPECT_NEAR(p.shadowSphereCenter.z, c * 20, 1e-4f) << "moved along the view";

  camera->SetFov(179);
  Vector3f center;
  float radius;
  ASSERT_TRUE(ComputeShadowCullSphere(*camera, center, radius));
  EXPECT_NEAR(radius, 20 * (1 - 0.4f / 180.0f), 1e-3f);
}

TEST_F(LightCullSetupTest, ObliqueProjectionsCullWithTheCamerasOwn) {
  Matrix4x4f oblique = camera->GetProjectionMatrix();
  oblique.Get(2, 0) = 0.8f;  // a clip plane tilted about the view axis
  oblique.Get(2, 1) = 0.3f;
  camera->SetProjectionMatrix(oblique);
  LightCullParameters p;
  SetupLightCullParameters(*camera, camera->GetPosition(), p);
  // Built from the clip distances the record reports, so the tilted terms must be absent from
  // worldToClip.
  Matrix4x4f plain = camera->BuildProjection(p.nearClip, p.farClip);
  plain *= camera->GetWorldToCameraMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.worldToClip.m_Data[i], plain.m_Data[i], 1e-5f) << i;
}

}  // namespace
