// Three-float vector: positions, directions, scales and Euler angles. Plain value type; arrays
// of it are packed with a stride of three floats.
#pragma once

#include <cmath>

#include "math/FloatMath.h"

struct Vector3f {
  float x, y, z;

  constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
  constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
  explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

  void Set(float inX, float inY, float inZ) {
    x = inX;
    y = inY;
    z = inZ;
  }

  float& operator[](int i) { return (&x)[i]; }
  const float& operator[](int i) const { return (&x)[i]; }
  float* GetPtr() { return &x; }
  const float* GetPtr() const { return &x; }

  Vector3f& operator+=(const Vector3f& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vector3f& operator-=(const Vector3f& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  Vector3f& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // A true division per component, not a multiplication by 1 / s.
  Vector3f& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  Vector3f operator-() const { return Vector3f(-x, -y, -z); }

  bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const Vector3f& v) const { return !(*this == v); }

  // Serialized as node "Vector3f" with float children x, y, z; the node carries meta flag
  // 0x200000, which the type-tree pass reads from GetMetaFlags().
  static const char* GetTypeString() { return "Vector3f"; }
  static constexpr int GetMetaFlags() { return 0x200000; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
  }

  static const float infinity;
  static const Vector3f kZero;
  static const Vector3f kOne;
  static const Vector3f kAxisX;
  static const Vector3f kAxisY;
  static const Vector3f kAxisZ;
  static const Vector3f kInfinity;
};

inline constexpr float Vector3f::infinity = __builtin_inff();
inline constexpr Vector3f Vector3f::kZero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::kOne{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::kAxisX{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::kAxisY{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::kAxisZ{0.0f, 0.0f, 1.0f};
inline constexpr Vector3f Vector3f::kInfinity{__builtin_inff(), __builtin_inff(), __builtin_inff()};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator*(const Vector3f& v, float s) {
  return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator*(float s, const Vector3f& v) {
  return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator/(const Vector3f& v, float s) {
  return Vector3f(v.x / s, v.y / s, v.z / s);
}

// (a.x·b.x + a.y·b.y) + a.z·b.z
inline float Dot(const Vector3f& a, const Vector3f& b) {
  return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }

inline Vector3f Cross(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline Vector3f Abs(const Vector3f& v) {
  return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
inline Vector3f Min(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// t·b + (1 − t)·a per component.
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) {
  float s = 1.0f - t;
  return Vector3f(t * b.x + s * a.x, t * b.y + s * a.y, t * b.z + s * a.z);
}

// v divided by its length, unguarded.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
inline Vector3f NormalizeVector3(const Vector3f& v) { return Normalize(v); }

// v divided by its length when that exceeds 1e-5, else the zero vector.
inline Vector3f NormalizeSafe(const Vector3f& v) {
  float len = Magnitude(v);
  if (len > kLengthTolerance) return v / len;
  return Vector3f::kZero;
}

// A unit vector perpendicular to v (v must not be zero).
Vector3f PerpendicularUnitVector(const Vector3f& v);

// In place: normal becomes unit length, tangent unit length and orthogonal to it.
void OrthoNormalize(Vector3f* normal, Vector3f* tangent);

// Unit vector of v, dividing by its largest component first for robustness with tiny and huge
// components. scale is the inverse length of v divided by its largest component, largest the
// largest absolute component; the zero vector gives (0, 1, 0), scale 0, largest 1.
Vector3f NormalizeRobust(const Vector3f& v, float& scale, float& largest);
// Same vector; inverseLength = 1 / |v| (0 for the zero case).
Vector3f NormalizeRobust(const Vector3f& v, float& inverseLength);

// The unnormalised triangle normal (b − a) × (c − a).
inline Vector3f ComputeTriangleNormal(const Vector3f& a, const Vector3f& b, const Vector3f& c) {
  return Cross(b - a, c - a);
}
