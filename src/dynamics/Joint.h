// Joints: Korva::Joint (class 57, abstract) connects the Rigidbody of its scene object to
// another rigidbody or to the world through one kit joint, keeping anchor and axis in local
// space and the break limits; Korva::HingeJoint (59) drives a kit revolute joint with spring,
// motor and limits in degrees; Korva::SpringJoint (145) a kit distance joint with a spring.
#pragma once

#include "baseclasses/GameObject.h"
#include "baseclasses/PPtr.h"
#include "math/Vector3f.h"

class NxJoint;
struct NxJointDesc;
class Rigidbody;

namespace Korva {

class Joint : public Component {
  DECLARE_OBJECT_CLASS(Joint, Component, 57)
 public:
  // Which local frames to compute.
  enum { kAnchors = 1, kAxes = 2, kBothFrames = 3 };

  Joint(MemoryLabel label, ObjectCreationMode mode);
  ~Joint() override;  // releases the kit joint

  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void Deactivate(int mode) override;

  virtual void SetAxis(const Vector3f& axis);
  virtual void SetAnchor(const Vector3f& anchor);
  void ComputeWorldFrame(Vector3f* anchor, Vector3f* axis, Vector3f* normal);
  virtual void Create() = 0;
  void Release();

  const Vector3f& GetAnchor() const { return m_Anchor; }
  const Vector3f& GetAxis() const { return m_Axis; }
  Rigidbody* GetConnectedBody();
  void SetConnectedBody(Rigidbody* body);
  float GetBreakForce() const { return m_BreakForce; }
  void SetBreakForce(float force);
  float GetBreakTorque() const { return m_BreakTorque; }
  void SetBreakTorque(float torque);
  NxJoint* GetKitJoint() const { return m_Joint; }
  // The kit has already released a broken joint: only the pointer is forgotten.
  void KitJointBroken() { m_Joint = nullptr; }

 protected:
  // The common descriptor set-up of every Create; false without an own rigidbody.
  bool SetupDescriptor(NxJointDesc& desc);
  void ComputeLocalFrames(NxJointDesc& desc, int which);
  // Creates the kit joint from the descriptor, or loads it into the existing one.
  template <class Desc>
  void FinishCreate(Desc& desc);

  template <class TransferFunction>
  void TransferCommonHead(TransferFunction& transfer, bool withAxis) {
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kEditableFieldMask);
    transfer.Transfer(m_Anchor, "m_Anchor", kEditableFieldMask);
    if (withAxis) transfer.Transfer(m_Axis, "m_Axis", kEditableFieldMask);
  }
  template <class TransferFunction>
  void TransferBreakLimits(TransferFunction& transfer) {
    TRANSFER(m_BreakForce);
    TRANSFER(m_BreakTorque);
  }

  NxJoint* m_Joint = nullptr;
  Vector3f m_Anchor;
  Vector3f m_Axis{1.0f, 0.0f, 0.0f};
  bool m_FramesInitialized = false;
  float m_BreakForce = Vector3f::infinity;
  float m_BreakTorque = Vector3f::infinity;
  PPtr<Rigidbody> m_ConnectedBody;
};

struct JointSpring {
  float spring = 0.0f;
  float damper = 0.0f;
  float targetPosition = 0.0f;
  static const char* GetTypeString() { return "JointSpring"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(spring, "spring", kEditableFieldMask);
    transfer.Transfer(damper, "damper", kEditableFieldMask);
    transfer.Transfer(targetPosition, "targetPosition", kEditableFieldMask);
  }
};

struct JointMotor {
  float targetVelocity = 0.0f;
  float force = 0.0f;
  int freeSpin = 0;
  static const char* GetTypeString() { return "JointMotor"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(targetVelocity, "targetVelocity", kEditableFieldMask);
    transfer.Transfer(force, "force");
    transfer.TransferWithTypeString(freeSpin, "freeSpin", "int", 0x100);
  }
};

// Kept as the kit's limit pair (min, minBounce, hardness, max, maxBounce, hardness); stored as
// min, max, minBounce, maxBounce.
struct JointLimits {
  float min = 0.0f;
  float minBounce = 0.0f;
  float minHardness = 0.0f;
  float max = 0.0f;
  float maxBounce = 0.0f;
  float maxHardness = 0.0f;
  static const char* GetTypeString() { return "JointLimits"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(min, "min", kEditableFieldMask);
    transfer.Transfer(max, "max", kEditableFieldMask);
    transfer.Transfer(minBounce, "minBounce", kEditableFieldMask);
    transfer.Transfer(maxBounce, "maxBounce", kEditableFieldMask);
  }
};

class HingeJoint : public Joint {
  DECLARE_OBJECT_CLASS(HingeJoint, Joint, 59)
 public:
  HingeJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}

  void Create() override;
  void SetAxis(const Vector3f& axis) override;
  void SetAnchor(const Vector3f& anchor) override;

  JointLimits m_Limits;
  JointSpring m_Spring;
  JointMotor m_Motor;
  bool m_UseLimits = false;
  bool m_UseMotor = false;
  bool m_UseSpring = false;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TransferCommonHead(transfer, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    TRANSFER(m_Spring);
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    TRANSFER(m_Motor);
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    TRANSFER(m_Limits);
    TransferBreakLimits(transfer);
  }

 private:
  void UpdateFrames(int which);
};

class SpringJoint : public Joint {
  DECLARE_OBJECT_CLASS(SpringJoint, Joint, 145)
 public:
  SpringJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}

  void Reset() override;
  void Create() override;
  void SetAxis(const Vector3f& axis) override;
  void SetAnchor(const Vector3f& anchor) override;
  void SetSpring(float spring);
  void SetDamper(float damper);
  void SetMaxDistance(float distance);
  void SetMinDistance(float distance) { m_MinDistance = distance; }

  float m_MinDistance = 0.0f;
  float m_MaxDistance = 0.5f;
  float m_Spring = 2.0f;
  float m_Damper = 0.2f;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TransferCommonHead(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring", kEditableFieldMask);
    transfer.Transfer(m_Damper, "m_Damper", kEditableFieldMask);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kEditableFieldMask);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kEditableFieldMask);
    TransferBreakLimits(transfer);
  }

 private:
  void UpdateFrames(int which);
};

}  // namespace Korva
