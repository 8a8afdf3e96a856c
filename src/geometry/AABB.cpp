/*
 * Tests, grows, transforms and measures boxes held as center and half-size. The transforms move
 * the center through the full pose or matrix, but pass the half-size through TransformExtents,
 * which leaves translation out. The distance functions work axis by axis on the point's offset
 * from the center.
 */
#include "geometry/AABB.h"

#include <cmath>

bool AABB::IsInside(const Vector3f& point) const {
  for (int i = 0; i < 3; ++i) {
    if (point[i] < m_Center[i] - m_Extent[i] || point[i] > m_Center[i] + m_Extent[i]) return false;
  }
  return true;
}

// Goes through corners because a new point moves the center too: center 0 and extent 1 with a
// point at 3 give corners -1 and 3, hence center 1 and extent 2.
void AABB::Encapsulate(const Vector3f& point) {
  MinMaxAABB minMax(m_Center - m_Extent, m_Center + m_Extent);
  minMax.Encapsulate(point);
  m_Center = (minMax.m_Min + minMax.m_Max) * 0.5f;
  m_Extent = (minMax.m_Max - minMax.m_Min) * 0.5f;
}

Vector3f TransformExtents(const Matrix3x3f& m, const Vector3f& extent) {
  Vector3f result;
  for (int i = 0; i < 3; ++i) {
    // Signed terms could cancel; absolute ones give the farthest corner. Turned 45 degrees about
    // z, extent (1, 1, 1) reaches about 0.707 + 0.707 = 1.414 on x.
    result[i] = std::fabs(m.Get(i, 0) * extent.x) + std::fabs(m.Get(i, 1) * extent.y) +
                std::fabs(m.Get(i, 2) * extent.z);
  }
  return result;
}

Vector3f TransformExtents(const Matrix4x4f& m, const Vector3f& extent) {
  Vector3f result;
  for (int i = 0; i < 3; ++i) {
    result[i] = std::fabs(m.Get(i, 0) * extent.x) + std::fabs(m.Get(i, 1) * extent.y) +
                std::fabs(m.Get(i, 2) * extent.z);
  }
  return result;
}

AABB TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation) {
  Matrix3x3f m;
  QuaternionToMatrix(rotation, m);
  return AABB(m.MultiplyPoint3(box.m_Center) + position, TransformExtents(m, box.m_Extent));
}

AABB TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m) {
  return AABB(m.MultiplyPoint3(box.m_Center), TransformExtents(m, box.m_Extent));
}

AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation) {
  Matrix3x3f m;
  // Undoes TransformAABB in reverse order: the position comes off before the inverse rotation.
  QuaternionToMatrix(Inverse(rotation), m);
  return AABB(m.MultiplyPoint3(box.m_Center - position), TransformExtents(m, box.m_Extent));
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box) {
  const Vector3f d = point - box.m_Center;
  float sqrDistance = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Only axes on which the point is outside add to the sum: extent 1 and offset (3, 0, -2) give
    // 4 + 1 = 5.
    if (d[i] < -box.m_Extent[i]) {
      const float excess = d[i] + box.m_Extent[i];
      sqrDistance += excess * excess;
    } else if (d[i] > box.m_Extent[i]) {
      const float excess = d[i] - box.m_Extent[i];
      sqrDistance += excess * excess;
    }
  }
  return sqrDistance;
}

void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest,
                        float& sqrDistance) {
  Vector3f d = point - box.m_Center;
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (d[i] < -box.m_Extent[i]) {
      const float excess = d[i] + box.m_Extent[i];
      sum += excess * excess;
      d[i] = -box.m_Extent[i];
    } else if (d[i] > box.m_Extent[i]) {
      const float excess = d[i] - box.m_Extent[i];
      sum += excess * excess;
      d[i] = box.m_Extent[i];
    }
  }
  // An inside point is returned as it came, since center + d could differ from it by rounding.
  if (sum != 0.0f) {
    closest = box.m_Center + d;
    sqrDistance = sum;
  } else {
    closest = point;
    sqrDistance = 0.0f;
  }
}
