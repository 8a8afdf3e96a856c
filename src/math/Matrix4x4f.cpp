/*
 * Builds, composes, inverts and applies column-major 4x4 transforms. The rotation builders let
 * QuaternionToMatrix overwrite the whole matrix and then adjust columns in place, so scale and
 * translation have to follow it. There are two inversions: a general elimination that reads all
 * sixteen elements, and an affine one that skips the bottom row; both zero the output and return
 * false when they fail. The strided array transforms run through one SSE2 kernel, or through
 * scalar loops when SSE2 is not available.
 */
#include "math/Matrix4x4f.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "math/VectorKernels.h"

Matrix4x4f::Matrix4x4f(const float data[16]) { std::memcpy(m_Data, data, sizeof(m_Data)); }

// Widens the column stride from 3 to 4, so source index r + 3c lands at r + 4c: s[5], row 2 of
// column 1, goes to element 6.
Matrix4x4f::Matrix4x4f(const Matrix3x3f& m) {
  const float* s = m.m_Data;
  m_Data[0] = s[0];
  m_Data[1] = s[1];
  m_Data[2] = s[2];
  m_Data[3] = 0.0f;
  m_Data[4] = s[3];
  m_Data[5] = s[4];
  m_Data[6] = s[5];
  m_Data[7] = 0.0f;
  m_Data[8] = s[6];
  m_Data[9] = s[7];
  m_Data[10] = s[8];
  m_Data[11] = 0.0f;
  m_Data[12] = 0.0f;
  m_Data[13] = 0.0f;
  m_Data[14] = 0.0f;
  m_Data[15] = 1.0f;
}

