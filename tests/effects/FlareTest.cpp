// Lens flares: the image rectangles of the texture layouts, handles and their reuse, the
// visibility fade against a physics ray, sources the camera cannot see (behind it or beyond
// its far plane), ignored layers, and the fog and zoom of the element quads.
#include <cmath>

#include "EffectsTestKit.h"
#include "camera/Camera.h"
#include "dynamics/BoxCollider.h"
#include "effects/Flare.h"
#include "effects/FlareManager.h"
#include "lighting/RenderSettings.h"

namespace {

// The test reads what WriteVertices puts out through this struct, so the order and size of its
// fields must match the layout written there. One element quad takes four of them.
struct FlareVertex {
  Vector3f position;
  ColorRGBA32 color;
  float uv[2];
};

class FlareTest : public EffectsTest {
 protected:
  // The far plane at 100 is what puts the source at z 150 out of sight in a later test.
  void SetUp() override {
    EffectsTest::SetUp();
    m_RenderManager->SetWindowRectangles(Rectf(0, 0, 64, 64));
    Korva::GameObject& go = Make("camera", {"Camera", "FlareLayer"});
    camera = &Get<Camera>(go);
    camera->SetFar(100.0f);
  }
  // A lens flare at position; the handle it holds.
  LensFlare& Source(const Vector3f& position) {
    return Get<LensFlare>(Make("source", {"LensFlare"}, position));
  }
  // The handle is used directly as an index into the camera's visibilities, so the source must
  // hold one: a disabled source has handle -1.
  float Visibility(const LensFlare& source) {
    return (*GetFlareManager().GetVisibilities(*camera))[static_cast<size_t>(source.GetHandle())];
  }
  // Steps of 1/60 s: 30 frames make 0.5 s, more than the 1/3 s a visible source needs to fade in
  // fully.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) GetFlareManager().UpdateVisibility(*camera, 1.0f / 60.0f);
  }
  Camera* camera = nullptr;
};

