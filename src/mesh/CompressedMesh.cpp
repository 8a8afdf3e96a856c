/*
 * Packs a mesh's vertex channels, indices and bone weights into bit vectors and rebuilds them.
 * Compress drops what can be worked out again: the z of a normal or tangent shrinks to a sign, and
 * a vertex's last bone weight to what is left of 31. Decompress first checks the counts and
 * decodes indices and skin into scratch arrays, and writes to the mesh only after its last failing
 * return. A channel that the mesh lacks leaves its vector empty, which is how Decompress knows not
 * to create it.
 */
#include "mesh/CompressedMesh.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/Logging.h"
#include "math/ColorRGBA.h"
#include "math/Vector2f.h"
#include "math/Vector4f.h"
#include "mesh/Mesh.h"

namespace {

// Limits on what a stored compressed mesh may ask for: a packed vector of 0-bit items holds any
// count in no bytes, so the counts alone must not decide how much is allocated.
constexpr UInt32 kMaxCompressedVertices = 1u << 22;
constexpr UInt32 kMaxCompressedIndices = 1u << 26;
constexpr UInt32 kMaxCompressedBindPoses = 1u << 16;

// Bits per component, not per vertex: a position takes 3 × 20 = 60 bits, a UV pair 32, and the x
// and y of a normal 16.
constexpr int kPositionBits = 20;
constexpr int kUVBits = 16;
constexpr int kNormalBits = 8;

// Values below 2^16 stored as 16-bit little-endian words, eight at a time: shifted by −2^15 they
// fit the signed saturating pack exactly, and the top bit is flipped back.
void NarrowTo16(const UInt32* values, size_t count, UInt8* out) {
  const __m128i bias = _mm_set1_epi32(0x8000), flip = _mm_set1_epi16(static_cast<short>(0x8000));
  size_t i = 0;
  // Written as i + 8 <= count because count - 8 would wrap round for fewer than eight values.
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i + 4));
    // The pack alone would clamp 40000 to 32767. With the bias it sees 40000 − 32768 = 7232
    // (0x1C40), and flipping the top bit gives 0x9C40, which is 40000 again.
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(a, bias), _mm_sub_epi32(b, bias));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_xor_si128(packed, flip));
  }
  for (; i < count; ++i) {
    const UInt16 v = static_cast<UInt16>(values[i]);
    std::memcpy(out + 2 * i, &v, 2);
  }
}

}  // namespace

