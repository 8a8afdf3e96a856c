#include "effects/LineStripBuilder.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/AABB.h"

namespace {
inline ColorRGBA32 GradientAt(const ColorRGBA32* gradient, float t) {
  const unsigned k = static_cast<unsigned>(t * 262143.0f);
  const unsigned key = k >> 16;
  return Lerp(gradient[key], gradient[key + 1], static_cast<int>((k >> 8) & 255));
}

// GradientAt for four positions 0 <= t <= 1 at once, as four packed colours. Only the low byte
// of each channel's x + ((y - x) * f >> 8) is kept, and that byte is the same whether the
// product is taken in 16 or 32 bits.
inline __m128i GradientAt4(const ColorRGBA32* gradient, __m128 t) {
  alignas(16) int k[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(k),
                  _mm_cvttps_epi32(_mm_mul_ps(t, _mm_set1_ps(262143.0f))));
  const ColorRGBA32* from[4] = {gradient + (k[0] >> 16), gradient + (k[1] >> 16),
                                gradient + (k[2] >> 16), gradient + (k[3] >> 16)};
  const __m128i x = _mm_set_epi32(
      static_cast<int>(from[3][0].GetUInt32()), static_cast<int>(from[2][0].GetUInt32()),
      static_cast<int>(from[1][0].GetUInt32()), static_cast<int>(from[0][0].GetUInt32()));
  const __m128i y = _mm_set_epi32(
      static_cast<int>(from[3][1].GetUInt32()), static_cast<int>(from[2][1].GetUInt32()),
      static_cast<int>(from[1][1].GetUInt32()), static_cast<int>(from[0][1].GetUInt32()));
  // The blend factor (k >> 8) & 255 of each lane, in all four 16-bit channels of its colour.
  __m128i f = _mm_and_si128(_mm_srli_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(k)), 8),
                            _mm_set1_epi32(255));
  f = _mm_or_si128(f, _mm_slli_epi32(f, 16));
  const __m128i fLow = _mm_unpacklo_epi32(f, f), fHigh = _mm_unpackhi_epi32(f, f);
  const __m128i zero = _mm_setzero_si128(), bytes = _mm_set1_epi16(255);
  auto blend = [&](__m128i xs, __m128i ys, __m128i fs) {
    const __m128i step = _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(ys, xs), fs), 8);
    return _mm_and_si128(_mm_add_epi16(xs, step), bytes);
  };
  const __m128i low = blend(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), fLow);
  const __m128i high = blend(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), fHigh);
  return _mm_packus_epi16(low, high);
}

// Writes the two vertices of four points: lanes of x, y, z, side offsets, colours and t.
inline void WriteVertices4(LineStripVertex* out, __m128 x, __m128 y, __m128 z, __m128 sx, __m128 sy,
                           __m128i colors, __m128 t) {
  __m128 ax = _mm_sub_ps(x, sx), ay = _mm_sub_ps(y, sy), az = z;
  __m128 ac = _mm_castsi128_ps(colors);
  __m128 bx = _mm_add_ps(x, sx), by = _mm_add_ps(y, sy), bz = z, bc = ac;
  _MM_TRANSPOSE4_PS(ax, ay, az, ac);
  _MM_TRANSPOSE4_PS(bx, by, bz, bc);
  const __m128 sides[2][4] = {{ax, ay, az, ac}, {bx, by, bz, bc}};
  alignas(16) float ts[4];
  _mm_store_ps(ts, t);
  for (int lane = 0; lane < 4; ++lane) {
    float* a = reinterpret_cast<float*>(out + 2 * lane);
    float* b = reinterpret_cast<float*>(out + 2 * lane + 1);
    _mm_storeu_ps(a, sides[0][lane]);  // position, then colour
    a[4] = ts[lane];
    a[5] = 1.0f;
    _mm_storeu_ps(b, sides[1][lane]);
    b[4] = ts[lane];
    b[5] = 0.0f;
  }
}
// Points i .. i + 3 as lanes of x, y and z.
inline void LoadPoints4(const Vector3f* points, __m128* x, __m128* y, __m128* z) {
  *x = _mm_setr_ps(points[0].x, points[1].x, points[2].x, points[3].x);
  *y = _mm_setr_ps(points[0].y, points[1].y, points[2].y, points[3].y);
  *z = _mm_setr_ps(points[0].z, points[1].z, points[2].z, points[3].z);
}

inline float MinOfLanes(__m128 v) {
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, v);
  return std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
}
inline float MaxOfLanes(__m128 v) {
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, v);
  return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

