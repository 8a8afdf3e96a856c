// The navigation crowd over Debian's Detour. Detour's crowd has no height hook, no purge and no
// adjust-move-target of its own; the adapter applies the height query to the agents' positions
// after each update, purges by removing every agent, adjusts by requesting the new target, and
// derives the path state from the corridor and the agent's partial-path flag.
#include <algorithm>
#include <cmath>

#include "navigation/HeightMeshQuery.h"
#include "navigation/KorvaContext.h"
#include "navigation/NavMeshCrowd.h"
#include "recastnavigation/DetourCrowd.h"
#include "recastnavigation/DetourNavMesh.h"

namespace {

Vector3f ToVector(const float* v) { return Vector3f(v[0], v[1], v[2]); }

// Wraps one dtCrowd. m_Mesh also tells whether the crowd is ready: it is null until Init succeeds,
// and GetAgentCount then gives 0, which makes the index checks of the agent methods refuse every
// index.
class DetourCrowdAdapter : public NavMeshCrowd {
 public:
  // The allocation can give null; Init tests for that, and dtFreeCrowd accepts it.
  DetourCrowdAdapter() : m_Crowd(dtAllocCrowd()) {}
  ~DetourCrowdAdapter() override { dtFreeCrowd(m_Crowd); }

  bool Init(int agents, float maxAgentRadius, dtNavMesh* mesh, int maxAgents) override {
    // Detour's crowd cannot grow: it is made for the most agents at once.
    m_Mesh = nullptr;
    // Mesh and owners are cleared before the checks, so a failed Init leaves the adapter without a
    // mesh and without agents.
    m_Owners.clear();
    if (m_Crowd == nullptr || mesh == nullptr) return false;
    // The larger request wins: 10 agents with a maximum of 100 makes 100 slots.
    const int capacity = std::max(agents, maxAgents);
    if (!m_Crowd->init(capacity, maxAgentRadius, mesh)) return false;
    m_Mesh = mesh;
    // One owner per crowd slot, under the same index that Detour gives the agent.
    m_Owners.assign(static_cast<size_t>(capacity), nullptr);
    return true;
  }

  void Purge() override {
    if (m_Mesh == nullptr) return;
    // Detour's agent count is the number of slots, not of active agents, hence the test. Removing
    // an agent leaves the others at their indices, so the loop can go on counting up.
    for (int i = 0; i < m_Crowd->getAgentCount(); ++i)
      if (m_Crowd->getAgent(i)->active) RemoveAgent(i);
  }

  dtNavMesh* GetNavMesh() const override { return m_Mesh; }
  const dtNavMeshQuery* GetNavMeshQuery() const override {
    return m_Mesh != nullptr ? m_Crowd->getNavMeshQuery() : nullptr;
  }
  const dtQueryFilter* GetFilter() const override { return m_Crowd->getFilter(0); }
  const float* GetQueryExtents() const override { return m_Crowd->getQueryExtents(); }
  void SetHeightQuery(const HeightMeshQuery* query) override { m_HeightQuery = query; }
  const HeightMeshQuery* GetHeightQuery() const override { return m_HeightQuery; }

  void Update(float dt, KorvaContext&) override {
    if (m_Mesh == nullptr) return;
    m_Crowd->update(dt, nullptr);
    // The height pass has to follow the update, which moves npos itself and would overwrite an
    // earlier correction.
    if (m_HeightQuery == nullptr) return;
    for (int i = 0; i < m_Crowd->getAgentCount(); ++i) {
      dtCrowdAgent* agent = m_Crowd->getEditableAgent(i);
      // An agent crossing an off-mesh connection is moved along it by Detour and keeps the height
      // it has there.
      if (!agent->active || agent->state != DT_CROWDAGENT_STATE_WALKING) continue;
      float height = 0.0f;
      // Only the y coordinate is replaced. When the query does not succeed, the agent keeps
      // Detour's height.
      if (m_HeightQuery->GetHeight(agent->corridor.getFirstPoly(), ToVector(agent->npos),
                                   &height) == HeightMeshQuery::kSuccess)
        agent->npos[1] = height;
    }
  }

  int GetAgentCount() const override { return m_Mesh != nullptr ? m_Crowd->getAgentCount() : 0; }

