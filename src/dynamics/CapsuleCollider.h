// CapsuleCollider (class 136): a capsule of m_Radius and total m_Height along the local axis
// m_Direction (0 X, 1 Y, 2 Z) around m_Center; the height scales with the Transform's Y scale and
// the radius with the larger of its X and Z scales.
#pragma once

#include "dynamics/Collider.h"
#include "math/Quaternionf.h"

class CapsuleCollider : public Collider {
  DECLARE_OBJECT_CLASS(CapsuleCollider, Collider, 136)
 public:
  CapsuleCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
  ~CapsuleCollider() override = default;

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
  float GetHeight() const { return m_Height; }
  void SetHeight(float height);
  int GetDirection() const { return m_Direction; }
  void SetDirection(int direction);

  // The kit's radius and cylinder height for the current scale.
  void GetScaledDimensions(float* radius, float* height);
  // The rotation that stands the kit's Y-axis capsule along m_Direction.
  Quaternionf GetAxisRotation() const;
  Matrix4x4f GetWorldMatrix();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", kEditableFieldMask);
    transfer.Transfer(m_Height, "m_Height", kEditableFieldMask);
    transfer.TransferWithTypeString(m_Direction, "m_Direction", "int");
    TRANSFER(m_Center);
  }

 private:
  float m_Radius = 0.5f;
  float m_Height = 1.0f;
  int m_Direction = 1;
  Vector3f m_Center;
};
