// The operations that change or read a Mesh from code: the script API's setters and getters,
// and the same operations for engine code (text meshes, the combiner, skinned meshes).
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "baseclasses/MessageIdentifier.h"
#include "core/Logging.h"
#include "geometry/TriangleStripifier.h"
#include "gfx/VBO.h"
#include "math/ColorRGBA.h"
#include "math/Vector2f.h"
#include "math/Vector4f.h"
#include "mesh/Mesh.h"
#include "mesh/MeshSkinning.h"

namespace {

AABB BoundsOfMinMax(const Vector3f& min, const Vector3f& max) {
  return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

UInt32 ReadIndex(const void* indices, UInt32 i, int indexSize) {
  if (indexSize == 2) {
    UInt16 v;
    std::memcpy(&v, static_cast<const UInt8*>(indices) + 2u * i, 2);
    return v;
  }
  UInt32 v;
  std::memcpy(&v, static_cast<const UInt8*>(indices) + 4u * i, 4);
  return v;
}

void SwapRedBlue(ColorRGBA32& c) { std::swap(c.r, c.b); }

// x, y, z and 0 of the position at p (16 bytes read whole could run past the last vertex).
// Positions are only float-aligned: x and y are copied as 8 bytes rather than read through a
// double, which would be a misaligned load.
inline __m128 LoadPoint(const UInt8* p) {
  double xy;
  std::memcpy(&xy, p, sizeof xy);
  return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)),
                       _mm_load_ss(reinterpret_cast<const float*>(p) + 2));
}

// The bounds of a sequence of positions, point(0) … point(count − 1), exactly as the plain
// chain min = Min(min, p), max = Max(max, p) from ±infinity gives them. MINPS/MAXPS compute
// Min/Max bit for bit (the second operand on ties and NaNs), but one chain waits on each step.
// Four blocks of the sequence run as four chains and are then folded in order: without NaNs
// that is the same result, since a minimum's value does not depend on the order and a tie
// (+0 against −0) goes to the later block, as it does in the chain. A NaN resets the chain, so
// a sequence holding one takes the plain chain.
template <class PointAt>
void ChainMinMax(PointAt point, UInt32 count, Vector3f& outMin, Vector3f& outMax) {
  const float inf = std::numeric_limits<float>::infinity();
  const __m128 startMin = _mm_set1_ps(inf), startMax = _mm_set1_ps(-inf);
  __m128 mn0 = startMin, mn1 = startMin, mn2 = startMin, mn3 = startMin;
  __m128 mx0 = startMax, mx1 = startMax, mx2 = startMax, mx3 = startMax;
  __m128 nan = _mm_setzero_ps();
  const UInt32 block = count / 4;
  const auto step = [&nan](__m128& mn, __m128& mx, __m128 p) {
    mn = _mm_min_ps(mn, p);
    mx = _mm_max_ps(mx, p);
    nan = _mm_or_ps(nan, _mm_cmpunord_ps(p, p));
  };
  for (UInt32 i = 0; i < block; ++i) {
    step(mn0, mx0, LoadPoint(point(i)));
    step(mn1, mx1, LoadPoint(point(block + i)));
    step(mn2, mx2, LoadPoint(point(2 * block + i)));
    step(mn3, mx3, LoadPoint(point(3 * block + i)));
  }
  for (UInt32 i = 4 * block; i < count; ++i)  // the tail belongs to the last block
    step(mn3, mx3, LoadPoint(point(i)));
  __m128 rmin, rmax;
  if (_mm_movemask_ps(nan) == 0) [[likely]] {
    rmin = _mm_min_ps(_mm_min_ps(_mm_min_ps(mn0, mn1), mn2), mn3);
    rmax = _mm_max_ps(_mm_max_ps(_mm_max_ps(mx0, mx1), mx2), mx3);
  } else {
    rmin = startMin;
    rmax = startMax;
    for (UInt32 i = 0; i < count; ++i) {
      const __m128 p = LoadPoint(point(i));
      rmin = _mm_min_ps(rmin, p);
      rmax = _mm_max_ps(rmax, p);
    }
  }
  alignas(16) float a[4], b[4];
  _mm_store_ps(a, rmin);
  _mm_store_ps(b, rmax);
  outMin = Vector3f(a[0], a[1], a[2]);
  outMax = Vector3f(b[0], b[1], b[2]);
}

}  // namespace

