// PhysicsManager (class 55): owns the physics kit for the whole run (the SDK, the stepped
// dynamics scene and the never-stepped inactive scene), keeps the project's physics settings,
// steps the dynamics scene once per fixed step, writes simulated poses back into Transforms,
// smooths them between steps, turns the kit's reports into "OnTrigger*", "OnCollision*" and
// "OnJointBreak" messages, and answers the scene queries (raycasts, capsule sweeps, overlaps).
#pragma once

#include <vector>

#include "baseclasses/GameManager.h"
#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "dynamics/RaycastHit.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"

class NxPhysicsSDK;
class NxScene;
class NxControllerManager;
class Collider;
class Rigidbody;
class PhysicMaterial;
class Mesh;
struct AABB;
namespace Korva {
class Component;
class GameObject;
}  // namespace Korva
class TriggerMessage;
class ContactMessage;
class BrokenJointMessage;

// A trigger event of one step: status 1 enter, 2 leave, 4 stay, as the kit reports it.
struct TriggerRecord {
  int status = 0;
  Collider* trigger = nullptr;
  Collider* other = nullptr;
};

struct ContactPointRecord {
  Collider* collider0 = nullptr;  // null when the kit reports the shape deleted
  Collider* collider1 = nullptr;
  Vector3f point;
  Vector3f normal;
};

// The data of the collision messages (the script host turns it into the managed Collision).
// flipped is 0 while the message goes to side 0 and 1 while it goes to side 1.
struct CollisionRecord {
  int events = 0;  // kit contact-pair bits: 2 start touch, 4 end touch, 8 touch
  UInt8 flipped = 0;
  Rigidbody* body0 = nullptr;  // null for static actors
  Rigidbody* body1 = nullptr;
  Collider* collider0 = nullptr;  // the first shape's collider; null without shapes
  Collider* collider1 = nullptr;
  Vector3f sumNormalForce;
  Vector3f sumFrictionForce;
  Vector3f relativeVelocity;  // actor 0 minus actor 1, static actors counting as still
  std::vector<ContactPointRecord> points;
};

struct BrokenJointRecord {
  float impulse = 0.0f;
  SInt32 jointInstanceID = 0;
};

// One interpolating or extrapolating rigidbody: its pose before the last fixed step.
struct InterpolationEntry {
  explicit InterpolationEntry(Rigidbody* b) : node(this), body(b) {}
  ListNode<InterpolationEntry> node;
  Vector3f position;
  Quaternionf rotation;
  Rigidbody* body;
  bool disabled = true;
};
typedef List<InterpolationEntry> InterpolationList;

class PhysicsManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager, 55)
 public:
  static constexpr int kOrderingDepths = 64;
  static constexpr float kDefaultSkinWidth = 0.01f;

  PhysicsManager(MemoryLabel label, ObjectCreationMode mode);
  ~PhysicsManager() override;

  // Start-up and shutdown of the kit (the class's initialise and cleanup callbacks). A failed
  // SDK stops the start-up: no cooking, no scenes, and every physics entry point does nothing.
  static void InitializeClass();
  static void CleanupClass();

  void AwakeFromLoad(int mode) override;
  void Reset() override;

  // The frame hooks.
  void UpdateAfterScripts() override { UpdateControllers(); }
  void BeforeFixedSteps() override { ResetInterpolations(); }
  void UpdateBeforeRendering() override { UpdateSkinning(); }
  void FixedStep() override { FixedUpdate(); }
  void AfterFixedSteps() override { Interpolate(); }
  void AfterSceneUnload() override { RecreateSceneIfEmpty(); }
  void ZeroTimeScaleStep() override { SimulateZero(); }

  void UpdateControllers();
  void ResetInterpolations();
  void UpdateSkinning() {}  // no component attaches a kit-deformed mesh
  void FixedUpdate();
  void Interpolate();
  void RecreateSceneIfEmpty();
  void SimulateZero();

  // Settings; the kit-parameter ones are converted on every read and write.
  const Vector3f& GetGravity() const { return m_Gravity; }
  void SetGravity(const Vector3f& gravity);
  float GetBounceThreshold() const;
  void SetBounceThreshold(float value);
  float GetSleepVelocity() const;
  void SetSleepVelocity(float value);
  float GetSleepAngularVelocity() const;
  void SetSleepAngularVelocity(float value);
  float GetMaxAngularVelocity() const;
  void SetMaxAngularVelocity(float value);
  float GetMinPenetrationForPenalty() const;  // 1 without an SDK
  void SetMinPenetrationForPenalty(float value);
  int GetSolverIterationCount() const { return m_SolverIterationCount; }
  void SetSolverIterationCount(int count);  // clamped to 1..100
  bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
  void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
  UInt32 GetLayerCollisionMask(int layer) const { return m_LayerCollisionMatrix[layer & 31]; }
  // Layers i and j collide when bit j of entry min(i, j) is set; the lower triangle is unused.
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  void SetLayerCollisionMatrix();
  const std::vector<UInt32>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
  PhysicMaterial* GetDefaultMaterial();  // the resolved m_DefaultMaterial
  void SetDefaultMaterial(PhysicMaterial* material);
  void ApplyDefaultMaterial();

  // Pose write-back: transform messages are off while the manager itself writes poses.
  bool IsTransformMessageEnabled() const { return m_TransformMessagesEnabled; }
  void SetTransformMessageEnabled(bool enabled);
  void AddBodyToOrdering(Rigidbody& body);
  InterpolationList& GetInterpolationList() { return m_Interpolations; }

  // Queries over the dynamics scene; the layer mask is the kit's group mask, an infinite
  // distance the largest float. Directions are unit length (the script API checks them).
  bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, UInt32 mask,
               RaycastHit* hit);
  bool RaycastTest(const Vector3f& origin, const Vector3f& direction, float distance, UInt32 mask);
  // Every hit in the kit's order; the vector is reused by every call.
  const std::vector<RaycastHit>& RaycastAll(const Vector3f& origin, const Vector3f& direction,
                                            float distance, UInt32 mask);
  bool CapsuleCast(const Vector3f& p0, const Vector3f& p1, float radius, const Vector3f& direction,
                   float distance, UInt32 mask, RaycastHit* hit);
  // At most kMaxSweepHits hits, in one reused vector.
  const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& p0, const Vector3f& p1,
                                                float radius, const Vector3f& direction,
                                                float distance, UInt32 mask);
  bool CheckSphere(const Vector3f& centre, float radius, UInt32 mask);
  bool CheckCapsule(const Vector3f& p0, const Vector3f& p1, float radius, UInt32 mask);
  static constexpr int kMaxSweepHits = 128;
  static constexpr float kInfiniteSweepLength = 1000000.0f;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

  // Records of the step being delivered (for the tests of the delivery).
  std::vector<TriggerRecord>& GetTriggerRecords() { return m_TriggerRecords; }
  std::vector<CollisionRecord>& GetCollisionRecords() { return m_CollisionRecords; }
  std::vector<BrokenJointRecord>& GetBrokenJointRecords() { return m_BrokenJointRecords; }
  // Delivers and empties the records (fixed-step steps 7-11).
  void DeliverRecords();
  // A collider or body going away: the records not yet delivered stop naming it (the kit reports
  // shapes it releases, and a paused game can run frames without a fixed step to deliver them).
  void ForgetComponent(const Korva::Component* gone);

 private:
  void InstallCallbacks();
  void ReleaseCallbacks();
  void WritePosesBack();
  static void CreateScenes();

  Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
  bool m_RaycastsHitTriggers = true;
  bool m_TransformMessagesEnabled = true;
  PPtr<PhysicMaterial> m_DefaultMaterial;
  PhysicMaterial* m_DefaultMaterialCache = nullptr;
  std::vector<TriggerRecord> m_TriggerRecords;
  std::vector<CollisionRecord> m_CollisionRecords;
  std::vector<BrokenJointRecord> m_BrokenJointRecords;
  int m_SolverIterationCount = 6;
  std::vector<int> m_ColliderClasses;
  InterpolationList m_Interpolations;
  List<Rigidbody> m_BodyOrdering[kOrderingDepths];
  std::vector<UInt32> m_LayerCollisionMatrix;
  TriggerMessage* m_TriggerMessage = nullptr;
  ContactMessage* m_ContactMessage = nullptr;
  BrokenJointMessage* m_BrokenJointMessage = nullptr;
};

