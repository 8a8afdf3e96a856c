/*
 * Builds one mesh in several passes over the same entry list: totals and checks first, then, once
 * the destination is cleared and sized, vertex channels, skin and indices. Running offsets tie the
 * passes together, so they must skip null entries alike and advance by an entry's whole vertex
 * count. The totals fix the size of the index buffer, which the last pass fills through a raw
 * pointer without bounds checks, so counting and writing have to follow the same rules.
 */
#include "mesh/MeshCombiner.h"

#include <emmintrin.h>

#include <cstring>
#include <string>

#include "core/Logging.h"
#include "geometry/TriangleStripifier.h"
#include "math/ColorRGBA.h"
#include "math/Matrix3x3f.h"
#include "math/Vector2f.h"
#include "math/Vector4f.h"
#include "mesh/Mesh.h"

namespace {

// The upper 3x3 of m with each column normalised: turns directions without scaling them.
Matrix3x3f ColumnNormalized(const Matrix4x4f& m) {
  // For a rotation with positive scale this leaves just the rotation: a pure scale of (2, 3, 4)
  // becomes the identity. A zero column stays zero rather than being divided by its length.
  Matrix3x3f r(m);
  for (int c = 0; c < 3; ++c) {
    Vector3f column(r.Get(0, c), r.Get(1, c), r.Get(2, c));
    const float length = Magnitude(column);
    if (length > 0.0f) column = column / length;
    r.Get(0, c) = column.x;
    r.Get(1, c) = column.y;
    r.Get(2, c) = column.z;
  }
  return r;
}

// Copies count elements between channels whose strides may differ, or writes fallback to each when
// the source lacks the channel. Working through bytes and memcpy makes no alignment demand on T.
template <class T>
void FillChannel(StrideIterator<T> out, StrideIterator<T> in, UInt32 count, const T& fallback) {
  UInt8* to = static_cast<UInt8*>(out.GetPointer());
  const size_t toStride = static_cast<size_t>(out.GetStride());
  if (in.IsNull()) {
    for (UInt32 i = 0; i < count; ++i) std::memcpy(to + i * toStride, &fallback, sizeof(T));
    return;
  }
  const UInt8* from = static_cast<const UInt8*>(in.GetPointer());
  const size_t fromStride = static_cast<size_t>(in.GetStride());
  for (UInt32 i = 0; i < count; ++i)
    std::memcpy(to + i * toStride, from + i * fromStride, sizeof(T));
}

// to[i] = from[i] + offset in 16 bits, eight at a time.
void OffsetIndices(const UInt16* from, UInt16* to, UInt32 count, UInt16 offset) {
  // The sum wraps at 65536, so the caller has to ensure that index plus offset fits in 16 bits.
  const __m128i add = _mm_set1_epi16(static_cast<short>(offset));
  UInt32 i = 0;
  for (; i + 8 <= count; i += 8) {
    // Unaligned loads and stores, since a submesh's range need not begin on a 16-byte boundary.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_add_epi16(v, add));
  }
  // Takes the remainder, as a whole block would run past the end: of 11 indices, eight go through
  // the block above and three through here.
  for (; i < count; ++i) to[i] = static_cast<UInt16>(from[i] + offset);
}

// The 3x3 in the upper left of a 4x4, for the matrix kernels that take one.
Matrix4x4f Widened(const Matrix3x3f& m) {
  Matrix4x4f r = Matrix4x4f::kIdentity;
  // Both matrices store column after column, so row 1 of column 2 moves from element 7 to element
  // 9; the rest stays identity.
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) r.m_Data[4 * c + row] = m.m_Data[3 * c + row];
  return r;
}

}  // namespace

