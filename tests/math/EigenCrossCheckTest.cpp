// Semantic cross-checks against Eigen, within tolerances: the functions that go through the
// platform's sine, cosine and arc functions, and the inverses on general input.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <random>

#include "math/Matrix3x3f.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"

namespace {

// Eigen's constructor takes w first, unlike Quaternionf, which takes it last.
Eigen::Quaternionf ToEigen(const Quaternionf& q) { return Eigen::Quaternionf(q.w, q.x, q.y, q.z); }

// Normalising four normally distributed numbers spreads the rotations evenly, with no favoured
// axis.
Quaternionf RandomRotation(std::mt19937& rng) {
  std::normal_distribution<float> d;
  return Normalize(Quaternionf(d(rng), d(rng), d(rng), d(rng)));
}

Vector3f RandomUnit(std::mt19937& rng) {
  std::normal_distribution<float> d;
  return Normalize(Vector3f(d(rng), d(rng), d(rng)));
}

// The same rotation: q and −q both count.
void ExpectSameRotation(const Quaternionf& ours, const Eigen::Quaternionf& eigen, float tolerance) {
  // A negative dot product means the two quaternions have opposite signs for the same rotation, so
  // Eigen's is flipped before the components are compared.
  float sign =
      (ours.w * eigen.w() + ours.x * eigen.x() + ours.y * eigen.y() + ours.z * eigen.z()) < 0
          ? -1.0f
          : 1.0f;
  EXPECT_NEAR(ours.x, sign * eigen.x(), tolerance);
  EXPECT_NEAR(ours.y, sign * eigen.y(), tolerance);
  EXPECT_NEAR(ours.z, sign * eigen.z(), tolerance);
  EXPECT_NEAR(ours.w, sign * eigen.w(), tolerance);
}

}  // namespace

// Takes each random rotation to a matrix, compares that with Eigen, then converts it back. The way
// back may return the negated quaternion, which is why the comparison ignores sign.
TEST(EigenCrossCheckTest, RotationConversions) {
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    Quaternionf q = RandomRotation(rng);
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Eigen::Matrix3f expected = ToEigen(q).toRotationMatrix();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(m.Get(r, c), expected(r, c), 1e-6f);
    Quaternionf back;
    MatrixToQuaternion(m, back);
    ExpectSameRotation(back, ToEigen(q), 1e-6f);

    // Euler angles rotate about Z, then X, then Y.
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
    Vector3f e(angle(rng), angle(rng), angle(rng));
    // In a product the rightmost rotation acts first, so Z stands last here.
    Eigen::Quaternionf composed = Eigen::AngleAxisf(e.y, Eigen::Vector3f::UnitY()) *
                                  Eigen::AngleAxisf(e.x, Eigen::Vector3f::UnitX()) *
                                  Eigen::AngleAxisf(e.z, Eigen::Vector3f::UnitZ());
    ExpectSameRotation(EulerToQuaternion(e), composed, 1e-6f);
  }
}

// Random pairs fall on both sides of the dot limit. The tolerance, 2e-3, is far wider than
// elsewhere in this file because the linear branch only approximates the arc.
TEST(EigenCrossCheckTest, SlerpOnBothBranches) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> t01(0.0f, 1.0f);
  for (int i = 0; i < 200; ++i) {
    Quaternionf a = RandomRotation(rng), b = RandomRotation(rng);
    float t = t01(rng);
    // Eigen takes the shorter arc too; our linear branch above a dot of 0.95 stays close.
    ExpectSameRotation(Slerp(a, b, t), ToEigen(a).slerp(t, ToEigen(b)), 2e-3f);
  }
}

TEST(EigenCrossCheckTest, FromToAndLookRotation) {
  std::mt19937 rng(9);
  for (int i = 0; i < 200; ++i) {
    Vector3f from = RandomUnit(rng), to = RandomUnit(rng);
    // First checks the effect, that from lands on to. Many rotations do that, so the comparison
    // with Eigen below also pins the one with the smallest angle.
    Vector3f turned = RotateVectorByQuaternion(FromToQuaternion(from, to), from);
    EXPECT_NEAR(turned.x, to.x, 1e-5f);
    EXPECT_NEAR(turned.y, to.y, 1e-5f);
    EXPECT_NEAR(turned.z, to.z, 1e-5f);
    ExpectSameRotation(FromToQuaternion(from, to),
                       Eigen::Quaternionf::FromTwoVectors(Eigen::Vector3f(from.x, from.y, from.z),
                                                          Eigen::Vector3f(to.x, to.y, to.z)),
                       1e-4f);

    // Three times unit length, so the function must cope with a forward vector that is not
    // normalised.
    Vector3f forward = RandomUnit(rng) * 3.0f, up = RandomUnit(rng);
    Quaternionf look;
    ASSERT_TRUE(LookRotationToQuaternion(forward, up, &look));
    Vector3f z = RotateVectorByQuaternion(look, Vector3f::kAxisZ);
    Vector3f y = RotateVectorByQuaternion(look, Vector3f::kAxisY);
    Vector3f expectedZ = Normalize(forward);
    // These four checks fix the rotation completely: z lies along forward, y is perpendicular to
    // it and in the plane of forward and up, and the last check picks the y on the side of up.
    EXPECT_NEAR(Dot(z, expectedZ), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(y, expectedZ), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(Cross(expectedZ, up), y), 0.0f, 1e-5f);  // y lies in the plane of up
    EXPECT_GE(Dot(y, up), 0.0f);
  }
}

TEST(EigenCrossCheckTest, Inverses) {
  std::mt19937 rng(10);
  std::uniform_real_distribution<float> d(-2.0f, 2.0f);
  int checked = 0;
  for (int i = 0; i < 200; ++i) {
    Matrix4x4f m;
    for (float& v : m.m_Data) v = d(rng);
    // A view onto the matrix's own floats, not a copy.
    Eigen::Map<const Eigen::Matrix4f> em(m.m_Data);
    Eigen::FullPivLU<Eigen::Matrix4f> lu(em);
    // Nearly singular matrices are skipped, as rounding there would swamp any fixed tolerance. The
    // skip also leaves out the affine check of that round.
    if (lu.rcond() < 1e-2f) continue;
    Eigen::Matrix4f expected = em.inverse();
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4(m, inverse));
    // The error grows with the size of the inverse, so the tolerance is tied to its largest entry.
    float scale = expected.cwiseAbs().maxCoeff();
    for (int k = 0; k < 16; ++k) ASSERT_NEAR(inverse[k], expected.data()[k], 1e-4f * scale);
    ++checked;

    Matrix4x4f affine;
    // The uneven scale makes a shortcut that merely transposes the rotation part fail.
    affine.SetTRS(Vector3f(d(rng), d(rng), d(rng)), RandomRotation(rng),
                  Vector3f(1.5f, 0.5f, 2.0f));
    ASSERT_TRUE(InvertAffineMatrix4x4(affine, inverse));
    Eigen::Matrix4f affineExpected = Eigen::Map<const Eigen::Matrix4f>(affine.m_Data).inverse();
    for (int k = 0; k < 16; ++k) ASSERT_NEAR(inverse[k], affineExpected.data()[k], 1e-5f);
  }
  // Guards against a test that passes because nearly every matrix was skipped.
  EXPECT_GT(checked, 100);
}
