// TerrainCollider (class 154): collides against a TerrainData's heightmap through the kit's
// height field, placed axis-aligned at the scene object's position (rotation and scale are
// ignored), and gives each of the terrain's trees whose prefab has a CapsuleCollider a static
// capsule of its own.
#pragma once

#include <vector>

#include "dynamics/Collider.h"
#include "math/Vector2f.h"
#include "terrain/TerrainData.h"

class TerrainCollider : public Collider, private HeightmapCollider {
  DECLARE_OBJECT_CLASS(TerrainCollider, Collider, 154)
 public:
  TerrainCollider(MemoryLabel label, ObjectCreationMode mode);
  ~TerrainCollider() override;  // releases the shape and the tree colliders

  // Registers the handler of "OnTerrainChanged": a terrain going away cleans the collider up.
  static void InitializeClass();

  void Create(Rigidbody* ignore) override;
  void ScaleChanged() override {}  // the terrain ignores the Transform's scale
  void Cleanup() override;
  void TransformChanged(int changeMask) override;
  // Identity rotation at the scene object's world position.
  void UpdateStaticActorPose() override;

  TerrainData* GetTerrainData();
  void SetTerrainData(TerrainData* terrain);
  bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
  void SetCreateTreeColliders(bool create);
  const std::vector<NxShape*>& GetTreeColliderShapes() const { return m_TreeColliderShapes; }
  // (1 / size.x, 1 / size.y, 1 / size.z) of the heightmap when the shape was last built; ones
  // before that. Hits map their texture coordinate over the terrain with it.
  const Vector3f& GetInverseTerrainSize() const { return m_InverseTerrainSize; }
  // The hit texture coordinate of a world point: its offset from the scene object over the
  // terrain's extent along x and z.
  Vector2f GetTextureCoordinate(const Vector3f& point);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Align();
    TRANSFER(m_TerrainData);
    TRANSFER(m_CreateTreeColliders);
  }

 private:
  void RecreateHeightmapShape() override { Create(nullptr); }
  void ReleaseHeightmapShape() override { Cleanup(); }
  void CreateTreeColliders(TerrainData& terrain);
  void ReleaseTreeColliders();

  PPtr<TerrainData> m_TerrainData;
  bool m_CreateTreeColliders = true;
  ListNode<HeightmapCollider> m_HeightmapNode;
  std::vector<NxShape*> m_TreeColliderShapes;
  Vector3f m_InverseTerrainSize = Vector3f(1.0f, 1.0f, 1.0f);
};
