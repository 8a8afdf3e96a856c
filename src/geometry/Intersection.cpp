/*
 * Tests boxes and spheres against planes and each other, and derives planes and corners from
 * matrices. The frustum tests hand six planes to the plane loops, which stop at the first plane
 * that has the shape wholly behind it. FrustumPlanesFromMatrix yields planes as those loops expect
 * them, with unit normals pointing inwards.
 */
#include "geometry/Intersection.h"

#include <cmath>

bool TestSphereAABB(const AABB& box, const Sphere& sphere) {
  return SqrDistancePointAABB(sphere.center, box) < sphere.radius * sphere.radius;
}

bool TestAABBAgainstPlanes(const AABB& box, const Plane* planes, int count) {
  for (int i = 0; i < count; ++i) {
    const Plane& plane = planes[i];
    const float distance = plane.GetDistanceToPoint(box.m_Center);
    // The half-size along the normal, so distance + reach belongs to the corner farthest in front.
    // Normal (1, 0, 0), d 0, center x -3 and extent x 2 give -1: outside.
    const float reach = std::fabs(plane.normal.x) * box.m_Extent.x +
                        std::fabs(plane.normal.y) * box.m_Extent.y +
                        std::fabs(plane.normal.z) * box.m_Extent.z;
    if (distance + reach < 0.0f) return false;
  }
  return true;
}

bool TestAABBAgainstFrustum(const AABB& box, const Plane planes[6]) {
  return TestAABBAgainstPlanes(box, planes, 6);
}

bool TestSphereAgainstPlanes(const Vector3f& center, float radius, const Plane* planes, int count) {
  for (int i = 0; i < count; ++i) {
    // Needs unit normals, because the radius is added to the distance unscaled.
    if (planes[i].GetDistanceToPoint(center) + radius < 0.0f) return false;
  }
  return true;
}

bool TestSphereAgainstFrustum(const Vector3f& center, float radius, const Plane planes[6]) {
  return TestSphereAgainstPlanes(center, radius, planes, 6);
}

bool TestAABBOverlap(const AABB& a, const AABB& b) {
  for (int i = 0; i < 3; ++i) {
    // Written as a negated less-than so that NaN also counts as no overlap.
    if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i])) return false;
  }
  return true;
}

void FrustumCornersFromMatrix(const Matrix4x4f& m, Vector3f corners[8]) {
  static const Vector3f kCube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  for (int i = 0; i < 8; ++i) m.PerspectiveMultiplyPoint3(kCube[i], corners[i]);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c) {
  return Magnitude(Cross(b - a, c - a)) * 0.5f;
}
Plane PlaneThroughPoint(const Vector3f& normal, const Vector3f& point) {
  Plane p;
  p.normal = normal;
  p.d = -Dot(normal, point);
  return p;
}

void NormalizePlane(Plane& plane) {
  // The normal must not be zero. Dividing d by the same length keeps the plane where it was.
  const float length = Magnitude(plane.normal);
  plane.normal = plane.normal / length;
  plane.d /= length;
}

void FrustumPlanesFromMatrix(const Matrix4x4f& m, Plane planes[6]) {
  auto row = [&](int r, float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = m.Get(r, c);
  };
  float r0[4], r1[4], r2[4], r3[4];
  row(0, r0);
  row(1, r1);
  row(2, r2);
  row(3, r3);
  const float* rows[3] = {r0, r1, r2};
  for (int i = 0; i < 3; ++i) {
    const float* r = rows[i];
    Plane& plus = planes[i * 2];
    Plane& minus = planes[i * 2 + 1];
    // Inside means -w <= x <= w in clip space: row 3 plus row 0 gives w + x >= 0, and row 3 minus
    // row 0 gives w - x >= 0. Rows 1 and 2 do the same for y and z.
    plus.normal = Vector3f(r3[0] + r[0], r3[1] + r[1], r3[2] + r[2]);
    plus.d = r3[3] + r[3];
    minus.normal = Vector3f(r3[0] - r[0], r3[1] - r[1], r3[2] - r[2]);
    minus.d = r3[3] - r[3];
    NormalizePlane(plus);
    NormalizePlane(minus);
  }
}
