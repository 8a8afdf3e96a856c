// Halos (handles, the distance ramp, layers, lights that draw one) and the skybox (the material
// a camera finds and the projection it is drawn with).
#include <bit>
#include <cstring>
#include <vector>

#include "CameraTestKit.h"
#include "camera/HaloManager.h"
#include "camera/Skybox.h"
#include "lighting/Light.h"
#include "lighting/RenderSettings.h"
#include "shaders/Material.h"

namespace {

// Checks halos and skyboxes mostly through return values and written vertices, without drawing a
// frame. The halo manager hands out handles and writes vertices, lights take and return handles
// through the manager in its slot, and cameras fall back to the render settings for a skybox. Both
// managers must therefore be in their slots before a test creates lights or asks for a skybox. The
// base teardown runs while they are still there, so the scene objects it destroys can reach them;
// only then is each slot emptied and its object destroyed.
class HaloTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    halos = NewObject<HaloManager>();
    SetManagerInContext(kHaloManagerSlot, halos);
    settings = NewObject<RenderSettings>();
    settings->Reset();
    SetManagerInContext(kRenderSettingsSlot, settings);
  }
  void TearDown() override {
    CameraTest::TearDown();
    SetManagerInContext(kRenderSettingsSlot, nullptr);
    DestroyObjectNow(settings);
    SetManagerInContext(kHaloManagerSlot, nullptr);
    DestroyObjectNow(halos);
  }
  // WriteHaloVertices fills an array of these through a raw pointer, so the order and size of the
  // fields must match what it writes.
  struct Vertex {
    Vector3f position;
    ColorRGBA32 color;
    float uv[2];
  };
  HaloManager* halos = nullptr;
  RenderSettings* settings = nullptr;
};

TEST_F(HaloTest, HandlesGrowAndAreNotReusedWhileLaterHalosExist) {
  EXPECT_EQ(halos->AddHalo(), 1);
  EXPECT_EQ(halos->AddHalo(), 2);
  EXPECT_EQ(halos->AddHalo(), 3);
  halos->DeleteHalo(2);
  // Halo 3 is still the last one, so the next handle is 4 and the gap at 2 stays open.
  EXPECT_EQ(halos->AddHalo(), 4);
  std::vector<int> order;
  for (const HaloEntry& e : halos->GetHalos()) order.push_back(e.handle);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4}));
  // Updating a deleted handle must change nothing; size 9 is a marker that no other halo here has.
  halos->UpdateHalo(2, Vector3f(1, 1, 1), ColorRGBA32(1, 2, 3, 4), 9, 1);
  for (const HaloEntry& e : halos->GetHalos()) EXPECT_NE(e.size, 9.0f) << "a deleted handle";
}

TEST_F(HaloTest, DistanceRampAndLayers) {
  // Brightness rises from 0 at distance 1 to full at distance 2. At 1.5 the factor is 128/256, so
  // red 200 becomes 100. At exactly 1 the halo is still written, though black, while at 0.5 it is
  // left out. The last case is left out because its layer mask 2 shares no bit with the camera's
  // mask 1.
  struct Case {
    float distance;
    UInt32 layerMask;
    bool drawn;
    int channel;  // red of 200
  } cases[] = {{0.5f, 1, false, 0},  {1.0f, 1, true, 0},   {1.5f, 1, true, 200 * 128 / 256},
               {2.0f, 1, true, 200}, {5.0f, 1, true, 200}, {5.0f, 2, false, 0}};
  for (const Case& c : cases) {
    // This local hides the fixture's render manager of the same name. A fresh halo manager per
    // case keeps the earlier halos out of the count.
    HaloManager* manager = NewObject<HaloManager>();
    const int handle = manager->AddHalo();
    manager->UpdateHalo(handle, Vector3f(0, 0, c.distance), ColorRGBA32(200, 100, 50, 255), 1.0f,
                        c.layerMask);
    // The camera looks along +Z: view z is minus the distance.
    Matrix4x4f worldToCamera;
    worldToCamera.SetScale(Vector3f(1, 1, -1));
    // One halo fills 21 vertices, but the return value counts halos, so it is 1 here.
    std::vector<Vertex> vertices(21);
    const int written = manager->WriteHaloVertices(worldToCamera, 1, 3120, vertices.data());
    EXPECT_EQ(written, c.drawn ? 1 : 0) << c.distance;
    if (written == 1) {
      EXPECT_EQ(vertices[0].color.r, c.channel) << c.distance;
      EXPECT_NEAR(vertices[0].position.z, -c.distance + 0.333f, 1e-5f) << "centre pulled forward";
      // The halo sits at x 0 with size 1, so its leftmost rim point is at -1.
      EXPECT_EQ(vertices[2].position.x, -1.0f);
      EXPECT_EQ(vertices[2].uv[0], 0.0f);
      EXPECT_EQ(vertices[18].position.x, -1.0f) << "the rim closes on its first point";
      EXPECT_EQ(std::memcmp(&vertices[19], &vertices[20], sizeof(Vertex)), 0);
    }
    DestroyObjectNow(manager);
  }
}

