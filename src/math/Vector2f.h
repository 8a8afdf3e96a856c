// Two-float vector (positions on screen, texture coordinates).
#pragma once

#include <cmath>

// Provides two-component arithmetic as a plain value type: the compound operators change the
// vector in place, and the free operators return new ones. Lengths are built on the dot product.
// Indexing and pointer access treat the two fields as consecutive floats, so their order and
// adjacency must be kept.
struct Vector2f {
  float x, y;

  constexpr Vector2f() : x(0.0f), y(0.0f) {}
  constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

  // Index 0 is x and 1 is y; nothing checks the range.
  float& operator[](int i) { return (&x)[i]; }
  const float& operator[](int i) const { return (&x)[i]; }
  float* GetPtr() { return &x; }
  const float* GetPtr() const { return &x; }

  Vector2f& operator+=(const Vector2f& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Vector2f& operator-=(const Vector2f& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  Vector2f& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Divides each component directly rather than multiplying by 1 / s, which could round
  // differently. A zero s is not caught and yields infinities or NaN.
  Vector2f& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
  Vector2f operator-() const { return Vector2f(-x, -y); }

  // Exact comparison: 0 equals -0, and NaN equals nothing.
  bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
  bool operator!=(const Vector2f& v) const { return !(*this == v); }

  static const char* GetTypeString() { return "Vector2f"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
  }

  // Only declared here, since the class is still incomplete and cannot hold constexpr members of
  // its own type; the definitions follow the class.
  static const float infinity;
  static const Vector2f kZero;
  static const Vector2f kAxisX;
  static const Vector2f kAxisY;
  static const Vector2f kInfinity;
};

// Being inline, these definitions may appear in every source file that includes the header.
inline constexpr float Vector2f::infinity = __builtin_inff();
inline constexpr Vector2f Vector2f::kZero{0.0f, 0.0f};
inline constexpr Vector2f Vector2f::kAxisX{1.0f, 0.0f};
inline constexpr Vector2f Vector2f::kAxisY{0.0f, 1.0f};
inline constexpr Vector2f Vector2f::kInfinity{__builtin_inff(), __builtin_inff()};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) {
  return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) {
  return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator*(const Vector2f& v, float s) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator*(float s, const Vector2f& v) { return Vector2f(v.x * s, v.y * s); }
inline Vector2f operator/(const Vector2f& v, float s) { return Vector2f(v.x / s, v.y / s); }

inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
// Skips the square root, which is enough for comparing lengths: (3, 4) gives 25, where Magnitude
// gives 5.
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(Dot(v, v)); }
// Component-wise, not a dot product: (2, 3) and (4, 5) give (8, 15).
inline Vector2f Scale(const Vector2f& a, const Vector2f& b) {
  return Vector2f(a.x * b.x, a.y * b.y);
}
