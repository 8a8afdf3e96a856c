/*
 * Reduces up to three animation keys to two scaled cubics: BuildFromKeys validates before changing
 * any member, then converts neighbouring keys through CalculateHermiteSegment and scales the
 * finished coefficients.
 */
#include "math/PolynomialCurve.h"

#include <cmath>
#include <initializer_list>

bool PolynomialCurve::IsValid(const PolynomialCurveKey* keys, int keyCount) {
  // Zero or one key needs no time check; a negative count is refused.
  if (keyCount <= 1) return keyCount >= 0;
  if (keyCount > 3) return false;
  return std::fabs(keys[0].time) < 0.0001f && std::fabs(keys[keyCount - 1].time - 1.0f) < 0.0001f;
}

PolynomialSegment CalculateHermiteSegment(const PolynomialCurveKey& left,
                                          const PolynomialCurveKey& right) {
  PolynomialSegment s;
  float dx = right.time - left.time;
  // Keeps the divisions below finite for coincident keys.
  if (dx < 0.0001f) dx = 0.0001f;
  float dy = right.value - left.value;
  float m1 = left.outSlope, m2 = right.inSlope;
  float dx2 = dx * dx;
  // Values 0 to 1 over unit time with flat slopes give a = −2 and b = 3, so u = 0.5 yields 0.5.
  s.a = (((dx * m1 + dx * m2) - 2.0f * dy) / dx2) / dx;
  s.b = ((3.0f * dy - (2.0f * dx) * m1) - dx * m2) / dx2;
  s.c = m1;
  s.d = left.value;
  // Infinite slopes have spoiled the coefficients by now, so all four are replaced.
  if (m1 == INFINITY || m2 == INFINITY) {
    s.a = s.b = s.c = 0.0f;
    s.d = left.value;
  }
  return s;
}

bool PolynomialCurve::BuildFromKeys(const PolynomialCurveKey* keys, int keyCount, float scale) {
  if (!IsValid(keys, keyCount)) return false;
  splitTime = 1.0f;
  segment0 = PolynomialSegment();
  segment1 = PolynomialSegment();
  if (keyCount == 0) return true;
  if (keyCount == 1) {
    segment0.d = segment1.d = keys[0].value * scale;
    return true;
  }
  segment0 = CalculateHermiteSegment(keys[0], keys[1]);
  if (keyCount == 3) {
    segment1 = CalculateHermiteSegment(keys[1], keys[2]);
    splitTime = keys[1].time;
  } else {
    segment1 = segment0;
  }
  for (PolynomialSegment* s : {&segment0, &segment1}) {
    s->a *= scale;
    s->b *= scale;
    s->c *= scale;
    s->d *= scale;
  }
  return true;
}
