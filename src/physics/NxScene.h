// A physics scene: actors, joints and materials, the collision rules between shape groups,
// stepping with the trigger, contact and joint-break reports, and the scene queries.
//
// Pair rules: two actors collide when at least one is a non-kinematic dynamic body, they are not
// joined by a joint, and some pair of their solid shapes has group collision on. A trigger shape
// meets a shape of another actor when at least one of the two actors is dynamic (kinematic
// counts), the other shape is no trigger and group collision is on for the two groups.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "physics/NxActor.h"
#include "physics/NxJoint.h"
#include "physics/NxMaterial.h"
#include "physics/NxTypes.h"

class NxPhysicsSDK;
class btDiscreteDynamicsWorld;
class btCollisionWorld;
class btPersistentManifold;

struct NxSceneDesc {
  bool isValid() const { return gravity.isFinite() && maxTimestep > 0 && maxIter > 0; }
  NxVec3 gravity;
  NxReal maxTimestep = 1.0f / 60.0f;
  NxU32 maxIter = 8;
  NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
  NxU32 flags = 0;
  void* userData = nullptr;
};

namespace physics_detail {
struct SceneWorld;
}

class NxScene : public NxKitAllocated {
 public:
  NxPhysicsSDK& getPhysicsSDK() const { return *m_SDK; }
  void* userData = nullptr;