Matrix4x4f& Matrix4x4f::SetIdentity() {
  // One copy of the constant: the devices set texture matrices to identity on every draw.
  static constexpr float kIdentityData[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(m_Data, kIdentityData, sizeof m_Data);
  return *this;
}

Matrix4x4f& Matrix4x4f::SetZero() {
  for (float& v : m_Data) v = 0.0f;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v) {
  SetIdentity();
  SetPosition(v);
  return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& v) {
  SetIdentity();
  m_Data[0] = v.x;
  m_Data[5] = v.y;
  m_Data[10] = v.z;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q) {
  QuaternionToMatrix(q, *this);
  // Has to come after QuaternionToMatrix, which zeroes elements 12 to 14.
  SetPosition(pos);
  return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& scale) {
  QuaternionToMatrix(q, *this);
  // Scaling whole columns multiplies by S on the right, so scale acts along the axes before
  // rotation. A scale of (2, 1, 1) doubles elements 0 to 2 only. Element 3 of each column is
  // already 0 and needs no scaling.
  m_Data[0] *= scale.x;
  m_Data[1] *= scale.x;
  m_Data[2] *= scale.x;
  m_Data[4] *= scale.y;
  m_Data[5] *= scale.y;
  m_Data[6] *= scale.y;
  m_Data[8] *= scale.z;
  m_Data[9] *= scale.z;
  m_Data[10] *= scale.z;
  SetPosition(pos);
  return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q) {
  // (T · R)⁻¹ is R⁻¹ · T(−pos), and Translate multiplies on the right, so −pos ends up rotated by
  // R⁻¹. For a quarter turn about z and pos (1, 0, 0) the resulting translation is (0, 1, 0).
  QuaternionToMatrix(Inverse(q), *this);
  Translate(-pos);
  return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v) {
  // The new last column is this · (v, 1). Each row reads only its own elements, so updating in
  // place is sound, and including row 3 keeps the result right for projective matrices.
  for (int i = 0; i < 4; ++i)
    m_Data[12 + i] =
        ((m_Data[i] * v.x + m_Data[4 + i] * v.y) + m_Data[8 + i] * v.z) + m_Data[12 + i];
  return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v) {
  // The translation column is left alone because v is applied before this matrix's own
  // translation.
  for (int i = 0; i < 4; ++i) {
    m_Data[i] *= v.x;
    m_Data[4 + i] *= v.y;
    m_Data[8 + i] *= v.z;
  }
  return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b) {
  // Each input element contributes to four results, so the product is built apart from its
  // operands and copied back; this also covers b being this.
  Matrix4x4f product;
  MultiplyMatrices4x4(this, &b, &product);
  CopyMatrix(&product, this);
  return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear,
                                 float zFar) {
  SetIdentity();
  // Each extent is a divisor, so the two bounds of a pair must differ. With left 0 and right 10,
  // element 0 is 0.2 and element 12 is −1, taking x = 0 to −1 and x = 10 to 1. In z, −zNear goes
  // to −1 and −zFar to 1.
  float width = right - left, height = top - bottom, depth = zFar - zNear;
  m_Data[0] = 2.0f / width;
  m_Data[12] = -(right + left) / width;
  m_Data[5] = 2.0f / height;
  m_Data[13] = -(top + bottom) / height;
  m_Data[10] = -2.0f / depth;
  m_Data[14] = -(zFar + zNear) / depth;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar) {
  float angle = Deg2Rad(fovy * 0.5f);
  float cotangent = std::cos(angle) / std::sin(angle);
  SetPerspectiveCotan(cotangent, zNear, zFar);
  // SetPerspectiveCotan rewrites the whole matrix, so the aspect correction must follow it. A fovy
  // of 90 gives a cotangent of 1, and an aspect of 2 then halves x.
  m_Data[0] = cotangent / aspect;
  return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar) {
  SetZero();
  // Negative when zFar exceeds zNear. For 1 and 3, elements 10 and 14 become −2 and −3; with
  // element 11 making w = −z, z = −1 projects to −1 / 1 = −1 and z = −3 to 3 / 3 = 1.
  float deltaZ = zNear - zFar;
  m_Data[0] = cotangent;
  m_Data[5] = cotangent;
  m_Data[10] = (zFar + zNear) / deltaZ;
  m_Data[11] = -1.0f;
  m_Data[14] = ((zNear + zNear) * zFar) / deltaZ;
  return *this;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const {
  const float* m = m_Data;
  float w = ((m[3] * p.x + m[7] * p.y) + m[11] * p.z) + m[15];
  // Only the size of w is tested, so a point with negative w is still divided and reported as
  // true; a NaN w fails the comparison and gives the zero point.
  if (std::fabs(w) > 1e-7f) {
    // The point is fully transformed before out is written, so out may be the same object as p.
    Vector3f r = MultiplyPoint3(p);
    out = Vector3f(r.x / w, r.y / w, r.z / w);
    return true;
  }
  out = Vector3f::kZero;
  return false;
}

void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) {
  // Elements of a and b are read again after parts of out have been written, which is why out must
  // be a separate matrix.
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c)
      out.Get(i, c) =
          (a.Get(i, 0) * b.Get(0, c) + a.Get(i, 1) * b.Get(1, c)) + a.Get(i, 2) * b.Get(2, c);
    // b's implied bottom-right 1 carries a's translation through unchanged.
    out.Get(i, 3) =
        ((a.Get(i, 0) * b.Get(0, 3) + a.Get(i, 1) * b.Get(1, 3)) + a.Get(i, 2) * b.Get(2, 3)) +
        a.Get(i, 3);
  }
  out.m_Data[3] = 0.0f;
  out.m_Data[7] = 0.0f;
  out.m_Data[11] = 0.0f;
  out.m_Data[15] = 1.0f;
}

void TransposeMatrix4x4(Matrix4x4f& m) {
  float* d = m.m_Data;
  // Swaps the six pairs mirrored across the diagonal, index r + 4c with c + 4r.
  std::swap(d[1], d[4]);
  std::swap(d[2], d[8]);
  std::swap(d[3], d[12]);
  std::swap(d[6], d[9]);
  std::swap(d[7], d[13]);
  std::swap(d[11], d[14]);
}