namespace MeshCombiner {

// All error returns come before Clear, so a refused call costs the destination no more than its
// skin caches. Without a usable entry the result has no vertices and no indices.
void CombineMeshes(const std::vector<MeshCombineEntry>& entries, Mesh& destination,
                   bool mergeSubMeshes, bool useTransforms) {
  destination.ClearSkinCaches();

  UInt32 channels = 0, vertexTotal = 0, entryCount = 0, bindPoseTotal = 0, stripTotal = 0;
  bool skinned = false, allStrips = true;
  for (const MeshCombineEntry& e : entries) {
    if (e.mesh == nullptr) continue;
    // The destination is cleared before the sources are read, so a mesh that was both would lose
    // its data.
    if (e.mesh == &destination) {
      LogError("Output mesh can't be the same as one of the input meshes!",
               destination.GetInstanceID());
      return;
    }
    channels |= e.mesh->GetAvailableChannels();
    // An entry brings all vertices of its mesh, not just those its submesh uses: two submeshes of
    // one 100-vertex mesh give 200 vertices.
    vertexTotal += e.mesh->GetVertexCount();
    ++entryCount;
    if (e.mesh->HasBoneWeights() && !e.mesh->GetBindPose().empty()) {
      skinned = true;
      bindPoseTotal += static_cast<UInt32>(e.mesh->GetBindPose().size());
    }
    // A single triangle list turns the whole result into lists, so strip counting and this range
    // check stop there; the second pass then checks the submesh of every entry.
    if (!allStrips) continue;
    if (e.subMeshIndex < 0 || e.subMeshIndex >= e.mesh->GetSubMeshCount()) {
      LogError("Submesh index out of range: " + std::to_string(e.subMeshIndex) + "!",
               destination.GetInstanceID());
      return;
    }
    const SubMesh& s = e.mesh->GetSubMeshFast(e.subMeshIndex);
    if (s.isTriStrip) {
      if (s.indexCount != 0) {
        // Reserves the joining indices that the index pass writes, under the same parity rule:
        // strips of 5 and 4 need 5 + 3 + 4 = 12, strips of 4 and 4 need 4 + 2 + 4 = 10.
        if (stripTotal != 0) stripTotal += (stripTotal & 1) ? 3 : 2;
        stripTotal += s.indexCount;
      }
    } else {
      allStrips = false;
    }
  }
  // 16-bit indices reach 65,536 vertices; more would wrap onto other vertices.
  if (vertexTotal > Mesh::kMaxVertexCountFor16BitIndices) {
    LogError("Combined mesh would have " + std::to_string(vertexTotal) +
                 " vertices, more than the 65536 that 16-bit indices can address.",
             destination.GetInstanceID());
    return;
  }

  std::vector<TriangleIndices> lists;
  UInt32 listTotal = 0;
  if (!allStrips) {
    for (const MeshCombineEntry& e : entries) {
      if (e.mesh == nullptr) continue;
      if (e.subMeshIndex < 0 || e.subMeshIndex >= e.mesh->GetSubMeshCount()) {
        LogError("Submesh index out of range!", destination.GetInstanceID());
        return;
      }
      // A triangle list is read straight from its mesh below; only strips are turned into lists.
      lists.emplace_back();
      const SubMesh& s = e.mesh->GetSubMeshFast(e.subMeshIndex);
      if (!s.isTriStrip) {
        listTotal += s.indexCount;
        continue;
      }
      e.mesh->GetSubMeshTriangles(lists.back(), e.subMeshIndex);
      listTotal += static_cast<UInt32>(lists.back().size());
    }
  }

  destination.Clear();
  std::vector<SubMesh>& subs = destination.GetSubMeshesMutable();
  // Null entries get no submesh, so for A, null, B the unmerged result has submesh 0 from A and
  // submesh 1 from B.
  subs.assign(mergeSubMeshes ? 1 : entryCount, SubMesh());
  destination.ResizeVertices(vertexTotal, channels);
  std::vector<UInt8>& indexBuffer = destination.GetIndexBufferMutable();
  if (allStrips) {
    if (mergeSubMeshes) {
      // The triangle count has to wait until the indices are written, because it is counted from
      // the strip itself.
      subs[0].indexCount = stripTotal;
      subs[0].isTriStrip = 1;
    }
    indexBuffer.assign(2u * stripTotal, 0);
  } else {
    if (mergeSubMeshes) {
      subs[0].indexCount = listTotal;
      subs[0].isTriStrip = 0;
      subs[0].triangleCount = listTotal / 3;
      subs[0].firstVertex = 0;
      subs[0].vertexCount = vertexTotal;
    }
    indexBuffer.assign(2u * listTotal, 0);
  }
  if (skinned) {
    // Vertices from sources without bone weights keep this initial record.
    destination.GetSkinMutable().assign(vertexTotal, BoneInfluence{});
    destination.GetBindPoseMutable().resize(bindPoseTotal);
  }

  // Vertex channels, entry by entry.
  UInt32 base = 0;
  for (const MeshCombineEntry& e : entries) {
    if (e.mesh == nullptr) continue;
    const Mesh& m = *e.mesh;
    const UInt32 n = m.GetVertexCount();
    StrideIterator<Vector3f> outP = destination.GetVertexBegin() + base;
    StrideIterator<Vector3f> inP = m.GetVertexBegin();
    const Matrix4x4f& t = e.transform;
    if (!inP.IsNull()) {
      UInt8* to = static_cast<UInt8*>(outP.GetPointer());
      const UInt8* from = static_cast<const UInt8*>(inP.GetPointer());
      const size_t toStride = outP.GetStride(), fromStride = inP.GetStride();
      if (useTransforms)
        TransformPoints3x4(t, reinterpret_cast<const Vector3f*>(from), fromStride,
                           reinterpret_cast<Vector3f*>(to), toStride, static_cast<int>(n));
      else
        FillChannel(outP, inP, n, Vector3f());
    }
    // Used for normals and tangents, which must follow the rotation but not the scale or the
    // translation.
    const Matrix4x4f turn = Widened(ColumnNormalized(e.transform));
    // The destination has the union of all source channels, so a source lacking one still needs
    // its share filled: here with an up vector, which is not transformed.
    if (channels & kNormalMask) {
      StrideIterator<Vector3f> out = destination.GetNormalBegin() + base;
      StrideIterator<Vector3f> in = m.GetNormalBegin();
      if (in.IsNull() || !useTransforms)
        FillChannel(out, in, n, Vector3f(0, 1, 0));
      else
        TransformPoints3x3(turn, reinterpret_cast<const Vector3f*>(in.GetPointer()), in.GetStride(),
                           reinterpret_cast<Vector3f*>(out.GetPointer()), out.GetStride(),
                           static_cast<int>(n));
    }
    if (channels & kTangentMask) {
      StrideIterator<Vector4f> out =
          destination.GetChannelBegin<Vector4f>(kVertexChannelTangent) + base;
      StrideIterator<Vector4f> in = m.GetChannelBegin<Vector4f>(kVertexChannelTangent);
      if (in.IsNull() || !useTransforms) {
        FillChannel(out, in, n, Vector4f(1, 0, 0, 1));
      } else {
        TransformPoints3x3(turn, reinterpret_cast<const Vector3f*>(in.GetPointer()), in.GetStride(),
                           reinterpret_cast<Vector3f*>(out.GetPointer()), out.GetStride(),
                           static_cast<int>(n));
        // The kernel is given just the x, y and z at the front of each Vector4f, so w is carried
        // over separately.
        for (UInt32 i = 0; i < n; ++i) out[i].w = in[i].w;
      }
    }
    if (channels & kUVMask)
      FillChannel(destination.GetChannelBegin<Vector2f>(kVertexChannelUV) + base,
                  m.GetChannelBegin<Vector2f>(kVertexChannelUV), n, Vector2f(0, 0));
    if (channels & kUV2Mask)
      FillChannel(destination.GetChannelBegin<Vector2f>(kVertexChannelUV2) + base,
                  m.GetChannelBegin<Vector2f>(kVertexChannelUV2), n, Vector2f(0, 0));
    if (channels & kColorMask)
      FillChannel(destination.GetChannelBegin<ColorRGBA32>(kVertexChannelColor) + base,
                  m.GetChannelBegin<ColorRGBA32>(kVertexChannelColor), n,
                  ColorRGBA32(255, 255, 255, 255));
    base += n;
  }

  if (skinned) {
    UInt32 bindPoseOffset = 0, vertexOffset = 0;
    std::vector<BoneInfluence>& skin = destination.GetSkinMutable();
    std::vector<Matrix4x4f>& poses = destination.GetBindPoseMutable();
    for (const MeshCombineEntry& e : entries) {
      if (e.mesh == nullptr) continue;
      const Mesh& m = *e.mesh;
      if (m.HasBoneWeights()) {
        for (UInt32 i = 0; i < m.GetVertexCount() && i < m.GetSkin().size(); ++i) {
          BoneInfluence b = m.GetSkin()[i];
          // Bone indices count from the start of the source's own poses: after a first mesh with
          // 20 bind poses, bone 3 of the second becomes 23.
          for (int k = 0; k < 4; ++k) b.boneIndex[k] += static_cast<SInt32>(bindPoseOffset);
          skin[vertexOffset + i] = b;
        }
      }
      // Advances for unskinned sources too, which keeps the skin records in step with the
      // vertices.
      vertexOffset += m.GetVertexCount();
      const std::vector<Matrix4x4f>& own = m.GetBindPose();
      for (size_t i = 0; i < own.size() && bindPoseOffset + i < poses.size(); ++i)
        poses[bindPoseOffset + i] = own[i];
      bindPoseOffset += static_cast<UInt32>(own.size());
    }
  }

  // Indices.
  UInt16* out = reinterpret_cast<UInt16*>(indexBuffer.data());
  UInt32 written = 0, vertexBase = 0, entryIndex = 0, listIndex = 0;
  for (const MeshCombineEntry& e : entries) {
    if (e.mesh == nullptr) continue;
    const Mesh& m = *e.mesh;
    // The cast loses nothing for an entry with vertices: the total is at most 65536, so its base
    // is at most 65535.
    const UInt16 o = static_cast<UInt16>(vertexBase);
    if (allStrips) {
      const SubMesh& s = m.GetSubMeshFast(e.subMeshIndex);
      const UInt16* strip = m.GetSubMeshIndices(e.subMeshIndex);
      if (s.indexCount != 0 && written != 0) {
        // Repeating the last and the first index makes zero-area triangles between strips: 0 1 2 3
        // and 4 5 6 7 become 0 1 2 3 3 4 4 5 6 7. After an odd length one more index is added, so
        // that the next strip starts at an even position and keeps its winding.
        const UInt16 last = out[written - 1];
        const UInt16 first = static_cast<UInt16>(o + strip[0]);
        if (written & 1) {
          out[written++] = last;
          out[written++] = first;
          out[written++] = first;
        } else {
          out[written++] = last;
          out[written++] = first;
        }
      }
      if (!mergeSubMeshes) {
        SubMesh& d = subs[entryIndex];
        // Taken after the joining indices, which therefore lie between the unmerged submeshes and
        // belong to none of them.
        d.firstByte = 2u * written;
        d.indexCount = s.indexCount;
        d.isTriStrip = 1;
        d.triangleCount =
            static_cast<UInt32>(CountTrianglesInStrip(strip, static_cast<int>(s.indexCount)));
        d.firstVertex = vertexBase;
        d.vertexCount = m.GetVertexCount();
      }
      OffsetIndices(strip, out + written, s.indexCount, o);
      written += s.indexCount;
    } else {
      // Every entry has its slot in lists, empty for a triangle list, so the index advances even
      // when the slot goes unused.
      const TriangleIndices& collected = lists[listIndex++];
      const SubMesh& s = m.GetSubMeshFast(e.subMeshIndex);
      const bool direct = !s.isTriStrip;
      const UInt32 count = direct ? s.indexCount : static_cast<UInt32>(collected.size());
      if (!mergeSubMeshes) {
        SubMesh& d = subs[entryIndex];
        d.firstByte = 2u * written;
        d.indexCount = count;
        d.isTriStrip = 0;
        d.triangleCount = count / 3;
        // The range covers all vertices of the source, which may be more than the indices reach.
        d.firstVertex = vertexBase;
        d.vertexCount = m.GetVertexCount();
      }
      if (direct) {
        const UInt16* list = m.GetSubMeshIndices(e.subMeshIndex);
        OffsetIndices(list, out + written, count, o);
        written += count;
      } else {
        for (UInt32 index : collected) out[written++] = static_cast<UInt16>(o + index);
      }
    }
    vertexBase += m.GetVertexCount();
    ++entryIndex;
  }
  if (allStrips && mergeSubMeshes) {
    subs[0].triangleCount =
        static_cast<UInt32>(CountTrianglesInStrip(out, static_cast<int>(written)));
    subs[0].vertexCount = vertexTotal;
  }

  // The skin was written through a mutable reference, so anything cached from the earlier skin has
  // to go.
  destination.ClearSkinCaches();
  destination.MarkChanged(channels, true);
  // Comes last because it reads the finished positions, submeshes and indices; it also sets the
  // bounds of each submesh and sends the bounds notification.
  destination.RecalculateBounds();
}

}  // namespace MeshCombiner
