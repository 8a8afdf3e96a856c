/*
 * Checks the vector constants and the basic vector operations, above all what the normalizing
 * functions do with input too short to have a direction. Each of them has its own fallback: a zero
 * vector, a fixed axis or a generated perpendicular. Exact comparison is used where the arithmetic
 * gives exact floats, and a tolerance where square roots or divisions round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"

TEST(Vector3fTest, ConstantsAreSetBeforeUse) {
  EXPECT_EQ(Vector3f::kZero, Vector3f(0, 0, 0));
  EXPECT_EQ(Vector3f::kOne, Vector3f(1, 1, 1));
  EXPECT_EQ(Vector3f::kAxisZ, Vector3f(0, 0, 1));
  EXPECT_TRUE(std::isinf(Vector3f::kInfinity.y));
  EXPECT_EQ(Vector2f::kAxisY, Vector2f(0, 1));
  EXPECT_EQ(Matrix4x4f::kIdentity.Get(3, 3), 1.0f);
  EXPECT_EQ(Matrix4x4f::kIdentity.Get(0, 3), 0.0f);
}

TEST(Vector3fTest, CrossDotAndSafeNormalize) {
  EXPECT_EQ(Cross(Vector3f::kAxisX, Vector3f::kAxisY), Vector3f::kAxisZ);
  EXPECT_EQ(Dot(Vector3f(1, 2, 3), Vector3f(4, 5, 6)), 32.0f);
  EXPECT_EQ(Magnitude(Vector3f(3, 4, 0)), 5.0f);
  // A length of 5e-6 is below the cutoff, so the result is zero and not a unit vector.
  EXPECT_EQ(NormalizeSafe(Vector3f(0, 0, 5e-6f)), Vector3f::kZero);
  EXPECT_EQ(NormalizeSafe(Vector3f(0, 0, 2)), Vector3f::kAxisZ);
}

TEST(Vector3fTest, NormalizeRobust) {
  float inverseLength;
  EXPECT_EQ(NormalizeRobust(Vector3f(1e-6f, 0, 0), inverseLength), Vector3f(0, 1, 0));
  // An inverse length of 0 tells the caller that the y axis is a substitute and not the input's
  // direction.
  EXPECT_EQ(inverseLength, 0.0f);
  float scale, largest;
  // The input is divided by its largest component first: (3, 4, 0) becomes (0.75, 1, 0) with
  // length 1.25, giving (0.6, 0.8, 0).
  Vector3f v = NormalizeRobust(Vector3f(3, 4, 0), scale, largest);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(largest, 4.0f);
  // Ties go to x: (−2, 2, 2) divides by x and keeps its sign.
  v = NormalizeRobust(Vector3f(-2, 2, 2), scale, largest);
  EXPECT_LT(v.x, 0.0f);
  EXPECT_EQ(v.y, v.z);
  EXPECT_EQ(-v.x, v.y);
}

TEST(Vector3fTest, OrthoNormalizeAndPerpendicular) {
  Vector3f normal(0, 0, 3), tangent(1, 0, 1);
  // The normal is scaled to unit length first; removing the tangent's part along it turns (1, 0,
  // 1) into (1, 0, 0).
  OrthoNormalize(&normal, &tangent);
  EXPECT_EQ(normal, Vector3f::kAxisZ);
  EXPECT_EQ(tangent, Vector3f::kAxisX);

  // A tangent parallel to the normal is replaced by a perpendicular unit vector.
  normal = Vector3f(0, 2, 0);
  tangent = Vector3f(0, 5, 0);
  OrthoNormalize(&normal, &tangent);
  EXPECT_EQ(Dot(normal, tangent), 0.0f);
  EXPECT_FLOAT_EQ(Magnitude(tangent), 1.0f);

  // A zero normal becomes the x axis.
  normal = Vector3f::kZero;
  tangent = Vector3f(0, 1, 0);
  OrthoNormalize(&normal, &tangent);
  EXPECT_EQ(normal, Vector3f::kAxisX);

  // One vector is mostly along z and the other is not. Neither has unit length, yet the result
  // must.
  for (const Vector3f& v : {Vector3f(0, 0.1f, 1), Vector3f(1, 2, 0.5f)}) {
    Vector3f p = PerpendicularUnitVector(v);
    EXPECT_NEAR(Dot(p, v), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
  }
}
