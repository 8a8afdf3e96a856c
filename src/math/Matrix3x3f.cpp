/*
 * Builds, multiplies, inverts and takes apart 3x3 matrices. Each basis axis occupies three
 * consecutive elements, and inversion borrows the 4x4 routine. The free functions work on
 * rotations: one turns a direction onto another, one extracts Euler angles and wraps them, and one
 * builds a basis from forward and up vectors.
 */
#include "math/Matrix3x3f.h"

#include <cmath>

#include "math/Matrix4x4f.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m) {
  // Takes the first three of each group of four; elements 3, 7, 11 and 12 to 15 are dropped.
  const float* s = m.m_Data;
  m_Data[0] = s[0];
  m_Data[1] = s[1];
  m_Data[2] = s[2];
  m_Data[3] = s[4];
  m_Data[4] = s[5];
  m_Data[5] = s[6];
  m_Data[6] = s[8];
  m_Data[7] = s[9];
  m_Data[8] = s[10];
}

Matrix3x3f& Matrix3x3f::SetIdentity() {
  // Indices 0, 4 and 8 are the diagonal.
  for (int i = 0; i < 9; ++i) m_Data[i] = (i % 4 == 0) ? 1.0f : 0.0f;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetZero() {
  for (float& v : m_Data) v = 0.0f;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale) {
  SetZero();
  m_Data[0] = scale.x;
  m_Data[4] = scale.y;
  m_Data[8] = scale.z;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z) {
  m_Data[0] = x.x;
  m_Data[1] = x.y;
  m_Data[2] = x.z;
  m_Data[3] = y.x;
  m_Data[4] = y.y;
  m_Data[5] = y.z;
  m_Data[6] = z.x;
  m_Data[7] = z.y;
  m_Data[8] = z.z;
  return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to) {
  float mtx[3][3];
  FromToRotation(from.GetPtr(), to.GetPtr(), mtx);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Get(r, c) = mtx[r][c];
  return *this;
}

Matrix3x3f& Matrix3x3f::Transpose() {
  float t;
  t = m_Data[1];
  m_Data[1] = m_Data[3];
  m_Data[3] = t;
  t = m_Data[2];
  m_Data[2] = m_Data[6];
  m_Data[6] = t;
  t = m_Data[5];
  m_Data[5] = m_Data[7];
  m_Data[7] = t;
  return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b) {
  for (int r = 0; r < 3; ++r) {
    // The row is saved first because the results overwrite it. b must be a different matrix, since
    // its rows are still read after rows here have changed.
    float v0 = Get(r, 0), v1 = Get(r, 1), v2 = Get(r, 2);
    for (int c = 0; c < 3; ++c)
      Get(r, c) = (v0 * b.Get(0, c) + v1 * b.Get(1, c)) + v2 * b.Get(2, c);
  }
  return *this;
}

bool Matrix3x3f::Invert() {
  Matrix4x4f m(*this);
  // Source and destination are the same array. The result is copied back even on failure, so check
  // the return value before using the matrix.
  bool ok = InvertMatrix4x4(m.m_Data, m.m_Data);
  *this = Matrix3x3f(m);
  return ok;
}

// Suits normals, which must stay perpendicular under uneven scale: a scale of (2, 1, 1) becomes
// (0.5, 1, 1).
void Matrix3x3f::InvertTranspose() {
  Invert();
  Transpose();
}

// Expects unit vectors, as e is used as the cosine of the angle between them. The result turns
// from onto to when it multiplies a column vector.
void FromToRotation(const float* from, const float* to, float mtx[3][3]) {
  float e = (from[0] * to[0] + from[1] * to[1]) + from[2] * to[2];
  // Nearly equal vectors have a cross product close to zero, and h below would divide by its
  // squared length.
  if (static_cast<double>(e) > 0.999999) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) mtx[r][c] = r == c ? 1.0f : 0.0f;
    return;
  }
  if (static_cast<double>(e) < -0.999999) {
    // Opposite vectors: a half turn about an axis perpendicular to from.
    float left[3] = {0.0f, from[2], -from[1]};
    float lengthSquared = (from[2] * from[2] + 0.0f) + from[1] * from[1];
    // The first candidate is from × X, which vanishes when from lies along X; from × Y replaces it
    // then.
    if (static_cast<double>(lengthSquared) < 1e-6) {
      left[0] = -from[2];
      left[1] = 0.0f;
      left[2] = from[0];
    }
    float inverseLength =
        1.0f / std::sqrt((left[0] * left[0] + left[1] * left[1]) + left[2] * left[2]);
    for (float& v : left) v *= inverseLength;
    float up[3] = {left[1] * from[2] - left[2] * from[1], left[2] * from[0] - left[0] * from[2],
                   left[0] * from[1] - left[1] * from[0]};
    // Keeps up and negates from and left, a half turn about up. For from = (1, 0, 0), left is (0,
    // 0, 1), up is (0, 1, 0) and the diagonal is -1, 1, -1.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        mtx[r][c] = (up[r] * up[c] - from[r] * from[c]) - left[r] * left[c];
    return;
  }
  float v[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                from[0] * to[1] - from[1] * to[0]};
  // Equals 1 / (1 + e) without needing the angle. Turning X onto Y gives e = 0, v = (0, 0, 1) and
  // h = 1, a quarter turn about Z.
  float h = (1.0f - e) / ((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
  mtx[0][0] = e + (h * v[0]) * v[0];
  mtx[0][1] = (h * v[0]) * v[1] - v[2];
  mtx[0][2] = (h * v[0]) * v[2] + v[1];
  mtx[1][0] = (h * v[0]) * v[1] + v[2];
  mtx[1][1] = e + (h * v[1]) * v[1];
  mtx[1][2] = (h * v[1]) * v[2] - v[0];
  mtx[2][0] = (h * v[0]) * v[2] - v[1];
  mtx[2][1] = (h * v[1]) * v[2] + v[0];
  mtx[2][2] = e + (h * v[2]) * v[2];
}

void WrapEulerAnglesPositive(Vector3f& euler) {
  for (int i = 0; i < 3; ++i) {
    float& a = euler[i];
    // The 1e-4 slack keeps a tiny negative angle such as -0.00005 from jumping to almost a full
    // turn. One turn at most is added or removed, which is enough for asin and atan2 results.
    if (a < -1e-4f)
      a += 6.2831855f;
    else if (a > 6.2830853f)
      a -= 6.2831855f;
  }
}

// Element (1, 2) holds minus the sine of the x angle. Within 0.001 of ±1 the y and z turns can't
// be told apart, so z is set to 0, y takes the whole turn and the function returns false.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler) {
  float s = m.Get(1, 2);
  bool unique;
  if (s < 0.999f && s > -0.999f) {
    euler.x = std::asin(-s);
    euler.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
    euler.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
    unique = true;
  } else if (s <= -0.999f) {
    euler.x = kHalfPI;
    euler.y = std::atan2(m.Get(0, 1), m.Get(0, 0));
    euler.z = 0.0f;
    unique = false;
  } else {
    // The wrap at the end turns this into about 4.712389.
    euler.x = -kHalfPI;
    euler.y = std::atan2(-m.Get(0, 1), m.Get(0, 0));
    euler.z = 0.0f;
    unique = false;
  }
  WrapEulerAnglesPositive(euler);
  return unique;
}

// Builds an orthonormal basis with z along forward; up need be neither unit length nor
// perpendicular. On failure m is left untouched.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f* m) {
  float length = Magnitude(forward);
  if (length < kLengthTolerance) return false;
  Vector3f z = forward / length;
  Vector3f x = Cross(up, z);
  float xLength = Magnitude(x);
  // Catches an up vector that is zero or parallel to forward, which leaves no sideways axis.
  if (xLength < kLengthTolerance) return false;
  x /= xLength;
  Vector3f y = Cross(z, x);
  // Written as a negated comparison so that a NaN length is rejected as well.
  if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 1e-6f)) return false;
  m->SetBasis(x, y, z);
  return true;
}
