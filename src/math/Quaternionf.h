// Rotation quaternion: vector part x, y, z and scalar part w; identity (0, 0, 0, 1). Rotation
// quaternions are expected to be unit length; conversions do not normalise unless stated.
#pragma once

#include <cmath>

#include "math/FloatMath.h"
#include "math/Vector3f.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf {
  float x, y, z, w;

  constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
  constexpr Quaternionf(float inX, float inY, float inZ, float inW)
      : x(inX), y(inY), z(inZ), w(inW) {}

  void Set(float inX, float inY, float inZ, float inW) {
    x = inX;
    y = inY;
    z = inZ;
    w = inW;
  }
  // All four components 0; also clears any 4-float value.
  void SetZero() { x = y = z = w = 0.0f; }

  float& operator[](int i) { return (&x)[i]; }
  const float& operator[](int i) const { return (&x)[i]; }
  float* GetPtr() { return &x; }
  const float* GetPtr() const { return &x; }

  Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
  bool operator==(const Quaternionf& q) const {
    return x == q.x && y == q.y && z == q.z && w == q.w;
  }
  bool operator!=(const Quaternionf& q) const { return !(*this == q); }

  static Quaternionf Identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

  // Serialized as node "Quaternionf" with float children x, y, z, w and meta flag 0x200000.
  static const char* GetTypeString() { return "Quaternionf"; }
  static constexpr int GetMetaFlags() { return 0x200000; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
  }
};

// The Hamilton product a ⊗ b (rotating by it applies b first).
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b) {
  return Quaternionf(((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y,
                     ((a.w * b.y + a.y * b.w) + a.z * b.x) - a.x * b.z,
                     ((a.w * b.z + a.z * b.w) + a.x * b.y) - a.y * b.x,
                     ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z);
}
inline Quaternionf QuaternionMultiply(const Quaternionf& a, const Quaternionf& b) { return a * b; }

inline float Dot(const Quaternionf& a, const Quaternionf& b) {
  return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(SqrMagnitude(q)); }

// The conjugate; the inverse of a unit quaternion.
inline Quaternionf Inverse(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

// Each component divided by the length; a zero quaternion gives NaNs.
inline Quaternionf Normalize(const Quaternionf& q) {
  float len = Magnitude(q);
  return Quaternionf(q.x / len, q.y / len, q.z / len, q.w / len);
}
// Identity when the length is below 1e-5, otherwise Normalize.
inline Quaternionf NormalizeSafe(const Quaternionf& q) {
  float len = Magnitude(q);
  if (len < kLengthTolerance) return Quaternionf::Identity();
  return Quaternionf(q.x / len, q.y / len, q.z / len, q.w / len);
}

// Normalised linear interpolation along the shorter arc; t is not clamped.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t);
// Spherical interpolation along the shorter arc (linear above a dot of 0.95); t not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// Euler angles in radians, applied Z, then X, then Y: qy ⊗ qx ⊗ qz. Not normalised.
Quaternionf EulerToQuaternion(const Vector3f& euler);
// Angles wrapped into [0, 2π) as by MatrixToEuler.
Vector3f QuaternionToEuler(const Quaternionf& q);

// (axis · sin(angle / 2), cos(angle / 2)); axis unit length, angle in radians.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

// Rotation turning unit vector from onto unit vector to.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// Identity when either vector is shorter than 1e-5; otherwise both are normalised first.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);

// Rotation whose z axis is forward and whose y axis is as close to up as possible; false (q
// untouched) for a zero forward or an up parallel to forward.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* q);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// Largest-diagonal conversion of a rotation matrix; the result is normalised.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);

// v rotated by q through q's rotation matrix (q not normalised).
Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v);
