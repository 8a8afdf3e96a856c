// Heightmap: a terrain's grid of 16-bit height samples with its scale. It answers height
// queries and builds the physics kit's height field from the samples (materials from the
// default physic material).
#pragma once

#include <cstdint>
#include <vector>

#include "baseclasses/BaseTypes.h"
#include "containers/LinkedList.h"
#include "math/Vector3f.h"

class NxHeightField;
struct NxHeightFieldDesc;
struct NxHeightFieldSample;

// The stored reference to the terrain's physic material (its class belongs to the physics
// components, which sit above the terrain).
struct PhysicMaterialReference {
  static constexpr bool kIsTransferReference = true;
  static const char* GetTypeString() { return "PPtr<PhysicMaterial>"; }
  SInt32 GetInstanceIDForTransfer() const { return instanceID; }
  void SetInstanceIDFromTransfer(SInt32 id) { instanceID = id; }
  SInt32 instanceID = 0;
};

// A collider whose shape is a heightmap's height field (the terrain collider, which lives with
// the physics components): it is listed by the heightmap while it has a shape, builds its shape
// again when the heightmap rebuilds its physics and drops it before the height field goes.
class HeightmapCollider {
 public:
  virtual void RecreateHeightmapShape() = 0;
  virtual void ReleaseHeightmapShape() = 0;

 protected:
  ~HeightmapCollider() = default;
};

class Heightmap {
 public:
  // The kit index of a physic material, by the material's instance id (0 when it cannot be
  // resolved). Installed by the physics components, whose class PhysicMaterial is.
  typedef int (*PhysicMaterialIndexLookup)(SInt32 instanceID);
  static void SetPhysicMaterialIndexLookup(PhysicMaterialIndexLookup lookup);

  // Sample value of the top of the terrain.
  static constexpr int kMaxHeight = 32766;

  Heightmap() = default;
  virtual ~Heightmap();
  Heightmap(const Heightmap&) = delete;
  Heightmap& operator=(const Heightmap&) = delete;

  // width x height samples, sample (x, z) at x * height + z, all 0.
  void SetResolution(int width, int height);
  void SetHeight(int x, int z, int16_t value) {
    m_Heights[static_cast<size_t>(x) * m_Height + z] = value;
  }
  void SetScale(const Vector3f& scale) { m_Scale = scale; }
  const Vector3f& GetScale() const { return m_Scale; }
  int GetWidth() const { return m_Width; }
  const std::vector<int16_t>& GetSamples() const { return m_Heights; }
  int GetHeight() const { return m_Height; }

  // The sample at (x, z), both clamped to the grid, in world height.
  float GetHeight(int x, int z) const;
  // Whether the sample rectangle lies inside the grid (negative sizes never do); computed in
  // 64 bits so that large offsets cannot wrap into range.
  bool IsRectInside(int xBase, int zBase, int width, int height) const;
  // Height at normalized (u, v), interpolated over the grid cell's two triangles.
  float InterpolateHeight(float u, float v) const;
  // out[z * width + x] = sample (xBase + x, zBase + z) / 32766; the caller checks the bounds
  // with IsRectInside.
  void GetHeights(int xBase, int zBase, int width, int height, float* out) const;
  // ((width - 1) * scale.x, scale.y, (height - 1) * scale.z).
  Vector3f GetSize() const;

  // The kit index of m_DefaultPhysicMaterial; 0 when it is null or cannot be resolved. Without
  // the physics components' lookup (the terrain's own tests) it is the index set here.
  int GetMaterialIndex() const;
  void SetMaterialIndex(int index) { m_MaterialIndex = index; }
  // The descriptor of the height field: rows along x, columns along z, 4-byte samples whose
  // first triangle material carries the tessellation flag. samples receives the storage.
  void BuildHeightFieldDesc(NxHeightFieldDesc* desc,
                            std::vector<NxHeightFieldSample>* samples) const;
  // Created on first use; null when the physics kit refuses or is not running.
  NxHeightField* GetHeightField();
  // Creates the height field, or refreshes its samples in place.
  void CreateHeightField();
  void ReleaseHeightField();
  // After a load: creates or refreshes the physics height field of a grid of at least 2 x 2,
  // then lets every listed collider build its shape again.
  void RebuildPhysics();
  void RecreateColliderShapes();

  // The colliders whose shapes use the height field; a collider joins at the front when it
  // gets its shape and leaves (unlinking its node) when it loses it.
  void AddCollider(ListNode<HeightmapCollider>& node) { m_Colliders.push_front(node); }
  size_t GetColliderCount() const { return m_Colliders.size(); }

  // After a read: a stored grid whose sample count does not match its sizes (or with negative
  // sizes) would let every query read past the samples; such a grid is emptied with an error.
  // Answers whether the stored grid was kept.
  bool ValidateAfterRead();

  SInt32 GetDefaultPhysicMaterialID() const { return m_DefaultPhysicMaterial.instanceID; }
  void SetDefaultPhysicMaterialID(SInt32 id) { m_DefaultPhysicMaterial.instanceID = id; }

  static const char* GetTypeString() { return "Heightmap"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.TransferWithTypeString(m_Width, "m_Width", "int");
    transfer.TransferWithTypeString(m_Height, "m_Height", "int");
    transfer.TransferWithTypeString(m_Levels, "m_Levels", "int");
    transfer.Transfer(m_Scale, "m_Scale");
  }

 private:
  std::vector<int16_t> m_Heights;
  int m_Width = 0;
  int m_Height = 0;
  Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
  std::vector<float> m_PrecomputedError;
  std::vector<float> m_MinMaxPatchHeights;
  PhysicMaterialReference m_DefaultPhysicMaterial;
  int m_Levels = 0;
  int m_MaterialIndex = 0;
  NxHeightField* m_HeightField = nullptr;
  List<HeightmapCollider> m_Colliders;
};