// box.Encapsulate of every point in order. Four lanes take every fourth point: without a NaN
// point and without a zero bound (where +0 and -0 compare equal and the later one wins) the
// order cannot show in the result; otherwise the points are taken one by one.
void EncapsulateAll(MinMaxAABB& box, const Vector3f* points, size_t n) {
  __m128 minX = _mm_set1_ps(box.m_Min.x), minY = _mm_set1_ps(box.m_Min.y),
         minZ = _mm_set1_ps(box.m_Min.z);
  __m128 maxX = _mm_set1_ps(box.m_Max.x), maxY = _mm_set1_ps(box.m_Max.y),
         maxZ = _mm_set1_ps(box.m_Max.z);
  __m128 unordered = _mm_setzero_ps();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128 x, y, z;
    LoadPoints4(points + i, &x, &y, &z);
    // Lane by lane the rule of Min and Max: the bound stays only while it is strictly beyond.
    minX = _mm_min_ps(minX, x);
    minY = _mm_min_ps(minY, y);
    minZ = _mm_min_ps(minZ, z);
    maxX = _mm_max_ps(maxX, x);
    maxY = _mm_max_ps(maxY, y);
    maxZ = _mm_max_ps(maxZ, z);
    unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(_mm_add_ps(x, y), z));
  }
  MinMaxAABB grown(Vector3f(MinOfLanes(minX), MinOfLanes(minY), MinOfLanes(minZ)),
                   Vector3f(MaxOfLanes(maxX), MaxOfLanes(maxY), MaxOfLanes(maxZ)));
  bool exact = _mm_movemask_ps(unordered) == 0;
  for (; i < n; ++i) {
    const Vector3f& p = points[i];
    exact = exact && p.x == p.x && p.y == p.y && p.z == p.z;
    grown.Encapsulate(p);
  }
  const Vector3f& lo = grown.m_Min;
  const Vector3f& hi = grown.m_Max;
  exact = exact && lo.x != 0.0f && lo.y != 0.0f && lo.z != 0.0f && hi.x != 0.0f && hi.y != 0.0f &&
          hi.z != 0.0f;
  if (exact) {
    box = grown;
    return;
  }
  for (i = 0; i < n; ++i) box.Encapsulate(points[i]);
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
  // Four points at a time, each lane in MultiplyPoint3's order of operations.
  const __m128 m0 = _mm_set1_ps(matrix.m_Data[0]), m1 = _mm_set1_ps(matrix.m_Data[1]),
               m2 = _mm_set1_ps(matrix.m_Data[2]), m4 = _mm_set1_ps(matrix.m_Data[4]),
               m5 = _mm_set1_ps(matrix.m_Data[5]), m6 = _mm_set1_ps(matrix.m_Data[6]),
               m8 = _mm_set1_ps(matrix.m_Data[8]), m9 = _mm_set1_ps(matrix.m_Data[9]),
               m10 = _mm_set1_ps(matrix.m_Data[10]), m12 = _mm_set1_ps(matrix.m_Data[12]),
               m13 = _mm_set1_ps(matrix.m_Data[13]), m14 = _mm_set1_ps(matrix.m_Data[14]);
  size_t p = 0;
  for (; p + 4 <= n; p += 4) {
    __m128 x, y, z;
    LoadPoints4(points + p, &x, &y, &z);
    auto row = [&](__m128 a, __m128 b, __m128 c, __m128 d) {
      return _mm_add_ps(
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, x), _mm_mul_ps(b, y)), _mm_mul_ps(c, z)), d);
    };
    _mm_storeu_ps(qx + p, row(m0, m4, m8, m12));
    _mm_storeu_ps(qy + p, row(m1, m5, m9, m13));
    _mm_storeu_ps(qz + p, row(m2, m6, m10, m14));
  }
  for (; p < n; ++p) {
    const Vector3f q = matrix.MultiplyPoint3(points[p]);
    qx[p] = q.x;
    qy[p] = q.y;
    qz[p] = q.z;
  }
  const float last = static_cast<float>(count - 1);
  const __m128 lastLanes = _mm_set1_ps(last);
  const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
  const __m128 start = _mm_set1_ps(startWidth), end = _mm_set1_ps(endWidth);
  const ColorRGBA32* keys = gradient;
  LineStripVertex* out = output;
  size_t i = 0;
  // Lanes need the next point for their direction: the last point keeps the one before it. With
  // a gradient the four points' vertices are written here; without, the colour pass below
  // writes them.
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
    if (keys != nullptr) {
      WriteVertices4(out + 2 * i, x, y, z, sx, sy, GradientAt4(keys, t), t);
    } else {
      _mm_storeu_ps(sxs + i, sx);
      _mm_storeu_ps(sys + i, sy);
      _mm_storeu_ps(ts + i, t);
    }
  }
  const size_t firstScalar = keys != nullptr ? i : 0;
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
  for (i = firstScalar; i < n; ++i) {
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
  }
  if (bounds != nullptr) {
    MinMaxAABB box = *bounds;
    EncapsulateAll(box, points, n);
    *bounds = box;
  }
}
