// MeshCollider (class 64): the shape of a Mesh asset, as the kit's triangle mesh or as its
// convex hull (m_Convex). Unscaled colliders share the mesh's cooked forms; a scaled Transform
// or a mesh changed since cooking gets a private copy, released with the shape.
#pragma once

#include "containers/LinkedList.h"
#include "dynamics/Collider.h"

class Mesh;

class MeshCollider : public Collider {
  DECLARE_OBJECT_CLASS(MeshCollider, Collider, 64)
 public:
  MeshCollider(MemoryLabel label, ObjectCreationMode mode);
  ~MeshCollider() override;  // releases the shape and any private kit mesh

  static void InitializeClass();

  void AwakeFromLoad(int mode) override;
  void Reset() override;  // takes the mesh filter's mesh when it has none

  void Create(Rigidbody* ignore) override;
  void ScaleChanged() override;
  void Cleanup() override;
  void ReCreate() override;  // a new shape on the same kit mesh, not cooked again
  void TransformChanged(int changeMask) override;

  Mesh* GetSharedMesh() const;
  void SetSharedMesh(Mesh* mesh);
  bool GetConvex() const { return m_Convex; }
  void SetConvex(bool convex);
  bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
  void SetSmoothSphereCollisions(bool smooth);
  // True while the shape uses the mesh's shared cooked form.
  bool UsesSharedMesh() const { return m_UsesSharedMesh; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    TRANSFER(m_SmoothSphereCollisions);
    TRANSFER(m_Convex);
    transfer.Align();
    TRANSFER(m_Mesh);
  }

 private:
  // The kit mesh the shape uses (convex or triangles by the shape's type), or null.
  void* ShapeKitMesh() const;
  void CreateWithKitMesh(void* kitMesh, Rigidbody* ignore);
  void ReleaseKitMesh(void* kitMesh, bool convex);

  bool m_SmoothSphereCollisions = false;
  bool m_Convex = false;
  bool m_UsesSharedMesh = false;
  PPtr<Mesh> m_Mesh;
  SInt32 m_BuiltFromMesh = 0;
  ListNode<Object> m_MeshUserNode;
};
