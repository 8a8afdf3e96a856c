/*
 * Checks that particle curves and colour gradients evaluate the same way through their different
 * paths. A curve is filled with keys, then SetMode or BuildOptimized prepares the polynomials, and
 * the tests compare EvaluatePolynomials with EvaluateCurves, which reads the keys. The second
 * argument of the evaluation calls is the blend factor, with 0 giving the lower curve or colour
 * and 1 the upper. The scalar multiplies whatever the keys yield.
 */
#include <gtest/gtest.h>

#include "particles/MinMaxCurve.h"
#include "particles/MinMaxGradient.h"

namespace {

// Both sides of the key get the same slope, so the curve has no kink there; the default of 0 makes
// it flat at the key.
AnimationCurve::Key K(float time, float value, float slope = 0.0f) {
  AnimationCurve::Key k(time, value);
  k.inSlope = k.outSlope = slope;
  return k;
}

// The keys must already be in time order. The curve is edited behind the MinMaxCurve's back, so
// SetMode or BuildOptimized has to follow before the polynomials are used.
void SetKeys(AnimationCurve& curve, std::initializer_list<AnimationCurve::Key> keys) {
  curve.SetKeysSorted(keys.begin(), static_cast<int>(keys.size()));
}

TEST(MinMaxCurveTest, DefaultIsOneOnBothPaths) {
  MinMaxCurve c;
  c.BuildOptimized();
  EXPECT_TRUE(c.IsOptimized());
  for (float t : {0.0f, 0.3f, 1.0f})
    for (float r : {0.0f, 0.5f, 1.0f}) {
      EXPECT_FLOAT_EQ(c.Evaluate(t, r), 1.0f);
      EXPECT_FLOAT_EQ(c.EvaluatePolynomials(t, r), 1.0f);
      EXPECT_FLOAT_EQ(c.EvaluateCurves(t, r), 1.0f);
    }
}

TEST(MinMaxCurveTest, LineAgreesOnBothPaths) {
  MinMaxCurve c;
  SetKeys(c.GetMaxCurve(), {K(0, 0, 2), K(1, 2, 2)});
  c.SetMode(kMinMaxCurve);
  c.SetScalar(3.0f);
  ASSERT_TRUE(c.IsOptimized());
  EXPECT_NEAR(c.EvaluatePolynomials(0.5f, 0.3f), 3.0f, 1e-5f);
  EXPECT_NEAR(c.EvaluateCurves(0.5f, 0.3f), 3.0f, 1e-5f);
  for (float t : {0.0f, 1.0f})
    EXPECT_NEAR(c.EvaluatePolynomials(t, 0.7f), c.EvaluateCurves(t, 0.7f), 1e-5f);
}

TEST(MinMaxCurveTest, ThreeKeysSplitAtTheMiddleKey) {
  MinMaxCurve c;
  SetKeys(c.GetMaxCurve(), {K(0, 0), K(0.25f, 1), K(1, 0)});
  c.SetMode(kMinMaxCurve);
  ASSERT_TRUE(c.IsOptimized());
  EXPECT_FLOAT_EQ(c.maxPolynomial.splitTime, 0.25f);
  // The split time itself still belongs to the first segment. The second one takes time counted
  // from the split, so 0.26 reaches it as 0.01.
  EXPECT_FLOAT_EQ(c.maxPolynomial.Evaluate(0.25f), c.maxPolynomial.segment0.Evaluate(0.25f));
  EXPECT_FLOAT_EQ(c.maxPolynomial.Evaluate(0.26f), c.maxPolynomial.segment1.Evaluate(0.01f));
}

TEST(MinMaxCurveTest, OnlyShortCurvesSpanningZeroToOneAreOptimised) {
  struct Case {
    std::initializer_list<AnimationCurve::Key> keys;
    bool optimised;
  };
  // In order: the last key stops short of 1, the first is close enough to 0, four keys are too
  // many, and a single key passes wherever it lies.
  const Case cases[] = {
      {{K(0, 1), K(0.99f, 1)}, false},
      {{K(5e-5f, 1), K(1, 1)}, true},
      {{K(0, 1), K(0.3f, 1), K(0.6f, 1), K(1, 1)}, false},
      {{K(0.5f, 2)}, true},
  };
  for (const Case& c : cases) {
    MinMaxCurve curve;
    SetKeys(curve.GetMaxCurve(), c.keys);
    curve.SetMode(kMinMaxCurve);
    EXPECT_EQ(curve.IsOptimized(), c.optimised);
  }
}

TEST(MinMaxCurveTest, TwoScalarsBlendFirstKeysAndAnEmptyCurveCountsAsZero) {
  MinMaxCurve c;
  SetKeys(c.GetMaxCurve(), {K(0, 4), K(1, 4)});
  SetKeys(c.GetMinCurve(), {K(0, 2), K(1, 2)});
  c.SetMode(kMinMaxRandomBetweenTwoScalars);
  c.SetScalar(0.5f);
  // The first keys 4 and 2 are scaled by 0.5 to 2 and 1, and the factor 0.5 lands halfway at 1.5.
  EXPECT_FLOAT_EQ(c.Evaluate(0.3f, 1.0f), 2.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.3f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.3f, 0.5f), 1.5f);
  // The mode-blind curve path ignores the lower constant.
  EXPECT_FLOAT_EQ(c.EvaluateCurves(0.3f, 0.0f), 2.0f);

