#include "geometry/TriangleStripifier.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/MemoryManager.h"

namespace {

constexpr MemoryLabel kStripLabel = kMemGeometryTemp;
constexpr uint32_t kFaceMask = 0x3FFFFFFF;
constexpr uint32_t kMaxFaces = 1u << 30;

// Stripifier memory may run out on huge meshes: the run then fails instead of aborting.
template <class T>
T* AllocateArray(size_t count) {
  if (count == 0) count = 1;
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(MallocAlignedWithLabel(count * sizeof(T), 16, kStripLabel,
                                                kAllocateOptionMayFail, __FILE__, __LINE__));
}

void FreeArray(void* p) { FreeWithLabel(p, kStripLabel); }

bool KeyGreater(uint32_t a, uint32_t b, bool isSigned) {
  return isSigned ? static_cast<int32_t>(a) > static_cast<int32_t>(b) : a > b;
}

template <class Index>
void WriteDestripified(const uint16_t* strip, int count, Index* out) {
  for (int j = 0; j + 2 < count; ++j) {
    uint16_t a = strip[j], b = strip[j + 1], c = strip[j + 2];
    if (a == c || a == b || b == c) continue;
    // Odd positions of a strip run the other way round.
    if (j & 1) std::swap(a, b);
    *out++ = a;
    *out++ = b;
    *out++ = c;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// BlockArray

BlockArray::~BlockArray() {
  for (Block* block = m_First; block != nullptr;) {
    Block* next = block->next;
    FreeArray(block->buffer);
    FreeArray(block);
    block = next;
  }
  FreeArray(m_Collapsed);
}

bool BlockArray::Store(uint32_t value) {
  if (m_Last == nullptr || m_Last->usedBytes == m_Last->capacityBytes) {
    size_t capacity = m_Last == nullptr ? 4096 : m_Last->capacityBytes * 2;
    Block* block = AllocateArray<Block>(1);
    if (block == nullptr) return false;
    block->buffer = AllocateArray<uint32_t>(capacity / sizeof(uint32_t));
    if (block->buffer == nullptr) {
      FreeArray(block);
      return false;
    }
    block->next = nullptr;
    block->usedBytes = 0;
    block->capacityBytes = capacity;
    if (m_Last == nullptr)
      m_First = block;
    else
      m_Last->next = block;
    m_Last = block;
  }
  m_Last->buffer[m_Last->usedBytes / sizeof(uint32_t)] = value;
  m_Last->usedBytes += sizeof(uint32_t);
  ++m_Count;
  return true;
}

uint32_t* BlockArray::Collapse() {
  FreeArray(m_Collapsed);
  m_Collapsed = nullptr;
  if (m_Count == 0) return nullptr;
  m_Collapsed = AllocateArray<uint32_t>(m_Count);
  if (m_Collapsed == nullptr) return nullptr;
  uint8_t* destination = reinterpret_cast<uint8_t*>(m_Collapsed);
  for (Block* block = m_First; block != nullptr; block = block->next) {
    std::memcpy(destination, block->buffer, block->usedBytes);
    destination += block->usedBytes;
  }
  return m_Collapsed;
}

// ---------------------------------------------------------------------------------------------
// IndexRadixSorter

IndexRadixSorter::~IndexRadixSorter() {
  FreeArray(m_Order);
  FreeArray(m_Scratch);
}

bool IndexRadixSorter::Sort(const uint32_t* keys, uint32_t count, bool isSigned) {
  bool resetOrder = false;
  if (count > m_Capacity) {
    FreeArray(m_Order);
    FreeArray(m_Scratch);
    m_Order = AllocateArray<uint32_t>(count);
    m_Scratch = AllocateArray<uint32_t>(count);
    if (m_Order == nullptr || m_Scratch == nullptr) {
      FreeArray(m_Order);
      FreeArray(m_Scratch);
      m_Order = m_Scratch = nullptr;
      m_Capacity = m_LastCount = 0;
      return false;
    }
    m_Capacity = count;
    resetOrder = true;
  } else if (count != m_LastCount) {
    // An order kept from a sort of another length would name positions outside these keys.
    resetOrder = true;
  }
  if (resetOrder) {
    for (uint32_t i = 0; i < count; ++i) m_Order[i] = i;
  }
  m_LastCount = count;
  if (count == 0) return true;

  std::memset(m_Histogram, 0, sizeof(m_Histogram));
  bool inOrder = true;
  uint32_t previous = keys[m_Order[0]];
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t key = keys[m_Order[i]];
    ++m_Histogram[0][key & 0xFF];
    ++m_Histogram[1][(key >> 8) & 0xFF];
    ++m_Histogram[2][(key >> 16) & 0xFF];
    ++m_Histogram[3][key >> 24];
    if (KeyGreater(previous, key, isSigned)) inOrder = false;
    previous = key;
  }
  if (inOrder) return true;

  uint32_t negativeCount = 0;
  if (isSigned) {
    for (int b = 128; b < 256; ++b) negativeCount += m_Histogram[3][b];
  }

  for (int pass = 0; pass < 4; ++pass) {
    const uint32_t* counters = m_Histogram[pass];
    const int shift = pass * 8;
    // All keys share this byte: the pass would not move anything.
    if (counters[(keys[0] >> shift) & 0xFF] == count) continue;
    if (isSigned && pass == 3) {
      m_Offsets[128] = 0;
      for (int b = 129; b < 256; ++b) m_Offsets[b] = m_Offsets[b - 1] + counters[b - 1];
      m_Offsets[0] = negativeCount;
      for (int b = 1; b < 128; ++b) m_Offsets[b] = m_Offsets[b - 1] + counters[b - 1];
    } else {
      m_Offsets[0] = 0;
      for (int b = 1; b < 256; ++b) m_Offsets[b] = m_Offsets[b - 1] + counters[b - 1];
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t position = m_Order[i];
      m_Scratch[m_Offsets[(keys[position] >> shift) & 0xFF]++] = position;
    }
    std::swap(m_Order, m_Scratch);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// AdjacencyFace

uint8_t AdjacencyFace::FindEdge(uint32_t a, uint32_t b) const {
  const uint32_t u = vertices[0], v = vertices[1], w = vertices[2];
  if ((a == u && b == v) || (a == v && b == u)) return 0;
  if ((a == u && b == w) || (a == w && b == u)) return 1;
  if ((a == v && b == w) || (a == w && b == v)) return 2;
  return kNoEdge;
}

uint32_t AdjacencyFace::OppositeVertex(uint32_t a, uint32_t b) const {
  switch (FindEdge(a, b)) {
    case 0:
      return vertices[2];
    case 1:
      return vertices[1];
    case 2:
      return vertices[0];
    default:
      return kNoAdjacency;
  }
}

uint8_t AdjacencyFace::FindDirectedEdge(uint32_t a, uint32_t b, bool flip) const {
  if (flip) std::swap(a, b);
  const uint32_t u = vertices[0], v = vertices[1], w = vertices[2];
  if (a == u && b == v) return 0;
  if (a == w && b == u) return 1;
  if (a == v && b == w) return 2;
  return kNoEdge;
}

// ---------------------------------------------------------------------------------------------
// FaceAdjacency

void FaceAdjacency::Release() {
  FreeArray(m_Faces);
  FreeArray(m_Edges);
  m_Faces = nullptr;
  m_Edges = nullptr;
  m_FaceCount = 0;
  m_AddedFaces = 0;
}

bool FaceAdjacency::Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16) {
  Release();
  if (faceCount >= kMaxFaces || (indices32 == nullptr && indices16 == nullptr)) return false;
  m_Faces = AllocateArray<AdjacencyFace>(faceCount);
  if (m_Faces == nullptr) {
    Release();
    return false;
  }
  m_FaceCount = faceCount;
  uint32_t largestVertex = 0;
  for (uint32_t f = 0; f < faceCount; ++f) {
    if (indices32 != nullptr)
      AddFace(indices32[f * 3], indices32[f * 3 + 1], indices32[f * 3 + 2]);
    else
      AddFace(indices16[f * 3], indices16[f * 3 + 1], indices16[f * 3 + 2]);
    const uint32_t* v = m_Faces[f].vertices;
    largestVertex = std::max(largestVertex, std::max(v[0], std::max(v[1], v[2])));
  }
  // Vertex numbers within a few times the edge count (every mesh's): edges are bucketed by
  // their smaller vertex. Sparse numbers would make the buckets larger than the mesh.
  const bool linked =
      largestVertex / 4 < faceCount ? LinkFacesByVertex(largestVertex) : LinkFacesBySorting();
  if (!linked) Release();
  return linked;
}

void FaceAdjacency::AddFace(uint32_t u, uint32_t v, uint32_t w) {
  const uint32_t face = m_AddedFaces++;
  AdjacencyFace& record = m_Faces[face];
  record.vertices[0] = u;
  record.vertices[1] = v;
  record.vertices[2] = w;
  record.links[0] = record.links[1] = record.links[2] = kNoAdjacency;
}

namespace {

// The face edges in order (U, V), (U, W), (V, W), smaller vertex first.
inline void FaceEdgeKeys(const AdjacencyFace& face, uint32_t ref0[3], uint32_t ref1[3]) {
  const uint32_t u = face.vertices[0], v = face.vertices[1], w = face.vertices[2];
  ref0[0] = std::min(u, v);
  ref1[0] = std::max(u, v);
  ref0[1] = std::min(u, w);
  ref1[1] = std::max(u, w);
  ref0[2] = std::min(v, w);
  ref1[2] = std::max(v, w);
}

// An edge in its smaller vertex's bucket: the larger vertex and the face.
struct BucketEdge {
  uint32_t ref1;
  uint32_t face;
};

}  // namespace

bool FaceAdjacency::LinkFacesByVertex(uint32_t largestVertex) {
  const uint32_t faceCount = m_AddedFaces;
  if (faceCount == 0) return true;
  const size_t vertexCount = size_t(largestVertex) + 1;
  uint32_t* starts = AllocateArray<uint32_t>(vertexCount + 1);
  BucketEdge* edges = AllocateArray<BucketEdge>(size_t(faceCount) * 3);
  bool ok = starts != nullptr && edges != nullptr;
  if (ok) {
    // Counting sort of the edges by smaller vertex; each bucket keeps face order.
    std::memset(starts, 0, (vertexCount + 1) * sizeof(uint32_t));
    for (uint32_t f = 0; f < faceCount; ++f) {
      uint32_t ref0[3], ref1[3];
      FaceEdgeKeys(m_Faces[f], ref0, ref1);
      for (int e = 0; e < 3; ++e) ++starts[ref0[e] + 1];
    }
    for (size_t v = 1; v <= vertexCount; ++v) starts[v] += starts[v - 1];
    // starts[v] is now where bucket v begins; fill moves it to where bucket v ends, so that
    // starts[v - 1] .. starts[v] is bucket v afterwards (with bucket 0 from 0).
    for (uint32_t f = 0; f < faceCount; ++f) {
      uint32_t ref0[3], ref1[3];
      FaceEdgeKeys(m_Faces[f], ref0, ref1);
      for (int e = 0; e < 3; ++e) edges[starts[ref0[e]]++] = BucketEdge{ref1[e], f};
    }
    uint32_t begin = 0;
    for (size_t v = 0; v < vertexCount && ok; ++v) {
      const uint32_t end = starts[v];
      BucketEdge* first = edges + begin;
      BucketEdge* last = edges + end;
      begin = end;
      if (last - first < 2) continue;
      // Group the bucket by larger vertex; the order within a group does not matter, since a
      // pair links both ways.
      if (last - first <= 16) {
        for (BucketEdge* i = first + 1; i < last; ++i)
          for (BucketEdge* j = i; j > first && j[-1].ref1 > j[0].ref1; --j) std::swap(j[-1], j[0]);
      } else {
        std::sort(first, last, [](const BucketEdge& a, const BucketEdge& b) {
          return a.ref1 < b.ref1 || (a.ref1 == b.ref1 && a.face < b.face);
        });
      }
      for (BucketEdge* group = first; group < last && ok;) {
        BucketEdge* next = group + 1;
        while (next < last && next->ref1 == group->ref1) ++next;
        if (next - group > 2) {
          ok = false;  // an edge of three or more triangles
        } else if (next - group == 2) {
          ok = LinkPair(group[0].face, group[1].face, uint32_t(v), group->ref1);
        }
        group = next;
      }
    }
  }
  FreeArray(starts);
  FreeArray(edges);
  return ok;
}

bool FaceAdjacency::LinkFacesBySorting() {
  const uint32_t edgeCount = m_AddedFaces * 3;
  if (edgeCount == 0) return true;
  m_Edges = AllocateArray<AdjacencyEdge>(edgeCount);
  if (m_Edges == nullptr) return false;
  for (uint32_t f = 0; f < m_AddedFaces; ++f) {
    uint32_t ref0[3], ref1[3];
    FaceEdgeKeys(m_Faces[f], ref0, ref1);
    for (int e = 0; e < 3; ++e) m_Edges[f * 3 + e] = AdjacencyEdge{ref0[e], ref1[e], f};
  }
  const bool ok = LinkSortedEdges();
  FreeArray(m_Edges);
  m_Edges = nullptr;
  return ok;
}

bool FaceAdjacency::LinkSortedEdges() {
  const uint32_t edgeCount = m_AddedFaces * 3;
  uint32_t* faceKeys = AllocateArray<uint32_t>(edgeCount);
  uint32_t* ref0Keys = AllocateArray<uint32_t>(edgeCount);
  uint32_t* ref1Keys = AllocateArray<uint32_t>(edgeCount);
  bool ok = faceKeys != nullptr && ref0Keys != nullptr && ref1Keys != nullptr;
  IndexRadixSorter sorter;
  if (ok) {
    for (uint32_t i = 0; i < edgeCount; ++i) {
      faceKeys[i] = m_Edges[i].face;
      ref0Keys[i] = m_Edges[i].ref0;
      ref1Keys[i] = m_Edges[i].ref1;
    }
    // Each sort is stable and starts from the previous order: by ref1, then ref0, then face.
    ok = sorter.Sort(faceKeys, edgeCount, true) && sorter.Sort(ref0Keys, edgeCount, true) &&
         sorter.Sort(ref1Keys, edgeCount, true);
  }
  FreeArray(faceKeys);
  FreeArray(ref0Keys);
  FreeArray(ref1Keys);
  if (!ok) return false;

  const uint32_t* order = sorter.GetOrder();
  uint32_t lastRef0 = m_Edges[order[0]].ref0;
  uint32_t lastRef1 = m_Edges[order[0]].ref1;
  uint32_t buffered[2];
  int bufferedCount = 0;
  for (uint32_t i = 0; i < edgeCount; ++i) {
    const AdjacencyEdge& edge = m_Edges[order[i]];
    if (edge.ref0 == lastRef0 && edge.ref1 == lastRef1) {
      if (bufferedCount == 2) return false;  // an edge of three or more triangles
      buffered[bufferedCount++] = edge.face;
    } else {
      if (bufferedCount == 2 && !LinkPair(buffered[0], buffered[1], lastRef0, lastRef1))
        return false;
      lastRef0 = edge.ref0;
      lastRef1 = edge.ref1;
      buffered[0] = edge.face;
      bufferedCount = 1;
    }
  }
  if (bufferedCount == 2 && !LinkPair(buffered[0], buffered[1], lastRef0, lastRef1)) return false;
  return true;
}

bool FaceAdjacency::LinkPair(uint32_t faceA, uint32_t faceB, uint32_t ref0, uint32_t ref1) {
  const uint8_t edgeA = m_Faces[faceA].FindEdge(ref0, ref1);
  const uint8_t edgeB = m_Faces[faceB].FindEdge(ref0, ref1);
  if (edgeA == kNoEdge || edgeB == kNoEdge) return false;
  m_Faces[faceA].links[edgeA] = faceB | (uint32_t(edgeB) << 30);
  m_Faces[faceB].links[edgeB] = faceA | (uint32_t(edgeA) << 30);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TriangleStripifier

// Per-start candidates, kept across starts of one Compute: the best one so far and the one
// being grown.
struct TriangleStripifier::Scratch {
  uint32_t* indices[2] = {};
  uint32_t* faces[2] = {};
  uint8_t* used = nullptr;

  bool Allocate(uint32_t faceCount) {
    bool ok = true;
    for (int c = 0; c < 2; ++c) {
      indices[c] = AllocateArray<uint32_t>(size_t(faceCount) + 5);
      faces[c] = AllocateArray<uint32_t>(size_t(faceCount) + 2);
      ok = ok && indices[c] != nullptr && faces[c] != nullptr;
    }
    used = AllocateArray<uint8_t>(faceCount);
    return ok && used != nullptr;
  }
  ~Scratch() {
    for (int c = 0; c < 2; ++c) {
      FreeArray(indices[c]);
      FreeArray(faces[c]);
    }
    FreeArray(used);
  }
};

void TriangleStripifier::Release() {
  m_Adjacency.Release();
  m_HasAdjacency = false;
  FreeArray(m_Used);
  m_Used = nullptr;
  FreeArray(m_Joined);
  m_Joined = nullptr;
  m_StripCount = 0;
  m_TotalLength = 0;
}

bool TriangleStripifier::Init(uint32_t faceCount, const uint32_t* indices32,
                              const uint16_t* indices16) {
  Release();
  m_HasAdjacency = m_Adjacency.Init(faceCount, indices32, indices16);
  return m_HasAdjacency;
}

bool TriangleStripifier::Compute(StripResult& result) {
  if (!m_HasAdjacency) return false;
  const uint32_t faceCount = m_Adjacency.GetFaceCount();
  const AdjacencyFace* faces = m_Adjacency.GetFaces();

  FreeArray(m_Joined);
  m_StripCount = 0;
  m_TotalLength = 0;
  m_PreviousLast = 0;
  // Every strip is at most its faces plus three indices long and is joined with at most three
  // more: the bound is written front to back, and only what is written is touched.
  m_Joined = AllocateArray<uint32_t>(size_t(faceCount) * 7);
  FreeArray(m_Used);
  m_Used = AllocateArray<uint8_t>(faceCount);
  uint32_t* order = AllocateArray<uint32_t>(faceCount);
  Scratch scratch;
  bool ok =
      m_Joined != nullptr && m_Used != nullptr && order != nullptr && scratch.Allocate(faceCount);

  if (ok) {
    std::memset(m_Used, 0, faceCount);
    std::memset(scratch.used, 0, faceCount);
    // Faces with the fewest neighbours start first; equal ones in face order (a stable counting
    // sort by neighbour count).
    uint32_t starts[4] = {0, 0, 0, 0};
    auto neighbours = [faces](uint32_t f) {
      uint32_t n = 0;
      for (int e = 0; e < 3; ++e) n += faces[f].links[e] != kNoAdjacency;
      return n;
    };
    for (uint32_t f = 0; f < faceCount; ++f) ++starts[neighbours(f)];
    for (uint32_t n = 3; n > 0; --n) starts[n] = starts[n - 1];
    starts[0] = 0;
    for (uint32_t n = 1; n < 4; ++n) starts[n] += starts[n - 1];
    for (uint32_t f = 0; f < faceCount; ++f) order[starts[neighbours(f)]++] = f;

    uint32_t cursor = 0;
    uint32_t usedFaces = 0;
    while (usedFaces < faceCount) {
      while (cursor < faceCount && m_Used[order[cursor]]) ++cursor;
      if (cursor == faceCount) break;
      usedFaces += BuildBestStrip(order[cursor], scratch);
      ++m_StripCount;
    }
  }
  FreeArray(m_Used);
  m_Used = nullptr;
  FreeArray(order);
  if (!ok) return false;

  result.stripCount = 1;
  result.lengths = &m_TotalLength;
  result.indices = m_TotalLength != 0 ? m_Joined : nullptr;
  return true;
}

uint32_t TriangleStripifier::GrowStrip(uint32_t face, uint32_t p, uint32_t q, uint32_t* indices,
                                       uint32_t* faceList, uint8_t* used, bool parity) const {
  const AdjacencyFace* faces = m_Adjacency.GetFaces();
  uint32_t length = 0;
  uint32_t faceLength = 0;
  indices[length++] = p;
  indices[length++] = q;
  for (;;) {
    const AdjacencyFace& current = faces[face];
    const uint32_t r = current.OppositeVertex(p, q);
    indices[length++] = r;
    faceList[faceLength++] = face;
    used[face] = 1;
    const uint8_t edge = current.FindEdge(q, r);
    if (edge == kNoEdge) break;
    const uint32_t link = current.links[edge];
    if (link == kNoAdjacency) break;
    parity = !parity;
    const uint32_t next = link & kFaceMask;
    if (used[next]) break;
    // The neighbour must run along the shared edge the way the strip's alternating winding
    // needs at the next position.
    if (faces[next].FindDirectedEdge(q, r, parity) == kNoEdge) break;
    face = next;
    p = q;
    q = r;
  }
  return length;
}

uint32_t TriangleStripifier::BuildBestStrip(uint32_t face, Scratch& scratch) {
  const AdjacencyFace& start = m_Adjacency.GetFaces()[face];
  const uint32_t u = start.vertices[0], v = start.vertices[1], w = start.vertices[2];
  const uint32_t edges[3][2] = {{u, v}, {w, u}, {v, w}};
  int best = -1;
  uint32_t foundLength = 0;
  uint32_t forward = 0;
  int slot = 0;  // the candidate buffers not holding the best
  // Each candidate starts from the used marks of the strips built so far (scratch.used equals
  // m_Used here) and marks exactly the faces of its list, which are unmarked again afterwards:
  // work in proportion to the candidate, not to the mesh, so that a mesh of many short strips
  // costs no square of its size. Every entry of indices and faceList that is read below was
  // written by the candidate. The first of the longest candidates is kept.
  for (int c = 0; c < 3; ++c) {
    uint32_t* indices = scratch.indices[slot];
    uint32_t* faceList = scratch.faces[slot];
    const uint32_t grown =
        GrowStrip(face, edges[c][0], edges[c][1], indices, faceList, scratch.used, false);
    std::reverse(indices, indices + grown);
    std::reverse(faceList, faceList + (grown - 2));
    const uint32_t backward =
        GrowStrip(face, indices[grown - 3], indices[grown - 2], indices + grown - 3,
                  faceList + grown - 3, scratch.used, true);
    const uint32_t length = grown + backward - 3;
    for (uint32_t i = 0; i + 2 < length; ++i) scratch.used[faceList[i]] = 0;
    if (best < 0 || length > foundLength) {
      best = slot;
      foundLength = length;
      forward = grown;
      slot = 1 - slot;
    }
  }
  uint32_t* indices = scratch.indices[best];
  const uint32_t* faceList = scratch.faces[best];
  for (uint32_t i = 0; i + 2 < foundLength; ++i)
    m_Used[faceList[i]] = scratch.used[faceList[i]] = 1;

  // An odd forward part leaves every triangle wound the wrong way round.
  uint32_t length = foundLength;
  if (forward & 1) {
    if (length == 3 || length == 4) {
      std::swap(indices[1], indices[2]);
    } else {
      std::reverse(indices, indices + length);
      if ((length - forward) & 1) {
        std::memmove(indices + 1, indices, length * sizeof(uint32_t));
        ++length;
      }
    }
  }
  AppendStrip(indices, length);
  return foundLength - 2;
}

void TriangleStripifier::AppendStrip(const uint32_t* indices, uint32_t length) {
  uint32_t* out = m_Joined + m_TotalLength;
  if (m_StripCount > 0) {
    // Degenerate triangles bridge the strips; keep the next strip on an even position.
    *out++ = m_PreviousLast;
    *out++ = indices[0];
    m_TotalLength += 2;
    if (m_TotalLength & 1) {
      if (length >= 2 && indices[0] == indices[1]) {
        ++indices;
        --length;
      } else {
        *out++ = indices[0];
        ++m_TotalLength;
      }
    }
  }
  std::memcpy(out, indices, length * sizeof(uint32_t));
  m_TotalLength += length;
  m_PreviousLast = indices[length - 1];
}

// ---------------------------------------------------------------------------------------------
// Free functions

bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& out) {
  // Fewer than one whole triangle: nothing to strip, the caller keeps its list.
  if (indices == nullptr || indexCount < 3) return false;
  TriangleStripifier stripifier;
  if (!stripifier.Init(uint32_t(indexCount / 3), indices, nullptr)) return false;
  StripResult result;
  if (!stripifier.Compute(result) || result.stripCount != 1 || result.indices == nullptr)
    return false;
  std::vector<uint32_t>(result.indices, result.indices + result.lengths[0]).swap(out);
  return true;
}

int CountTrianglesInStrip(const uint16_t* strip, int count) {
  int triangles = 0;
  for (int j = 0; j + 2 < count; ++j) {
    const uint16_t a = strip[j], b = strip[j + 1], c = strip[j + 2];
    if (a != c && a != b && b != c) ++triangles;
  }
  return triangles;
}

void DestripifyIndices(const uint16_t* strip, int count, uint16_t* out) {
  WriteDestripified(strip, count, out);
}

void DestripifyIndices32(const uint16_t* strip, int count, uint32_t* out) {
  WriteDestripified(strip, count, out);
}

void AppendDestripifiedIndices(const uint16_t* strip, int count, std::vector<uint32_t>& out) {
  const size_t oldSize = out.size();
  out.resize(oldSize + 3 * size_t(CountTrianglesInStrip(strip, count)));
  DestripifyIndices32(strip, count, out.data() + oldSize);
}
