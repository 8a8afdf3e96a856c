// NavMeshManager: the process-wide owner of the navigation crowd over the level's navigation
// mesh and of the height query that gives the crowd precise ground heights; updates the crowd
// and steers every agent each frame.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "navigation/HeightMeshQuery.h"
#include "navigation/NavMeshCrowd.h"

class NavMeshManager {
 public:
  using CrowdFactory = std::function<std::unique_ptr<NavMeshCrowd>()>;
  // Obstacle-avoidance presets 1-4 beside the crowd's preset 0.
  static constexpr int kAvoidancePresets = 5;

  explicit NavMeshManager(CrowdFactory factory = &CreateDetourCrowd);
  ~NavMeshManager();
  NavMeshManager(const NavMeshManager&) = delete;
  NavMeshManager& operator=(const NavMeshManager&) = delete;

  // The level's mesh (null purges) and the terrains it was built over.
  void LoadData(dtNavMesh* mesh, const std::vector<NavMeshTerrainRecord>& terrains);
  // The frame's update with the time manager's delta time.
  void Update();
  void Update(float dt);

  NavMeshCrowd* GetCrowd() const { return m_Crowd.get(); }
  // Null unless the loaded mesh needs one (detail heights or terrains).
  const HeightMeshQuery* GetInstalledHeightQuery() const;

 private:
  CrowdFactory m_Factory;
  std::unique_ptr<NavMeshCrowd> m_Crowd;
  std::unique_ptr<HeightMeshQuery> m_HeightQuery;
};

NavMeshManager* GetNavMeshManagerPtr();
// Class initialisation of the navigation settings creates it, their cleanup destroys it.
void CreateNavMeshManager();
void DestroyNavMeshManager();
