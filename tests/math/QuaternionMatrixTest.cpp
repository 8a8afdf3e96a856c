/*
 * Checks conversions between Euler angles, matrices and quaternions, then the inverses,
 * projections and comparisons of the matrix types. Inputs are mostly chosen so that the result is
 * known by hand, or so that a conversion and its inverse must cancel. Many cases sit on the edges
 * where a formula would divide by zero, such as gimbal lock, opposite vectors or singular
 * matrices. What happens to the output on failure differs between functions, and the tests pin
 * this down: some clear it, some leave it alone, and MatrixToEuler still fills it in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Matrix3x3f.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"

namespace {

// Compares component by component, so q and -q fail here although they stand for the same
// rotation. The Slerp test relies on this to check signs.
void ExpectQuaternionNear(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
  EXPECT_NEAR(a.w, b.w, tolerance);
}

Matrix3x3f RotationAboutY(float angle) {
  Matrix3x3f m;
  QuaternionToMatrix(AxisAngleToQuaternion(Vector3f::kAxisY, angle), m);
  return m;
}

}  // namespace

TEST(EulerTest, MatrixToEulerCases) {
  Vector3f e;
  EXPECT_TRUE(MatrixToEuler(Matrix3x3f(), e));
  EXPECT_EQ(e, Vector3f::kZero);

  EXPECT_TRUE(MatrixToEuler(RotationAboutY(-0.5f), e));
  // Negative angles come back wrapped into the positive turn: -0.5 is reported as about 5.783.
  EXPECT_NEAR(e.y, 6.2831855f - 0.5f, 1e-6f);

  // A pitch of exactly +90 degrees: m(1,2) = −1, the gimbal case.
  Matrix3x3f pitch;
  // The three vectors are columns, so Get(1, 2) reads the y of the third one.
  pitch.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
  ASSERT_EQ(pitch.Get(1, 2), -1.0f);
  // False signals the gimbal case, yet the angles are still usable: z is fixed at 0 and the
  // remaining turn has to go into y.
  EXPECT_FALSE(MatrixToEuler(pitch, e));
  EXPECT_EQ(e.x, 1.5707964f);
  EXPECT_EQ(e.z, 0.0f);
}

TEST(EulerTest, WrapEulerAnglesPositiveWrapsOnce) {
  // The wrap has a small tolerance at both ends. -5e-5 stays negative while -2e-4 gains a full
  // turn; 6.28308 stays while 6.2831 loses one and ends slightly below zero.
  Vector3f e(-5e-5f, 6.28308f, -2e-4f);
  WrapEulerAnglesPositive(e);
  EXPECT_EQ(e.x, -5e-5f);
  EXPECT_EQ(e.y, 6.28308f);
  EXPECT_EQ(e.z, -2e-4f + 6.2831855f);
  Vector3f big(6.2831f, 20.0f, 0.0f);
  WrapEulerAnglesPositive(big);
  EXPECT_EQ(big.x, 6.2831f - 6.2831855f);
  EXPECT_LT(big.x, 0.0f);
  // Only one turn is removed, so 20 becomes about 13.72, which is still more than a full turn.
  EXPECT_EQ(big.y, 20.0f - 6.2831855f);
}

TEST(EulerTest, RoundTripInsidePitchRange) {
  // Each x lies within a quarter turn of zero, since a larger pitch would come back as a different
  // but equivalent set of angles. The inputs are wrapped before comparing, because -1.2 returns as
  // about 5.083.
  for (const Vector3f& in :
       {Vector3f(0.3f, 1.0f, 2.0f), Vector3f(-1.2f, 5.0f, 0.1f), Vector3f(1.5f, 0.2f, 6.0f)}) {
    Vector3f out = QuaternionToEuler(EulerToQuaternion(in));
    Vector3f expected = in;
    WrapEulerAnglesPositive(expected);
    EXPECT_NEAR(out.x, expected.x, 2e-4f);
    EXPECT_NEAR(out.y, expected.y, 2e-4f);
    EXPECT_NEAR(out.z, expected.z, 2e-4f);
  }
}

TEST(QuaternionTest, MatrixToQuaternionPaths) {
  Quaternionf q;
  MatrixToQuaternion(Matrix3x3f(), q);
  EXPECT_EQ(q, Quaternionf(0, 0, 0, 1));

  Matrix3x3f halfTurnX;
  // The diagonal (1, -1, -1) has trace -1, which makes w zero. The result therefore cannot be
  // found by dividing by w and has to come from the largest diagonal element.
  halfTurnX.SetScale(Vector3f(1, -1, -1));
  MatrixToQuaternion(halfTurnX, q);
  EXPECT_EQ(q, Quaternionf(1, 0, 0, 0));

  // Equal leading diagonal elements keep the lower index: i = 0.
  Matrix3x3f tie;
  tie.SetScale(Vector3f(-1, -1, 1));
  MatrixToQuaternion(tie, q);
  EXPECT_EQ(q, Quaternionf(0, 0, 1, 0));
}

TEST(QuaternionTest, FromToQuaternionCases) {
  EXPECT_EQ(FromToQuaternion(Vector3f::kAxisX, Vector3f::kAxisX), Quaternionf(0, 0, 0, 1));
  // Opposite along x: the first left vector is zero, so the half turn is about y.
  Quaternionf q = FromToQuaternion(Vector3f::kAxisX, -Vector3f::kAxisX);
  // The sign is left open because both signs describe the same half turn.
  EXPECT_NEAR(std::fabs(q.y), 1.0f, 1e-6f);
  Vector3f turned = RotateVectorByQuaternion(q, Vector3f::kAxisX);
  EXPECT_NEAR(turned.x, -1.0f, 1e-6f);
  // Opposite along y: left = (0, 0, −1), a half turn about x.
  q = FromToQuaternion(Vector3f::kAxisY, -Vector3f::kAxisY);
  EXPECT_NEAR(std::fabs(q.x), 1.0f, 1e-6f);
  // A zero vector has no direction, so the safe variant answers with the identity.
  EXPECT_EQ(FromToQuaternionSafe(Vector3f::kZero, Vector3f::kAxisY), Quaternionf(0, 0, 0, 1));
  // The lengths 2 and 3 must not leak into the rotation: unit x has to land on unit z.
  Quaternionf general = FromToQuaternionSafe(Vector3f(2, 0, 0), Vector3f(0, 0, 3));
  Vector3f r = RotateVectorByQuaternion(general, Vector3f::kAxisX);
  EXPECT_NEAR(r.z, 1.0f, 1e-6f);
}

TEST(QuaternionTest, SlerpEnds) {
  Quaternionf a = NormalizeSafe(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
  Quaternionf nearA = NormalizeSafe(Quaternionf(0.11f, 0.2f, 0.3f, 0.9f));
  Quaternionf far = AxisAngleToQuaternion(Vector3f::kAxisZ, 2.0f);
  // a and -a are the same rotation, so every step between them must stay at a and not swing
  // through a long arc.
  for (float t : {0.0f, 0.3f, 1.0f}) ExpectQuaternionNear(Slerp(a, -a, t), a);
  // nearA is about 0.01 away from a, where the sine of the angle is almost zero and the plain
  // slerp formula loses accuracy; far takes the ordinary route.
  for (const Quaternionf& b : {nearA, far}) {
    ExpectQuaternionNear(Slerp(a, b, 0.0f), a);
    ExpectQuaternionNear(Slerp(a, b, 1.0f), b);
  }
  // Halfway between identity and a 2-radian turn is a 1-radian turn.
  ExpectQuaternionNear(Slerp(Quaternionf(), far, 0.5f),
                       AxisAngleToQuaternion(Vector3f::kAxisZ, 1.0f));
}

TEST(QuaternionTest, LookRotation) {
  Matrix3x3f m;
  ASSERT_TRUE(LookRotationToMatrix(Vector3f::kAxisZ, Vector3f::kAxisY, &m));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], Matrix3x3f()[i]);
  Quaternionf q(1, 2, 3, 4);
  // Forward parallel to up leaves the sideways axis undefined, and a forward of length 1e-6 counts
  // as zero. Both calls fail without touching q.
  EXPECT_FALSE(LookRotationToQuaternion(Vector3f::kAxisY, Vector3f::kAxisY, &q));
  EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 1e-6f), Vector3f::kAxisY, &q));
  EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));
}

TEST(Matrix4x4fTest, InvertMatrix4x4) {
  Matrix4x4f singular;
  singular.SetZero();
  // Rows 0 and 1 both become 1, 2, 3, 4, so the determinant is zero.
  for (int c = 0; c < 4; ++c) singular.Get(0, c) = singular.Get(1, c) = float(c + 1);
  singular.Get(2, 2) = singular.Get(3, 3) = 1.0f;
  Matrix4x4f out;
  EXPECT_FALSE(InvertMatrix4x4(singular, out));
  for (float v : out.m_Data) EXPECT_EQ(v, 0.0f);

  // A zero at (0, 0) succeeds through row swapping; in place gives the same bits.
  Matrix4x4f m;
  m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::kAxisZ, kHalfPI), Vector3f(2, 3, 4));
  // The cosine of the rounded quarter turn is not exactly zero, so the element is cleared by hand
  // to force a pivot from another row.
  m.Get(0, 0) = 0.0f;
  ASSERT_TRUE(InvertMatrix4x4(m, out));
  Matrix4x4f product = m;
  product *= out;
  EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::kIdentity, 1e-5f));
  Matrix4x4f inPlace = m;
  ASSERT_TRUE(InvertMatrix4x4(inPlace, inPlace));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inPlace[i], out[i]);
}

TEST(Matrix4x4fTest, InvertAffineThreshold) {
  Matrix4x4f m, out;
  // The limit lies between uniform scales of 1e-5 and 1e-4, whose determinants are 1e-15 and
  // 1e-12. A rejected matrix gives an all-zero output.
  m.SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f));
  EXPECT_FALSE(InvertAffineMatrix4x4(m, out));
  for (float v : out.m_Data) EXPECT_EQ(v, 0.0f);
  m.SetScale(Vector3f(1e-4f, 1e-4f, 1e-4f));
  EXPECT_TRUE(InvertAffineMatrix4x4(m, out));
  EXPECT_FLOAT_EQ(out[0], 1e4f);

  m.SetTRS(Vector3f(1, -2, 3), AxisAngleToQuaternion(Vector3f::kAxisY, 0.7f), Vector3f(2, 2, 2));
  ASSERT_TRUE(InvertAffineMatrix4x4(m, out));
  Vector3f p(4, 5, 6);
  Vector3f back = out.MultiplyPoint3(m.MultiplyPoint3(p));
  EXPECT_NEAR(back.x, p.x, 1e-5f);
  EXPECT_NEAR(back.y, p.y, 1e-5f);
  EXPECT_NEAR(back.z, p.z, 1e-5f);
}

TEST(Matrix4x4fTest, Projections) {
  Matrix4x4f m;
  // Storage runs column by column. With near 1 and far 3, m[10] is -(3+1)/(3-1) = -2 and m[14] is
  // -2*3*1/(3-1) = -3, while m[11] = -1 makes w equal to -z.
  m.SetPerspective(90, 2, 1, 3);
  EXPECT_NEAR(m[0], 0.5f, 1e-6f);
  EXPECT_NEAR(m[5], 1.0f, 1e-6f);
  EXPECT_EQ(m[10], -2.0f);
  EXPECT_EQ(m[11], -1.0f);
  EXPECT_EQ(m[14], -3.0f);
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) EXPECT_EQ(m[i], 0.0f) << i;

  m.SetOrtho(-1, 1, -2, 2, 1, 3);
  // The view looks down negative z: the near plane at z = -1 maps to -1 and the far plane at z =
  // -3 maps to 1.
  Vector3f nearPoint = m.MultiplyPoint3(Vector3f(1, 2, -1));
  EXPECT_EQ(nearPoint, Vector3f(1, 1, -1));
  EXPECT_EQ(m.MultiplyPoint3(Vector3f(0, 0, -3)).z, 1.0f);
}

TEST(Matrix4x4fTest, PerspectiveMultiplyPoint3) {
  Matrix4x4f m;
  m.SetPerspective(90, 1, 1, 3);
  Vector3f out;
  // Here w is 2, so x and y are 1/2, and z is ((-2)(-2) - 3)/2 = 0.5.
  ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(1, 1, -2), out));
  EXPECT_FLOAT_EQ(out.x, 0.5f);
  EXPECT_FLOAT_EQ(out.y, 0.5f);
  EXPECT_FLOAT_EQ(out.z, 0.5f);
  // A point in the eye plane has w = 0: no projection, the zero point.
  out = Vector3f(9, 9, 9);
  EXPECT_FALSE(m.PerspectiveMultiplyPoint3(Vector3f(1, 1, 0), out));
  EXPECT_EQ(out, Vector3f::kZero);
}

TEST(Matrix4x4fTest, CompareApproximatelyIsStrict) {
  // The difference must be less than the tolerance, so even equal matrices fail at a tolerance of
  // 0.
  EXPECT_FALSE(CompareApproximately(Matrix4x4f::kIdentity, Matrix4x4f::kIdentity, 0.0f));
  EXPECT_TRUE(CompareApproximately(Matrix4x4f::kIdentity, Matrix4x4f::kIdentity, 1e-9f));
}

TEST(Matrix4x4fTest, TRSAndTRInverse) {
  Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.9f);
  Vector3f pos(3, -1, 2);
  Matrix4x4f tr, inverse, product;
  tr.SetTR(pos, q);
  inverse.SetTRInverse(pos, q);
  product = tr;
  product *= inverse;
  EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::kIdentity, 1e-6f));

  Matrix3x3f rotation;
  rotation.SetIdentity();
  Matrix3x3f inverseRotation(tr);
  ASSERT_TRUE(inverseRotation.Invert());
  inverseRotation *= Matrix3x3f(tr);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(inverseRotation[i], rotation[i], 1e-6f);

  Matrix3x3f zero;
  // A zero y scale makes the matrix singular; the in-place Invert then overwrites it with zeros.
  zero.SetScale(Vector3f(1, 0, 1));
  EXPECT_FALSE(zero.Invert());
  for (float v : zero.m_Data) EXPECT_EQ(v, 0.0f);
}
