// CollisionMeshData: the cooked physics forms a Mesh keeps for its mesh colliders, one shared
// convex mesh and one shared triangle mesh cooked unscaled on first use (or on the loading
// thread), and the cooking of private, scaled copies. Installed into every Mesh through
// SetMeshCollisionDataFactory.
#pragma once

#include "mesh/Mesh.h"

class Matrix4x4f;
class MemoryStream;
class NxConvexMesh;
class NxTriangleMesh;
class NxStream;

class CollisionMeshData : public MeshCollisionData {
 public:
  CollisionMeshData() = default;
  ~CollisionMeshData() override;  // Release
  CollisionMeshData(const CollisionMeshData&) = delete;
  CollisionMeshData& operator=(const CollisionMeshData&) = delete;

  // The factory installed into the mesh area.
  static MeshCollisionData* Create(Mesh& mesh);
  // The collision data of a mesh, or null when the mesh was made before the factory was set.
  static CollisionMeshData* Of(Mesh& mesh);

  // Dirty only once a shared mesh (or a prepared stream) exists: colliders then cook privately.
  void MarkDirty() override;
  // Mode bit 0 clear (not a plain load) marks existing shared meshes dirty; prepared streams
  // become kit meshes.
  void AwakeFromLoad(Mesh& mesh, int mode) override;
  // Cooks the shared forms usageFlags asks for (4 triangles, 2 convex) into streams; may run
  // on the loading thread.
  void CookOnLoadingThread(Mesh& mesh, int usageFlags) override;

  bool IsDirty() const { return m_Dirty; }
  bool HasPreparedStreams() const {
    return m_ConvexStream != nullptr || m_TriangleStream != nullptr;
  }
  // The shared meshes, cooked unscaled on first use; null when cooking fails.
  NxConvexMesh* GetSharedConvexMesh(Mesh& mesh);
  NxTriangleMesh* GetSharedTriangleMesh(Mesh& mesh);
  // Releases both shared meshes (and any prepared stream) through the kit.
  void Release();

  // A private kit mesh (NxConvexMesh or NxTriangleMesh by convex) cooked with the scale of
  // matrix applied when transformType has 2 or 4; the caller releases it through the kit.
  static void* CookKitMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                           int transformType);
  // The cooking itself: every submesh's triangles (strips converted), equal positions merged,
  // the scale applied, written by the kit's cooking into out. False for an empty mesh, indices
  // outside the vertices or failed cooking.
  static bool Cook(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType,
                   NxStream& out);

 private:
  void ConvertPreparedStreams();

  NxConvexMesh* m_Convex = nullptr;
  NxTriangleMesh* m_Triangles = nullptr;
  MemoryStream* m_ConvexStream = nullptr;    // cooked on the loading thread, not yet a kit mesh
  MemoryStream* m_TriangleStream = nullptr;  // likewise
  bool m_Dirty = false;
};