// Bind poses are not packed here, so m_BindPoses stays empty and Decompress leaves the mesh's own
// poses alone; Mesh::TransferStreams stores them unpacked.
void CompressedMesh::Compress(Mesh& mesh, int level) {
  const bool known = level >= 1 && level <= 3;
  const int positionBits = known ? kPositionBits : 0;
  const int uvBits = known ? kUVBits : 0;
  const int normalBits = known ? kNormalBits : 0;
  const VertexData& data = mesh.GetVertexData();
  const int n = static_cast<int>(mesh.GetVertexCount());

  *this = CompressedMesh();
  if (StrideIterator<Vector3f> p = mesh.GetVertexBegin(); !p.IsNull())
    m_Vertices.StoreFloats(&p->x, 3, p.GetStride(), n, positionBits);

  const IndexContainer& indexBytes = mesh.GetIndexBuffer();
  std::vector<UInt32> indices(indexBytes.size() / 2);
  for (size_t i = 0; i < indices.size(); ++i) {
    UInt16 v;
    std::memcpy(&v, indexBytes.data() + 2 * i, 2);
    indices[i] = v;
  }
  m_Triangles.StoreIntegers(indices.data(), static_cast<int>(indices.size()));

  StrideIterator<Vector2f> uv = data.GetChannelIterator<Vector2f>(kVertexChannelUV);
  StrideIterator<Vector2f> uv2 = data.GetChannelIterator<Vector2f>(kVertexChannelUV2);
  if (!uv.IsNull()) {
    // UV2 follows the whole of UV rather than alternating with it: for 100 vertices, UV fills
    // floats 0 to 199 and UV2 floats 200 to 399. Decompress relies on this when it starts UV2 at 2
    // * count.
    std::vector<Vector2f> uvs;
    uvs.reserve(static_cast<size_t>(n) * (uv2.IsNull() ? 1 : 2));
    for (int i = 0; i < n; ++i) uvs.push_back(uv[static_cast<size_t>(i)]);
    if (!uv2.IsNull())
      for (int i = 0; i < n; ++i) uvs.push_back(uv2[static_cast<size_t>(i)]);
    m_UV.StoreFloats(&uvs.data()->x, 2, sizeof(Vector2f), static_cast<int>(uvs.size()), uvBits,
                     true);
  } else if (!uv2.IsNull()) {
    // A vector of 2 * n floats is read back as the first UV set, so a lone second set has no form
    // it could be stored in.
    LogError(
        "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 "
        "channel. UVs will be dropped.",
        mesh.GetInstanceID());
  }

  if (StrideIterator<Vector3f> normal = mesh.GetNormalBegin(); !normal.IsNull()) {
    // Only x and y are stored, and z is later derived from unit length. Normals must therefore be
    // normalised beforehand: (0, 0, 2) comes back as (0, 0, 1).
    m_Normals.StoreFloats(&normal->x, 2, normal.GetStride(), n, normalBits);
    std::vector<UInt32> signs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) signs[static_cast<size_t>(i)] = normal[i].z > 0.0f ? 1u : 0u;
    m_NormalSigns.StoreIntegers(signs.data(), n);
  }
  if (StrideIterator<Vector4f> t = data.GetChannelIterator<Vector4f>(kVertexChannelTangent);
      !t.IsNull()) {
    m_Tangents.StoreFloats(&t->x, 2, t.GetStride(), n, normalBits);
    // Two signs per vertex, z at the even place and w at the odd one. Of w only the sign survives.
    std::vector<UInt32> signs(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      signs[2 * static_cast<size_t>(i)] = t[i].z > 0.0f ? 1u : 0u;
      signs[2 * static_cast<size_t>(i) + 1] = t[i].w > 0.0f ? 1u : 0u;
    }
    m_TangentSigns.StoreIntegers(signs.data(), 2 * n);
  }
  if (StrideIterator<ColorRGBA32> c = data.GetChannelIterator<ColorRGBA32>(kVertexChannelColor);
      !c.IsNull()) {
    std::vector<UInt32> words(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) words[static_cast<size_t>(i)] = c[i].GetUInt32();
    m_Colors.StoreIntegers(words.data(), n);
  }

  const BoneInfluenceContainer& skin = mesh.GetSkin();
  if (!skin.empty()) {
    std::vector<UInt32> weights, bones;
    for (const BoneInfluence& b : skin) {
      // The last slot with a weight, even if an earlier slot is zero, so a gap does not cut off
      // the bones behind it.
      const int last = b.weight[3] != 0.0f   ? 3
                       : b.weight[2] != 0.0f ? 2
                       : b.weight[1] != 0.0f ? 1
                                             : 0;
      UInt32 sum = 0;
      int written = 0;
      // Weights become 31sts, rounded down, and a vertex ends as soon as its sum reaches 31. A
      // single weight of 1.0 stores 31 and one bone index.
      for (int l = 0; l < 3 && l <= last && sum <= 30; ++l) {
        const UInt32 q = static_cast<UInt32>(b.weight[l] * 31.0f);
        weights.push_back(q);
        bones.push_back(static_cast<UInt32>(b.boneIndex[l]));
        sum += q;
        ++written;
      }
      // After three weights short of 31 only the fourth bone index is stored. Weights 0.4, 0.3,
      // 0.2, 0.1 give 12, 9, 6, and the reader derives the fourth as 31 − 27 = 4.
      if (written == 3 && sum <= 30) {
        bones.push_back(static_cast<UInt32>(b.boneIndex[3]));
      } else if (written < 3 && sum <= 30) {
        // The rounding loss goes to the last weight, as the reader finds the end of a vertex by
        // the sum reaching 31. Weights 0.5 and 0.5 give 15 and 15, stored as 15 and 16; without
        // the extra 1 the reader would take the next vertex's weight into this one.
        weights.back() += 31 - sum;
      }
    }
    m_Weights.StoreIntegers(weights.data(), static_cast<int>(weights.size()));
    m_BoneIndices.StoreIntegers(bones.data(), static_cast<int>(bones.size()));
  }
}