bool InvertMatrix4x4(const float* in, float* out) {
  // Each row holds a matrix row followed by the matching identity row. Working on this copy is
  // what lets in and out be the same array.
  float rows[4][8];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      rows[i][j] = in[i + 4 * j];
      rows[i][4 + j] = i == j ? 1.0f : 0.0f;
    }
  }
  // Pivoting exchanges these pointers, not the stored floats, so r0 to r3 always name the rows in
  // pivot order.
  float* r0 = rows[0];
  float* r1 = rows[1];
  float* r2 = rows[2];
  float* r3 = rows[3];

  auto singular = [out]() {
    for (int i = 0; i < 16; ++i) out[i] = 0.0f;
    return false;
  };

  // Column 0.
  if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
  // Comparing neighbours from the bottom up carries the row with the largest column 0 magnitude
  // into r0.
  if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
  if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
  if (r0[0] == 0.0f) return singular();
  float m1 = r1[0] / r0[0], m2 = r2[0] / r0[0], m3 = r3[0] / r0[0];
  // Starts at 1 because the entries below the pivot are never read again; they are not cleared.
  for (int c = 1; c < 4; ++c) {
    float s = r0[c];
    r1[c] -= m1 * s;
    r2[c] -= m2 * s;
    r3[c] -= m3 * s;
  }
  for (int c = 4; c < 8; ++c) {
    float s = r0[c];
    // r0's right half is still a plain identity row here, so three of its four columns are
    // skipped.
    if (s != 0.0f) {
      r1[c] -= m1 * s;
      r2[c] -= m2 * s;
      r3[c] -= m3 * s;
    }
  }

  // Column 1.
  if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
  // r0 is settled and takes no further part in pivoting; only the lower three rows compete.
  if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
  if (r1[1] == 0.0f) return singular();
  m2 = r2[1] / r1[1];
  m3 = r3[1] / r1[1];
  for (int c = 2; c < 4; ++c) {
    float s = r1[c];
    r2[c] -= m2 * s;
    r3[c] -= m3 * s;
  }
  for (int c = 4; c < 8; ++c) {
    float s = r1[c];
    if (s != 0.0f) {
      r2[c] -= m2 * s;
      r3[c] -= m3 * s;
    }
  }

  // Column 2.
  if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
  if (r2[2] == 0.0f) return singular();
  m3 = r3[2] / r2[2];
  for (int c = 3; c < 8; ++c) r3[c] -= m3 * r2[c];

  // No row is left to exchange, so a zero here means the matrix has no inverse.
  if (r3[3] == 0.0f) return singular();

  // Back-substitution, one line at a time over all four right-hand columns.
  float s = 1.0f / r3[3];
  // Solves upwards: each row is finished before it is subtracted from those above it. Only the
  // right halves change; the left entries are just read as coefficients.
  for (int c = 4; c < 8; ++c) r3[c] *= s;
  float m0;
  m2 = r2[3];
  s = 1.0f / r2[2];
  for (int c = 4; c < 8; ++c) r2[c] = s * (r2[c] - r3[c] * m2);
  m1 = r1[3];
  for (int c = 4; c < 8; ++c) r1[c] -= r3[c] * m1;
  m0 = r0[3];
  for (int c = 4; c < 8; ++c) r0[c] -= r3[c] * m0;
  m1 = r1[2];
  s = 1.0f / r1[1];
  for (int c = 4; c < 8; ++c) r1[c] = s * (r1[c] - r2[c] * m1);
  m0 = r0[2];
  for (int c = 4; c < 8; ++c) r0[c] -= r2[c] * m0;
  m0 = r0[1];
  s = 1.0f / r0[0];
  for (int c = 4; c < 8; ++c) r0[c] = s * (r0[c] - r1[c] * m0);

  // In pivot order, row i's right half is row i of the inverse; the exchanges are already
  // reflected in the identity columns.
  const float* finalRows[4] = {r0, r1, r2, r3};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[i + 4 * j] = finalRows[i][4 + j];
  return true;
}