UInt32 Mesh::ResizeVertices(UInt32 count, UInt32 channels, const StreamInfo* layout) {
  const UInt32 oldChannels = GetAvailableChannels();
  if (count == GetVertexCount() && channels == oldChannels) return 0;
  WaitOnPendingFence();
  m_VertexData.Resize(count, channels, layout);
  if (!m_Skin.empty()) m_Skin.resize(count, BoneInfluence{});
  return channels & ~oldChannels;
}

void Mesh::SetChannels(UInt32 channels) {
  if (channels == GetAvailableChannels()) return;
  WaitOnPendingFence();
  if ((channels & kColorMask) == 0) m_ColorsInDeviceOrder = false;
  m_VertexData.Resize(GetVertexCount(), channels);
  SendToUsers(kOnDidModifyMesh);
}

void Mesh::InitChannelsToDefault(UInt32 begin, UInt32 end, UInt32 channels) {
  channels &= GetAvailableChannels();
  end = std::min(end, GetVertexCount());
  if (begin >= end) return;
  if (channels & kPositionMask) {
    StrideIterator<Vector3f> it = GetChannelBegin<Vector3f>(kVertexChannelPosition) + begin;
    for (UInt32 i = begin; i < end; ++i, ++it) *it = Vector3f(0, 0, 0);
  }
  if (channels & kNormalMask) {
    StrideIterator<Vector3f> it = GetChannelBegin<Vector3f>(kVertexChannelNormal) + begin;
    for (UInt32 i = begin; i < end; ++i, ++it) *it = Vector3f(0, 0, 0);
  }
  if (channels & kColorMask) {
    StrideIterator<ColorRGBA32> it = GetChannelBegin<ColorRGBA32>(kVertexChannelColor) + begin;
    for (UInt32 i = begin; i < end; ++i, ++it) *it = ColorRGBA32(255, 255, 255, 255);
  }
  if (channels & kUVMask) {
    StrideIterator<Vector2f> it = GetChannelBegin<Vector2f>(kVertexChannelUV) + begin;
    for (UInt32 i = begin; i < end; ++i, ++it) *it = Vector2f(0, 0);
  }
  if (channels & kTangentMask) {
    StrideIterator<Vector4f> it = GetChannelBegin<Vector4f>(kVertexChannelTangent) + begin;
    for (UInt32 i = begin; i < end; ++i, ++it) *it = Vector4f(0, 0, 0, 0);
  }
  if (channels & kUV2Mask) {
    StrideIterator<Vector2f> it = GetChannelBegin<Vector2f>(kVertexChannelUV2) + begin;
    StrideIterator<Vector2f> uv = GetChannelBegin<Vector2f>(kVertexChannelUV);
    for (UInt32 i = begin; i < end; ++i, ++it) *it = uv.IsNull() ? Vector2f(0, 0) : uv[i];
  }
}

void Mesh::SetVertices(const Vector3f* positions, UInt32 count) {
  WaitOnPendingFence();
  const UInt32 oldCount = GetVertexCount();
  const UInt32 oldChannels = GetAvailableChannels();
  if (count != oldCount) {
    ResizeVertices(count, oldChannels | kPositionMask);
    const UInt32 others = oldChannels & ~kPositionMask;
    if (oldCount != 0 && count > oldCount && others != 0)
      InitChannelsToDefault(oldCount, count, others);
  }
  if (count != 0 && positions != nullptr) {
    StrideIterator<Vector3f> it = GetVertexBegin();
    for (UInt32 i = 0; i < count; ++i, ++it) *it = positions[i];
  }
  MarkChanged(kPositionMask, false);
  if (count != oldCount) RecalculateBounds();
}

