// LODGroup (class 205): up to eight levels of detail of one object, each a set of renderers and
// a screen-relative height. LODGroupManager keeps one compact entry per active group and turns a
// camera's position and field of view into one active-level mask and one fade value per group.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "math/Vector3f.h"

class Renderer;
struct CullingParameters;

struct LODRenderer {
  PPtr<Renderer> renderer;
  static const char* GetTypeString() { return "LODRenderer"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(renderer, "renderer");
  }
};

struct LOD {
  float screenRelativeHeight = 0.0f;
  std::vector<LODRenderer> renderers;
  static const char* GetTypeString() { return "LOD"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(renderers, "renderers");
  }
};

class LODGroup : public Korva::Component {
  DECLARE_OBJECT_CLASS(LODGroup, Korva::Component, 205)
 public:
  static constexpr int kMaximumLODLevels = 8;

  LODGroup(MemoryLabel label, ObjectCreationMode mode);
  ~LODGroup() override;

  static void InitializeClass();
  static void CleanupClass();

  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void ResetWithContext(int context) override;
  void Deactivate(int mode) override;

  // The group's index and the renderer's level bits.
  void GetLODInfo(const Renderer& renderer, uint32_t& groupIndex, uint32_t& mask) const;
  void RemoveRenderer(Renderer& renderer);
  void TransformChanged(int changeMask);
  void SetActive(bool active);
  void Refresh();

  std::vector<LOD>& GetLODs() { return m_LODs; }
  void SetLODs(const std::vector<LOD>& lods);
  int GetGroupIndex() const { return m_GroupIndex; }
  void SetGroupIndex(int index) { m_GroupIndex = index; }
  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  float GetSize() const { return m_Size; }
  void SetSize(float size) { m_Size = size; }
  void SetLocalReferencePoint(const Vector3f& p) { m_LocalReferencePoint = p; }
  float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
  void SetScreenRelativeTransitionHeight(float t) { m_ScreenRelativeTransitionHeight = t; }
  const std::vector<Renderer*>& GetLinkedRenderers() const { return m_LinkedRenderers; }
  // World size (size × largest absolute world scale) and world reference point.
  float GetWorldSize();
  Vector3f GetWorldReferencePoint();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
  }

 private:
  void Register();
  void Unregister();
  void LinkRenderers();

  Vector3f m_LocalReferencePoint;
  float m_Size = 1.0f;
  std::vector<LOD> m_LODs;
  int m_GroupIndex = -1;
  bool m_Enabled = true;
  float m_ScreenRelativeTransitionHeight = 0.0f;
  std::vector<Renderer*> m_LinkedRenderers;
};

// One compact record per registered group.
struct LODGroupEntry {
  Vector3f worldReferencePoint;
  float maxDistanceSqr = 0.0f;
  float distances[LODGroup::kMaximumLODLevels] = {};
  int32_t levelCount = 0;
  float fadeDistance = 0.0f;
  LODGroup* group = nullptr;
};

class LODGroupManager {
 public:
  LODGroupManager();

  int AddEntry(LODGroup& group);  // the new index
  void RemoveEntry(int index);    // the last entry moves into the hole
  void UpdateEntry(int index, LODGroup& group, const Vector3f& worldPoint, float worldSize);
  void SetReferencePoint(int index, const Vector3f& worldPoint) {
    m_Entries[index].worldReferencePoint = worldPoint;
  }
  const uint8_t* ComputeLODMasks(const CullingParameters& parameters);
  float GetLODFade(uint32_t groupIndex, uint32_t nodeMask) const;

  float GetLODBias() const { return m_LODBias; }
  void SetLODBias(float bias) { m_LODBias = bias; }
  int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
  // Kept within the levels a mask byte can hold (0 to 7).
  void SetMaximumLODLevel(int level);
  int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
  const LODGroupEntry& GetEntry(int index) const { return m_Entries[index]; }
  uint8_t GetMask(int index) const { return m_Masks[index]; }
  float GetFade(int index) const { return m_Fades[index]; }

 private:
  std::vector<uint8_t> m_Masks;
  std::vector<float> m_Fades;
  std::vector<LODGroupEntry> m_Entries;
  float m_LODBias = 1.0f;
  int m_MaximumLODLevel = 0;
};

LODGroupManager& GetLODGroupManager();
