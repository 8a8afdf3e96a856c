// Bounding-volume helpers, with glm as the independent oracle for rotations and projections.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include "geometry/AABB.h"
#include "geometry/Intersection.h"

namespace {

// Compares component by component, so a failure shows which axis is off; what names the checked
// value in the message.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance,
                const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }
Vector3f FromGlm(const glm::vec3& v) { return Vector3f(v.x, v.y, v.z); }

// The tight box around the eight corners of box, each mapped by f.
template <class Map>
AABB CornerBox(const AABB& box, Map f) {
  // Starting from an inverted infinite range lets the first corner set both bounds.
  glm::vec3 lo(INFINITY), hi(-INFINITY);
  for (int corner = 0; corner < 8; ++corner) {
    glm::vec3 p = ToGlm(box.m_Center);
    // Bit n of corner picks the side on axis n: corner 5 is binary 101, so it takes +x, -y and +z.
    for (int axis = 0; axis < 3; ++axis)
      p[axis] += (corner >> axis & 1) ? box.m_Extent[axis] : -box.m_Extent[axis];
    glm::vec3 q = f(p);
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  return AABB(FromGlm((lo + hi) * 0.5f), FromGlm((hi - lo) * 0.5f));
}

// A quaternion holds half the rotation angle, hence 360 and not 180: 90 degrees gives pi/4
// radians. The components are passed as x, y, z, w.
Quaternionf AboutY(float degrees) {
  const float half = degrees * float(M_PI) / 360.0f;
  return Quaternionf(0, std::sin(half), 0, std::cos(half));
}

}  // namespace

// The inverse transform boxes the rotated box again and does not recover the original. At 45
// degrees a half size of 1 in x and z becomes cos 45 + sin 45 = 1.414, and turning that box back
// multiplies by 1.414 again, giving 2. The y axis is the rotation axis, so its extent stays 1.
TEST(AABB, RotationGrowsTheBoxAndTheInverseGrowsItAgain) {
  const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  const AABB rotated = TransformAABB(unit, Vector3f(0, 0, 0), AboutY(45));
  ExpectNear(rotated.m_Extent, Vector3f(std::sqrt(2.0f), 1, std::sqrt(2.0f)), 1e-5f, "rotated");
  const AABB back = InverseTransformAABB(rotated, Vector3f(0, 0, 0), AboutY(45));
  ExpectNear(back.m_Extent, Vector3f(2, 1, 2), 1e-5f, "inverse");
  EXPECT_EQ(AABB::kZero.m_Center, Vector3f(0, 0, 0));
  EXPECT_EQ(AABB::kZero.m_Extent, Vector3f(0, 0, 0));
}

TEST(AABB, TransformsMatchTheCornersThroughGlm) {
  // The fixed seed gives the same number sequence on each run, so a failing round can be repeated.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> uniform(-5.0f, 5.0f);
  for (int round = 0; round < 200; ++round) {
    // Extents are half sizes and must not be negative, hence fabs; the centre may lie anywhere in
    // the range.
    const AABB box(Vector3f(uniform(random), uniform(random), uniform(random)),
                   Vector3f(std::fabs(uniform(random)), std::fabs(uniform(random)),
                            std::fabs(uniform(random))));
    const Vector3f position(uniform(random), uniform(random), uniform(random));
    // Normalizing matters because q * p is a pure rotation only for a unit quaternion. The glm
    // constructor used here takes w first while Quaternionf takes it last, so the copy below goes
    // by member name.
    glm::quat q = glm::normalize(
        glm::quat(uniform(random), uniform(random), uniform(random), uniform(random)));
    const Quaternionf rotation(q.x, q.y, q.z, q.w);

    const AABB expected = CornerBox(box, [&](glm::vec3 p) { return q * p + ToGlm(position); });
    const AABB actual = TransformAABB(box, position, rotation);
    ExpectNear(actual.m_Center, expected.m_Center, 1e-4f, "TransformAABB center");
    ExpectNear(actual.m_Extent, expected.m_Extent, 1e-4f, "TransformAABB extent");

    // The inverse undoes the steps in reverse order: first the translation is removed, then the
    // rotation.
    const AABB inverseExpected =
        CornerBox(box, [&](glm::vec3 p) { return glm::inverse(q) * (p - ToGlm(position)); });
    const AABB inverse = InverseTransformAABB(box, position, rotation);
    ExpectNear(inverse.m_Center, inverseExpected.m_Center, 1e-4f, "inverse center");
    ExpectNear(inverse.m_Extent, inverseExpected.m_Extent, 1e-4f, "inverse extent");

    // A TRS matrix with a non-uniform scale; the matrix form never divides by w.
    const glm::vec3 scale(uniform(random), uniform(random), 0.5f);
    // Read from right to left: scale, then rotate, then translate. The x and y scales can be
    // negative, so mirrored boxes are covered too, and their extents must still come out positive.
    const glm::mat4 trs = glm::translate(glm::mat4(1.0f), ToGlm(position)) * glm::mat4_cast(q) *
                          glm::scale(glm::mat4(1.0f), scale);
    Matrix4x4f m;
    // glm stores matrices by column and the elements are copied in the same order, so both sides
    // must share that layout.
    for (int i = 0; i < 16; ++i) m.m_Data[i] = (&trs[0][0])[i];
    // Element 3 is the bottom row of the first column. Only m gets the change; trs stays affine,
    // so the expected box is computed without it.
    m.m_Data[3] = 0.25f;  // a projective row must not change the result
    const AABB byMatrixExpected =
        CornerBox(box, [&](glm::vec3 p) { return glm::vec3(trs * glm::vec4(p, 1.0f)); });
    const AABB byMatrix = TransformAABBByMatrix(box, m);
    ExpectNear(byMatrix.m_Center, byMatrixExpected.m_Center, 1e-4f, "matrix center");
    ExpectNear(byMatrix.m_Extent, byMatrixExpected.m_Extent, 1e-4f, "matrix extent");
    // Zero tolerance: the 3x3 path must give exactly the same extents as the full matrix path.
    ExpectNear(TransformExtents(Matrix3x3f(m), box.m_Extent), byMatrix.m_Extent, 0, "3x3 extents");
  }
}