PhysicsManager* GetPhysicsManagerPtr();  // null while no manager is in its slot
PhysicsManager& GetPhysicsManager();
NxPhysicsSDK* GetPhysicsSDK();  // null when the kit could not start
NxScene* GetDynamicsScene();    // null without an SDK
NxScene* GetInactiveScene();    // null without an SDK
NxControllerManager* GetControllerManager();

// The texture coordinate of a raycast hit: mesh colliders interpolate the hit triangle's uv
// set (1 falls back to 0, none gives (0, 0)); terrain colliders map the hit over the terrain.
Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& barycentric,
                                  const Vector3f& point, int faceIndex, int textureCoordinate);

// What the physics classes need of classes outside their area; the owners install them.
struct PhysicsServices {
  // A scene object's local bounds from its active renderer, else its mesh filter's mesh.
  bool (*calculateLocalAABB)(Korva::GameObject& gameObject, AABB* bounds) = nullptr;
  // The mesh of the scene object's mesh filter (none without one); a mesh collider's Reset
  // takes it.
  Mesh* (*meshFilterMesh)(Korva::GameObject& gameObject) = nullptr;
};
PhysicsServices& GetPhysicsServices();

// The kit-parameter settings are read and written through their conversions; a read applies
// them at once (while the SDK exists).
template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Gravity, "m_Gravity", kEditableFieldMask);
  transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kEditableFieldMask);
  float bounceThreshold = GetBounceThreshold();
  float sleepVelocity = GetSleepVelocity();
  float sleepAngularVelocity = GetSleepAngularVelocity();
  float maxAngularVelocity = GetMaxAngularVelocity();
  float minPenetration = GetMinPenetrationForPenalty();
  int solverIterations = m_SolverIterationCount;
  transfer.Transfer(bounceThreshold, "m_BounceThreshold");
  transfer.Transfer(sleepVelocity, "m_SleepVelocity");
  transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
  transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
  transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
  transfer.TransferWithTypeString(solverIterations, "m_SolverIterationCount", "int");
  transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
  transfer.Align();
  transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 0x1);
  if (transfer.IsReading()) {
    // A short matrix from a damaged file leaves the missing layers colliding.
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    if (GetPhysicsSDK() != nullptr) {
      SetBounceThreshold(bounceThreshold);
      SetSleepVelocity(sleepVelocity);
      SetSleepAngularVelocity(sleepAngularVelocity);
      SetMaxAngularVelocity(maxAngularVelocity);
      SetMinPenetrationForPenalty(minPenetration);
      SetSolverIterationCount(solverIterations);
    }
  }
}
