// A short animation curve on the time range 0 to 1 reduced to at most two cubic segments and the
// time where the second begins, for fast per-particle evaluation. The particle code builds one
// from each of its small curves, or from a constant.
//
// The curve type C passed to the builders provides C::GetKeyCount(), C::GetKey(i) (a key with
// float time, value, inSlope, outSlope) and, for BuildConstant, a key type C::Keyframe
// constructible from (time, value) with zero slopes, C::Assign(const Keyframe* begin,
// const Keyframe* end) and C::InvalidateCache().
#pragma once

#include <cmath>

// The cubic Hermite segment between two keys: value(u) = ((a·u + b)·u + c)·u + d, u measured from
// the left key.
struct PolynomialSegment {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

  float Evaluate(float u) const { return ((a * u + b) * u + c) * u + d; }
};

// Key values of one segment, as the curve builders read them.
struct PolynomialCurveKey {
  float time, value, inSlope, outSlope;
};

class PolynomialCurve {
 public:
  PolynomialSegment segment0;
  PolynomialSegment segment1;
  float splitTime = 1.0f;  // segment 1 applies for t > splitTime

  // 0 or 1 key; 2 or 3 keys with the first within 1e-4 of 0 and the last within 1e-4 of 1.
  static bool IsValid(const PolynomialCurveKey* keys, int keyCount);
  // Builds the segments, all coefficients multiplied by scale; false (this untouched) when the
  // keys are not valid.
  bool BuildFromKeys(const PolynomialCurveKey* keys, int keyCount, float scale);

  template <class Curve>
  static bool IsValid(const Curve& curve) {
    PolynomialCurveKey keys[3];
    int count = CopyKeys(curve, keys);
    return count >= 0 && IsValid(keys, count);
  }

  template <class Curve>
  bool BuildFromCurve(const Curve& curve, float scale) {
    PolynomialCurveKey keys[3];
    int count = CopyKeys(curve, keys);
    return count >= 0 && BuildFromKeys(keys, count, scale);
  }

  // Replaces the curve's keys by (0, value) and (1, value) with zero slopes, invalidates its
  // cache, then builds from it with scale 1.
  template <class Curve>
  bool BuildConstant(Curve& curve, float value) {
    typename Curve::Keyframe keys[2] = {typename Curve::Keyframe(0.0f, value),
                                        typename Curve::Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    curve.InvalidateCache();
    return BuildFromCurve(curve, 1.0f);
  }

  float Evaluate(float t) const {
    return t > splitTime ? segment1.Evaluate(t - splitTime) : segment0.Evaluate(t);
  }

 private:
  // Copies up to three keys; -1 for a curve with more, which never qualifies.
  template <class Curve>
  static int CopyKeys(const Curve& curve, PolynomialCurveKey keys[3]) {
    int count = curve.GetKeyCount();
    if (count > 3) return -1;
    for (int i = 0; i < count; ++i) {
      const auto& key = curve.GetKey(i);
      keys[i] = PolynomialCurveKey{key.time, key.value, key.inSlope, key.outSlope};
    }
    return count;
  }
};

// The Hermite coefficients of the segment from key left to key right (time offset 0), stepped
// (the constant left value) when left's out-slope or right's in-slope is +infinity.
PolynomialSegment CalculateHermiteSegment(const PolynomialCurveKey& left,
                                          const PolynomialCurveKey& right);
