// LightmapSettings: the per-level manager listing the level's baked lightmaps and its light-probe
// set, and how the lightmaps are used. It keeps a table of the lightmaps' texture IDs ready for
// the render loops; additive level loads append their lightmaps.
#pragma once

#include <vector>

#include "baseclasses/GameManager.h"
#include "baseclasses/PPtr.h"
#include "textures/Texture2D.h"

// The reference to the level's light-probe set (its class belongs to the render loops).
struct LightProbesReference {
  static constexpr bool kIsTransferReference = true;
  static const char* GetTypeString() { return "PPtr<LightProbes>"; }
  SInt32 GetInstanceIDForTransfer() const { return instanceID; }
  void SetInstanceIDFromTransfer(SInt32 id) { instanceID = id; }
  SInt32 instanceID = 0;
};

struct LightmapData {
  PPtr<Texture2D> m_Lightmap;
  PPtr<Texture2D> m_IndirectLightmap;
  PPtr<Texture2D> m_ThirdLightmap;  // in memory only; nothing sets it

  static const char* GetTypeString() { return "LightmapData"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
  }
};

class LightmapSettings : public LevelGameManager {
  DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager, 157)
 public:
  // The largest number of lightmaps a renderer's one-byte index can address.
  static constexpr int kMaxLightmaps = 254;
  struct TextureIDs {
    int ids[3] = {0, 0, 0};
  };

  LightmapSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

  // Rebuilds the texture-ID table.
  void AwakeFromLoad(int mode) override;
  // The light-probe set, loaded on demand; null when there is none.
  Object* GetLightProbes() const;
  // All zero for an index past the table.
  TextureIDs GetLightmapTextureIDs(int index) const;
  // Appends behind the existing lightmaps, at most up to kMaxLightmaps.
  void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

  const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
  void SetLightmaps(const std::vector<LightmapData>& lightmaps);
  int GetLightmapsMode() const { return m_LightmapsMode; }
  void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
  void SetLightProbes(SInt32 instanceID) { m_LightProbes.instanceID = instanceID; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
  }

 private:
  void RebuildTextureIDTable();

  std::vector<TextureIDs> m_Table;
  LightProbesReference m_LightProbes;
  std::vector<LightmapData> m_Lightmaps;
  int m_LightmapsMode = 1;
  int m_BakedColorSpace = 0;
  bool m_UseDualLightmapsInForward = false;
};

// The current level's settings (manager slot 21), or null.
LightmapSettings* GetLightmapSettings();
