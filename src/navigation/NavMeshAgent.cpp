/*
 * Connects one agent to a slot in the crowd and carries the crowd's result back to the agent's
 * Transform. JoinCrowd obtains the slot, SetDestination snaps a point to the mesh and hands it to
 * the crowd as the target, and UpdateSteering, run after the crowd has moved, replans or stops the
 * path and then writes position and yaw. m_TargetPolygon ties these together: kNoPolygon means no
 * target is set, and it decides whether a new target is requested or the current one adjusted.
 */
#include "navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "baseclasses/MessageHandler.h"
#include "baseclasses/MessageIdentifier.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "math/Quaternionf.h"
#include "navigation/NavMeshCrowd.h"
#include "recastnavigation/DetourCrowd.h"
#include "recastnavigation/DetourNavMeshQuery.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void ReportNotPlaced(const char* operation) {
  LogError(std::string("\"") + operation +
           "\" can only be called on an active agent that has been placed on a NavMesh.");
}

float Distance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The switch is keyed by class ID and message, not by agent, so each disable needs its matching
// enable.
void SetTransformMessages(bool enabled) {
  GetMessageHandler().SetMessageEnabled(NavMeshAgent::kClassID, kOnTransformChanged.messageID,
                                        enabled);
}

}  // namespace

float CrowdRemainingDistance(const CrowdAgentView& state) {
  if (!state.corners.empty()) {
    // The corners may cover only the start of a long path. Unless the last one ends it, the length
    // is unknown, and infinity keeps the stopping-distance test from firing early.
    if ((state.cornerFlags.back() & CrowdAgentView::kCornerPathEnd) == 0) return kInfinity;
    return Distance(state.position, state.corners.back());
  }
  if (state.state == CrowdAgentView::kStateOnMesh)
    return Distance(state.position, state.corridorTarget);
  return kInfinity;
}

float SteerHeading(float heading, const Vector3f& velocity, float dt, float angularSpeedDegrees) {
  const float speedSquared = velocity.x * velocity.x + velocity.z * velocity.z;
  // The limit applies to the squared speed, so headings freeze below about 0.032 units per second,
  // where the direction is mostly noise.
  if (speedSquared <= 0.001f) return heading;
  const float target = std::atan2(velocity.x, velocity.z);
  // Takes the short way round: from heading 3.0 to target -3.0 the raw difference of -6.0 becomes
  // about 0.283.
  float delta = std::remainder(target - heading, 2.0f * kPi);  // [-pi, pi]
  if (delta <= -kPi) delta += 2.0f * kPi;                      // (-pi, pi]
  const float magnitude = std::fabs(delta);
  // The rate shrinks with the remaining angle, which eases the turn out. At 1.57 radians off,
  // speed 3 and 120 degrees per second, the cap of 2.09 wins over 6.28, so a step of 0.02 s turns
  // about 0.042 radians.
  const float turn = dt * std::min(magnitude * (std::sqrt(speedSquared) + 1.0f),
                                   angularSpeedDegrees * kPi / 180.0f);
  // Limiting the turn to the remaining angle prevents overshoot when dt is large.
  return heading + std::copysign(std::min(magnitude, turn), delta);
}

bool CrowdPathNeedsRepath(const CrowdAgentView& state, float remaining, unsigned targetPolygon) {
  if ((state.pathState & CrowdAgentView::kPathValid) == 0) return true;
  return state.targetState != CrowdAgentView::kTargetValid &&
         (state.pathState & CrowdAgentView::kPathPartial) != 0 &&
         state.lastPolygon != targetPolygon && remaining <= state.repathDistance;
}

bool NavMeshAgent::JoinCrowd(NavMeshCrowd& crowd) {
  // Gives back a slot held earlier before its index is overwritten; if the crowd then refuses, the
  // agent is left unplaced.
  LeaveCrowd();
  dtCrowdAgentParams params = {};
  params.radius = 0.5f;
  params.height = 2.0f;
  params.maxAcceleration = 8.0f;
  params.maxSpeed = m_Speed;
  params.collisionQueryRange = params.radius * 12.0f;
  params.pathOptimizationRange = params.radius * 30.0f;
  params.separationWeight = 2.0f;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE;
  const Vector3f position = m_Transform != nullptr ? m_Transform->GetPosition() : Vector3f();
  const int index = crowd.AddAgent(position, params, this);
  if (index < 0) return false;
  m_Crowd = &crowd;
  m_AgentIndex = index;
  return true;
}

