// BaseRenderer: the renderable interface that culling and the render loops see of a renderer: its
// cached transform data, materials, layer, lightmap settings and its draw operation. TransformInfo
// is the block of transform data copied whole into each visible node.
#pragma once

#include <cstdint>

#include "baseclasses/PPtr.h"
#include "geometry/AABB.h"
#include "gfx/RenderBatchQueue.h"
#include "math/Matrix4x4f.h"
#include "math/Vector4f.h"

struct RendererPropertyBlock;
namespace Korva {
class Material;
}

// Renderer types.
enum RendererType : uint8_t {
  kRendererUnknown = 0,
  kRendererMesh = 1,
  kRendererSkinnedMesh = 2,
  kRendererParticles = 4,
  kRendererTrail = 5,
  kRendererIntermediate = 6,
};

struct TransformInfo {
  Matrix4x4f worldMatrix;
  AABB worldAABB;
  AABB localAABB;
  float invScale = 1.0f;
  uint32_t transformType = 1;
};

// Also what the render batcher collects: a mesh renderer (type 1) is batched with its neighbours.
class BaseRenderer : public BatchRenderer {
 public:
  explicit BaseRenderer(uint8_t rendererType);
  ~BaseRenderer() override;
  BaseRenderer(const BaseRenderer&) = delete;
  BaseRenderer& operator=(const BaseRenderer&) = delete;

  // Draws one subset with the channels of the pass that was applied.
  void Render(int subsetIndex, const ChannelBindings& channels) override = 0;
  // Recomputes the transform info from the renderer's placement and local bounds; the caller
  // clears the dirty flags.
  virtual void UpdateTransformInfo() = 0;
  virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
  virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
  virtual int GetLayer() const = 0;
  virtual float GetSortingFudge() const { return 0.0f; }
  virtual int GetMaterialCount() const = 0;
  virtual PPtr<Korva::Material> GetMaterial(int index) const = 0;
  virtual int GetSubsetIndex(int index) const { return index; }
  virtual int GetStaticBatchIndex() const { return 0; }

  // The world bounds, refreshed first when either dirty flag is set.
  const AABB& GetWorldAABB();
  const TransformInfo& GetTransformInfo();  // refreshed like GetWorldAABB
  const TransformInfo& GetTransformInfoRaw() const { return m_TransformInfo; }
  bool IsTransformDirty() const { return m_TransformDirty; }
  bool IsBoundsDirty() const { return m_BoundsDirty; }
  void ClearDirtyFlags() { m_TransformDirty = m_BoundsDirty = false; }

  // -1 and 0..255 are kept (-1 as 255); anything else logs and stores 255.
  void SetLightmapIndex(int index);
  int GetLightmapIndex() const { return m_LightmapIndex == 255 ? -1 : m_LightmapIndex; }
  uint8_t GetLightmapIndexRaw() const { return m_LightmapIndex; }
  bool IsLightmapped() const { return m_LightmapIndex < 254; }
  const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
  void SetLightmapTilingOffset(const Vector4f& st) { m_LightmapTilingOffset = st; }
  int GetRendererType() const final { return m_RendererType; }
  bool GetCastShadows() const { return m_CastShadows; }
  bool GetReceiveShadows() const { return m_ReceiveShadows; }
  void SetCastShadows(bool value) { m_CastShadows = value; }
  void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }
  bool IsVisibleInSceneFlag() const { return m_IsVisibleInScene; }

  // Per-renderer property overrides (owned); null when none.
  RendererPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
  // Takes ownership; null removes the block.
  void SetCustomProperties(RendererPropertyBlock* block);

 protected:
  Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
  uint8_t m_RendererType;
  uint8_t m_LightmapIndex = 255;
  bool m_CastShadows = true;
  bool m_ReceiveShadows = true;
  bool m_IsVisibleInScene = false;
  bool m_TransformDirty = true;
  bool m_BoundsDirty = true;
  TransformInfo m_TransformInfo;
  RendererPropertyBlock* m_CustomProperties = nullptr;
};
