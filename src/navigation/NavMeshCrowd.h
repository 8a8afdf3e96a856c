// NavMeshCrowd: what the navigation manager and the agents need of a navigation crowd (agents
// moving over one mesh with local avoidance), behind a small interface so that the Detour
// adapter can be swapped for another crowd. CrowdAgentView is one agent as steering reads it.
#pragma once

#include <memory>
#include <vector>

#include "math/Vector3f.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class HeightMeshQuery;
class NavMeshAgent;
class KorvaContext;
struct dtObstacleAvoidanceParams;
struct dtCrowdAgentParams;

struct CrowdAgentView {
  // Agent states and corner flags of the crowd.
  enum { kStateOnMesh = 1 };
  enum { kCornerPathEnd = 2 };
  enum { kTargetValid = 2 };
  // Path-state bits: 0 the corridor holds a usable path; 1 the path stops short of the target.
  enum { kPathValid = 1, kPathPartial = 2 };

  bool active = false;
  int state = 0;
  Vector3f position;
  Vector3f velocity;
  std::vector<Vector3f> corners;
  std::vector<unsigned char> cornerFlags;
  Vector3f corridorTarget;
  unsigned lastPolygon = 0;
  float repathDistance = 0.0f;
  unsigned pathState = 0;
  int targetState = 0;
  bool traversingOffMesh = false;
  NavMeshAgent* owner = nullptr;
};

class NavMeshCrowd {
 public:
  virtual ~NavMeshCrowd() = default;

  // (initial agents, largest agent radius, mesh, most agents); false when the crowd cannot be
  // built over the mesh.
  virtual bool Init(int agents, float maxAgentRadius, dtNavMesh* mesh, int maxAgents) = 0;
  // Removes every agent.
  virtual void Purge() = 0;
  virtual dtNavMesh* GetNavMesh() const = 0;
  virtual const dtNavMeshQuery* GetNavMeshQuery() const = 0;
  virtual const dtQueryFilter* GetFilter() const = 0;
  virtual const float* GetQueryExtents() const = 0;
  // Ground heights for the agents' positions after each update; null uses the mesh's own.
  virtual void SetHeightQuery(const HeightMeshQuery* query) = 0;
  virtual const HeightMeshQuery* GetHeightQuery() const = 0;
  virtual void Update(float dt, KorvaContext& context) = 0;

  virtual int GetAgentCount() const = 0;
  // False for an index outside the crowd.
  virtual bool GetAgentState(int index, CrowdAgentView* state) const = 0;
  // The new agent's index, or -1.
  virtual int AddAgent(const Vector3f& position, const dtCrowdAgentParams& params,
                       NavMeshAgent* owner) = 0;
  virtual void RemoveAgent(int index) = 0;
  virtual bool RequestMoveTarget(int index, unsigned polygon, const Vector3f& position) = 0;
  virtual bool AdjustMoveTarget(int index, unsigned polygon, const Vector3f& position) = 0;
  virtual bool ResetMoveTarget(int index) = 0;
  // Lets the crowd take a changed target into account at once.
  virtual void RefreshAgent(int index) = 0;

  virtual int GetObstacleAvoidanceParamsCount() const = 0;
  virtual bool GetObstacleAvoidanceParams(int index, dtObstacleAvoidanceParams* params) const = 0;
  virtual void SetObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams& params) = 0;
};

// The crowd over Debian's Detour (dtCrowd).
std::unique_ptr<NavMeshCrowd> CreateDetourCrowd();
