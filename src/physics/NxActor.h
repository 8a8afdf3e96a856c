// Actors of the physics kit: static actors (no body) and dynamic bodies, each with a list of
// shapes. Poses are those of the actor frame; the centre of mass is a separate local pose.
#pragma once

#include <vector>

#include "physics/NxShape.h"
#include "physics/NxTypes.h"

class btCollisionObject;
class btRigidBody;
class btCompoundShape;

// Body description. Valid when the mass is >= 0 (0 with a positive actor density means "from
// the shapes"), the inertia is >= 0, damping >= 0, wake counter >= 0, all finite.
struct NxBodyDesc {
  bool isValid() const;
  NxMat34 massLocalPose;    // centre of mass and principal axes in the actor frame
  NxVec3 massSpaceInertia;  // zero: computed from the shapes
  NxReal mass = 0;
  NxVec3 linearVelocity;
  NxVec3 angularVelocity;
  NxReal wakeUpCounter = NX_SLEEP_INTERVAL;
  NxReal linearDamping = 0;
  NxReal angularDamping = 0.05f;
  NxReal maxAngularVelocity = -1;  // < 0: the SDK's value
  NxReal CCDMotionThreshold = 0;
  NxU32 flags = 0;                  // NxBodyFlag
  NxReal sleepLinearVelocity = -1;  // < 0: from the SDK's squared default
  NxReal sleepAngularVelocity = -1;
  NxU32 solverIterationCount = 4;
};

struct NxActorDesc {
  bool isValid() const;
  std::vector<NxShapeDesc*> shapes;  // not owned
  const NxBodyDesc* body = nullptr;  // null: a static actor
  NxReal density = 0;
  NxMat34 globalPose;
  NxU16 group = 0;
  void* userData = nullptr;
};

class NxActor : public NxKitAllocated {
 public:
  NxScene& getScene() const { return *m_Scene; }
  bool isDynamic() const { return m_Body != nullptr; }
  void* userData = nullptr;

  // Pose of the actor frame. On a kinematic body these teleport; moveGlobal* set the target
  // reached by the next step.
  NxMat34 getGlobalPose() const;
  NxVec3 getGlobalPosition() const { return getGlobalPose().t; }
  NxMat33 getGlobalOrientation() const { return getGlobalPose().M; }
  NxQuat getGlobalOrientationQuat() const { return getGlobalPose().M.toQuat(); }
  void setGlobalPose(const NxMat34& pose);
  void setGlobalPosition(const NxVec3& position);
  void setGlobalOrientation(const NxMat33& rotation);
  void setGlobalOrientationQuat(const NxQuat& rotation);
  void moveGlobalPose(const NxMat34& pose);
  void moveGlobalPosition(const NxVec3& position);
  void moveGlobalOrientation(const NxMat33& rotation);
  void moveGlobalOrientationQuat(const NxQuat& rotation);

  // Shapes.
  NxShape* createShape(const NxShapeDesc& desc);  // null (and a report) when invalid
  void releaseShape(NxShape& shape);
  NxU32 getNbShapes() const { return NxU32(m_Shapes.size()); }
  NxShape* const* getShapes() const { return m_Shapes.data(); }

  // Contact-report group (pair flags are set per group pair on the scene).
  void setGroup(NxU16 group) { m_Group = group; }
  NxU16 getGroup() const { return m_Group; }

  // Mass. updateMassFromShapes: density > 0 gives each solid shape density x volume (or its
  // own mass); totalMass > 0 instead scales the shapes' distribution to that mass. Trigger
  // shapes never count.
  void setMass(NxReal mass);
  NxReal getMass() const { return m_MassValue; }
  void setMassSpaceInertiaTensor(const NxVec3& inertia);
  NxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
  void setCMassOffsetLocalPose(const NxMat34& pose);
  void setCMassOffsetLocalPosition(const NxVec3& position);
  NxMat34 getCMassLocalPose() const { return m_MassLocalPose; }
  NxVec3 getCMassLocalPosition() const { return m_MassLocalPose.t; }
  NxVec3 getCMassGlobalPosition() const;
  bool updateMassFromShapes(NxReal density, NxReal totalMass);

  void setLinearDamping(NxReal damping);
  NxReal getLinearDamping() const { return m_LinearDamping; }
  void setAngularDamping(NxReal damping);
  NxReal getAngularDamping() const { return m_AngularDamping; }
  void setMaxAngularVelocity(NxReal value) { m_MaxAngularVelocity = value; }
  NxReal getMaxAngularVelocity() const;