TEST(FlareLayouts, ImageRectanglesOfTheLayouts) {
  Flare* flare = NewObject<Flare>();
  flare->Reset();
  struct Case {
    int layout;
    UInt32 image;
    FlareImageRect rect;
  } cases[] = {
      {4, 4, {1 / 3.0f, 2 / 3.0f, 1 / 3.0f, 2 / 3.0f}},  // 3x3 grid: the centre cell
      {0, 0, {0, 1, 0, 0.5f}},
      {0, 3, {0, 0.5f, 0.75f, 1}},
      {1, 4, {0.75f, 1, 0.5f, 0.625f}},
      {2, 0, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    flare->SetTextureLayout(c.layout);
    const FlareImageRect r = flare->GetImageRect(c.image);
    // Compared with a tolerance because thirds have no exact float value.
    EXPECT_NEAR(r.uMin, c.rect.uMin, 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(r.uMax, c.rect.uMax, 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(r.bottom, c.rect.bottom, 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(r.top, c.rect.top, 1e-6f) << c.layout << "/" << c.image;
  }
  DestroyObjectNow(flare);
}

TEST_F(FlareTest, ADeletedHandleIsGivenOutAgainWithNoVisibility) {
  LensFlare& first = Source(Vector3f(0, 0, 10));
  LensFlare& second = Source(Vector3f(0, 0, 20));
  Frames(30);
  ASSERT_FLOAT_EQ(Visibility(first), 1.0f);
  // Kept before disabling, which gives the handle back and leaves -1 in the source.
  const int handle = first.GetHandle();
  first.SetEnabled(false);
  EXPECT_EQ(first.GetHandle(), -1);
  LensFlare& third = Source(Vector3f(0, 0, 30));
  EXPECT_EQ(third.GetHandle(), handle) << "the free slot first";
  // No frame has run since the third source was made, so a value left over from the first would
  // still read 1 here.
  EXPECT_FLOAT_EQ(Visibility(third), 0.0f);
  EXPECT_FLOAT_EQ(Visibility(second), 1.0f);
}

// Fading in over 1/3 s adds 0.05 per frame: 0.95 after 19 frames, 1 after 20. Fading out takes
// twice as long, 0.025 per frame: 0.025 is left after 39 frames and about 0 after 40.
TEST_F(FlareTest, OccludedSourceFadesOutAtHalfTheFadeInSpeed) {
  LensFlare& source = Source(Vector3f(0, 0, 10));
  Frames(19);
  EXPECT_LT(Visibility(source), 1.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(Visibility(source), 1.0f) << "in within 1/3 s";
  Korva::GameObject& wall = Make("wall", {"BoxCollider"}, Vector3f(0, 0, 5));
  Get<BoxCollider>(wall).SetSize(Vector3f(4, 4, 1));
  Frames(39);
  EXPECT_GT(Visibility(source), 0.0f);
  Frames(1);
  // Forty small subtractions may leave a rounding remainder, hence the tolerance; one more frame
  // must then clamp the value to exactly 0.
  EXPECT_NEAR(Visibility(source), 0.0f, 1e-5f) << "out within 2/3 s";
  Frames(1);
  EXPECT_EQ(Visibility(source), 0.0f);
}

TEST_F(FlareTest, SourcesTheCameraCannotSeeStayHidden) {
  struct Case {
    Vector3f position;
    const char* what;
  } cases[] = {
      {{0, 0, -10}, "behind the camera"},
      {{0, 0, 150}, "beyond the far plane"},
      {{0, 40, 10}, "outside the viewport"},
  };
  for (const Case& c : cases) {
    LensFlare& source = Source(c.position);
    // Long enough for a visible source to reach 1, so a 0 means the source was rejected and not
    // that it is still fading.
    Frames(30);
    EXPECT_FLOAT_EQ(Visibility(source), 0.0f) << c.what;
  }
}

TEST_F(FlareTest, ASourceOnAnIgnoredLayerIsNeverUpdated) {
  Korva::GameObject& go = Make("source", {"LensFlare"}, Vector3f(0, 0, 10));
  // Layer 1 is bit value 2, and 6 & 2 is not 0, so the mask covers it.
  go.SetLayer(1);  // in the default ignore mask 6
  LensFlare& source = Get<LensFlare>(go);
  // The component already existed when the layer changed, so it is pushed again before the frames
  // run.
  source.Push();
  Frames(30);
  EXPECT_FLOAT_EQ(Visibility(source), 0.0f);
}

TEST_F(FlareTest, FogDimsAndZoomScalesTheElementQuads) {
  RenderSettings* settings = NewObject<RenderSettings>();
  settings->Reset();
  settings->SetUseFog(true);
  settings->SetFogDensity(0.01f);
  SetManagerInContext(kRenderSettingsSlot, settings);
  Flare* flare = NewObject<Flare>();
  // Reset has to leave at least one element, as the first is used right away.
  flare->Reset();
  FlareElement& element = flare->GetElements()[0];
  // Light colour and zoom are switched off so that fog alone changes the white element colour.
  element.m_UseLightColor = false;
  element.m_Zoom = false;
  element.m_Color = ColorRGBAf(1, 1, 1, 1);
  FlareVertex v[4];
  flare->WriteVertices(Vector3f(0, 0, -100), 1.0f, ColorRGBAf(1, 1, 1, 1), v);
  // Density 0.01 times distance 100 gives exp(-1), about 0.368; 255 times that is 93.8, which
  // rounds to 94.
  EXPECT_EQ(v[0].color.r, static_cast<int>(255 * std::exp(-1.0f) + 0.5f)) << "exp(-1) at 100";

  flare->SetUseFog(false);
  element.m_Zoom = true;
  // With zoom on, brightness scales the quad, so 0 collapses all four corners onto the centre at x
  // 1, y 2.
  flare->WriteVertices(Vector3f(1, 2, -10), 0.0f, ColorRGBAf(1, 1, 1, 1), v);
  for (const FlareVertex& vertex : v) {
    EXPECT_FLOAT_EQ(vertex.position.x, 1.0f) << "no size at brightness 0";
    EXPECT_FLOAT_EQ(vertex.position.y, 2.0f);
  }
  // The slot is emptied before the settings are destroyed, so it never points at a dead object.
  SetManagerInContext(kRenderSettingsSlot, nullptr);
  DestroyObjectNow(settings);
  DestroyObjectNow(flare);
}

}  // namespace