  void setGravity(const NxVec3& gravity);
  void getGravity(NxVec3& gravity) const { gravity = m_Gravity; }
  // Fixed method: steps of maxTimestep (at most maxIter per simulate); variable method: one
  // step of exactly the simulated time.
  void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method);
  void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const;

  // Actors, joints, materials.
  NxActor* createActor(const NxActorDesc& desc);  // null (and a report) when invalid
  void releaseActor(NxActor& actor);              // its joints become unbound
  NxU32 getNbActors() const { return NxU32(m_Actors.size()); }
  NxActor** getActors() { return m_Actors.data(); }
  NxU32 getNbStaticShapes() const;
  NxU32 getNbDynamicShapes() const;
  NxJoint* createJoint(const NxJointDesc& desc);
  void releaseJoint(NxJoint& joint);
  NxU32 getNbJoints() const { return NxU32(m_Joints.size()); }
  NxMaterial* createMaterial(const NxMaterialDesc& desc);
  void releaseMaterial(NxMaterial& material);     // index 0 cannot be released
  NxMaterial* getMaterialFromIndex(NxU16 index);  // unknown indices give the default material
  NxU32 getNbMaterials() const;
  NxU16 getHighestMaterialIndex() const { return NxU16(m_Materials.size() - 1); }

  // Collision between shape groups 0..31 (symmetric) and report flags per actor-group pair.
  void setGroupCollisionFlag(NxU16 group1, NxU16 group2, bool enable);
  bool getGroupCollisionFlag(NxU16 group1, NxU16 group2) const;
  void setActorGroupPairFlags(NxU16 group1, NxU16 group2, NxU32 flags);
  NxU32 getActorGroupPairFlags(NxU16 group1, NxU16 group2) const;

  void setUserTriggerReport(NxUserTriggerReport* report) { m_TriggerReport = report; }
  void setUserContactReport(NxUserContactReport* report) { m_ContactReport = report; }
  void setUserNotify(NxUserNotify* notify) { m_Notify = notify; }
  NxUserTriggerReport* getUserTriggerReport() const { return m_TriggerReport; }
  NxUserContactReport* getUserContactReport() const { return m_ContactReport; }
  NxUserNotify* getUserNotify() const { return m_Notify; }

  // Stepping: simulate runs the step; fetchResults delivers its reports (triggers, contacts,
  // joint breaks, in that order) through the installed callbacks. A zero time refreshes the
  // contact and trigger state without moving anything.
  void simulate(NxReal elapsedTime);
  void flushStream() {}
  bool fetchResults(NxSimulationStatus status, bool block = true, NxU32* errorState = nullptr);
  bool checkResults(NxSimulationStatus status, bool block = false) const;
  void flushCaches() {}

  // Raycasts. groups: bit i lets shapes of group i be hit; shapes with the raycast-exclusion
  // flag are never hit. Rays starting inside a solid convex shape do not hit it; triangle
  // meshes and height fields are hit from both sides, the normal facing the ray.
  bool raycastAnyShape(const NxRay& ray, NxShapesType shapeType, NxU32 groups = 0xFFFFFFFF,
                       NxReal maxDist = NX_MAX_F32) const;
  NxShape* raycastClosestShape(const NxRay& ray, NxShapesType shapeType, NxRaycastHit& hit,
                               NxU32 groups = 0xFFFFFFFF, NxReal maxDist = NX_MAX_F32) const;
  // Hits in order of the broad phase; returns the number reported.
  NxU32 raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType shapeType,
                         NxU32 groups = 0xFFFFFFFF, NxReal maxDist = NX_MAX_F32) const;

  // Linear capsule sweep along motion (the capsule moves by motion). flags: NxSweepFlags.
  // Without NX_SF_ALL_HITS only the first hit is written. Shapes the capsule already overlaps
  // at the start are reported with t = 0 and the normal pointing from them towards the
  // capsule. Trigger shapes are not hit. Returns the number of hits written (<= maxShapes).
  NxU32 linearCapsuleSweep(const NxCapsule& capsule, const NxVec3& motion, NxU32 flags,
                           void* userData, NxU32 maxShapes, NxSweepQueryHit* shapes,
                           NxU32 activeGroups = 0xFFFFFFFF,
                           const NxActor* ignoreActor = nullptr) const;
  // True when a solid, non-trigger shape of the groups overlaps the volume (touching counts).
  bool checkOverlapSphere(const NxSphere& sphere, NxShapesType shapeType = NX_ALL_SHAPES,
                          NxU32 activeGroups = 0xFFFFFFFF) const;
  bool checkOverlapCapsule(const NxCapsule& capsule, NxShapesType shapeType = NX_ALL_SHAPES,
                           NxU32 activeGroups = 0xFFFFFFFF,
                           const NxActor* ignoreActor = nullptr) const;

  // Whether shapes of the two groups collide (the group collision flag).
  static bool ShapeGroupsCollide(const NxShape& a, const NxShape& b);
  NxU32 GroupMask(NxU16 group) const { return m_GroupCollision[group & 31]; }

  // Back-end access for benchmarks and tests.
  btDiscreteDynamicsWorld* getBackEndWorld() const;
  NxU32 getStepCount() const { return m_StepCount; }

 private:
  friend class NxPhysicsSDK;
  friend class NxActor;
  friend class NxShape;
  friend class NxJoint;
  friend struct NxShapeAccess;
  friend struct physics_detail::SceneWorld;
  NxScene() = default;
  ~NxScene();
  bool Init(NxPhysicsSDK& sdk, const NxSceneDesc& desc);
  int RegisterShape(NxShape* shape);
  void UnregisterShape(NxShape* shape);
  void OnSolverIterationsChanged(NxU32 oldCount, NxU32 newCount);
  void PreStep(NxReal dt);
  void PostStep(NxReal dt);
  void CollectEvents(NxReal dt);
  void TriggerManifold(const btPersistentManifold& manifold, const NxShape* t0, const NxShape* t1);
  void ContactManifold(const btPersistentManifold& manifold, NxActor* a0, NxActor* a1,
                       NxReal touchDistance, NxReal inverseDt);
  void FinishTriggers();
  void FinishContacts();
  void CheckJoints(NxReal dt);
  void DeliverReports();
  void ForgetActor(NxActor* actor);

  NxPhysicsSDK* m_SDK = nullptr;
  std::unique_ptr<physics_detail::SceneWorld> m_World;
  NxVec3 m_Gravity;
  NxReal m_MaxTimestep = 1.0f / 60.0f;
  NxU32 m_MaxIter = 8;
  NxTimeStepMethod m_Method = NX_TIMESTEP_FIXED;
  std::vector<NxActor*> m_Actors;
  std::vector<NxActor*> m_Bodies;  // the dynamic ones, stepped each frame
  std::vector<NxJoint*> m_Joints;
  std::vector<NxMaterial*> m_Materials;  // by index; released slots are null
  std::vector<NxShape*> m_ShapeTable;    // by shape id; released slots are null
  std::vector<int> m_FreeShapeIds;
  NxU32 m_GroupCollision[32];  // bit j of entry i: groups i and j collide
  NxU32 m_SmallGroupPairFlags[8][8] = {};
  std::unordered_map<NxU32, NxU32> m_GroupPairFlags;  // groups >= 8: (g1 << 16 | g2)
  NxU32 m_SolverCounts[256] = {};
  NxUserTriggerReport* m_TriggerReport = nullptr;
  NxUserContactReport* m_ContactReport = nullptr;
  NxUserNotify* m_Notify = nullptr;
  NxU32 m_StepCount = 0;
  bool m_ResultsPending = false;
  NxReal m_LastCCD = 0;
  bool m_FilterDirty = false;
  NxU32 m_TriggerShapes = 0;    // shapes with a trigger collision object
  bool m_AnyPairFlags = false;  // some actor group pair asks for contact reports  // group
                                // collision flags changed since the last step

  // Touching actor pairs and overlapping trigger pairs of the last step.
  struct ContactPairState {
    NxActor* actors[2] = {nullptr, nullptr};
    NxU32 lastStep = 0;
    bool touching = false;  // touched in an earlier step
    std::vector<NxContactPoint> points;
    NxVec3 normalForce, frictionForce;
  };
  std::unordered_map<uint64_t, ContactPairState> m_ContactPairs;
  std::vector<NxShape*> m_OverlappedTriggers;  // trigger shapes with overlaps

  // Reports waiting for fetchResults.
  struct PendingTrigger {
    NxShape* trigger;
    NxShape* other;
    NxTriggerFlag status;
  };
  struct PendingContact {
    NxContactPair pair;
    NxU32 events;
    NxU32 pointStart;
  };
  struct PendingBreak {
    NxJoint* joint;
    NxReal value;
  };
  std::vector<PendingTrigger> m_PendingTriggers;
  std::vector<PendingContact> m_PendingContacts;
  std::vector<NxContactPoint> m_PendingPoints;
  std::vector<PendingBreak> m_PendingBreaks;
};