bool Mesh::SetChannelArray(int channel, const void* values, UInt32 count, const char* name) {
  WaitOnPendingFence();
  const UInt32 bit = 1u << channel;
  if (values != nullptr && count != 0) {
    if (count != GetVertexCount()) {
      LogError(std::string("Mesh.") + name +
                   " is out of bounds. The supplied array needs to be the same size as the "
                   "Mesh.vertices array.",
               GetInstanceID());
      return false;
    }
    if (!(GetAvailableChannels() & bit)) SetChannels(GetAvailableChannels() | bit);
    if (channel == kVertexChannelColor) {
      const ColorRGBAf* colors = static_cast<const ColorRGBAf*>(values);
      StrideIterator<ColorRGBA32> it = GetChannelBegin<ColorRGBA32>(kVertexChannelColor);
      for (UInt32 i = 0; i < count; ++i, ++it) {
        ColorRGBA32 c(colors[i]);
        if (m_ColorsInDeviceOrder) SwapRedBlue(c);
        *it = c;
      }
    } else {
      const int size = GetVertexChannelSize(channel);
      StrideIterator<UInt8> it = GetChannelBegin<UInt8>(channel);
      const UInt8* source = static_cast<const UInt8*>(values);
      for (UInt32 i = 0; i < count; ++i, ++it)
        std::memcpy(&*it, source + static_cast<size_t>(i) * size, static_cast<size_t>(size));
    }
  } else {
    SetChannels(GetAvailableChannels() & ~bit);
  }
  MarkChanged(bit, false);
  return true;
}

void Mesh::GetColors(ColorRGBAf* out) const {
  StrideIterator<ColorRGBA32> it = GetChannelBegin<ColorRGBA32>(kVertexChannelColor);
  if (it.IsNull()) return;
  for (UInt32 i = 0; i < GetVertexCount(); ++i, ++it) {
    ColorRGBA32 c = *it;
    if (m_ColorsInDeviceOrder) SwapRedBlue(c);
    out[i] = ColorRGBAf(c);
  }
}

namespace {

// The checks of SetIndexData, made before anything changes; the error text or null.
const char* CheckIndexData(const void* indices, UInt32 count, UInt32 subMesh, size_t subMeshCount,
                           int indexSize, bool strip, UInt32 vertexCount) {
  if (indices == nullptr && count != 0) return "failed setting triangles. triangles is NULL";
  if (subMesh >= subMeshCount) return "Failed setting triangles. Submesh index is out of bounds.";
  if (!strip && count % 3 != 0)
    return "Failed setting triangles. The number of supplied triangle indices must be a "
           "multiple of 3.";
  UInt32 largest = 0;
  for (UInt32 i = 0; i < count; ++i) largest = std::max(largest, ReadIndex(indices, i, indexSize));
  if (count != 0 && largest >= vertexCount)
    return "Failed setting triangles. Some indices are referencing out of bounds vertices.";
  // Indices are stored in 16 bits: a larger one would silently wrap to another vertex.
  if (count != 0 && largest > 0xFFFF)
    return "Failed setting triangles. Indices above 65535 cannot be stored in 16-bit index "
           "buffers.";
  return nullptr;
}

}  // namespace

