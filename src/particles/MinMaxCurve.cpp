/*
 * Evaluates curve parameters and prepares their polynomial forms. Values that were read pass
 * through MakeStoredValuesFinite and then BuildOptimized, in that order, so the polynomials are
 * built from finite keys. When a curve cannot be converted, isOptimized is false and Evaluate
 * falls back to EvaluateCurves.
 */
#include "particles/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "particles/ParticleSystemModule.h"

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
  // With scalar 2, maximum 3, minimum 1 and r = 0.25 this is 0.25 * 6 + 0.75 * 2 = 3.
  return r * v + (1.0f - r) * minCurve.Evaluate(t) * scalar;
}

namespace {

float StoredValue(float v) {
  if (std::isnan(v)) return 0.0f;
  return ClampFloat(v, -kMaxStoredParticleValue, kMaxStoredParticleValue);
}

void MakeKeysFinite(AnimationCurve& curve) {
  bool changed = false;
  for (AnimationCurve::Key& key : curve.GetKeys()) {
    for (float* v : {&key.time, &key.value, &key.inSlope, &key.outSlope}) {
      const float finite = StoredValue(*v);
      // NaN compares unequal to everything, so a replaced NaN counts as a change too.
      if (!(finite == *v)) changed = true;
      *v = finite;
    }
  }
  if (!changed) return;
  // Times that were NaN may now be out of order.
  std::vector<AnimationCurve::Key> keys(curve.GetKeys().begin(), curve.GetKeys().end());
  // Several NaN times all become 0; the stable sort keeps such keys in their stored order.
  std::stable_sort(
      keys.begin(), keys.end(),
      [](const AnimationCurve::Key& a, const AnimationCurve::Key& b) { return a.time < b.time; });
  curve.SetKeysSorted(keys.data(), static_cast<int>(keys.size()));
}

}  // namespace

void MinMaxCurve::MakeStoredValuesFinite() {
  scalar = StoredValue(scalar);
  MakeKeysFinite(maxCurve);
  MakeKeysFinite(minCurve);
}

void MinMaxCurve::BuildOptimized() {
  bool ok = maxPolynomial.BuildFromCurve(maxCurve, scalar);
  if (ok) {
    const bool twoCurves = minMaxState == kMinMaxRandomBetweenTwoCurves ||
                           minMaxState == kMinMaxRandomBetweenTwoScalars;
    // Outside the two-curve modes both polynomials come from the maximum curve, so the mode-blind
    // blend r * v + (1 - r) * v yields v for any r.
    ok = minPolynomial.BuildFromCurve(twoCurves ? minCurve : maxCurve, scalar);
  }
  isOptimized = ok;
}
