#include "effects/LineStripBuilder.h"

#include <emmintrin.h>

#include <cmath>
#include <vector>

#include "geometry/AABB.h"

namespace {
inline ColorRGBA32 GradientAt(const ColorRGBA32* gradient, float t) {
  const unsigned k = static_cast<unsigned>(t * 262143.0f);
  const unsigned key = k >> 16;
  return Lerp(gradient[key], gradient[key + 1], static_cast<int>((k >> 8) & 255));
}
}  // namespace

ColorRGBA32 EvaluateGradient(const ColorRGBA32* gradient, float t) {
  return GradientAt(gradient, t);
}

void LineStripBuilder::Build(const Vector3f* points, int count) const {
  if (count < 2) return;
  // The transformed points, then each point's side offset and position along the strip, four
  // points at a time: every lane does the scalar steps in the same order (no contraction), so
  // the strip has the bits the one-point-at-a-time form gives.
  thread_local std::vector<float> scratch;
  const size_t n = static_cast<size_t>(count);
  scratch.resize(6 * n);
  float* qx = scratch.data();
  float* qy = qx + n;
  float* qz = qy + n;
  float* sxs = qz + n;
  float* sys = sxs + n;
  float* ts = sys + n;
  // A copy: the matrix is then not read again after every store into the scratch floats.
  const Matrix4x4f matrix = transform;
  for (size_t i = 0; i < n; ++i) {
    const Vector3f q = matrix.MultiplyPoint3(points[i]);
    qx[i] = q.x;
    qy[i] = q.y;
    qz[i] = q.z;
  }
  const float last = static_cast<float>(count - 1);
  const __m128 lastLanes = _mm_set1_ps(last);
  const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
  const __m128 start = _mm_set1_ps(startWidth), end = _mm_set1_ps(endWidth);
  size_t i = 0;
  // Lanes need the next point for their direction: the last point keeps the one before it.
  for (; i + 4 < n; i += 4) {
    const __m128 x = _mm_loadu_ps(qx + i), y = _mm_loadu_ps(qy + i), z = _mm_loadu_ps(qz + i);
    const __m128 dx = _mm_sub_ps(x, _mm_loadu_ps(qx + i + 1));
    const __m128 dy = _mm_sub_ps(y, _mm_loadu_ps(qy + i + 1));
    const __m128 dz = _mm_sub_ps(z, _mm_loadu_ps(qz + i + 1));
    const __m128i index =
        _mm_add_epi32(_mm_set1_epi32(static_cast<int>(i)), _mm_set_epi32(3, 2, 1, 0));
    const __m128 t = _mm_div_ps(_mm_cvtepi32_ps(index), lastLanes);
    const __m128 halfWidth =
        _mm_mul_ps(_mm_add_ps(_mm_mul_ps(start, _mm_sub_ps(one, t)), _mm_mul_ps(end, t)), half);
    __m128 sx = _mm_sub_ps(_mm_mul_ps(y, dz), _mm_mul_ps(z, dy));
    __m128 sy = _mm_sub_ps(_mm_mul_ps(z, dx), _mm_mul_ps(x, dz));
    const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(sx, sx), _mm_mul_ps(sy, sy)));
    const __m128 scale = _mm_div_ps(halfWidth, length);
    const __m128 scaled = _mm_cmpgt_ps(length, zero);
    sx = _mm_or_ps(_mm_and_ps(scaled, _mm_mul_ps(sx, scale)), _mm_andnot_ps(scaled, sx));
    sy = _mm_or_ps(_mm_and_ps(scaled, _mm_mul_ps(sy, scale)), _mm_andnot_ps(scaled, sy));
    _mm_storeu_ps(sxs + i, sx);
    _mm_storeu_ps(sys + i, sy);
    _mm_storeu_ps(ts + i, t);
  }
  for (; i < n; ++i) {
    const size_t from = i + 1 < n ? i : i - 1;
    const float dx = qx[from] - qx[from + 1], dy = qy[from] - qy[from + 1],
                dz = qz[from] - qz[from + 1];
    const float t = static_cast<float>(i) / last;
    const float halfWidth = (startWidth * (1.0f - t) + endWidth * t) * 0.5f;
    // The view ray through the point crossed with the direction, kept in the view plane.
    float sx = qy[i] * dz - qz[i] * dy;
    float sy = qz[i] * dx - qx[i] * dz;
    const float length = std::sqrt(sx * sx + sy * sy);
    if (length > 0.0f) {
      sx *= halfWidth / length;
      sy *= halfWidth / length;
    }
    sxs[i] = sx;
    sys[i] = sy;
    ts[i] = t;
  }
  const ColorRGBA32* keys = gradient;
  LineStripVertex* out = output;
  MinMaxAABB* box = bounds;
  for (i = 0; i < n; ++i) {
    const float t = ts[i];
    const ColorRGBA32 color =
        keys != nullptr ? GradientAt(keys, t) : ColorRGBA32(Lerp(startColor, endColor, t));
    LineStripVertex& a = out[2 * i];
    a.position = Vector3f(qx[i] - sxs[i], qy[i] - sys[i], qz[i]);
    a.color = color;
    a.uv = Vector2f(t, 1.0f);
    LineStripVertex& b = out[2 * i + 1];
    b.position = Vector3f(qx[i] + sxs[i], qy[i] + sys[i], qz[i]);
    b.color = color;
    b.uv = Vector2f(t, 0.0f);
    if (box != nullptr) box->Encapsulate(points[i]);
  }
}
