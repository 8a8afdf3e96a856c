// Mesh data of the physics kit: cooked triangle and convex meshes, continuous-collision
// skeletons and height fields. All are created and released through the SDK and shared by
// any number of shapes.
#pragma once

#include <atomic>
#include <vector>

#include "physics/NxTypes.h"

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;
class btHeightfieldTerrainShape;

// Points with a byte stride and triangles of three 16-bit (flag NX_MF_16_BIT_INDICES) or 32-bit
// indices with a byte stride.
struct NxSimpleTriangleMesh {
  bool isValid() const;
  NxU32 numVertices = 0;
  NxU32 numTriangles = 0;
  NxU32 pointStrideBytes = 0;
  NxU32 triangleStrideBytes = 0;
  const void* points = nullptr;
  const void* triangles = nullptr;
  NxU32 flags = 0;  // NxMeshFlags
};

struct NxTriangleMeshDesc : NxSimpleTriangleMesh {};

// Points (the hull is computed from them with NX_CF_COMPUTE_CONVEX, else they must already be
// the hull's vertices); triangles are optional.
struct NxConvexMeshDesc : NxSimpleTriangleMesh {};

// One height sample: a signed 16-bit height and two triangle material indices.
struct NxHeightFieldSample {
  int16_t height;
  NxU8 materialIndex0 : 7;
  NxU8 tessFlag : 1;
  NxU8 materialIndex1 : 7;
  NxU8 unused : 1;
};
static_assert(sizeof(NxHeightFieldSample) == 4, "height samples are 4 bytes");

struct NxHeightFieldDesc {
  bool isValid() const;
  NxU32 nbRows = 0;     // along local X, >= 2
  NxU32 nbColumns = 0;  // along local Z, >= 2
  NxU32 sampleStride = sizeof(NxHeightFieldSample);
  const void* samples = nullptr;  // row-major: sample (row, column) at row * nbColumns + column
  NxReal verticalExtent = 0;
  NxReal thickness = 0;
  NxReal convexEdgeThreshold = 0;
  NxU32 flags = 0;
};

// What triangle and convex meshes have in common: points (x, y, z), triangles of three vertex
// indices, and the count of shapes using the mesh.
class NxMeshData : public NxKitAllocated {
 public:
  NxU32 getNbVertices() const { return NxU32(m_Vertices.size() / 3); }
  NxU32 getNbTriangles() const { return NxU32(m_Indices.size() / 3); }
  const float* getVertices() const { return m_Vertices.data(); }
  const NxU32* getTriangles() const { return m_Indices.data(); }
  NxU32 getReferenceCount() const { return m_References; }

 protected:
  NxMeshData() = default;
  std::vector<float> m_Vertices;
  std::vector<NxU32> m_Indices;
  std::atomic<NxU32> m_References{0};
};

class NxTriangleMesh : public NxMeshData {
 private:
  friend class NxPhysicsSDK;
  friend class NxShape;
  friend class NxActor;
  friend struct NxShapeAccess;
  NxTriangleMesh() = default;
  ~NxTriangleMesh();
  btTriangleIndexVertexArray* m_Array = nullptr;
  btBvhTriangleMeshShape* m_Shape = nullptr;
};

// Hull vertices and the hull's triangles.
class NxConvexMesh : public NxMeshData {
 private:
  friend class NxPhysicsSDK;
  friend class NxShape;
  friend class NxActor;
  friend struct NxShapeAccess;
  NxConvexMesh() = default;
};

// The points of a small closed mesh inside a shape; the kit derives the body's continuous-
// collision sphere from them.
class NxCCDSkeleton : public NxKitAllocated {
 public:
  NxU32 getNbVertices() const { return NxU32(m_Points.size()); }
  const NxVec3* getVertices() const { return m_Points.data(); }
  NxReal getInnerRadius() const { return m_InnerRadius; }  // sphere around the centroid inside it
  NxVec3 getCentre() const { return m_Centre; }
  NxU32 getReferenceCount() const { return m_References; }

 private:
  friend class NxPhysicsSDK;
  friend class NxShape;
  friend class NxActor;
  NxCCDSkeleton() = default;
  std::vector<NxVec3> m_Points;
  NxVec3 m_Centre;
  NxReal m_InnerRadius = 0;
  std::atomic<NxU32> m_References{0};
};

class NxHeightField : public NxKitAllocated {
 public:
  NxU32 getNbRows() const { return m_Rows; }
  NxU32 getNbColumns() const { return m_Columns; }
  // Replaces the samples (same or new size); shapes using it see the new heights.
  bool loadFromDesc(const NxHeightFieldDesc& desc);
  NxReal getHeight(NxU32 row, NxU32 column) const { return m_Heights[row * m_Columns + column]; }
  // The 7-bit material of one of the two triangles of the cell whose first sample is (row,
  // column): triangle 0 holds the corner (row + 1, column) when the cells are split from (row,
  // column) to (row + 1, column + 1), else the corner (row, column).
  NxU8 getTriangleMaterial(NxU32 row, NxU32 column, int triangle) const {
    return m_Materials[2 * (size_t(row) * m_Columns + column) + (triangle ? 1 : 0)];
  }
  bool isTessellated() const { return m_Tessellated; }
  NxU32 getReferenceCount() const { return m_References; }

 private:
  friend class NxPhysicsSDK;
  friend class NxShape;
  friend class NxActor;
  friend struct NxShapeAccess;
  NxHeightField() = default;
  std::vector<int16_t> m_Samples;  // back-end storage, column-major for the back end
  std::vector<NxReal> m_Heights;   // row-major sample heights
  std::vector<NxU8> m_Materials;   // row-major, the two triangle materials of each sample
  NxU32 m_Rows = 0, m_Columns = 0;
  // The diagonal every cell is split along: the tessellation flag of the first sample (set,
  // from sample (r, c) to (r + 1, c + 1); clear, the other one).
  bool m_Tessellated = false;
  int16_t m_MinHeight = 0, m_MaxHeight = 0;
  std::atomic<NxU32> m_References{0};
};
