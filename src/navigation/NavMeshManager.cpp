/*
 * Owns the crowd and the height query and drives them through level loads and frames. LoadData
 * detaches the agents, rebuilds the crowd over the new mesh, installs a height query if one is
 * needed and sets up the avoidance presets. Update then moves the crowd and lets each active agent
 * steer from the result. A single global instance is created and destroyed through the functions
 * at the end.
 */
#include "navigation/NavMeshManager.h"

#include "input/TimeManager.h"
#include "navigation/KorvaContext.h"
#include "navigation/NavMeshAgent.h"
#include "recastnavigation/DetourCrowd.h"
#include "recastnavigation/DetourNavMesh.h"

namespace {

NavMeshManager* g_Manager = nullptr;

struct AvoidanceVariant {
  unsigned char divisions, rings, depth;
};
// Entry i - 1 belongs to preset i, so the table must hold kAvoidancePresets - 1 entries.
constexpr AvoidanceVariant kAvoidanceVariants[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

const dtMeshTile* FirstTile(const dtNavMesh& mesh) {
  return mesh.getMaxTiles() > 0 ? mesh.getTile(0) : nullptr;
}

}  // namespace

NavMeshManager::NavMeshManager(CrowdFactory factory) : m_Factory(std::move(factory)) {}

NavMeshManager::~NavMeshManager() = default;

const HeightMeshQuery* NavMeshManager::GetInstalledHeightQuery() const {
  return m_Crowd != nullptr ? m_Crowd->GetHeightQuery() : nullptr;
}

void NavMeshManager::LoadData(dtNavMesh* mesh, const std::vector<NavMeshTerrainRecord>& terrains) {
  // Every agent leaves before the crowd is purged or rebuilt: an agent kept across a rebuild
  // would hold the index of a crowd slot that no longer exists.
  if (m_Crowd != nullptr) {
    for (int i = 0; i < m_Crowd->GetAgentCount(); ++i) {
      CrowdAgentView state;
      if (m_Crowd->GetAgentState(i, &state) && state.active && state.owner != nullptr)
        state.owner->LeaveCrowd();
    }
    m_Crowd->Purge();
  }
  if (mesh == nullptr) return;
  const dtMeshTile* tile = FirstTile(*mesh);
  // A tile slot without a header holds no data, and the radius and climb used below come from that
  // header.
  if (tile == nullptr || tile->header == nullptr) return;

  if (m_Crowd == nullptr && m_Factory) m_Crowd = m_Factory();
  if (m_Crowd == nullptr) return;
  // Detaches the height query, which still refers to the previous mesh, before the crowd is
  // rebuilt.
  m_Crowd->SetHeightQuery(nullptr);
  // The largest agent radius is scaled from the mesh: a walkable radius of 0.5 allows agents up to
  // 5.
  if (!m_Crowd->Init(4, 10.0f * tile->header->walkableRadius, mesh, 100)) {
    // Dropping the failed crowd makes Update do nothing and lets the next LoadData start with a
    // fresh one.
    m_Crowd.reset();
    return;
  }
  // A Detour tile carries detail heights when its detail mesh adds vertices of its own (without
  // them Detour triangulates the polygons, which says nothing the polygons do not).
  if (!terrains.empty() || tile->header->detailVertCount > 0) {
    if (m_HeightQuery == nullptr) m_HeightQuery = std::make_unique<HeightMeshQuery>();
    m_HeightQuery->Init(mesh, terrains, tile->header->walkableClimb);
    m_Crowd->SetHeightQuery(m_HeightQuery.get());
  }
  dtObstacleAvoidanceParams params;
  // Presets 1 to 4 start as copies of preset 0 and differ only in the three sampling fields.
  if (m_Crowd->GetObstacleAvoidanceParams(0, &params)) {
    for (int i = 1; i < kAvoidancePresets && i < m_Crowd->GetObstacleAvoidanceParamsCount(); ++i) {
      const AvoidanceVariant& variant = kAvoidanceVariants[i - 1];
      params.adaptiveDivs = variant.divisions;
      params.adaptiveRings = variant.rings;
      params.adaptiveDepth = variant.depth;
      m_Crowd->SetObstacleAvoidanceParams(i, params);
    }
  }
}

void NavMeshManager::Update() {
  TimeManager* time = GetTimeManagerPtr();
  Update(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::Update(float dt) {
  if (m_Crowd == nullptr || m_Crowd->GetNavMeshQuery() == nullptr) return;
  KorvaContext context;
  // The crowd moves first, so that steering reads this frame's positions and velocities.
  m_Crowd->Update(dt, context);
  for (int i = 0; i < m_Crowd->GetAgentCount(); ++i) {
    CrowdAgentView state;
    if (m_Crowd->GetAgentState(i, &state) && state.active && state.owner != nullptr)
      state.owner->UpdateSteering(dt);
  }
}

NavMeshManager* GetNavMeshManagerPtr() { return g_Manager; }

void CreateNavMeshManager() {
  if (g_Manager == nullptr) g_Manager = new NavMeshManager();
}

void DestroyNavMeshManager() {
  delete g_Manager;
  // Clearing the pointer makes a second destroy harmless and lets the manager be created again.
  g_Manager = nullptr;
}
