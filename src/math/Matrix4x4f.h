// 4x4 float matrix, column-major (element (r, c) at index r + 4c), multiplying column vectors;
// the translation is in elements 12, 13, 14. Serialized as node "Matrix4x4f" with the float
// children e00 ... e33 written row by row.
#pragma once

#include <cstddef>

#include "math/Matrix3x3f.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "math/Vector4f.h"

class Matrix4x4f {
 public:
  float m_Data[16];

  constexpr Matrix4x4f() : m_Data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
  explicit Matrix4x4f(const float data[16]);
  explicit Matrix4x4f(const Matrix3x3f& m);

  float& Get(int row, int column) { return m_Data[row + column * 4]; }
  const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
  float& operator[](int i) { return m_Data[i]; }
  const float& operator[](int i) const { return m_Data[i]; }
  float* GetPtr() { return m_Data; }
  const float* GetPtr() const { return m_Data; }

  Matrix4x4f& SetIdentity();
  Matrix4x4f& SetZero();
  Matrix4x4f& SetTranslate(const Vector3f& v);
  Matrix4x4f& SetScale(const Vector3f& v);
  // Rotation q with translation pos: T · R.
  Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
  // T · R · S; q is used as given.
  Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& scale);
  // Inverse of T · R for a unit q.
  Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
  Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
  // fovy in degrees.
  Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
  // cotangent of the half field of view given directly; aspect 1.
  Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);

  Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
  void SetPosition(const Vector3f& v) {
    m_Data[12] = v.x;
    m_Data[13] = v.y;
    m_Data[14] = v.z;
  }

  // this = this · T(v).
  Matrix4x4f& Translate(const Vector3f& v);
  // this = this · S(v).
  Matrix4x4f& Scale(const Vector3f& v);
  // this = this · b (b may be this).
  Matrix4x4f& operator*=(const Matrix4x4f& b);

  Vector3f MultiplyPoint3(const Vector3f& p) const {
    return Vector3f(((m_Data[0] * p.x + m_Data[4] * p.y) + m_Data[8] * p.z) + m_Data[12],
                    ((m_Data[1] * p.x + m_Data[5] * p.y) + m_Data[9] * p.z) + m_Data[13],
                    ((m_Data[2] * p.x + m_Data[6] * p.y) + m_Data[10] * p.z) + m_Data[14]);
  }
  Vector3f MultiplyVector3(const Vector3f& v) const {
    return Vector3f((m_Data[0] * v.x + m_Data[4] * v.y) + m_Data[8] * v.z,
                    (m_Data[1] * v.x + m_Data[5] * v.y) + m_Data[9] * v.z,
                    (m_Data[2] * v.x + m_Data[6] * v.y) + m_Data[10] * v.z);
  }
  // (p, 1) transformed and divided by w; false and the zero point when |w| <= 1e-7.
  bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;

  static const char* GetTypeString() { return "Matrix4x4f"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                           "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column)
        transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
  }

  static const Matrix4x4f kIdentity;
};

inline constexpr Matrix4x4f Matrix4x4f::kIdentity{};

// out = a · b treating both as affine (bottom row 0, 0, 0, 1); out distinct from a and b.
void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// In place.
void TransposeMatrix4x4(Matrix4x4f& m);
// Gauss-Jordan with partial pivoting; only an exact zero pivot is singular (out zeroed, false).
// in and out may be the same matrix.
bool InvertMatrix4x4(const float* in, float* out);
inline bool InvertMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out) {
  return InvertMatrix4x4(in.m_Data, out.m_Data);
}
// Inverse of a matrix with bottom row (0, 0, 0, 1) (never read); false and zeros when the
// determinant squared is below 1e-25. in and out must be distinct.
bool InvertAffineMatrix4x4(const float* in, float* out);
inline bool InvertAffineMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out) {
  return InvertAffineMatrix4x4(in.m_Data, out.m_Data);
}

// Packed arrays; count <= 0 does nothing.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// Byte strides.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, int count);

// True when every element differs by less than epsilon (strict, so epsilon 0 is never true).
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);
