/*
 * Resolves the level's mesh reference on load and passes the mesh and its terrains to the
 * navigation manager.
 */
#include "navigation/NavMeshSettings.h"

#include "baseclasses/PPtr.h"
#include "navigation/NavMeshManager.h"

IMPLEMENT_OBJECT_CLASS(NavMeshSettings, false)

namespace {
NavMeshAssetAccess g_AssetAccess = nullptr;
}

void SetNavMeshAssetAccess(NavMeshAssetAccess access) { g_AssetAccess = access; }

void NavMeshSettings::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // The player always runs the game: a load of mode 0 (inactive) hands nothing over.
  if (mode == kAwakeInactive) return;
  NavMeshManager* manager = GetNavMeshManagerPtr();
  if (manager == nullptr) return;
  dtNavMesh* mesh = nullptr;
  std::vector<NavMeshTerrainRecord> terrains;
  if (Object* asset = DereferencePPtr(m_NavMesh.instanceID)) {
    // Discards whatever a failed access may have partly filled in.
    if (g_AssetAccess == nullptr || !g_AssetAccess(*asset, &mesh, &terrains)) {
      mesh = nullptr;
      terrains.clear();
    }
  }
  // Also called with a null mesh, so a level without one clears the previous level's crowd.
  manager->LoadData(mesh, terrains);
}
