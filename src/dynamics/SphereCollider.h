// SphereCollider (class 135): a sphere of m_Radius around m_Center, the radius scaled by the
// largest component of the Transform's lossy world scale.
#pragma once

#include "dynamics/Collider.h"

class SphereCollider : public Collider {
  DECLARE_OBJECT_CLASS(SphereCollider, Collider, 135)
 public:
  SphereCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
  ~SphereCollider() override = default;

  void AwakeFromLoad(int mode) override;
  void Reset() override;
  void ResetWithContext(int context) override;

  AABB GetBounds() override;
  void Create(Rigidbody* ignore) override;
  void ScaleChanged() override;
  bool ComputeLocalPose(Transform& collider, Transform& body, Matrix4x4f& out) override;
  void TransformChanged(int changeMask) override;
  void UpdateStaticActorPose() override;
  NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

  const Vector3f& GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& center);
  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  // Follows the scaling rule in the class note: a stored radius of 0.5 under a lossy scale of (1,
  // 3, 2) gives 0.5 * 3 = 1.5. GetRadius returns the stored 0.5, so the two differ unless the
  // largest component is 1.
  float GetScaledRadius();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    // The base class's fields go first, then radius and centre. Each transfer function runs
    // through this one sequence, so moving a line changes the order for reading and writing alike.
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", kEditableFieldMask);
    TRANSFER(m_Center);
  }

 private:
  float m_Radius = 0.5f;
  Vector3f m_Center;
};