TEST_F(HaloTest, LightsHoldAHaloWhileEnabled) {
  CameraObject& holder = MakeRendered("lamp", Vector3f(1, 2, 3));
  Light* light = NewObject<Light>();
  light->Reset();
  holder.gameObject->AttachComponent(*light);
  light->SetEnabled(false);
  light->SetDrawHalo(true);
  // Handles start at 1, so 0 stands for no halo.
  EXPECT_EQ(light->GetHaloHandle(), 0) << "disabled";
  light->SetEnabled(true);
  ASSERT_NE(light->GetHaloHandle(), 0);
  ASSERT_EQ(halos->GetHalos().size(), 1u);
  // The test sets neither factor: 0.5 and 10 are defaults, and the product is 5.
  EXPECT_EQ(halos->GetHalos()[0].size, 0.5f * 10.0f) << "halo strength times range";
  light->SetDrawHalo(false);
  EXPECT_EQ(light->GetHaloHandle(), 0);
  EXPECT_TRUE(halos->GetHalos().empty());
}

TEST_F(HaloTest, CamerasFindTheirSkyboxMaterial) {
  CameraObject& c = MakeCamera("c");
  EXPECT_EQ(c.camera->FindSkyboxMaterial(), nullptr);
  Korva::Material* level = Korva::Material::CreateMaterialFromShaderText(
      "Shader \"Sky\" { SubShader { Pass { Color (1, 1, 1, 1) } } }", 0);
  Korva::Material* own = Korva::Material::CreateMaterial(*level, 0);
  settings->SetSkyboxMaterial(level);
  Skybox* skybox = NewObject<Skybox>();
  c.gameObject->AttachComponent(*skybox);
  // The material of an enabled Skybox component wins, then the one in the render settings, then
  // null. A component that is disabled or has no material is passed over.
  EXPECT_EQ(c.camera->FindSkyboxMaterial(), level) << "an unset component falls back";
  skybox->SetMaterial(own);
  EXPECT_EQ(c.camera->FindSkyboxMaterial(), own);
  skybox->SetEnabled(false);
  EXPECT_EQ(c.camera->FindSkyboxMaterial(), level);
  // The settings outlive this test's materials, so they let go of the level's one before it is
  // destroyed.
  settings->SetSkyboxMaterial(nullptr);
  DestroyObjectNow(own);
  DestroyObjectNow(level);
}

TEST_F(HaloTest, SkyboxDepthStaysOffTheFarPlane) {
  CameraObject& c = MakeCamera("c");
  c.camera->SetNear(0.5f);
  const Matrix4x4f p = SkyboxProjection(*c.camera);
  // The value is just above -1. For a point at distance d, clip z is about 0.999999 * d - 0.01 and
  // w is d, so their ratio stays below 1, the far plane, however large d grows. The bits are
  // compared because a usual float tolerance could let -1 itself pass.
  EXPECT_EQ(std::bit_cast<uint32_t>(p.Get(2, 2)), 0xBF7FFFEFu);
  EXPECT_EQ(p.Get(3, 2), -1.0f);
  EXPECT_FLOAT_EQ(p.Get(2, 3), std::bit_cast<float>(0xBFFFFFF8u) * 0.005f);
  c.camera->SetOrthographic(true);
  const Matrix4x4f o = SkyboxProjection(*c.camera);
  // The x scale is 1 / tan(45 degrees) = 1. The -1 in the bottom row makes w depend on depth,
  // which an orthographic matrix would not do.
  EXPECT_EQ(o.Get(0, 0), 1.0f) << "a square 90-degree perspective";
  EXPECT_EQ(o.Get(3, 2), -1.0f);
  EXPECT_EQ(o.Get(3, 3), 1.0f);
}

}  // namespace
