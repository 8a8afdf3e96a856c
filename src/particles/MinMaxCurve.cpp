#include "particles/MinMaxCurve.h"

void SetConstantCurve(AnimationCurve& curve, PolynomialCurve& polynomial, float value) {
  AnimationCurve::Key keys[2] = {AnimationCurve::Key(0.0f, value),
                                 AnimationCurve::Key(1.0f, value)};
  for (AnimationCurve::Key& key : keys) key.inSlope = key.outSlope = 0.0f;
  curve.SetKeysSorted(keys, 2);
  curve.InvalidateCache();
  polynomial.BuildFromCurve(curve, 1.0f);
}

MinMaxCurve::MinMaxCurve() {
  SetConstantCurve(maxCurve, maxPolynomial, 1.0f);
  SetConstantCurve(minCurve, minPolynomial, 0.0f);
}

float MinMaxCurve::EvaluateCurves(float t, float r) const {
  float v = maxCurve.Evaluate(t) * scalar;
  if (minMaxState != kMinMaxRandomBetweenTwoCurves) return v;
  return r * v + (1.0f - r) * minCurve.Evaluate(t) * scalar;
}

void MinMaxCurve::BuildOptimized() {
  bool ok = maxPolynomial.BuildFromCurve(maxCurve, scalar);
  if (ok) {
    const bool twoCurves = minMaxState == kMinMaxRandomBetweenTwoCurves ||
                           minMaxState == kMinMaxRandomBetweenTwoScalars;
    ok = minPolynomial.BuildFromCurve(twoCurves ? minCurve : maxCurve, scalar);
  }
  isOptimized = ok;
}
