// Joints of the physics kit: a revolute joint (hinge with limits, motor and spring) and a
// distance joint (spring between a minimum and a maximum distance). Either actor may be null
// (the world). Joints break when the force or torque they apply exceeds the limits.
#pragma once

#include "physics/NxTypes.h"

class btTypedConstraint;
struct btJointFeedback;

struct NxJointLimitDesc {
  NxReal value = 0;        // radians for revolute joints
  NxReal restitution = 0;  // 0..1
  NxReal hardness = 1;     // 0..1
};

struct NxJointLimitPairDesc {
  NxJointLimitDesc low;
  NxJointLimitDesc high;
};

struct NxMotorDesc {
  NxReal velTarget = NX_MAX_F32;  // radians per second
  NxReal maxForce = 0;
  bool freeSpin = false;  // the motor only accelerates, never brakes
};

struct NxSpringDesc {
  NxReal spring = 0;
  NxReal damper = 0;
  NxReal targetValue = 0;
};

// Common joint description. Valid when the two actors differ, at least one is dynamic, the
// frames and limits are finite, the axes have unit length and are perpendicular to the
// normals, and maxForce and maxTorque are > 0.
struct NxJointDesc {
  explicit NxJointDesc(NxJointType t) : type(t) {}
  virtual ~NxJointDesc() = default;
  virtual bool isValid() const;
  NxJointType getType() const { return type; }
  void setGlobalAnchor(const NxVec3& worldAnchor);  // needs the actors set, uses their poses
  void setGlobalAxis(const NxVec3& worldAxis);

  NxJointType type;
  NxActor* actor[2] = {nullptr, nullptr};
  NxVec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
  NxVec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
  NxVec3 localAnchor[2];
  NxReal maxForce = NX_MAX_F32;
  NxReal maxTorque = NX_MAX_F32;
  void* userData = nullptr;
  NxU32 jointFlags = 0;
};

// Valid also needs the limit values in -pi..pi, low <= high and restitution in 0..1.
struct NxRevoluteJointDesc : NxJointDesc {
  NxRevoluteJointDesc() : NxJointDesc(NX_JOINT_REVOLUTE) {}
  bool isValid() const override;
  NxJointLimitPairDesc limit;
  NxMotorDesc motor;
  NxSpringDesc spring;
  NxU32 flags = 0;  // NxRevoluteJointFlag
};

// Valid also needs distances >= 0 and, with both limits on, max >= min.
struct NxDistanceJointDesc : NxJointDesc {
  NxDistanceJointDesc() : NxJointDesc(NX_JOINT_DISTANCE) {}
  bool isValid() const override;
  NxReal maxDistance = 0;
  NxReal minDistance = 0;
  NxSpringDesc spring;
  NxU32 flags = 0;  // NxDistanceJointFlag
};

class NxJoint : public NxKitAllocated {
 public:
  NxJointType getType() const { return m_Type; }
  NxJointState getState() const { return m_State; }
  NxScene& getScene() const { return *m_Scene; }
  void getActors(NxActor** actor0, NxActor** actor1) const;
  void setBreakable(NxReal maxForce, NxReal maxTorque);
  void getBreakable(NxReal& maxForce, NxReal& maxTorque) const;
  void* userData = nullptr;

  // Revolute joints.
  bool loadFromDesc(const NxRevoluteJointDesc& desc);
  void saveToDesc(NxRevoluteJointDesc& desc) const;
  NxReal getAngle() const;     // radians, about the axis, actor 1 relative to actor 0
  NxReal getVelocity() const;  // radians per second
  // Distance joints.
  bool loadFromDesc(const NxDistanceJointDesc& desc);
  void saveToDesc(NxDistanceJointDesc& desc) const;

 private:
  friend class NxScene;
  friend class NxActor;
  NxJoint() = default;
  ~NxJoint();
  bool Build();  // (re)creates the back-end constraint from the description
  void DestroyConstraint();
  void UpdateFeedback();
  void Unbind();  // an actor went away: the joint stops simulating
  void ApplySpringForces(NxReal dt);
  bool CheckBreak(NxReal dt, NxReal& value);  // true when a limit was exceeded

  NxScene* m_Scene = nullptr;
  NxJointType m_Type = NX_JOINT_REVOLUTE;
  NxJointState m_State = NX_JS_UNBOUND;
  NxRevoluteJointDesc m_Revolute;
  NxDistanceJointDesc m_Distance;
  btTypedConstraint* m_Constraint = nullptr;
  btJointFeedback* m_Feedback = nullptr;
  size_t m_SceneIndex = 0;
  NxReal m_LastDistanceForce = 0;

  NxJointDesc& Common() {
    return m_Type == NX_JOINT_REVOLUTE ? (NxJointDesc&)m_Revolute : (NxJointDesc&)m_Distance;
  }
  const NxJointDesc& Common() const {
    return m_Type == NX_JOINT_REVOLUTE ? (const NxJointDesc&)m_Revolute
                                       : (const NxJointDesc&)m_Distance;
  }
};