void NavMeshAgent::LeaveCrowd() {
  if (m_Crowd != nullptr && m_AgentIndex != -1) m_Crowd->RemoveAgent(m_AgentIndex);
  m_Crowd = nullptr;
  m_AgentIndex = -1;
  m_TargetPolygon = kNoPolygon;
}

bool NavMeshAgent::GetState(CrowdAgentView* state) const {
  return IsPlaced() && m_Crowd->GetAgentState(m_AgentIndex, state);
}

void NavMeshAgent::ResetPath() {
  if (!IsPlaced()) {
    ReportNotPlaced("ResetPath");
    return;
  }
  m_Crowd->ResetMoveTarget(m_AgentIndex);
  // Without a target polygon the next MoveTo requests a new target instead of adjusting the one
  // just dropped.
  m_TargetPolygon = kNoPolygon;
}

float NavMeshAgent::GetRemainingDistance() {
  CrowdAgentView state;
  if (!GetState(&state)) {
    ReportNotPlaced("GetRemainingDistance");
    return kInfinity;
  }
  return CrowdRemainingDistance(state);
}

bool NavMeshAgent::SetDestination(const Vector3f& point) {
  if (!IsPlaced()) {
    ReportNotPlaced("SetDestination");
    return false;
  }
  return MoveTo(point);
}

bool NavMeshAgent::MoveTo(const Vector3f& point) {
  const dtNavMeshQuery* query = m_Crowd->GetNavMeshQuery();
  if (query == nullptr) return false;
  const float center[3] = {point.x, point.y, point.z};
  dtPolyRef polygon = 0;
  float nearest[3] = {0, 0, 0};
  // The search can succeed and still find no polygon within the extents, so a zero reference
  // counts as failure as well.
  if (dtStatusFailed(query->findNearestPoly(center, m_Crowd->GetQueryExtents(),
                                            m_Crowd->GetFilter(), &polygon, nearest)) ||
      polygon == 0)
    return false;
  const Vector3f onMesh(nearest[0], nearest[1], nearest[2]);
  bool accepted;
  // A point in the same polygon only shifts the end of the current path; another polygon needs a
  // new request.
  if (m_TargetPolygon == kNoPolygon || m_TargetPolygon != polygon) {
    accepted = m_Crowd->RequestMoveTarget(m_AgentIndex, polygon, onMesh);
    if (accepted) m_TargetPolygon = polygon;
  } else {
    accepted = m_Crowd->AdjustMoveTarget(m_AgentIndex, polygon, onMesh);
  }
  if (!accepted) return false;
  m_Destination = onMesh;
  m_Crowd->RefreshAgent(m_AgentIndex);
  return true;
}

void NavMeshAgent::UpdateSteering(float dt) {
  CrowdAgentView state;
  if (!GetState(&state)) return;
  const float remaining = CrowdRemainingDistance(state);
  if (m_AutoRepath && m_TargetPolygon != kNoPolygon &&
      CrowdPathNeedsRepath(state, remaining, m_TargetPolygon)) {
    const Vector3f destination = m_Destination;
    // Clearing the target first makes MoveTo take its request branch, even though the destination
    // lies in the same polygon.
    ResetPath();
    MoveTo(destination);
    GetState(&state);
  }
  // An infinite remaining distance fails the upper test, and an agent on an off-mesh connection is
  // left to finish crossing it. With a stopping distance of 0 this never fires.
  if (remaining > 0.0f && remaining < m_StoppingDistance && !state.traversingOffMesh) ResetPath();
  if (m_Transform == nullptr) return;

  // Keeps the agent's own writes below from coming back to it as transform changes.
  SetTransformMessages(false);
  if (m_UpdatePosition) {
    Vector3f position = state.position;
    if (m_BaseOffset != 0.0f)
      position = position + m_Transform->TransformDirection(Vector3f(0, m_BaseOffset, 0));
    m_Transform->SetPosition(position);
  }
  if (m_UpdateRotation) {
    // An infinite heading means none is set yet, so the first one comes from the Transform.
    if (std::isinf(m_Heading)) {
      const Quaternionf rotation = m_Transform->GetRotation();
      // The yaw of the forward axis (0, 0, 1) turned by the rotation.
      const Vector3f forward = RotateVectorByQuaternion(rotation, Vector3f(0, 0, 1));
      m_Heading = std::atan2(forward.x, forward.z);
    }
    m_Heading = SteerHeading(m_Heading, state.velocity, dt, m_AngularSpeed);
    m_Transform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), m_Heading));
  }
  SetTransformMessages(true);
}
