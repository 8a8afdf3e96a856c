/*
 * Builds unit vectors and orthogonal pairs with fallbacks for degenerate input. Orthonormalization
 * falls back on the perpendicular helper when the tangent carries no usable direction, and the
 * shorter robust normalization derives its inverse length from the longer one.
 */
#include "math/Vector3f.h"

Vector3f PerpendicularUnitVector(const Vector3f& v) {
  // Drops the component that may be small, so for a unit v the squared sum below stays at about
  // 0.5 or more. (0, 0, 1) gives (0, -1, 0).
  if (std::fabs(v.z) > 0.70710677f) {
    float k = 1.0f / std::sqrt(v.y * v.y + v.z * v.z);
    return Vector3f(0.0f, -(v.z * k), v.y * k);
  }
  float k = 1.0f / std::sqrt(v.x * v.x + v.y * v.y);
  return Vector3f(-(v.y * k), v.x * k, 0.0f);
}

void OrthoNormalize(Vector3f* normal, Vector3f* tangent) {
  float len = Magnitude(*normal);
  if (len > kLengthTolerance)
    *normal /= len;
  else
    *normal = Vector3f(1.0f, 0.0f, 0.0f);

  // Removes the part of tangent along normal; this projection needs normal to be unit length
  // already.
  float d = Dot(*normal, *tangent);
  tangent->x -= normal->x * d;
  tangent->y -= normal->y * d;
  tangent->z -= normal->z * d;

  float tangentLength = Magnitude(*tangent);
  // Reached when tangent was near zero or parallel to normal.
  if (tangentLength < kLengthTolerance)
    *tangent = PerpendicularUnitVector(*normal);
  else
    *tangent /= tangentLength;
}

Vector3f NormalizeRobust(const Vector3f& input, float& scale, float& largest) {
  Vector3f v = input;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(v[i]) < kLengthTolerance) v[i] = 0.0f;
  float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);

  int winner;
  // On equal sizes x wins over y, and either wins over z.
  if (ax < ay)
    winner = ay < az ? 2 : 1;
  else
    winner = ax < az ? 2 : 0;

  float big = winner == 0 ? ax : (winner == 1 ? ay : az);
  // Written as a negation so that NaN also takes this exit.
  if (!(big > 0.0f)) {
    scale = 0.0f;
    largest = 1.0f;
    return Vector3f(0.0f, 1.0f, 0.0f);
  }

  // The two other components, in x, y, z order, relative to the largest.
  int first = winner == 0 ? 1 : 0;
  int second = winner == 2 ? 1 : 2;
  float p = v[first] / big;
  float q = v[second] / big;
  // For (3, 4, 0), p = 0.75 and q = 0, so scale is about 0.8 and the result (0.6, 0.8, 0).
  scale = InvSqrt((p * p + q * q) + 1.0f);
  largest = big;

  Vector3f result;
  // big is an absolute value, so the sign is restored here.
  result[winner] = v[winner] < 0.0f ? -scale : scale;
  result[first] = p * scale;
  result[second] = q * scale;
  return result;
}

Vector3f NormalizeRobust(const Vector3f& v, float& inverseLength) {
  float scale, largest;
  Vector3f result = NormalizeRobust(v, scale, largest);
  // For (3, 4, 0) this is 0.8 / 4 = 0.2, or 1 / 5; the zero case gives 0 / 1 = 0.
  inverseLength = scale / largest;
  return result;
}
