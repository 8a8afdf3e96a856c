// MinMaxCurve: a particle float parameter that is a constant, a curve over normalised time, or a
// random blend (by the particle's random value) between two curves or two constants; it keeps
// polynomial forms of its curves for the per-particle fast path.
#pragma once

#include "animation/AnimationCurve.h"
#include "math/PolynomialCurve.h"

enum MinMaxCurveState : int16_t {
  kMinMaxScalar = 0,
  kMinMaxCurve = 1,
  kMinMaxRandomBetweenTwoCurves = 2,
  kMinMaxRandomBetweenTwoScalars = 3,
};

// Replaces the curve's keys by (0, value) and (1, value) with zero slopes and builds the
// polynomial from it with scale 1.
void SetConstantCurve(AnimationCurve& curve, PolynomialCurve& polynomial, float value);

class MinMaxCurve {
 public:
  MinMaxCurve();

  // The value of the mode, through the polynomials when they are valid.
  float Evaluate(float t, float r) const {
    if (minMaxState == kMinMaxScalar) return scalar;
    if (minMaxState == kMinMaxRandomBetweenTwoScalars) return EvaluateTwoScalars(r);
    if (isOptimized) return EvaluatePolynomials(t, r);
    return EvaluateCurves(t, r);
  }
  // The mode-blind paths used by the batch modules (they pick one by isOptimized).
  float EvaluatePolynomials(float t, float r) const {
    return r * maxPolynomial.Evaluate(t) + (1.0f - r) * minPolynomial.Evaluate(t);
  }
  // Writes the curves' evaluation caches: one thread at a time per curve.
  float EvaluateCurves(float t, float r) const;

  void BuildOptimized();
  // The scalar and the keys of both curves as read: NaN becomes 0 and every value is kept
  // within kMaxStoredParticleValue, so that what the modules compute from them stays finite.
  void MakeStoredValuesFinite();

  float GetScalar() const { return scalar; }
  // Sets the multiplier and rebuilds the fast forms.
  void SetScalar(float value) {
    scalar = value;
    BuildOptimized();
  }
  int16_t GetMode() const { return minMaxState; }
  void SetMode(int16_t mode) {
    minMaxState = mode;
    BuildOptimized();
  }
  bool IsOptimized() const { return isOptimized; }

  AnimationCurve& GetMaxCurve() { return maxCurve; }
  AnimationCurve& GetMinCurve() { return minCurve; }

  PolynomialCurve maxPolynomial;
  PolynomialCurve minPolynomial;

  static const char* GetTypeString() { return "MinMaxCurve"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::IsReading()) {
      MakeStoredValuesFinite();
      BuildOptimized();
    }
  }

 private:
  // A curve without keys contributes 0 in the two-constant mode.
  static float FirstKeyValue(const AnimationCurve& curve) {
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
  }
  float EvaluateTwoScalars(float r) const {
    return r * (scalar * FirstKeyValue(maxCurve)) + (1.0f - r) * (scalar * FirstKeyValue(minCurve));
  }

  float scalar = 1.0f;
  int16_t minMaxState = kMinMaxScalar;
  bool isOptimized = false;
  mutable AnimationCurve maxCurve;
  mutable AnimationCurve minCurve;
};
