/*
 * Checks a curve of two cubic segments, joined at a split time, that is built from at most three
 * animation keys or from one constant. FakeCurve stands in for the animation curve: the builders
 * read its keys, and BuildConstant also rewrites them. Each test sets the keys, builds, and then
 * inspects the coefficients, the split time or evaluated values. A failed build must leave its
 * output as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/PolynomialCurve.h"

namespace {

// The parts of an animation curve the builders use.
struct FakeCurve {
  struct Keyframe {
    Keyframe(float t, float v, float in = 0.0f, float out = 0.0f)
        : time(t), value(v), inSlope(in), outSlope(out) {}
    float time, value, inSlope, outSlope;
  };
  std::vector<Keyframe> keys;
  int invalidations = 0;

  int GetKeyCount() const { return static_cast<int>(keys.size()); }
  const Keyframe& GetKey(int i) const { return keys[i]; }
  // The range is half-open and must not point into keys, because vector::assign does not accept a
  // range of the vector itself.
  void Assign(const Keyframe* begin, const Keyframe* end) { keys.assign(begin, end); }
  void InvalidateCache() { ++invalidations; }
};

void ExpectSegment(const PolynomialSegment& s, float a, float b, float c, float d) {
  EXPECT_EQ(s.a, a);
  EXPECT_EQ(s.b, b);
  EXPECT_EQ(s.c, c);
  EXPECT_EQ(s.d, d);
}

}  // namespace

TEST(PolynomialCurveTest, BuildConstant) {
  FakeCurve curve;
  curve.keys = {{0.2f, 9.0f}, {0.5f, 1.0f}, {0.7f, 1.0f}, {0.9f, 1.0f}};
  PolynomialCurve p;
  ASSERT_TRUE(p.BuildConstant(curve, 3.0f));
  ASSERT_EQ(curve.GetKeyCount(), 2);
  // The four old keys are replaced by two, the last at time 1.
  EXPECT_EQ(curve.keys[1].time, 1.0f);
  EXPECT_EQ(curve.invalidations, 1);
  ExpectSegment(p.segment0, 0, 0, 0, 3);
  ExpectSegment(p.segment1, 0, 0, 0, 3);
  EXPECT_EQ(p.splitTime, 1.0f);
  EXPECT_EQ(p.Evaluate(0.7f), 3.0f);
}

TEST(PolynomialCurveTest, TwoKeyLinearCopiesSegmentZero) {
  FakeCurve curve;
  curve.keys = {{0, 0, 2, 2}, {1, 2, 2, 2}};
  PolynomialCurve p;
  ASSERT_TRUE(p.BuildFromCurve(curve, 1.0f));
  ExpectSegment(p.segment0, 0, 0, 2, 0);
  ExpectSegment(p.segment1, 0, 0, 2, 0);
  EXPECT_EQ(p.splitTime, 1.0f);
  EXPECT_EQ(p.Evaluate(1.0f), 2.0f);
}

TEST(PolynomialCurveTest, ThreeKeysSplitAtTheMiddleKey) {
  FakeCurve curve;
  curve.keys = {{0, 0}, {0.5f, 1}, {1, 0}};
  PolynomialCurve p;
  ASSERT_TRUE(p.BuildFromCurve(curve, 2.0f));
  EXPECT_EQ(p.splitTime, 0.5f);
  EXPECT_EQ(p.Evaluate(0.0f), 0.0f);
  // The scale multiplies key values: the middle key's 1 becomes 2.
  EXPECT_FLOAT_EQ(p.Evaluate(0.5f), 2.0f);
  EXPECT_NEAR(p.Evaluate(1.0f), 0.0f, 1e-6f);
  EXPECT_NEAR(p.Evaluate(0.75f), 1.0f, 1e-6f);  // symmetric smooth step down
}

TEST(PolynomialCurveTest, ValidityAndUntouchedOutput) {
  struct Case {
    std::vector<FakeCurve::Keyframe> keys;
    bool valid;
  };
  // The first key must lie at 0 and the last at 1, each within about 1e-4: 0.00009 passes, 0.0002
  // does not. Empty and one-key curves skip that test, and four keys are too many for two
  // segments.
  const Case cases[] = {
      {{}, true},
      {{{0.4f, 1}}, true},
      {{{0, 0}, {0.9f, 1}}, false},
      {{{0.00009f, 0}, {0.99991f, 1}}, true},
      {{{0.0002f, 0}, {1, 1}}, false},
      {{{0, 0}, {0.3f, 1}, {0.6f, 1}, {1, 0}}, false},
  };
  for (const Case& c : cases) {
    FakeCurve curve;
    curve.keys = c.keys;
    EXPECT_EQ(PolynomialCurve::IsValid(curve), c.valid) << c.keys.size();
    PolynomialCurve p;
    // Marker values that a rejected build must not overwrite.
    p.segment0.d = 42.0f;
    p.splitTime = 0.25f;
    EXPECT_EQ(p.BuildFromCurve(curve, 1.0f), c.valid);
    if (!c.valid) {
      EXPECT_EQ(p.segment0.d, 42.0f);
      EXPECT_EQ(p.splitTime, 0.25f);
    }
  }
}

TEST(PolynomialCurveTest, SteppedAndCoincidentKeys) {
  FakeCurve curve;
  // An infinite slope marks a step: the segment holds the left value 1 and does not head for 5.
  curve.keys = {{0, 1, 0, INFINITY}, {1, 5}};
  PolynomialCurve p;
  ASSERT_TRUE(p.BuildFromCurve(curve, 1.0f));
  ExpectSegment(p.segment0, 0, 0, 0, 1);
  EXPECT_EQ(p.Evaluate(0.99f), 1.0f);

  // Keys closer than 1e-4 use a time step of 1e-4, so the coefficients stay finite.
  curve.keys = {{0, 1}, {0.00002f, 3}, {1, 3}};
  ASSERT_TRUE(p.BuildFromCurve(curve, 1.0f));
  EXPECT_TRUE(std::isfinite(p.segment0.a));
  EXPECT_TRUE(std::isfinite(p.segment0.b));
}