bool CompressedMesh::Decompress(Mesh& mesh) const {
  // The vertex count is not stored but follows from the positions. In the count check, n is tested
  // against its limit first and && stops there, so 4 * n is at most 2^24 and cannot wrap.
  const UInt32 n = m_Vertices.m_NumItems / 3;
  const bool consistent =
      m_Vertices.IsConsistent() && m_UV.IsConsistent() && m_BindPoses.IsConsistent() &&
      m_Normals.IsConsistent() && m_Tangents.IsConsistent() && m_NormalSigns.IsConsistent() &&
      m_TangentSigns.IsConsistent() && m_Weights.IsConsistent() && m_BoneIndices.IsConsistent() &&
      m_Triangles.IsConsistent() && m_Colors.IsConsistent();
  // Every channel vector must hold exactly what n vertices need.
  const bool counts =
      n <= kMaxCompressedVertices && m_Triangles.m_NumItems <= kMaxCompressedIndices &&
      m_BindPoses.m_NumItems / 16 <= kMaxCompressedBindPoses &&
      (m_UV.m_NumItems == 0 || m_UV.m_NumItems == 2 * n || m_UV.m_NumItems == 4 * n) &&
      (m_Normals.m_NumItems == 0 ||
       (m_Normals.m_NumItems == 2 * n && m_NormalSigns.m_NumItems == n)) &&
      (m_Tangents.m_NumItems == 0 ||
       (m_Tangents.m_NumItems == 2 * n && m_TangentSigns.m_NumItems == 2 * n)) &&
      (m_Colors.m_NumItems == 0 || m_Colors.m_NumItems == n) && m_Weights.m_NumItems <= 3 * n &&
      m_BoneIndices.m_NumItems <= 4 * n;
  if (!consistent || !counts) return false;

  std::vector<UInt32> triangles(m_Triangles.m_NumItems);
  m_Triangles.LoadIntegers(triangles.data());
  if (m_Triangles.m_BitSize > 16) {  // narrower codes cannot pass 16 bits
    // OR keeps each high bit that occurs, so one test after the loop finds an index such as 65536,
    // which NarrowTo16 could not represent. Whether indices fit the vertex count is left to
    // Mesh::ValidateLoadedData.
    UInt32 any = 0;
    for (UInt32 v : triangles) any |= v;
    if (any > 0xFFFF) return false;
  }
  std::vector<UInt32> weights(m_Weights.m_NumItems), bones(m_BoneIndices.m_NumItems);
  m_Weights.LoadIntegers(weights.data());
  m_BoneIndices.LoadIntegers(bones.data());

  // Skin first, into a scratch array, so that a short bone-index stream changes nothing.
  BoneInfluenceContainer skin;
  if (!weights.empty()) {
    skin.assign(n, BoneInfluence{});
    UInt32 vertex = 0, sum = 0, next = 0;
    int slot = 0;
    // Mirrors the loop in Compress: weights 15, 16 close a vertex at 31, while 12, 9, 6 reach slot
    // 3 and take one more bone index with weight 4/31. Vertices that the stream does not reach
    // keep the default influence, and surplus weights are ignored.
    for (UInt32 value : weights) {
      if (vertex >= n) break;
      if (next >= bones.size()) return false;
      BoneInfluence& b = skin[vertex];
      b.weight[slot] = static_cast<float>(static_cast<double>(value) / 31.0);
      b.boneIndex[slot] = static_cast<SInt32>(bones[next++]);
      sum += value;
      ++slot;
      if (sum > 30) {
        ++vertex;
        slot = 0;
        sum = 0;
      } else if (slot == 3) {
        if (next >= bones.size()) return false;
        // Here sum is at most 30, so the unsigned subtraction cannot wrap and the fourth weight is
        // at least 1/31.
        b.weight[3] = static_cast<float>(static_cast<double>(31 - sum) / 31.0);
        b.boneIndex[3] = static_cast<SInt32>(bones[next++]);
        ++vertex;
        slot = 0;
        sum = 0;
      }
    }
  }

  IndexContainer& indexBuffer = mesh.m_IndexBuffer;
  indexBuffer.resize(2 * triangles.size());
  NarrowTo16(triangles.data(), triangles.size(), indexBuffer.data());

  UInt32 channels = 0;
  if (m_Vertices.m_NumItems != 0) channels |= kPositionMask;
  if (m_Normals.m_NumItems != 0) channels |= kNormalMask;
  if (m_UV.m_NumItems != 0) channels |= kUVMask;
  // The test for n matters: in an empty mesh 0 == 4 * 0 would otherwise switch UV2 on.
  if (m_UV.m_NumItems == 4 * n && n != 0) channels |= kUV2Mask;
  if (m_Tangents.m_NumItems != 0) channels |= kTangentMask;
  if (m_Colors.m_NumItems != 0) channels |= kColorMask;
  mesh.m_Skin.clear();
  mesh.ResizeVertices(n, channels);
  const VertexData& data = mesh.GetVertexData();
  const int count = static_cast<int>(n);

  if (StrideIterator<Vector3f> p = mesh.GetVertexBegin(); !p.IsNull())
    m_Vertices.LoadFloats(&p->x, 3, p.GetStride(), 0, count);
  if (StrideIterator<Vector2f> uv = data.GetChannelIterator<Vector2f>(kVertexChannelUV);
      !uv.IsNull())
    m_UV.LoadFloats(&uv->x, 2, uv.GetStride(), 0, count);
  if (StrideIterator<Vector2f> uv2 = data.GetChannelIterator<Vector2f>(kVertexChannelUV2);
      !uv2.IsNull())
    m_UV.LoadFloats(&uv2->x, 2, uv2.GetStride(), 2 * count, count);

  if (m_BindPoses.m_NumItems != 0) {
    BindPoseContainer& poses = mesh.m_BindPose;
    const int matrices = static_cast<int>(m_BindPoses.m_NumItems / 16);
    poses.assign(static_cast<size_t>(matrices), Matrix4x4f());
    // Sixteen floats per matrix, 64 bytes from one to the next.
    if (matrices != 0) m_BindPoses.LoadFloats(poses.data()->m_Data, 16, 64, 0, matrices);
  }

  if (StrideIterator<Vector3f> normal = mesh.GetNormalBegin(); !normal.IsNull()) {
    m_Normals.LoadFloats(&normal->x, 2, normal.GetStride(), 0, count);
    std::vector<UInt32> signs(n);
    m_NormalSigns.LoadIntegers(signs.data());
    for (UInt32 i = 0; i < n; ++i) {
      Vector3f& v = normal[i];
      // Unit length gives z: x = 0.6 and y = 0 leave 0.64, so z = 0.8. Quantised x and y can
      // square to slightly more than 1, where the root would be NaN; such a normal is laid flat
      // and scaled back to length 1.
      const float zz = 1.0f - v.x * v.x - v.y * v.y;
      if (zz >= 0.0f) {
        v.z = std::sqrt(zz);
      } else {
        v.z = 0.0f;
        v = Normalize(v);
      }
      if (signs[i] == 0) v.z = -v.z;
    }
  }
  if (StrideIterator<Vector4f> t = data.GetChannelIterator<Vector4f>(kVertexChannelTangent);
      !t.IsNull()) {
    m_Tangents.LoadFloats(&t->x, 2, t.GetStride(), 0, count);
    std::vector<UInt32> signs(2 * static_cast<size_t>(n));
    m_TangentSigns.LoadIntegers(signs.data());
    for (UInt32 i = 0; i < n; ++i) {
      Vector4f& v = t[i];
      const float zz = 1.0f - v.x * v.x - v.y * v.y;
      if (zz >= 0.0f) {
        v.z = std::sqrt(zz);
      } else {
        // Normalised as three components so that w takes no part in the length.
        Vector3f d = Normalize(Vector3f(v.x, v.y, 0.0f));
        v.x = d.x;
        v.y = d.y;
        v.z = 0.0f;
      }
      if (signs[2 * i] == 0) v.z = -v.z;
      v.w = signs[2 * i + 1] != 0 ? 1.0f : -1.0f;
    }
  }
  if (StrideIterator<ColorRGBA32> c = data.GetChannelIterator<ColorRGBA32>(kVertexChannelColor);
      !c.IsNull()) {
    std::vector<UInt32> words(n);
    m_Colors.LoadIntegers(words.data());
    for (UInt32 i = 0; i < n; ++i) c[i].SetUInt32(words[i]);
  }
  mesh.m_Skin.swap(skin);
  return true;
}