TEST(AABB, InsideDistanceClosestPointAndEncapsulate) {
  // Spans 0..2 in x, 1..3 in y and 2..4 in z, which the points below are chosen against.
  const AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
  struct Case {
    Vector3f point;
    bool inside;
    float sqrDistance;
    Vector3f closest;
  };
  const Case cases[] = {
      {{1, 2, 3}, true, 0, {1, 2, 3}},
      {{2, 2, 3}, true, 0, {2, 2, 3}},    // on a face: inside
      {{2, 3, 4}, true, 0, {2, 3, 4}},    // a corner
      {{4, 2, 3}, false, 4, {2, 2, 3}},   // beyond one face
      {{-1, 0, 3}, false, 2, {0, 1, 3}},  // beyond an edge
      {{3, 5, 7}, false, 1 + 4 + 9, {2, 3, 4}},
  };
  // The squared distance sums the overshoot per axis. For (3, 5, 7) the point lies 1, 2 and 3
  // beyond the maximum corner (2, 3, 4), giving 1 + 4 + 9 = 14, and clamping it to the box gives
  // that corner.
  for (const Case& c : cases) {
    EXPECT_EQ(box.IsInside(c.point), c.inside);
    EXPECT_FLOAT_EQ(SqrDistancePointAABB(c.point, box), c.sqrDistance);
    // Both outputs start with values no case expects, so a result left unwritten fails the test.
    Vector3f closest(9, 9, 9);
    float sqrDistance = -1;
    ClosestPointOnAABB(c.point, box, closest, sqrDistance);
    EXPECT_EQ(closest, c.closest);
    EXPECT_FLOAT_EQ(sqrDistance, c.sqrDistance);
  }
  AABB grown = box;
  // Only the sides that fall short move: x max goes from 2 to 5 and z min from 2 to 0, while y
  // already covers 2.
  grown.Encapsulate(Vector3f(5, 2, 0));
  EXPECT_EQ(grown.GetMin(), Vector3f(0, 1, 0));
  EXPECT_EQ(grown.GetMax(), Vector3f(5, 3, 4));
  grown.Encapsulate(Vector3f(1, 2, 3));  // already inside: unchanged
  EXPECT_EQ(grown.GetMax(), Vector3f(5, 3, 4));
}

// The sphere and overlap tests are strict. The sphere centre is 2 away from the face at x = 1, so
// radius 2 just fails and 2.001 passes.
TEST(Intersection, TouchingIsNotIntersecting) {
  const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  EXPECT_FALSE(TestSphereAABB(box, Sphere{Vector3f(3, 0, 0), 2}));  // touches the face
  EXPECT_TRUE(TestSphereAABB(box, Sphere{Vector3f(3, 0, 0), 2.001f}));
  EXPECT_TRUE(TestSphereAABB(box, Sphere{Vector3f(0.5f, 0, 0), 0.1f}));            // inside
  EXPECT_FALSE(TestAABBOverlap(box, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))));  // share a face
  EXPECT_TRUE(TestAABBOverlap(box, AABB(Vector3f(1.9f, 0.5f, -0.5f), Vector3f(1, 1, 1))));
  // Overlap is needed on all axes at once: x overlaps here, but z starts at 1.5, past the box's 1.
  EXPECT_FALSE(TestAABBOverlap(box, AABB(Vector3f(1.9f, 0, 2.5f), Vector3f(1, 1, 1))));
}