bool InvertAffineMatrix4x4(const float* in, float* out) {
  // The six signed products of the upper 3x3 determinant. Summing positive and negative terms
  // separately leaves the cancellation to the single addition pos + neg.
  float terms[6] = {
      (in[0] * in[5]) * in[10],   (in[1] * in[6]) * in[8],     (in[2] * in[4]) * in[9],
      in[8] * (-(in[2] * in[5])), in[10] * (-(in[1] * in[4])), in[9] * (-(in[0] * in[6])),
  };
  float pos = 0.0f, neg = 0.0f;
  for (float t : terms) {
    if (t >= 0.0f)
      pos += t;
    else
      neg += t;
  }
  float det = pos + neg;
  // Rejects |det| below about 3.2e-13. A uniform scale of 1e-4 has determinant 1e-12 and passes;
  // 1e-5 has 1e-15 and fails.
  if (static_cast<double>(det * det) < 1e-25) {
    for (int i = 0; i < 16; ++i) out[i] = 0.0f;
    return false;
  }
  float i = 1.0f / det;
  // Transposed cofactors over the determinant. in is still read while out is being filled, so the
  // two cannot overlap.
  out[0] = (in[5] * in[10] - in[6] * in[9]) * i;
  out[4] = -((in[4] * in[10] - in[6] * in[8]) * i);
  out[8] = (in[4] * in[9] - in[5] * in[8]) * i;
  out[1] = -((in[1] * in[10] - in[2] * in[9]) * i);
  out[5] = (in[0] * in[10] - in[2] * in[8]) * i;
  out[9] = -((in[0] * in[9] - in[1] * in[8]) * i);
  out[2] = (in[1] * in[6] - in[2] * in[5]) * i;
  out[6] = -((in[0] * in[6] - in[2] * in[4]) * i);
  out[10] = (in[0] * in[5] - in[1] * in[4]) * i;
  // The translation is −(inverse 3x3 · t) and reads the elements just written, so it must come
  // after them. A scale of 2 with x translation 6 gives 0.5 and −3.
  out[12] = -((in[12] * out[0] + in[13] * out[4]) + in[14] * out[8]);
  out[13] = -((in[12] * out[1] + in[13] * out[5]) + in[14] * out[9]);
  out[14] = -((in[12] * out[2] + in[13] * out[6]) + in[14] * out[10]);
  out[3] = 0.0f;
  out[7] = 0.0f;
  out[11] = 0.0f;
  out[15] = 1.0f;
  return true;
}

namespace {

// Called only by the scalar fallback, so builds with SSE2 leave it unused.
[[maybe_unused]] inline Vector3f Multiply3x3(const float* m, const Vector3f& p) {
  return Vector3f((m[0] * p.x + m[4] * p.y) + m[8] * p.z, (m[1] * p.x + m[5] * p.y) + m[9] * p.z,
                  (m[2] * p.x + m[6] * p.y) + m[10] * p.z);
}

template <class T>
inline T* Advance(T* p, size_t bytes) {
  using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
  // Stepping in bytes lets points sit inside larger records whose size is not a multiple of
  // Vector3f.
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + bytes);
}

}  // namespace

#if defined(__SSE2__)
// Lane r of each column is row r: the row formulas four lanes at a time, separate multiplies and
// adds, so the bits equal the scalar form.
template <bool kTranslate>
inline void TransformPointsSSE(const Matrix4x4f& m, const Vector3f* in, size_t inStride,
                               Vector3f* out, size_t outStride, int count) {
  // Unaligned loads, since Matrix4x4f declares no alignment beyond that of float.
  __m128 c0 = _mm_loadu_ps(m.m_Data), c1 = _mm_loadu_ps(m.m_Data + 4),
         c2 = _mm_loadu_ps(m.m_Data + 8);
  __m128 c3 = _mm_loadu_ps(m.m_Data + 12);
  for (int i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride)) {
    __m128 r = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(in->x)), _mm_mul_ps(c1, _mm_set1_ps(in->y))),
        _mm_mul_ps(c2, _mm_set1_ps(in->z)));
    if (kTranslate) r = _mm_add_ps(r, c3);
    float* o = out->GetPtr();
    // Stores two lanes, then the third by itself, so exactly 12 bytes are written and whatever
    // follows each output point survives. The input point is read in full first, so transforming
    // in place with equal strides works.
    _mm_storel_pi(reinterpret_cast<__m64*>(o), r);
    _mm_store_ss(o + 2, _mm_movehl_ps(r, r));
  }
}
#endif

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count) {
  TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, int count) {
#if defined(__SSE2__)
  // Without translation the fourth column is ignored, as directions need.
  TransformPointsSSE<false>(m, in, inStride, out, outStride, count);
#else
  for (int i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride))
    *out = Multiply3x3(m.m_Data, *in);
#endif
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, int count) {
#if defined(__SSE2__)
  TransformPointsSSE<true>(m, in, inStride, out, outStride, count);
#else
  for (int i = 0; i < count; ++i, in = Advance(in, inStride), out = Advance(out, outStride))
    *out = m.MultiplyPoint3(*in);
#endif
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon) {
  // The negated test makes a NaN difference count as unequal.
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon)) return false;
  return true;
}