bool Mesh::SetIndexData(const void* indices, UInt32 count, int subMesh, int indexSize, bool strip,
                        bool markCollisionDirty) {
  if (const char* error = CheckIndexData(indices, count, static_cast<UInt32>(subMesh),
                                         m_SubMeshes.size(), indexSize, strip, GetVertexCount())) {
    LogError(error, GetInstanceID());
    return false;
  }
  WaitOnPendingFence();
  SubMesh& s = m_SubMeshes[static_cast<size_t>(subMesh)];
  const UInt32 old = s.indexCount;
  const size_t first = s.firstByte;
  if (count > old)
    m_IndexBuffer.insert(m_IndexBuffer.begin() + static_cast<std::ptrdiff_t>(first + 2u * old),
                         2u * (count - old), 0);
  else if (count < old)
    m_IndexBuffer.erase(
        m_IndexBuffer.begin() + static_cast<std::ptrdiff_t>(first),
        m_IndexBuffer.begin() + static_cast<std::ptrdiff_t>(first + 2u * (old - count)));
  s.indexCount = count;
  s.isTriStrip = strip ? 1 : 0;
  for (size_t i = static_cast<size_t>(subMesh) + 1; i < m_SubMeshes.size(); ++i)
    m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2u * m_SubMeshes[i - 1].indexCount;
  UInt16* out = reinterpret_cast<UInt16*>(m_IndexBuffer.data() + first);
  UInt32 smallest = std::numeric_limits<UInt32>::max(), largest = 0;
  for (UInt32 i = 0; i < count; ++i) {
    const UInt32 v = ReadIndex(indices, i, indexSize);
    out[i] = static_cast<UInt16>(v);
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  s.triangleCount =
      strip ? static_cast<UInt32>(CountTrianglesInStrip(out, static_cast<int>(count))) : count / 3;
  s.firstVertex = count != 0 ? smallest : 0;
  s.vertexCount = count != 0 ? largest - smallest + 1 : 0;
  RecalculateSubMeshBounds(subMesh);
  NotifyBoundsChanged();
  if (markCollisionDirty) MarkCollisionDataDirty();
  MarkChanged(0, true);
  return true;
}

bool Mesh::SetTriangles(const SInt32* indices, UInt32 count) {
  // Checked before the submeshes are cut, so a refused call loses nothing.
  if (const char* error = CheckIndexData(indices, count, 0, 1, 4, false, GetVertexCount())) {
    LogError(error, GetInstanceID());
    return false;
  }
  SetSubMeshCount(1);
  return SetIndexData(indices, count, 0, 4, false, true);
}

void Mesh::SetSubMeshCount(UInt32 count) {
  WaitOnPendingFence();
  const size_t current = m_SubMeshes.size();
  if (count == current) return;
  if (count == 0) {
    m_IndexBuffer.clear();
    m_SubMeshes.clear();
  } else if (count < current) {
    m_IndexBuffer.resize(m_SubMeshes[count].firstByte);
    m_SubMeshes.resize(count);
  } else {
    SubMesh added;
    added.firstByte = static_cast<UInt32>(m_IndexBuffer.size());
    m_SubMeshes.resize(count, added);
    RecalculateBounds();
  }
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, UInt32 count) {
  WaitOnPendingFence();
  ClearSkinCaches();
  if (count == 0) {
    m_Skin.clear();
    return true;
  }
  if (count != GetVertexCount()) {
    LogError(
        "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as "
        "the Mesh.vertices array.",
        GetInstanceID());
    return false;
  }
  m_Skin.assign(weights, weights + count);
  MarkChanged(0, false);
  m_BoneBoundsCache.clear();
  return true;
}

void Mesh::Clear() {
  WaitOnPendingFence();
  const UInt32 channels = GetAvailableChannels();
  m_SubMeshes.assign(1, SubMesh());
  m_IndexBuffer.clear();
  if (GetVertexCount() != 0) {
    VertexData empty;
    m_VertexData.Swap(empty);
  }
  m_Skin.clear();
  m_ColorsInDeviceOrder = false;
  ClearSkinCaches();
  MarkChanged(channels, true);
}

void Mesh::RecalculateSubMeshBounds(int subMesh) {
  SubMesh& s = m_SubMeshes[static_cast<size_t>(subMesh)];
  StrideIterator<Vector3f> positions = GetVertexBegin();
  if (s.indexCount == 0 || positions.IsNull() || GetVertexCount() == 0) {
    s.localAABB = AABB::kZero;  // no index reaches a vertex
    return;
  }
  const float inf = std::numeric_limits<float>::infinity();
  Vector3f min(inf, inf, inf), max(-inf, -inf, -inf);
  const UInt16* indices = GetSubMeshIndices(subMesh);
  const UInt32 vertexCount = GetVertexCount();
  const UInt8* base = static_cast<const UInt8*>(positions.GetPointer());
  const size_t stride = static_cast<size_t>(positions.GetStride());
  // An index past the vertices is read as the last vertex here, and sends the whole submesh
  // to the loop below, which skips it.
  const UInt32 last = vertexCount - 1;
  UInt32 outside = 0;
  ChainMinMax(
      [&](UInt32 i) {
        const UInt32 index = indices[i];
        outside |= index > last;
        return base + std::min(index, last) * stride;
      },
      s.indexCount, min, max);
  if (outside != 0) {
    min = Vector3f(inf, inf, inf);
    max = Vector3f(-inf, -inf, -inf);
    for (UInt32 i = 0; i < s.indexCount; ++i) {
      const UInt16 index = indices[i];
      if (index >= vertexCount) continue;
      const Vector3f& p = positions[index];
      min = Min(min, p);
      max = Max(max, p);
    }
  }
  s.localAABB = min.x <= max.x ? BoundsOfMinMax(min, max) : AABB::kZero;
}

void Mesh::RecalculateBounds() {
  StrideIterator<Vector3f> it = GetVertexBegin();
  if (GetVertexCount() == 0 || it.IsNull()) {
    m_LocalAABB = AABB::kZero;
  } else {
    // Starting from the first point gives the same chain as starting from ±infinity: the
    // first point is the chain's first step either way.
    Vector3f min, max;
    const UInt8* base = static_cast<const UInt8*>(it.GetPointer());
    const size_t stride = static_cast<size_t>(it.GetStride());
    ChainMinMax([&](UInt32 i) { return base + i * stride; }, GetVertexCount(), min, max);
    m_LocalAABB = BoundsOfMinMax(min, max);
  }
  for (size_t i = 0; i < m_SubMeshes.size(); ++i) RecalculateSubMeshBounds(static_cast<int>(i));
  NotifyBoundsChanged();
}

void Mesh::RecalculateNormals() {
  if (GetVertexCount() != 0) {
    WaitOnPendingFence();
    if (!IsAvailable(kVertexChannelNormal)) SetChannels(GetAvailableChannels() | kNormalMask);
    StrideIterator<Vector3f> positions = GetVertexBegin();
    StrideIterator<Vector3f> normals = GetNormalBegin();
    const UInt8* p = static_cast<const UInt8*>(positions.GetPointer());
    UInt8* n = static_cast<UInt8*>(normals.GetPointer());
    // Triangle lists that follow one another in the index buffer read as one list straight from
    // it; strips (or lists out of order) are collected into a list first.
    UInt32 firstByte = 0, indexCount = 0;
    bool contiguous = true;
    for (const SubMesh& s : m_SubMeshes) {
      if (s.indexCount == 0) continue;
      if (s.isTriStrip || (indexCount != 0 && s.firstByte != firstByte + 2 * indexCount)) {
        contiguous = false;
        break;
      }
      if (indexCount == 0) firstByte = s.firstByte;
      indexCount += s.indexCount;
    }
    if (contiguous && static_cast<size_t>(firstByte) + 2u * indexCount <= m_IndexBuffer.size()) {
      MeshSkinning::RecalculateNormals(
          p, positions.GetStride(),
          reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + firstByte), GetVertexCount(),
          indexCount / 3, n, normals.GetStride());
    } else {
      TriangleIndices triangles;
      GetTriangles(triangles);
      MeshSkinning::RecalculateNormals(p, positions.GetStride(), triangles.data(), GetVertexCount(),
                                       static_cast<UInt32>(triangles.size() / 3), n,
                                       normals.GetStride());
    }
  }
  MarkChanged(kNormalMask, false);
}

void Mesh::Optimize() {
  WaitOnPendingFence();
  RecalculateBounds();
  for (size_t i = 0; i < m_SubMeshes.size(); ++i) {
    const SubMesh& s = m_SubMeshes[i];
    if (s.isTriStrip || s.indexCount == 0) continue;
    const UInt16* indices = GetSubMeshIndices(static_cast<int>(i));
    std::vector<UInt32> list(indices, indices + s.indexCount);
    std::vector<UInt32> strip;
    if (!Stripify(list.data(), static_cast<int>(list.size()), strip)) continue;
    // The stripifier joins several strips into one with degenerate triangles; only a result
    // that was one strip to begin with (no degenerate triangle) replaces the list.
    std::vector<UInt16> strip16(strip.begin(), strip.end());
    if (strip16.size() < 3 ||
        CountTrianglesInStrip(strip16.data(), static_cast<int>(strip16.size())) !=
            static_cast<int>(strip16.size()) - 2)
      continue;
    SetIndexData(strip.data(), static_cast<UInt32>(strip.size()), static_cast<int>(i), 4, true,
                 true);
  }
  MarkChanged(0, true);
}