  void setLinearVelocity(const NxVec3& velocity);
  NxVec3 getLinearVelocity() const;
  void setAngularVelocity(const NxVec3& velocity);
  NxVec3 getAngularVelocity() const;
  NxVec3 getPointVelocity(const NxVec3& worldPoint) const;

  // Forces and torques at the centre of mass; local variants take actor-frame vectors.
  void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
  void addLocalForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
  void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);
  void addLocalTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);

  void raiseBodyFlag(NxBodyFlag flag);
  void clearBodyFlag(NxBodyFlag flag);
  bool readBodyFlag(NxBodyFlag flag) const { return (m_BodyFlags & flag) != 0; }
  NxU32 getBodyFlags() const { return m_BodyFlags; }

  // Sleep: the body falls asleep after its wake counter ran out while it moved slower than
  // the sleep velocities.
  void wakeUp(NxReal wakeCounter = NX_SLEEP_INTERVAL);
  void putToSleep();
  bool isSleeping() const;

  void setSolverIterationCount(NxU32 count);
  NxU32 getSolverIterationCount() const { return m_SolverIterations; }
  void setCCDMotionThreshold(NxReal threshold);
  NxReal getCCDMotionThreshold() const { return m_CCDMotionThreshold; }

  // Writes the body state (mass, inertia, mass pose, velocities, damping, flags, sleep) so that
  // an actor created from it in another scene continues the motion.
  bool saveBodyToDesc(NxBodyDesc& desc) const;

 private:
  friend class NxScene;
  friend class NxShape;
  friend struct NxShapeAccess;
  NxActor() = default;
  // From the kit's slots of its kind (see AllocateKitObject); freed as any kit object.
  static void* operator new(size_t size);
  ~NxActor();
  NxActor(const NxActor&) = delete;
  NxActor& operator=(const NxActor&) = delete;

  bool Init(NxScene& scene, const NxActorDesc& desc);
  NxShape* CreateShapeInternal(const NxShapeDesc& desc, bool report);
  void RebuildCollision();     // after shapes, their poses or the mass frame changed
  void ApplyMassProperties();  // mass and inertia to the back-end body
  void ApplyKinematicState();
  void ApplyFactors();
  void UpdateFollowers();  // trigger shapes follow the actor
  void AddToWorld();
  void RemoveFromWorld();
  void SetBackEndPose(const NxMat34& actorPose, bool teleport);
  void WakeTouching();  // after a static actor moved
  bool IsKinematic() const { return (m_BodyFlags & NX_BF_KINEMATIC) != 0; }

  NxScene* m_Scene = nullptr;
  btCollisionObject* m_Object = nullptr;  // a btRigidBody for dynamic actors
  btRigidBody* m_Body = nullptr;
  // What the scene's walk over its bodies reads before and after each step, beside the body.
  NxReal m_MaxAngularVelocity = -1;
  bool m_HasTarget = false;
  bool m_HasFollowers = false;  // some shape is a trigger
  btCompoundShape* m_Compound = nullptr;
  NxShape* m_WholeShape = nullptr;  // the solid shape that is the object's whole shape, if one
  std::vector<NxShape*> m_Shapes;
  NxMat34 m_Frame;  // actor frame to back-end object frame
  NxMat34 m_Pose;   // actor pose, kept for static actors and kinematic targets
  NxMat34 m_MassLocalPose;
  NxVec3 m_Inertia{1, 1, 1};
  NxReal m_MassValue = 1;
  NxReal m_LinearDamping = 0;
  NxReal m_AngularDamping = 0;
  NxReal m_CCDMotionThreshold = 0;
  NxReal m_SleepLinear = 0, m_SleepAngular = 0;
  NxU32 m_BodyFlags = 0;
  NxU32 m_SolverIterations = 4;
  NxU16 m_Group = 0;
  NxMat34 m_Target;
  NxU32 m_ShapeGroups = 0;   // groups of the solid shapes
  NxU32 m_CollidesWith = 0;  // groups any solid shape may collide with
  size_t m_SceneIndex = 0;
  size_t m_BodyIndex = 0;  // in the scene's list of dynamic actors
  NxU32 m_Serial = 0;      // unique within the scene, names contact pairs
  bool m_InWorld = false;
};
