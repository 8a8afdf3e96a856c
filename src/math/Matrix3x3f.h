// 3x3 float matrix, column-major (element (row r, column c) at index r + 3c), multiplying
// column vectors. Rotations, scales and normal matrices; not serialized.
#pragma once

#include "math/Vector3f.h"

class Matrix4x4f;

class Matrix3x3f {
 public:
  float m_Data[9];

  constexpr Matrix3x3f() : m_Data{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
  explicit Matrix3x3f(const Matrix4x4f& m);  // its upper-left 3x3

  float& Get(int row, int column) { return m_Data[row + column * 3]; }
  const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
  float& operator[](int i) { return m_Data[i]; }
  const float& operator[](int i) const { return m_Data[i]; }
  float* GetPtr() { return m_Data; }
  const float* GetPtr() const { return m_Data; }

  Matrix3x3f& SetIdentity();
  Matrix3x3f& SetZero();
  Matrix3x3f& SetScale(const Vector3f& scale);
  // x, y, z become columns 0, 1, 2.
  Matrix3x3f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
  // Rotation turning unit vector from onto unit vector to.
  Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

  Matrix3x3f& Transpose();
  // this = this · b.
  Matrix3x3f& operator*=(const Matrix3x3f& b);
  // Inverts in place; on a singular matrix it becomes all zeros and false is returned.
  bool Invert();
  void InvertTranspose();

  Vector3f MultiplyPoint3(const Vector3f& p) const {
    return Vector3f((m_Data[0] * p.x + m_Data[3] * p.y) + m_Data[6] * p.z,
                    (m_Data[1] * p.x + m_Data[4] * p.y) + m_Data[7] * p.z,
                    (m_Data[2] * p.x + m_Data[5] * p.y) + m_Data[8] * p.z);
  }
  Vector3f MultiplyVector3(const Vector3f& v) const { return MultiplyPoint3(v); }
};

// mtx[row][column] = rotation turning unit vector from onto unit vector to.
void FromToRotation(const float* from, const float* to, float mtx[3][3]);

// Euler angles (Z, then X, then Y) of a rotation matrix, wrapped by WrapEulerAnglesPositive.
// False in the two gimbal cases, where z is 0 and y carries both rotations.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);
// Once per component: below −1e-4 adds 2π, above 2π − 1e-4 subtracts 2π.
void WrapEulerAnglesPositive(Vector3f& euler);

// Columns right, up, forward; false (m untouched) when forward is shorter than 1e-5, up is
// parallel to forward, or the resulting basis is not orthonormal.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* m);