  bool GetAgentState(int index, CrowdAgentView* out) const override {
    // On false, out is left untouched.
    if (index < 0 || index >= GetAgentCount()) return false;
    const dtCrowdAgent* agent = m_Crowd->getAgent(index);
    *out = CrowdAgentView();
    out->active = agent->active;
    out->state = agent->state;
    out->position = ToVector(agent->npos);
    out->velocity = ToVector(agent->vel);
    for (int c = 0; c < agent->ncorners; ++c) {
      // The corners lie in one flat array of x, y, z triples, so corner 2 starts at element 6.
      out->corners.push_back(ToVector(&agent->cornerVerts[c * 3]));
      out->cornerFlags.push_back(agent->cornerFlags[c]);
    }
    out->corridorTarget = ToVector(agent->corridor.getTarget());
    out->lastPolygon = agent->corridor.getLastPoly();
    // Detour keeps no repath distance of its own; the range over which it revisits the path
    // stands in for it.
    out->repathDistance = agent->params.pathOptimizationRange;
    // The valid and partial bits are set independently, so a path that stops short of its target
    // can carry both.
    if (agent->state != DT_CROWDAGENT_STATE_INVALID && agent->corridor.getPathCount() > 0)
      out->pathState |= CrowdAgentView::kPathValid;
    if (agent->partial) out->pathState |= CrowdAgentView::kPathPartial;
    out->targetState = agent->targetState;
    out->traversingOffMesh = agent->state == DT_CROWDAGENT_STATE_OFFMESH;
    out->owner = m_Owners[static_cast<size_t>(index)];
    return true;
  }

  int AddAgent(const Vector3f& position, const dtCrowdAgentParams& params,
               NavMeshAgent* owner) override {
    if (m_Mesh == nullptr) return -1;
    const float pos[3] = {position.x, position.y, position.z};
    const int index = m_Crowd->addAgent(pos, &params);
    // Detour gives -1 when no slot is free; that value is passed on and must not be used as an
    // owner index.
    if (index >= 0) m_Owners[static_cast<size_t>(index)] = owner;
    return index;
  }

  void RemoveAgent(int index) override {
    if (index < 0 || index >= GetAgentCount()) return;
    m_Crowd->removeAgent(index);
    // Slots are reused, and a stale owner would otherwise show up in GetAgentState.
    m_Owners[static_cast<size_t>(index)] = nullptr;
  }

  bool RequestMoveTarget(int index, unsigned polygon, const Vector3f& position) override {
    if (index < 0 || index >= GetAgentCount()) return false;
    const float pos[3] = {position.x, position.y, position.z};
    // Detour refuses a polygon reference of 0, so false can also mean that no target polygon was
    // given.
    return m_Crowd->requestMoveTarget(index, polygon, pos);
  }
  bool AdjustMoveTarget(int index, unsigned polygon, const Vector3f& position) override {
    return RequestMoveTarget(index, polygon, position);
  }
  bool ResetMoveTarget(int index) override {
    if (index < 0 || index >= GetAgentCount()) return false;
    return m_Crowd->resetMoveTarget(index);
  }
  // Detour plans a requested target on its next update by itself.
  void RefreshAgent(int) override {}

  int GetObstacleAvoidanceParamsCount() const override { return DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; }
  bool GetObstacleAvoidanceParams(int index, dtObstacleAvoidanceParams* params) const override {
    // Detour gives null for an index outside its table; params then keeps its contents.
    const dtObstacleAvoidanceParams* stored = m_Crowd->getObstacleAvoidanceParams(index);
    if (stored == nullptr) return false;
    *params = *stored;
    return true;
  }
  void SetObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams& params) override {
    m_Crowd->setObstacleAvoidanceParams(index, &params);
  }

 private:
  // Owned: allocated in the constructor and freed in the destructor.
  dtCrowd* m_Crowd;
  dtNavMesh* m_Mesh = nullptr;
  // Not owned. The query has to stay alive while it is set here, as Update calls it for each
  // walking agent; null turns the height pass off.
  const HeightMeshQuery* m_HeightQuery = nullptr;
  // Indexed by agent slot, null where no agent was added. The pointers are only handed back
  // through GetAgentState.
  std::vector<NavMeshAgent*> m_Owners;
};

}  // namespace

// The new crowd has no mesh yet: until Init succeeds, AddAgent gives -1 and Update does nothing.
std::unique_ptr<NavMeshCrowd> CreateDetourCrowd() { return std::make_unique<DetourCrowdAdapter>(); }