  c.GetMinCurve().SetKeysSorted(nullptr, 0);
  c.BuildOptimized();
  EXPECT_FLOAT_EQ(c.Evaluate(0.3f, 0.0f), 0.0f);
}

TEST(MinMaxCurveTest, TwoCurvesAtOneIsTheUpperCurve) {
  MinMaxCurve c;
  SetKeys(c.GetMaxCurve(), {K(0, 1, 1), K(1, 2, 1)});
  SetKeys(c.GetMinCurve(), {K(0, -5), K(1, -5)});
  c.SetMode(kMinMaxRandomBetweenTwoCurves);
  c.SetScalar(2.0f);
  // The upper line is 1 + t, so this is 1.5 · 2 = 3; factor 0 below gives the lower curve, -5 · 2
  // = -10.
  EXPECT_FLOAT_EQ(c.EvaluateCurves(0.5f, 1.0f), c.GetMaxCurve().Evaluate(0.5f) * 2.0f);
  EXPECT_NEAR(c.EvaluatePolynomials(0.5f, 0.0f), -10.0f, 1e-5f);
}

TEST(MinMaxGradientTest, ModesAndTheByteBlendStopsShortOfTheUpperColour) {
  MinMaxGradient g;
  g.minColor = ColorRGBA32(0, 0, 0, 0);
  g.maxColor = ColorRGBA32(255, 255, 255, 255);
  g.minMaxState = kGradientModeRandomBetweenTwoColors;
  // The byte blend yields 254 and not 255 even at factor 1, so exact white is not reached in this
  // mode.
  EXPECT_EQ(g.Evaluate32(0.5f, 1.0f), ColorRGBA32(254, 254, 254, 254));
  EXPECT_EQ(g.Evaluate32(0.5f, 0.0f), ColorRGBA32(0, 0, 0, 0));

  g.minMaxState = kGradientModeColor;
  EXPECT_EQ(g.Evaluate32(0.5f, 0.0f), ColorRGBA32(255, 255, 255, 255));

  g.minMaxState = kGradientModeRandomBetweenTwoGradients;
  g.minGradient.m_Keys[0] = g.minGradient.m_Keys[1] = ColorRGBA32(0, 0, 0, 255);
  ColorRGBAf mid = g.Evaluate(0.2f, 0.5f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.a, 1.0f, 1e-5f);

  g.minMaxState = kGradientModeGradient;
  g.maxGradient.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
  g.maxGradient.m_Keys[1] = ColorRGBA32(0, 0, 255, 0);
  // Times outside 0 to 1 hold the colour and alpha of the nearest end key.
  EXPECT_EQ(g.Evaluate32(-1.0f, 0.0f), ColorRGBA32(255, 0, 0, 255));
  EXPECT_EQ(g.Evaluate32(2.0f, 0.0f), ColorRGBA32(0, 0, 255, 0));
}

}  // namespace
