/*
 * Turns a Mesh into cooked collision geometry for the physics kit, either a convex hull or a
 * triangle list. Cook gathers the positions and submesh triangles, welds and scales them and
 * writes a stream, from which the kit then makes its mesh. The shared forms may be cooked ahead by
 * CookOnLoadingThread; their streams wait until AwakeFromLoad or a shared getter converts them. A
 * caller that needs its own scaled copy uses CookKitMesh, which goes through the same Cook.
 */
#include "dynamics/CollisionMeshData.h"

#include <string>

#include "containers/VertexWelding.h"
#include "core/Logging.h"
#include "dynamics/MemoryStream.h"
#include "dynamics/PhysicsManager.h"
#include "geometry/TriangleStripifier.h"
#include "graphics/Transform.h"
#include "math/Matrix4x4f.h"
#include "physics/NxPhysicsSDK.h"

namespace {

// The collected triangles of every submesh as one 16-bit list; false when a submesh reaches
// outside the index buffer or an index outside the vertices (stored meshes are not trusted).
bool CollectTriangles(const Mesh& mesh, dynamic_array<UInt16>& indices) {
  const IndexContainer& buffer = mesh.GetIndexBuffer();
  const UInt32 vertexCount = mesh.GetVertexCount();
  for (size_t i = 0; i < mesh.GetSubMeshCountFast(); ++i) {
    const SubMesh& s = mesh.GetSubMeshFast(static_cast<int>(i));
    if (s.indexCount == 0) continue;
    // firstByte counts bytes but indexCount counts 16-bit indices: with firstByte 12 and
    // indexCount 6 the buffer must hold at least 24 bytes.
    if (size_t(s.firstByte) + size_t(s.indexCount) * 2 > buffer.size()) return false;
    const UInt16* source = reinterpret_cast<const UInt16*>(buffer.data() + s.firstByte);
    const size_t start = indices.size();
    if (s.isTriStrip) {
      const int count = static_cast<int>(s.indexCount);
      // A strip becomes separate triangles of three indices each, so the space comes from its
      // triangle count, not from its length.
      indices.resize_uninitialized(start + size_t(CountTrianglesInStrip(source, count)) * 3);
      DestripifyIndices(source, count, indices.data() + start);
    } else {
      indices.resize_uninitialized(start + s.indexCount);
      std::copy(source, source + s.indexCount, indices.data() + start);
    }
    // Only the indices this submesh added are checked. On failure the list stays partly filled, so
    // the caller must drop it.
    for (size_t k = start; k < indices.size(); ++k)
      if (indices[k] >= vertexCount) return false;
  }
  return true;
}

NxConvexMesh* CreateConvex(const NxStream& stream) {
  NxPhysicsSDK* sdk = GetPhysicsSDK();
  return sdk != nullptr ? sdk->createConvexMesh(stream) : nullptr;
}

NxTriangleMesh* CreateTriangles(const NxStream& stream) {
  NxPhysicsSDK* sdk = GetPhysicsSDK();
  return sdk != nullptr ? sdk->createTriangleMesh(stream) : nullptr;
}

// The caller owns the returned stream and deletes it; null means cooking failed. The kit mesh
// itself is left to ConvertPreparedStreams.
MemoryStream* CookIntoNewStream(const Mesh& mesh, bool convex) {
  MemoryStream* stream = new MemoryStream(nullptr, 0);
  if (CollisionMeshData::Cook(mesh, convex, Matrix4x4f::kIdentity, kNoScaleTransform, *stream))
    return stream;
  delete stream;
  return nullptr;
}

}  // namespace

CollisionMeshData::~CollisionMeshData() { Release(); }

MeshCollisionData* CollisionMeshData::Create(Mesh&) { return new CollisionMeshData(); }

// The cast gives null for a mesh without collision data and also for data of another class.
CollisionMeshData* CollisionMeshData::Of(Mesh& mesh) {
  return dynamic_cast<CollisionMeshData*>(mesh.GetCollisionData());
}

// With nothing cooked yet nothing can be stale: the first cooking will read the vertices as they
// are then, so the flag stays clear.
void CollisionMeshData::MarkDirty() {
  if (m_Convex != nullptr || m_Triangles != nullptr || HasPreparedStreams()) m_Dirty = true;
}

void CollisionMeshData::AwakeFromLoad(Mesh&, int mode) {
  if ((mode & 1) == 0) MarkDirty();
  // A prepared stream is converted whatever the mode: left in its slot it would never become
  // the shared mesh it was cooked for.
  ConvertPreparedStreams();
}

void CollisionMeshData::CookOnLoadingThread(Mesh& mesh, int usageFlags) {
  // A form is cooked only when it has neither a kit mesh nor a waiting stream, so a second call
  // repeats no successful work. Flags of 6 ask for both forms.
  if ((usageFlags & 4) != 0 && m_Triangles == nullptr && m_TriangleStream == nullptr)
    m_TriangleStream = CookIntoNewStream(mesh, false);
  if ((usageFlags & 2) != 0 && m_Convex == nullptr && m_ConvexStream == nullptr)
    m_ConvexStream = CookIntoNewStream(mesh, true);
}

