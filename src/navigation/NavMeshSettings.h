// NavMeshSettings: the level's navigation settings: the reference to its navigation mesh asset,
// handed to the navigation manager when the level is loaded.
#pragma once

#include <vector>

#include "baseclasses/GameManager.h"
#include "navigation/HeightMeshQuery.h"

class dtNavMesh;

// The stored reference to the navigation mesh asset (the asset class is not part of the
// engine's registered classes).
struct NavMeshReference {
  static constexpr bool kIsTransferReference = true;
  static const char* GetTypeString() { return "PPtr<NavMesh>"; }
  SInt32 GetInstanceIDForTransfer() const { return instanceID; }
  void SetInstanceIDFromTransfer(SInt32 id) { instanceID = id; }
  SInt32 instanceID = 0;
};

// What the settings need of a resolved navigation mesh asset: its Detour mesh and the terrains
// it was built over. Installed by whatever provides the asset; false when the object is not one.
using NavMeshAssetAccess = bool (*)(Object& asset, dtNavMesh** mesh,
                                    std::vector<NavMeshTerrainRecord>* terrains);
void SetNavMeshAssetAccess(NavMeshAssetAccess access);

class NavMeshSettings : public LevelGameManager {
  DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager, 196)
 public:
  NavMeshSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

  // Hands the level's mesh to the navigation manager (nothing for load mode 0).
  void AwakeFromLoad(int mode) override;
  void Reset() override {}

  SInt32 GetNavMeshID() const { return m_NavMesh.instanceID; }
  void SetNavMeshID(SInt32 id) { m_NavMesh.instanceID = id; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
  }

 private:
  NavMeshReference m_NavMesh;
};
