/*
 * Interpolates quaternions and converts them to and from Euler angles, axis and angle, and
 * matrices. Euler extraction and the from-to and look rotations go through a temporary Matrix3x3f,
 * which MatrixToEuler or MatrixToQuaternion then reads. Both QuaternionToMatrix overloads share
 * QuaternionToRotation, which relies on unit length. Lerp and MatrixToQuaternion normalise their
 * results, while Slerp's trigonometric branch does not.
 */
#include "math/Quaternionf.h"

#include "math/Matrix3x3f.h"
#include "math/Matrix4x4f.h"

Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t) {
  // q and −q are the same rotation, so negating b when the dot is negative picks the shorter arc.
  Quaternionf c = Dot(a, b) < 0.0f ? -b : b;
  Quaternionf r(a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t, a.z + (c.z - a.z) * t,
                a.w + (c.w - a.w) * t);
  return Normalize(r);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t) {
  float d = ((b.x * a.x + b.y * a.y) + b.z * a.z) + b.w * a.w;
  Quaternionf c = b;
  if (d < 0.0f) {
    c = -b;
    d = -d;
  }
  // Near a dot of 1, sin(angle) approaches 0 and the division loses accuracy, so close inputs use
  // Lerp. At d = 0.5 the angle is 60 degrees, and t = 0.5 weights both ends by sin 30 / sin 60,
  // about 0.577.
  if (d < 0.95f) {
    float angle = std::acos(d);
    float s = 1.0f / std::sin(angle);
    float wb = std::sin(angle * t);
    float wa = std::sin(angle * (1.0f - t));
    return Quaternionf((wa * a.x + wb * c.x) * s, (wa * a.y + wb * c.y) * s,
                       (wa * a.z + wb * c.z) * s, (wa * a.w + wb * c.w) * s);
  }
  return Lerp(a, c, t);
}

Quaternionf EulerToQuaternion(const Vector3f& euler) {
  float hx = euler.x * 0.5f, hy = euler.y * 0.5f, hz = euler.z * 0.5f;
  Quaternionf qx(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
  Quaternionf qy(0.0f, std::sin(hy), 0.0f, std::cos(hy));
  Quaternionf qz(0.0f, 0.0f, std::sin(hz), std::cos(hz));
  return (qy * qx) * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q) {
  Matrix3x3f m;
  QuaternionToMatrix(q, m);
  Vector3f euler;
  MatrixToEuler(m, euler);
  return euler;
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle) {
  float half = angle * 0.5f;
  float s = std::sin(half);
  return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to) {
  Matrix3x3f m;
  m.SetFromToRotation(from, to);
  Quaternionf q;
  MatrixToQuaternion(m, q);
  return q;
}

Quaternionf FromToQuaternionSafe(const Vector3f& lhs, const Vector3f& rhs) {
  float lhsLength = Magnitude(lhs);
  // Lengths are checked before dividing, so a near-zero vector never produces NaNs.
  if (lhsLength < kLengthTolerance) return Quaternionf::Identity();
  float rhsLength = Magnitude(rhs);
  if (rhsLength < kLengthTolerance) return Quaternionf::Identity();
  Vector3f from = lhs, to = rhs;
  from /= lhsLength;
  to /= rhsLength;
  return FromToQuaternion(from, to);
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* q) {
  Matrix3x3f m;
  if (!LookRotationToMatrix(forward, up, &m)) return false;
  MatrixToQuaternion(m, *q);
  return true;
}

namespace {

// The nine rotation values, in column-major 3x3 order.
void QuaternionToRotation(const Quaternionf& q, float r[9]) {
  // Doubling first turns terms such as 1 − 2(yy + zz) into plain sums of products.
  float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  r[0] = 1.0f - (yy + zz);
  r[1] = xy + wz;
  r[2] = xz - wy;
  r[3] = xy - wz;
  r[4] = 1.0f - (xx + zz);
  r[5] = yz + wx;
  r[6] = xz + wy;
  r[7] = yz - wx;
  r[8] = 1.0f - (xx + yy);
}

}  // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m) { QuaternionToRotation(q, m.m_Data); }

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m) {
  float r[9];
  // The 3x3 order has a stride of 3, so the values are spread into the 4x4 columns afterwards.
  QuaternionToRotation(q, r);
  float* d = m.m_Data;
  d[0] = r[0];
  d[1] = r[1];
  d[2] = r[2];
  d[3] = 0.0f;
  d[4] = r[3];
  d[5] = r[4];
  d[6] = r[5];
  d[7] = 0.0f;
  d[8] = r[6];
  d[9] = r[7];
  d[10] = r[8];
  d[11] = 0.0f;
  d[12] = 0.0f;
  d[13] = 0.0f;
  d[14] = 0.0f;
  d[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q) {
  float trace = (m.Get(0, 0) + m.Get(1, 1)) + m.Get(2, 2);
  // For a rotation the trace is 4w² − 1, so this branch has |w| above 0.5 and a divisor above 1.
  // Identity has trace 3, giving r = 2 and w = 1.
  if (trace > 0.0f) {
    float r = std::sqrt(trace + 1.0f);
    q.w = 0.5f * r;
    r = 0.5f / r;
    q.x = (m.Get(2, 1) - m.Get(1, 2)) * r;
    q.y = (m.Get(0, 2) - m.Get(2, 0)) * r;
    q.z = (m.Get(1, 0) - m.Get(0, 1)) * r;
  } else {
    static const int kNext[3] = {1, 2, 0};
    // Picks the largest diagonal element, so the root stays well away from 0; j and k follow i
    // cyclically. A half turn about x has diagonal (1, −1, −1), so i = 0, r = 2 and v[0] = 1.
    int i = m.Get(0, 0) < m.Get(1, 1) ? 1 : 0;
    if (m.Get(2, 2) > m.Get(i, i)) i = 2;
    int j = kNext[i];
    int k = kNext[j];
    float r = std::sqrt(((m.Get(i, i) - m.Get(j, j)) - m.Get(k, k)) + 1.0f);
    float v[3];
    v[i] = 0.5f * r;
    r = 0.5f / r;
    q.w = (m.Get(k, j) - m.Get(j, k)) * r;
    v[j] = (m.Get(j, i) + m.Get(i, j)) * r;
    v[k] = (m.Get(k, i) + m.Get(i, k)) * r;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
  }
  q = Normalize(q);
}

Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v) {
  Matrix3x3f m;
  QuaternionToMatrix(q, m);
  return m.MultiplyPoint3(v);
}
