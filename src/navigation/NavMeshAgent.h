// NavMeshAgent: the run-time side of a navigation agent: its place in the crowd, its target and
// the steering that moves its Transform along the crowd agent each frame. The agent component
// class (195) itself is not registered; whatever creates agents places them with JoinCrowd.
// The steering arithmetic is exposed as functions for the tests.
#pragma once

#include <limits>

#include "math/Vector3f.h"

class NavMeshCrowd;
class Transform;
struct CrowdAgentView;

class NavMeshAgent {
 public:
  static constexpr int kClassID = 195;

  explicit NavMeshAgent(Transform* transform) : m_Transform(transform) {}

  // Places the agent in the crowd at its Transform's position; false when the crowd refuses.
  bool JoinCrowd(NavMeshCrowd& crowd);
  // Leaves the crowd (the crowd removes its agent); the agent is no longer placed.
  void LeaveCrowd();
  bool IsPlaced() const { return m_Crowd != nullptr && m_AgentIndex != -1; }

  void ResetPath();
  float GetRemainingDistance();
  bool SetDestination(const Vector3f& point);
  void UpdateSteering(float dt);

  int GetAgentIndex() const { return m_AgentIndex; }
  unsigned GetTargetPolygon() const { return m_TargetPolygon; }
  const Vector3f& GetDestination() const { return m_Destination; }
  float GetHeading() const { return m_Heading; }
  void SetHeading(float radians) { m_Heading = radians; }
  void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
  void SetBaseOffset(float offset) { m_BaseOffset = offset; }
  void SetAngularSpeed(float degreesPerSecond) { m_AngularSpeed = degreesPerSecond; }
  void SetSpeed(float speed) { m_Speed = speed; }
  void SetAutoRepath(bool on) { m_AutoRepath = on; }
  void SetUpdatePosition(bool on) { m_UpdatePosition = on; }
  void SetUpdateRotation(bool on) { m_UpdateRotation = on; }

 private:
  bool GetState(CrowdAgentView* state) const;
  // SetDestination without the placement check.
  bool MoveTo(const Vector3f& point);

  Transform* m_Transform;
  NavMeshCrowd* m_Crowd = nullptr;
  int m_AgentIndex = -1;
  unsigned m_TargetPolygon = kNoPolygon;
  Vector3f m_Destination;
  float m_StoppingDistance = 0.0f;
  float m_BaseOffset = 0.0f;
  float m_AngularSpeed = 120.0f;
  float m_Speed = 3.5f;
  float m_Heading = std::numeric_limits<float>::infinity();
  bool m_UpdatePosition = true;
  bool m_UpdateRotation = true;
  bool m_AutoRepath = true;

 public:
  static constexpr unsigned kNoPolygon = 0xFFFFFFFFu;
};

// The remaining distance of a crowd agent: to the last straight-path corner when it ends the
// path, else +infinity; without corners, to the corridor's target when the agent is on the
// mesh, else +infinity.
float CrowdRemainingDistance(const CrowdAgentView& state);
// The heading after one step towards the horizontal velocity, turning at most
// min(|delta| x (speed + 1), angular speed) per second; a near-zero velocity keeps it.
float SteerHeading(float heading, const Vector3f& velocity, float dt, float angularSpeedDegrees);
// Whether the crowd agent's path needs planning again (auto-repath), given the remaining
// distance and the agent's target polygon.
bool CrowdPathNeedsRepath(const CrowdAgentView& state, float remaining, unsigned targetPolygon);
