// The trail renderer: points recorded at the minimum distance and forgotten after their
// lifetime, the scene registration above two points, the self-destruction once the trail died,
// and the strip the builder makes of the points.
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "EffectsTestKit.h"
#include "effects/LineStripBuilder.h"
#include "effects/TrailRenderer.h"
#include "geometry/AABB.h"
#include "math/Quaternionf.h"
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

// The strip one point at a time, as the builder made it before it worked four points at once.
void BuildOnePointAtATime(const LineStripBuilder& b, const Vector3f* points, int count) {
  Vector3f direction(0, 0, 0);
  Vector3f next = b.transform.MultiplyPoint3(points[0]);
  for (int i = 0; i < count; ++i) {
    const Vector3f q = next;
    if (i + 1 < count) {
      next = b.transform.MultiplyPoint3(points[i + 1]);
      direction = q - next;
    }
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    const float halfWidth = (b.startWidth * (1.0f - t) + b.endWidth * t) * 0.5f;
    float sx = q.y * direction.z - q.z * direction.y;
    float sy = q.z * direction.x - q.x * direction.z;
    const float length = std::sqrt(sx * sx + sy * sy);
    if (length > 0.0f) {
      sx *= halfWidth / length;
      sy *= halfWidth / length;
    }
    const ColorRGBA32 color = b.gradient != nullptr
                                  ? EvaluateGradient(b.gradient, t)
                                  : ColorRGBA32(Lerp(b.startColor, b.endColor, t));
    b.output[2 * i] = {Vector3f(q.x - sx, q.y - sy, q.z), color, Vector2f(t, 1.0f)};
    b.output[2 * i + 1] = {Vector3f(q.x + sx, q.y + sy, q.z), color, Vector2f(t, 0.0f)};
    b.bounds->Encapsulate(points[i]);
  }
}

// The builder's strip and bounds against the one-point-at-a-time form's, byte for byte.
::testing::AssertionResult StripEqualsOnePointAtATime(LineStripBuilder builder,
                                                      const std::vector<Vector3f>& points) {
  const int count = static_cast<int>(points.size());
  std::vector<LineStripVertex> got(2 * points.size()), want(got.size());
  MinMaxAABB gotBounds(points[0], points[0]), wantBounds = gotBounds;
  LineStripBuilder reference = builder;
  builder.output = got.data();
  builder.bounds = &gotBounds;
  reference.output = want.data();
  reference.bounds = &wantBounds;
  builder.Build(points.data(), count);
  BuildOnePointAtATime(reference, points.data(), count);
  if (std::memcmp(got.data(), want.data(), got.size() * sizeof(LineStripVertex)) != 0)
    return ::testing::AssertionFailure() << "the vertices differ";
  if (std::memcmp(&gotBounds, &wantBounds, sizeof(MinMaxAABB)) != 0)
    return ::testing::AssertionFailure() << "the bounds differ";
  return ::testing::AssertionSuccess();
}

// Generated polylines (repeated points, so zero-length sides; every count from 2 up, so every
// lane split; transforms, widths, gradients and colours) give the same bytes and bounds as the
// one-point-at-a-time form.
TEST(LineStripBuilder, StripsEqualTheOnePointAtATimeFormOnGeneratedPolylines) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f), unit(0.0f, 1.0f);
  for (int trial = 0; trial < 300; ++trial) {
    const int count = 2 + trial % 23;
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i) {
      if (i > 0 && random() % 5 == 0)
        points.push_back(points.back());
      else
        points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    }
    ColorRGBA32 keys[5];
    for (ColorRGBA32& k : keys)
      k = ColorRGBA32(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                      static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
    LineStripBuilder builder;
    if (trial % 3 != 0) builder.gradient = keys;
    builder.startColor = ColorRGBAf(unit(random), unit(random), unit(random), unit(random));
    builder.endColor = ColorRGBAf(unit(random), unit(random), unit(random), unit(random));
    if (trial % 2 == 0)
      builder.transform.SetTRS(
          Vector3f(coordinate(random), coordinate(random), coordinate(random)),
          NormalizeSafe(Quaternionf(unit(random), unit(random), unit(random), unit(random))),
          Vector3f(1.0f + unit(random), 1.0f, 0.5f + unit(random)));
    builder.startWidth = 4.0f * unit(random);
    builder.endWidth = trial % 4 == 0 ? 0.0f : 4.0f * unit(random);
    ASSERT_TRUE(StripEqualsOnePointAtATime(builder, points)) << "trial " << trial;
  }
}

// Long strips pass every blend factor of every gradient key pair through the four-lane
// colour path.
TEST(LineStripBuilder, LongGradientStripsEqualTheOnePointAtATimeForm) {
  std::mt19937 random(23);
  for (int count : {257, 1024, 4099}) {
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i)
      points.emplace_back(0.1f * static_cast<float>(i), static_cast<float>(random() % 9),
                          -0.03f * static_cast<float>(i));
    ColorRGBA32 keys[5];
    for (ColorRGBA32& k : keys) k.SetUInt32(static_cast<uint32_t>(random()));
    LineStripBuilder builder;
    builder.gradient = keys;
    ASSERT_TRUE(StripEqualsOnePointAtATime(builder, points)) << count << " points";
  }
}

// Bounds where the order of the points shows: +0 and -0 compare equal (the later one is kept)
// and a NaN coordinate replaces the bound it meets. Each case spans the four-point lanes.
TEST(LineStripBuilder, BoundsKeepThePointOrderAtSignedZerosAndNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<Vector3f>> cases = {
      {{0, 1, 2}, {-0.0f, 1, 3}, {1, 2, 3}, {2, 3, 4}, {3, -0.0f, 5}, {4, 0, 6}, {5, 1, 7}},
      {{-0.0f, 0, -0.0f}, {1, 1, 1}, {0, -0.0f, 0}, {2, 2, 2}, {3, 3, 3}, {-0.0f, 0, 0}},
      {{1, 1, 1}, {2, 2, 2}, {nan, 3, 3}, {4, 4, 4}, {5, nan, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}},
      {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}, {2, 2, 2}, {3, 3, nan}},
      {{1, 2, 3}, {-4, 5, -6}, {7, -8, 9}, {-1, 1, -1}, {2, -2, 2}, {-3, 3, -3}, {5, 5, 5}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    LineStripBuilder builder;
    ASSERT_TRUE(StripEqualsOnePointAtATime(builder, cases[c])) << "case " << c;
  }
}

}  // namespace
