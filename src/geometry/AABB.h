// Axis-aligned boxes as center and half-size, and the free functions that transform them and
// measure distances to them; shared by culling, rendering and physics.
#pragma once

#include "math/Matrix3x3f.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"

// A box given by its minimum and maximum corners.
struct MinMaxAABB {
  Vector3f m_Min;
  Vector3f m_Max;

  MinMaxAABB() = default;
  MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

  // Grows min and max component-wise to contain the point.
  void Encapsulate(const Vector3f& point) {
    m_Min = Min(m_Min, point);
    m_Max = Max(m_Max, point);
  }
};

struct AABB {
  Vector3f m_Center;
  Vector3f m_Extent;  // half-size, non-negative

  constexpr AABB() = default;
  constexpr AABB(const Vector3f& center, const Vector3f& extent)
      : m_Center(center), m_Extent(extent) {}

  Vector3f GetMin() const { return m_Center - m_Extent; }
  Vector3f GetMax() const { return m_Center + m_Extent; }

  // Bounds included.
  bool IsInside(const Vector3f& point) const;
  // Grows the box to contain the point.
  void Encapsulate(const Vector3f& point);

  static const char* GetTypeString() { return "AABB"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Extent, "m_Extent");
  }

  static const AABB kZero;  // center and extent (0, 0, 0)
};

inline constexpr AABB AABB::kZero{};

// The absolute value of M times the extent: the half-size of a box of half-size extent after
// the linear part M (a Matrix3x3f, or the upper 3x3 of a Matrix4x4f).
Vector3f TransformExtents(const Matrix3x3f& m, const Vector3f& extent);
Vector3f TransformExtents(const Matrix4x4f& m, const Vector3f& extent);

// The tight axis-aligned box around the box rotated by rotation, then moved by position.
AABB TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
// The tight box after M, without a perspective divide.
AABB TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m);
// The tight box in the space of the pose (position, rotation): boxes only grow under rotation.
AABB InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation);

// Squared distance from the point to the box; 0 inside.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// The point of the box nearest to point, and its squared distance (the point itself and 0
// inside the box).
void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest,
                        float& sqrDistance);
