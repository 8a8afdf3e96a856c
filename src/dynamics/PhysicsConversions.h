// Conversions between the engine's math types and the physics kit's value types.
#pragma once

#include "math/Matrix3x3f.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "physics/NxTypes.h"

inline NxVec3 ToNx(const Vector3f& v) { return NxVec3(v.x, v.y, v.z); }
inline Vector3f FromNx(const NxVec3& v) { return Vector3f(v.x, v.y, v.z); }
inline NxQuat ToNx(const Quaternionf& q) { return NxQuat(q.x, q.y, q.z, q.w); }
inline Quaternionf FromNx(const NxQuat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

inline NxMat34 ToNxPose(const Vector3f& position, const Quaternionf& rotation) {
  NxMat34 pose;
  pose.M.fromQuat(ToNx(rotation));
  pose.t = ToNx(position);
  return pose;
}

// The rotation part and translation of an affine matrix (any scale is kept in the rotation).
inline NxMat34 ToNxPose(const Matrix4x4f& m) {
  NxMat34 pose;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) pose.M.m[r][c] = m.Get(r, c);
  pose.t = ToNx(m.GetPosition());
  return pose;
}

inline NxMat33 ToNx(const Matrix3x3f& m) {
  NxMat33 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m.Get(r, c);
  return out;
}
