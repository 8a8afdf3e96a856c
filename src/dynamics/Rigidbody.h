// Rigidbody (class 54): makes a scene object a simulated body. It owns one dynamic actor of the
// physics kit, to which the object's colliders and those below it attach their shapes; the
// actor lives in the dynamics scene while the object is active and is parked in the inactive
// scene otherwise, keeping its motion. Forces, velocities and kinematic moves go to the actor.
#pragma once

#include "baseclasses/GameObject.h"
#include "containers/LinkedList.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"

class NxActor;
class Transform;
class Collider;
struct InterpolationEntry;

class Rigidbody : public Korva::Component {
  DECLARE_OBJECT_CLASS(Rigidbody, Korva::Component, 54)
 public:
  enum Interpolation { kNoInterpolation = 0, kInterpolate = 1, kExtrapolate = 2 };
  static constexpr float kMinimumMass = 1e-7f;
  static constexpr int kFreezeMask = 0x7E;
  static constexpr int kFreezeRotationMask = 0x70;

  Rigidbody(MemoryLabel label, ObjectCreationMode mode);
  ~Rigidbody() override;

  static void InitializeClass();

  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void SupportedMessagesDidChange(UInt32 mask) override;
  void Deactivate(int mode) override;

  // Makes sure the actor exists in the scene of the active flag (keeping its body state).
  void Create(bool active);
  void ReleaseActor(bool reattachColliders);
  NxActor* GetActor() const { return m_Actor; }
  bool IsInDynamicsScene() const { return m_InDynamicsScene; }

  void SetMass(float mass);
  float GetMass() const { return m_Mass; }
  // Centre of mass and inertia from the shapes, keeping the total mass (automatic mass
  // distribution); without solid shapes the centre is the origin and the inertia (1, 1, 1).
  void UpdateMassFromShapes();
  void SetDrag(float drag);
  float GetDrag() const;
  void SetAngularDrag(float drag);
  float GetAngularDrag() const;
  // The wake counters: the kit's sleep interval, and the float just below it that scripts use.
  static constexpr float kDefaultWakeCounter = 0.4f;
  static constexpr float kScriptWakeCounter = 0.39999998f;
  void SetUseGravity(bool use, float wakeCounter = kDefaultWakeCounter);
  bool GetUseGravity() const { return m_UseGravity; }
  void SetIsKinematic(bool kinematic);
  bool GetIsKinematic() const;
  void SetConstraints(int constraints);
  int GetConstraints() const { return m_Constraints; }
  void SetFreezeRotation(bool freeze);
  void SetCollisionDetectionMode(int mode);
  int GetCollisionDetectionMode() const { return m_CollisionDetection; }
  void SetInterpolation(int interpolation);
  int GetInterpolation() const { return m_Interpolate; }

  Vector3f GetVelocity() const;
  void SetVelocity(const Vector3f& velocity);
  Vector3f GetAngularVelocity() const;
  void SetAngularVelocity(const Vector3f& velocity);
  Vector3f GetCenterOfMass() const;
  bool IsSleeping() const;
  void Sleep();
  void WakeUp(float wakeCounter = kDefaultWakeCounter);

  // Ignored on a kinematic body; the mode is the kit's force mode (0, 1, 2 or 5).
  void AddForce(const Vector3f& force, int mode);
  void AddRelativeForce(const Vector3f& force, int mode);
  void AddTorque(const Vector3f& torque, int mode);
  void AddRelativeTorque(const Vector3f& torque, int mode);
  void MovePosition(const Vector3f& position);
  void MoveRotation(const Quaternionf& rotation);
  void SetPosition(const Vector3f& position);
  void SetRotation(const Quaternionf& rotation);
  Vector3f GetPosition() const;
  Quaternionf GetRotation() const;

  // The "OnTransformChanged" handler.
  void TransformChanged(int changeMask);
  bool IsTransformDriven() const { return m_TransformDriven; }
  void UpdateInterpolationEntry();
  InterpolationEntry* GetInterpolationEntry() const { return m_InterpolationEntry; }
  ListNode<Rigidbody>& GetOrderingNode() { return m_OrderingNode; }
  Transform& GetComponentTransform();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass", kEditableFieldMask);
    transfer.Transfer(m_Drag, "m_Drag", kEditableFieldMask);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kEditableFieldMask);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kEditableFieldMask);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    transfer.TransferWithTypeString(m_Constraints, "m_Constraints", "int", 0x400001);
    transfer.TransferWithTypeString(m_CollisionDetection, "m_CollisionDetection", "int");
  }

 private:
  void ApplyPoseFromTransform();

  ListNode<Rigidbody> m_OrderingNode;
  NxActor* m_Actor = nullptr;
  float m_Mass = 1.0f;
  float m_Drag = 0.0f;
  float m_AngularDrag = 0.05f;
  bool m_InDynamicsScene = false;
  bool m_AutomaticMassDistribution = true;
  bool m_UseGravity = true;
  bool m_IsKinematic = false;
  int m_Constraints = 0;
  int m_CollisionDetection = 0;
  int m_AppliedCollisionDetection = 0;
  UInt8 m_Interpolate = 0;
  bool m_TransformDriven = false;
  InterpolationEntry* m_InterpolationEntry = nullptr;
};
