/*
 * Runs matrix and vertex arithmetic through templates that fix the vertex layout at compile time,
 * so the inner loops carry no layout branches. A small four-lane type hides whether SSE2 or plain
 * floats do the work. Skinning blends a matrix per vertex from the palette and keeps the input
 * layout, while the transform kernels apply one matrix and pack their output. Callers reach both
 * families through function tables whose entry order is part of the contract with the index
 * arithmetic.
 */
#include "math/VectorKernels.h"

#include <cstring>

void CopyMatrix(const float* source, float* destination) {
  // memmove, unlike memcpy, allows the two ranges to overlap.
  std::memmove(destination, source, 16 * sizeof(float));
}

void TransposeMatrix(const float* source, float* destination) {
  // The temporary lets source and destination be the same matrix; writing directly would overwrite
  // elements still to be read. For c = 0, r = 1, t[1] takes source[4].
  float t[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) t[4 * c + r] = source[4 * r + c];
  std::memcpy(destination, t, sizeof(t));
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count) {
  // Each product is finished before the next pair is read, so out may be a or b itself, but not an
  // array shifted so that out[i] overwrites a later input.
  for (int i = 0; i < count; ++i) MultiplyMatrices4x4(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a,
                                    const Matrix4x4f* b, Matrix4x4f* out, int count) {
  for (int i = 0; i < count; ++i) {
    // Forming a · b first fixes the rounding; (base · a) · b could differ in the last bits. base
    // is read again on each pass, so out must not contain it.
    float t[16];
    MultiplyMatrices4x4(a[i].m_Data, b[i].m_Data, t);
    MultiplyMatrices4x4(base->m_Data, t, out[i].m_Data);
  }
}

namespace {

// Four lanes of floats; each lane is computed exactly as the scalar formula (separate IEEE
// multiplies and adds), so the SSE and the plain form give the same bits.
#if defined(__SSE2__)
struct Lanes {
  __m128 v;
};
// Reads four floats from an address that needs no 16-byte alignment.
inline Lanes Load(const float* p) { return {_mm_loadu_ps(p)}; }
inline Lanes Splat(float f) { return {_mm_set1_ps(f)}; }
inline Lanes operator*(Lanes a, Lanes b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Lanes operator+(Lanes a, Lanes b) { return {_mm_add_ps(a.v, b.v)}; }
// Stores lanes 0 to 2 only.
inline void Store3(float* p, Lanes a) {
  // Writes lanes 0 and 1; the next line moves lane 2 down and stores it alone. A full four-lane
  // store would overwrite the float after the triple, or run past the end of the buffer at the
  // last vertex.
  _mm_storel_pi(reinterpret_cast<__m64*>(p), a.v);
  _mm_store_ss(p + 2, _mm_movehl_ps(a.v, a.v));
}
#else
struct Lanes {
  float v[4];
};
inline Lanes Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline Lanes Splat(float f) { return {{f, f, f, f}}; }
inline Lanes operator*(Lanes a, Lanes b) {
  return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Lanes operator+(Lanes a, Lanes b) {
  return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
// Writes exactly three floats, as the SSE2 form does, because callers place other data right after
// them.
inline void Store3(float* p, Lanes a) { p[0] = a.v[0], p[1] = a.v[1], p[2] = a.v[2]; }
#endif

// The four columns of a matrix; lane r of column c is element (r, c).
struct Columns {
  Lanes c0, c1, c2, c3;
};
// Matrices are column-major: element (r, c) is at m[4c + r], so the translation is in c3.
inline Columns LoadColumns(const float* m) {
  return {Load(m), Load(m + 4), Load(m + 8), Load(m + 12)};
}

// Each value names the richest channel present: kTangents includes normals as well as positions.
enum Channels { kPositions, kNormals, kTangents };

// Maps a bone count to its stored record. There is no general definition, so a count other than 1,
// 2 or 4 fails to compile.
template <int kBones>
struct InfluenceRecord;
template <>
struct InfluenceRecord<1> {
  using Type = int32_t;
};
template <>
struct InfluenceRecord<2> {
  using Type = BoneInfluence2;
};
template <>
struct InfluenceRecord<4> {
  using Type = BoneInfluence;
};

// The blended bone matrix of one vertex, element by element: B[e] = p0[e]·w0 + p1[e]·w1, and
// ((p0[e]·w0 + p1[e]·w1) + p2[e]·w2) + p3[e]·w3 for four bones.
inline Columns BlendBones(const Matrix4x4f* palette, const int32_t* influence) {
  // One-bone records carry no weight; the palette matrix is used as it stands.
  return LoadColumns(palette[*influence].m_Data);
}
inline Columns BlendBones(const Matrix4x4f* palette, const BoneInfluence2* influence) {
  Columns m0 = LoadColumns(palette[influence->boneIndex[0]].m_Data);
  Columns m1 = LoadColumns(palette[influence->boneIndex[1]].m_Data);
  // Weights are used as stored, without normalizing, so they should add up to 1. With 0.75 and
  // 0.25, elements 4 and 8 blend to 3 + 2 = 5.
  Lanes w0 = Splat(influence->weight[0]), w1 = Splat(influence->weight[1]);
  return {m0.c0 * w0 + m1.c0 * w1, m0.c1 * w0 + m1.c1 * w1, m0.c2 * w0 + m1.c2 * w1,
          m0.c3 * w0 + m1.c3 * w1};
}
inline Columns BlendBones(const Matrix4x4f* palette, const BoneInfluence* influence) {
  Columns m0 = LoadColumns(palette[influence->boneIndex[0]].m_Data);
  Columns m1 = LoadColumns(palette[influence->boneIndex[1]].m_Data);
  Columns m2 = LoadColumns(palette[influence->boneIndex[2]].m_Data);
  Columns m3 = LoadColumns(palette[influence->boneIndex[3]].m_Data);
  Lanes w0 = Splat(influence->weight[0]), w1 = Splat(influence->weight[1]);
  Lanes w2 = Splat(influence->weight[2]), w3 = Splat(influence->weight[3]);
  // The nesting fixes the order of the sums; regrouping them, say in pairs, could change the last
  // bits.
  return {((m0.c0 * w0 + m1.c0 * w1) + m2.c0 * w2) + m3.c0 * w3,
          ((m0.c1 * w0 + m1.c1 * w1) + m2.c1 * w2) + m3.c1 * w3,
          ((m0.c2 * w0 + m1.c2 * w1) + m2.c2 * w2) + m3.c2 * w3,
          ((m0.c3 * w0 + m1.c3 * w1) + m2.c3 * w2) + m3.c3 * w3};
}

// (m(r,0)·x + m(r,1)·y) + m(r,2)·z for rows 0 to 2.
inline Lanes TransformDirection(const Columns& m, const float* in) {
  // The translation column is left out, since directions must not move with the object. The result
  // is not renormalized, so a scaling matrix also scales normals and tangents.
  return (m.c0 * Splat(in[0]) + m.c1 * Splat(in[1])) + m.c2 * Splat(in[2]);
}

template <int kBones, Channels kChannels, int kCopied>
void SkinVertices(const Matrix4x4f* palette, const void* input, const void* inputEnd,
                  const void* influences, void* output) {
  // Tangent layouts pass this test too, so a normal is processed whenever a tangent is.
  constexpr bool kHasNormal = kChannels != kPositions;
  constexpr bool kHasTangent = kChannels == kTangents;
  // Counted in floats: normals with 2 copied floats make 3 + 3 + 2 = 8, or 32 bytes, and tangents
  // with 4 make 14, or 56 bytes. GetSkinVerticesStride must agree.
  constexpr int kStride = 3 + (kHasNormal ? 3 : 0) + kCopied + (kHasTangent ? 4 : 0);
  // The one-bone position-only members sum translation and z first.
  constexpr bool kTranslationFirst = kBones == 1 && kChannels == kPositions;
  using Influence = typename InfluenceRecord<kBones>::Type;

  const float* in = static_cast<const float*>(input);
  const float* end = static_cast<const float*>(inputEnd);
  const Influence* influence = static_cast<const Influence*>(influences);
  float* out = static_cast<float*>(output);
  // Each vertex is read, computed and written before the next one is touched.
  for (; in < end; in += kStride, out += kStride, ++influence) {
    Columns b = BlendBones(palette, influence);
    Lanes x = Splat(in[0]), y = Splat(in[1]), z = Splat(in[2]);
    // The two branches are equal algebraically, but float addition is not associative, so merging
    // them would change result bits.
    if constexpr (kTranslationFirst)
      Store3(out, (b.c2 * z + b.c3) + (b.c0 * x + b.c1 * y));
    else
      Store3(out, ((b.c0 * x + b.c1 * y) + b.c2 * z) + b.c3);
    // Offset in floats, stepping through the record in storage order: position, normal, copied
    // floats, tangent.
    int offset = 3;
    if constexpr (kHasNormal) {
      Store3(out + offset, TransformDirection(b, in + offset));
      offset += 3;
    }
    std::memcpy(out + offset, in + offset, kCopied * sizeof(float));
    offset += kCopied;
    if constexpr (kHasTangent) {
      Store3(out + offset, TransformDirection(b, in + offset));
      // The tangent's fourth float is not part of its direction, so it passes through unblended.
      std::memcpy(out + offset + 3, in + offset + 3, sizeof(float));
    }
  }
}

// Entry order is normals, positions, tangents, each with 2 and then 4 copied floats. The member
// arithmetic in GetSkinVerticesFunc and the stride list depend on it.
template <int kBones>
constexpr SkinVerticesFunc kMembers[6] = {
    SkinVertices<kBones, kNormals, 2>,   SkinVertices<kBones, kNormals, 4>,
    SkinVertices<kBones, kPositions, 2>, SkinVertices<kBones, kPositions, 4>,
    SkinVertices<kBones, kTangents, 2>,  SkinVertices<kBones, kTangents, 4>,
};

template <int kGroup, int kCopied>
void TransformVertices(const void* position, const void* positionEnd, const void* copied,
                       const Matrix4x4f* matrix, void* output, int stride, const void* tangent) {
  // stride is in bytes, so the inputs advance as char pointers, while the packed output advances
  // in floats.
  const char* in = static_cast<const char*>(position);
  const char* end = static_cast<const char*>(positionEnd);
  const char* copy = static_cast<const char*>(copied);
  const char* tan = static_cast<const char*>(tangent);
  float* out = static_cast<float*>(output);
  // One matrix serves all vertices, so it is loaded once, before the loop.
  Columns m = LoadColumns(matrix->m_Data);
  // Only the position range ends the loop; copied and tangent data must reach as far.
  for (; in < end; in += stride) {
    const float* p = reinterpret_cast<const float*>(in);
    // Translation first: ((m(r,3) + m(r,0)·x) + m(r,1)·y) + m(r,2)·z.
    Store3(out, ((m.c3 + m.c0 * Splat(p[0])) + m.c1 * Splat(p[1])) + m.c2 * Splat(p[2]));
    out += 3;
    if constexpr (kGroup >= 1) {
      // The normal is read three floats after the position, whatever the stride.
      Store3(out, TransformDirection(m, p + 3));
      out += 3;
    }
    // With no copied floats, the copied pointer is neither read nor advanced.
    if constexpr (kCopied > 0) {
      std::memcpy(out, copy, kCopied * sizeof(float));
      out += kCopied;
      copy += stride;
    }
    if constexpr (kGroup == 2) {
      const float* t = reinterpret_cast<const float*>(tan);
      Store3(out, TransformDirection(m, t));
      std::memcpy(out + 3, t + 3, sizeof(float));
      // Completes the largest record: with 5 copied floats it is 3 + 3 + 5 + 4 = 15 floats, or 60
      // bytes.
      out += 4;
      tan += stride;
    }
  }
}

}  // namespace

// Blocks of six per bone slot: entry 8 is two bones, positions only, 2 copied floats.
const SkinVerticesFunc kSkinVerticesTable[18] = {
    kMembers<1>[0], kMembers<1>[1], kMembers<1>[2], kMembers<1>[3], kMembers<1>[4], kMembers<1>[5],
    kMembers<2>[0], kMembers<2>[1], kMembers<2>[2], kMembers<2>[3], kMembers<2>[4], kMembers<2>[5],
    kMembers<4>[0], kMembers<4>[1], kMembers<4>[2], kMembers<4>[3], kMembers<4>[4], kMembers<4>[5],
};

SkinVerticesFunc GetSkinVerticesFunc(int bonesPerVertex, bool normals, bool tangents,
                                     int copiedFloats) {
  int slot = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
  // Tangents without normals have no table entry, so that combination is refused along with
  // unsupported bone and copy counts.
  if (slot < 0 || (copiedFloats != 2 && copiedFloats != 4) || (tangents && !normals))
    return nullptr;
  // Two bones with normals and 4 copied floats give slot 1 and member 1, hence entry 1 · 6 + 1 =
  // 7.
  int member = (tangents ? 4 : normals ? 0 : 2) + (copiedFloats == 4 ? 1 : 0);
  return kSkinVerticesTable[slot * 6 + member];
}

int GetSkinVerticesStride(int member) {
  static const int kStrides[6] = {32, 40, 20, 28, 48, 56};
  // The bone count does not affect the stride, so the remainder accepts a full table index as
  // well: 7 becomes 1, 40 bytes. The index must not be negative.
  return kStrides[member % 6];
}

// Rows follow the group and columns the copied count, so group 1 with 2 copied floats is entry 8.
const TransformVerticesFunc kTransformVerticesTable[18] = {
    TransformVertices<0, 0>, TransformVertices<0, 1>, TransformVertices<0, 2>,
    TransformVertices<0, 3>, TransformVertices<0, 4>, TransformVertices<0, 5>,
    TransformVertices<1, 0>, TransformVertices<1, 1>, TransformVertices<1, 2>,
    TransformVertices<1, 3>, TransformVertices<1, 4>, TransformVertices<1, 5>,
    TransformVertices<2, 0>, TransformVertices<2, 1>, TransformVertices<2, 2>,
    TransformVertices<2, 3>, TransformVertices<2, 4>, TransformVertices<2, 5>,
};