void CollisionMeshData::ConvertPreparedStreams() {
  if (m_TriangleStream != nullptr) {
    // A kit mesh that already exists is kept, since it is shared. The stream is deleted in either
    // case, even when creation gives null; a getter then cooks afresh.
    if (m_Triangles == nullptr) m_Triangles = CreateTriangles(*m_TriangleStream);
    delete m_TriangleStream;
    m_TriangleStream = nullptr;
  }
  if (m_ConvexStream != nullptr) {
    if (m_Convex == nullptr) m_Convex = CreateConvex(*m_ConvexStream);
    delete m_ConvexStream;
    m_ConvexStream = nullptr;
  }
}

// Prepared streams are used up first, so work done on the loading thread is not repeated. A
// failure leaves the member null and the next call tries again.
NxConvexMesh* CollisionMeshData::GetSharedConvexMesh(Mesh& mesh) {
  ConvertPreparedStreams();
  if (m_Convex == nullptr)
    m_Convex = static_cast<NxConvexMesh*>(
        CookKitMesh(mesh, true, Matrix4x4f::kIdentity, kNoScaleTransform));
  return m_Convex;
}

NxTriangleMesh* CollisionMeshData::GetSharedTriangleMesh(Mesh& mesh) {
  ConvertPreparedStreams();
  if (m_Triangles == nullptr)
    m_Triangles = static_cast<NxTriangleMesh*>(
        CookKitMesh(mesh, false, Matrix4x4f::kIdentity, kNoScaleTransform));
  return m_Triangles;
}

void CollisionMeshData::Release() {
  delete m_TriangleStream;
  delete m_ConvexStream;
  m_TriangleStream = m_ConvexStream = nullptr;
  // Kit meshes go back through the SDK. All pointers end up null, so the destructor may follow an
  // explicit call without releasing twice.
  if (NxPhysicsSDK* sdk = GetPhysicsSDK()) {
    if (m_Triangles != nullptr) sdk->releaseTriangleMesh(*m_Triangles);
    if (m_Convex != nullptr) sdk->releaseConvexMesh(*m_Convex);
  }
  m_Triangles = nullptr;
  m_Convex = nullptr;
}

// The void pointer must be cast back to the type that convex selected, as the shared getters do.
void* CollisionMeshData::CookKitMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                     int transformType) {
  MemoryStream stream(nullptr, 0);
  if (!Cook(mesh, convex, matrix, transformType, stream)) return nullptr;
  if (convex) return CreateConvex(stream);
  return CreateTriangles(stream);
}

bool CollisionMeshData::Cook(const Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                             int transformType, NxStream& out) {
  const UInt32 vertexCount = mesh.GetVertexCount();
  // 16-bit indices reach vertices 0 to 65535, so 65536 is the largest count they can address.
  if (vertexCount == 0 || vertexCount > 65536) return false;
  // A stored mesh whose channel mask drops the positions has vertices without data.
  StrideIterator<Vector3f> source = mesh.GetVertexBegin();
  if (source.IsNull()) {
    LogError("Mesh '" + std::string(mesh.GetName()) +
                 "' has no vertex positions; no collision mesh is made from it",
             mesh.GetInstanceID());
    return false;
  }
  // A packed copy: the source may be interleaved with other channels, and welding and scaling must
  // not alter the mesh.
  dynamic_array<Vector3f> positions(kMemPhysics);
  positions.resize_uninitialized(vertexCount);
  for (UInt32 i = 0; i < vertexCount; ++i, ++source) positions[i] = *source;
  dynamic_array<UInt16> indices(kMemPhysics);
  if (!CollectTriangles(mesh, indices)) {
    LogError("Mesh '" + std::string(mesh.GetName()) +
                 "' has triangles outside its index buffer or vertices; no collision mesh is "
                 "made from it",
             mesh.GetInstanceID());
    return false;
  }

  dynamic_array<UInt16> remap(kMemPhysics);
  // Welding changes positions and indices together, so from here on the counts come from these
  // arrays and not from vertexCount.
  WeldVertices(positions, indices, remap);

  // The matrix counts only when a scale bit is set; otherwise the positions stay as welded,
  // whatever the matrix holds.
  if ((transformType & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
    for (Vector3f& p : positions) p = matrix.MultiplyVector3(p);
  // The kit wants more than one triangle; a single one is given twice.
  if (indices.size() == 3) {
    const UInt16 a = indices[0], b = indices[1], c = indices[2];
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }

  if (convex) {
    // Only points are passed, as the kit computes the hull itself. Bad indices still fail a convex
    // cooking, because CollectTriangles has already run.
    NxConvexMeshDesc desc;
    desc.numVertices = static_cast<NxU32>(positions.size());
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.points = positions.data();
    desc.flags = NX_CF_COMPUTE_CONVEX;
    return NxCookConvexMesh(desc, out);
  }
  NxTriangleMeshDesc desc;
  desc.numVertices = static_cast<NxU32>(positions.size());
  desc.numTriangles = static_cast<NxU32>(indices.size() / 3);
  desc.pointStrideBytes = sizeof(Vector3f);
  desc.triangleStrideBytes = 3 * sizeof(UInt16);
  desc.points = positions.data();
  desc.triangles = indices.data();
  desc.flags = NX_MF_16_BIT_INDICES;
  // An odd number of negative scale axes mirrors the mesh and reverses its winding: a scale of
  // (-1, 1, 1) would leave the triangles facing inwards without this flag.
  if ((transformType & kOddNegativeScaleTransform) != 0) desc.flags |= NX_MF_FLIPNORMALS;
  return NxCookTriangleMesh(desc, out);
}
