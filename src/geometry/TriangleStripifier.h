// Turns a triangle list into one triangle strip of the same triangles and windings, and reads
// strips back as triangle lists. Self-contained: plain arrays, edges bucketed by vertex (a radix
// sorter of its own for sparse vertex numbers); no engine objects. It touches memory in
// proportion to what it writes: fresh pages cost more than the stripping itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Stripifies indexCount / 3 triangles (truncated) into one strip joined with degenerate
// triangles. On success the output holds exactly the strip (its capacity is the strip length)
// and true is returned; on failure (an edge shared by three or more triangles, fewer than one
// whole triangle, a failed allocation) false is returned and the output is left untouched.
bool Stripify(const uint32_t* indices, int indexCount, std::vector<uint32_t>& out);

// The number of non-degenerate triangles of a strip.
int CountTrianglesInStrip(const uint16_t* strip, int count);
// Writes the non-degenerate triangles of a strip as a triangle list, keeping their windings;
// out holds 3 * CountTrianglesInStrip entries.
void DestripifyIndices(const uint16_t* strip, int count, uint16_t* out);
void DestripifyIndices32(const uint16_t* strip, int count, uint32_t* out);
// Appends the strip's triangles after the vector's old contents.
void AppendDestripifiedIndices(const uint16_t* strip, int count, std::vector<uint32_t>& out);

// ---------------------------------------------------------------------------------------------
// The building blocks of the stripifier, exposed for tests and benchmarks.

// An append-only array of 32-bit values in linked blocks (the first 4096 bytes, each next twice
// the one before), so nothing is copied while values are collected.
class BlockArray {
 public:
  BlockArray() = default;
  ~BlockArray();
  BlockArray(const BlockArray&) = delete;
  BlockArray& operator=(const BlockArray&) = delete;

  bool Store(uint32_t value);  // false when a block cannot be allocated
  // Copies all blocks, in order, into one buffer the array owns (the previous one is freed
  // first); null for an empty array or a failed allocation.
  uint32_t* Collapse();
  size_t GetSize() const { return m_Count; }

 private:
  struct Block {
    Block* next;
    uint32_t* buffer;
    size_t usedBytes;
    size_t capacityBytes;
  };
  Block* m_First = nullptr;
  Block* m_Last = nullptr;
  size_t m_Count = 0;
  uint32_t* m_Collapsed = nullptr;
};

// Stable least-significant-byte radix sort of 32-bit keys, 8 bits a pass. The order left by one
// sort is the starting order of the next sort of the same number of keys, so successive sorts
// by several keys order by the last key first.
class IndexRadixSorter {
 public:
  IndexRadixSorter() = default;
  ~IndexRadixSorter();
  IndexRadixSorter(const IndexRadixSorter&) = delete;
  IndexRadixSorter& operator=(const IndexRadixSorter&) = delete;

  // keys: count values read as int32 when isSigned. False when memory runs out.
  bool Sort(const uint32_t* keys, uint32_t count, bool isSigned);
  // The key positions in ascending key order; valid after a successful Sort.
  const uint32_t* GetOrder() const { return m_Order; }

 private:
  uint32_t m_Histogram[4][256];
  uint32_t m_Offsets[256];
  uint32_t m_Capacity = 0;
  uint32_t m_LastCount = 0;
  uint32_t* m_Order = nullptr;
  uint32_t* m_Scratch = nullptr;
};

constexpr uint32_t kNoAdjacency = 0xFFFFFFFF;
constexpr uint8_t kNoEdge = 255;

// One input triangle with its three neighbour links: edge 0 = (U, V), 1 = (U, W), 2 = (V, W).
// A link holds the neighbour's face index in the low 30 bits and its edge number in the top 2.
struct AdjacencyFace {
  uint32_t vertices[3];  // U, V, W in input order
  uint32_t links[3];

  uint8_t FindEdge(uint32_t a, uint32_t b) const;  // either order
  uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
  // 0 for (U, V), 1 for (W, U), 2 for (V, W) in this direction (a and b exchanged first when
  // flip is set), else kNoEdge.
  uint8_t FindDirectedEdge(uint32_t a, uint32_t b, bool flip) const;
};

struct AdjacencyEdge {
  uint32_t ref0;  // smaller vertex index
  uint32_t ref1;  // larger vertex index
  uint32_t face;
};

// The face adjacency of a triangle list.
class FaceAdjacency {
 public:
  FaceAdjacency() = default;
  ~FaceAdjacency() { Release(); }
  FaceAdjacency(const FaceAdjacency&) = delete;
  FaceAdjacency& operator=(const FaceAdjacency&) = delete;

  // Either 32- or 16-bit indices, 3 per face. False for an edge of three or more faces, too
  // many faces (face indices stay below 2^30) or a failed allocation.
  bool Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16);
  void Release();

  uint32_t GetFaceCount() const { return m_FaceCount; }
  const AdjacencyFace* GetFaces() const { return m_Faces; }

 private:
  void AddFace(uint32_t u, uint32_t v, uint32_t w);
  // Both pair the faces of every edge shared by two; they differ only in time and memory.
  bool LinkFacesByVertex(uint32_t largestVertex);
  bool LinkFacesBySorting();
  bool LinkSortedEdges();
  bool LinkPair(uint32_t faceA, uint32_t faceB, uint32_t ref0, uint32_t ref1);

  uint32_t m_FaceCount = 0;
  AdjacencyFace* m_Faces = nullptr;
  AdjacencyEdge* m_Edges = nullptr;
  uint32_t m_AddedFaces = 0;
};

// Strips of one stripifier run; the arrays belong to the stripifier.
struct StripResult {
  uint32_t stripCount = 0;
  const uint32_t* lengths = nullptr;
  const uint32_t* indices = nullptr;  // all strips one after the other
};

// Greedy stripifier: starts strips at the faces with the fewest neighbours, keeps the longest of
// three candidates per start and joins all strips into one with degenerate triangles.
class TriangleStripifier {
 public:
  TriangleStripifier() = default;
  ~TriangleStripifier() { Release(); }
  TriangleStripifier(const TriangleStripifier&) = delete;
  TriangleStripifier& operator=(const TriangleStripifier&) = delete;

  bool Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16);
  // The joined result: count 1, the total length, the single strip.
  bool Compute(StripResult& result);

 private:
  struct Scratch;
  void Release();
  uint32_t BuildBestStrip(uint32_t face, Scratch& scratch);
  uint32_t GrowStrip(uint32_t face, uint32_t p, uint32_t q, uint32_t* indices, uint32_t* faces,
                     uint8_t* used, bool parity) const;
  // Joins the strip to the ones before with degenerate triangles as it is built.
  void AppendStrip(const uint32_t* indices, uint32_t length);

  FaceAdjacency m_Adjacency;
  bool m_HasAdjacency = false;
  uint8_t* m_Used = nullptr;
  uint32_t m_StripCount = 0;
  uint32_t* m_Joined = nullptr;
  uint32_t m_TotalLength = 0;
  uint32_t m_PreviousLast = 0;
};
