// The trail renderer: points recorded at the minimum distance and forgotten after their
// lifetime, the scene registration above two points, the self-destruction once the trail died,
// and the strip the builder makes of the points.
#include "EffectsTestKit.h"
#include "effects/LineStripBuilder.h"
#include "effects/TrailRenderer.h"
#include "geometry/AABB.h"
#include "renderer/Renderer.h"

namespace {

class TrailRendererTest : public EffectsTest {
 protected:
  // One frame at 60 frames per second: time, then the renderers' update.
  void Frame() {
    ++m_Frame;
    m_Time->AdvanceTo(m_Frame / 60.0);
    UpdateAllRenderers();
  }
  int m_Frame = 0;
};

TEST_F(TrailRendererTest, RecordsAPointOnlyBeyondTheMinimumDistanceAndRegistersAboveTwo) {
  Korva::GameObject& go = Make("trail", {"TrailRenderer"});
  TrailRenderer& trail = Get<TrailRenderer>(go);
  Transform& transform = *go.QueryComponent<Transform>();
  Frame();
  ASSERT_EQ(trail.GetPositions().size(), 1u) << "the first point";
  std::vector<size_t> counts;
  for (int i = 1; i <= 9; ++i) {
    transform.SetPosition(Vector3f(0.04f * i, 0, 0));
    Frame();
    counts.push_back(trail.GetPositions().size());
  }
  // 0.12 is the first distance above 0.1: a point every third frame.
  EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 2, 2, 2, 3, 3, 3, 4}));
  EXPECT_NEAR(trail.GetPositions().front().x, 0.36f, 1e-5f) << "newest first";
  EXPECT_TRUE(trail.GetVisible());
  Frame();
  EXPECT_EQ(m_Scene->GetNodeCount(), 1) << "registered once above two points";
}

TEST_F(TrailRendererTest, PointsExpireAndAnAutodestructTrailDestroysItsObjectOnce) {
  struct Case {
    bool grows;
    bool destroyed;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    Korva::GameObject& go = Make("trail", {"TrailRenderer"});
    const SInt32 id = go.GetInstanceID();
    TrailRenderer& trail = Get<TrailRenderer>(go);
    trail.SetAutodestruct(true);
    trail.SetTime(1.0f);
    Transform& transform = *go.QueryComponent<Transform>();
    for (int i = 0; i < (c.grows ? 4 : 2); ++i) {
      transform.SetPosition(Vector3f(float(i), 0, 0));
      Frame();
    }
    EXPECT_EQ(trail.GetVisible(), c.grows);
    for (int i = 0; i < 90; ++i) Frame();  // 1.5 s without moving
    EXPECT_TRUE(trail.GetPositions().empty()) << "every point outlived its second";
    EXPECT_FALSE(trail.GetVisible());
    m_Calls->Update(DelayedCallManager::FixedStep | DelayedCallManager::AfterUpdate);
    EXPECT_EQ(!Alive(id), c.destroyed) << "grows " << c.grows;
  }
}

TEST(LineStripBuilder, StripFacesTheViewerNarrowsToItsEndAndFadesThroughTheGradient) {
  const ColorRGBA32 keys[5] = {{255, 255, 255, 255},
                               {255, 255, 255, 255},
                               {255, 255, 255, 255},
                               {255, 255, 255, 255},
                               {255, 255, 255, 0}};
  const Vector3f points[5] = {{0, 0, -5}, {1, 0, -5}, {2, 0, -5}, {3, 0, -5}, {4, 0, -5}};
  LineStripVertex out[10];
  MinMaxAABB bounds(points[0], points[0]);
  LineStripBuilder builder;
  builder.output = out;
  builder.bounds = &bounds;
  builder.gradient = keys;
  builder.startWidth = 1.0f;
  builder.endWidth = 0.0f;
  builder.Build(points, 5);
  // Running along x in front of the camera, the sides lie along y.
  EXPECT_FLOAT_EQ(std::fabs(out[0].position.y - out[1].position.y), 1.0f) << "full start width";
  EXPECT_FLOAT_EQ(out[0].position.x, 0.0f);
  EXPECT_FLOAT_EQ(std::fabs(out[4].position.y - out[5].position.y), 0.5f);
  EXPECT_FLOAT_EQ(out[8].position.y, out[9].position.y) << "the oldest end is a point";
  EXPECT_FLOAT_EQ(out[9].uv.x, 1.0f);
  EXPECT_FLOAT_EQ(out[8].uv.y, 1.0f);
  EXPECT_FLOAT_EQ(out[9].uv.y, 0.0f);
  const int alphas[5] = {out[0].color.a, out[2].color.a, out[4].color.a, out[6].color.a,
                         out[8].color.a};
  EXPECT_EQ(alphas[2], 255);
  EXPECT_EQ(alphas[3], 255) << "three quarters along the last key starts";
  EXPECT_EQ(alphas[4], 0) << "fades to the last key's alpha";
  EXPECT_EQ(EvaluateGradient(keys, 0.875f).a, 128);
  EXPECT_FLOAT_EQ(bounds.m_Max.x, 4.0f);
}

}  // namespace