TEST(Intersection, FrustumPlanes) {
  // The box -1..1 on every axis as six inward planes.
  Plane planes[6];
  // A point is inside a plane when dot(normal, p) + d is at least 0. For x the pair reads x + 1 >=
  // 0 and -x + 1 >= 0, so planes 0 and 1 bound x, 2 and 3 bound y, 4 and 5 bound z.
  for (int axis = 0; axis < 3; ++axis) {
    planes[axis * 2].normal[axis] = 1;
    planes[axis * 2].d = 1;
    planes[axis * 2 + 1].normal[axis] = -1;
    planes[axis * 2 + 1].d = 1;
  }
  struct Case {
    AABB box;
    bool visible;
  };
  const Case boxes[] = {
      {AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)), true},  // straddles every plane
      {AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true},
      {AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), false},  // wholly behind z = -1
      {AABB(Vector3f(0, 0, -2), Vector3f(1, 1, 1)), true},   // touches it
      {AABB(Vector3f(3, 3, 0), Vector3f(1, 1, 1)), false},
  };
  // Contact counts as visible here, unlike in the overlap tests above: a box is rejected only when
  // it lies wholly behind some plane.
  for (const Case& c : boxes) EXPECT_EQ(TestAABBAgainstFrustum(c.box, planes), c.visible);
  EXPECT_TRUE(TestSphereAgainstFrustum(Vector3f(0, 0, 0), 0.5f, planes));
  // The centre has signed distance -2 + 1 = -1 to the upper y plane, so radius 1 still reaches it
  // and 0.99 does not.
  EXPECT_TRUE(TestSphereAgainstFrustum(Vector3f(0, 2, 0), 1.0f, planes));
  EXPECT_FALSE(TestSphereAgainstFrustum(Vector3f(0, 2, 0), 0.99f, planes));
  // With a count of 2 only the two x planes are tested, so being outside in y does not matter.
  EXPECT_TRUE(TestSphereAgainstPlanes(Vector3f(0, 2, 0), 0.5f, planes, 2));  // y planes unused
}

TEST(Intersection, FrustumCornersOfAnInverseViewProjection) {
  Vector3f corners[8];
  // With the identity the corners are the clip cube itself, which pins down their order: four at z
  // = -1, then four at z = 1.
  FrustumCornersFromMatrix(Matrix4x4f::kIdentity, corners);
  const Vector3f cube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], cube[i]);

  const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.5f, 0.5f, 20.0f);
  const glm::mat4 view = glm::lookAt(glm::vec3(1, 2, 3), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
  // Maps clip space back to world space. The projection is a perspective one, so w differs from 1
  // and each corner has to be divided by it.
  const glm::mat4 inverse = glm::inverse(projection * view);
  Matrix4x4f m;
  for (int i = 0; i < 16; ++i) m.m_Data[i] = (&inverse[0][0])[i];
  FrustumCornersFromMatrix(m, corners);
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 p = inverse * glm::vec4(ToGlm(cube[i]), 1.0f);
    ExpectNear(corners[i], FromGlm(glm::vec3(p) / p.w), 1e-3f, "corner");
    // Near corners lie 0.5 in front of the eye, far ones 20.
    const glm::vec3 eyeSpace = glm::vec3(view * glm::vec4(ToGlm(corners[i]), 1.0f));
    // The view looks down negative z, so depth is -z. The far corners get a looser tolerance
    // because their values are larger and lose more float precision.
    EXPECT_NEAR(-eyeSpace.z, i < 4 ? 0.5f : 20.0f, i < 4 ? 1e-4f : 1e-2f) << i;
  }
  // Counter-clockwise from the bottom left, seen from the eye.
  const glm::vec3 nearBottomLeft = glm::vec3(view * glm::vec4(ToGlm(corners[0]), 1.0f));
  const glm::vec3 nearTopRight = glm::vec3(view * glm::vec4(ToGlm(corners[2]), 1.0f));
  // Corners 0 and 2 are diagonal opposites of the near face, so 0 must be lower in both x and y.
  EXPECT_LT(nearBottomLeft.x, nearTopRight.x);
  EXPECT_LT(nearBottomLeft.y, nearTopRight.y);
}

TEST(Intersection, TriangleArea) {
  // Half of 2 * 3 is 3; the second triangle has its points on one line and so has no area.
  EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);
  EXPECT_FLOAT_EQ(TriangleArea(Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(3, 3, 3)), 0.0f);
}
