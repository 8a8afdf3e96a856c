// BoxCollider (class 65): a box of m_Size around m_Center in the scene object's local space,
// scaled by the Transform's lossy world scale.
#pragma once

#include "dynamics/Collider.h"

class BoxCollider : public Collider {
  DECLARE_OBJECT_CLASS(BoxCollider, Collider, 65)
 public:
  BoxCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
  ~BoxCollider() override = default;

  void AwakeFromLoad(int mode) override;
  void Reset() override;
  void ResetWithContext(int context) override;  // fits the scene object's local bounds

  void Create(Rigidbody* ignore) override;
  void ScaleChanged() override;
  bool ComputeLocalPose(Transform& collider, Transform& body, Matrix4x4f& out) override;
  void TransformChanged(int changeMask) override;
  void UpdateStaticActorPose() override;
  NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

  const Vector3f& GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& center);
  const Vector3f& GetSize() const { return m_Size; }
  void SetSize(const Vector3f& size);
  Vector3f GetScaledHalfExtents();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", kEditableFieldMask);
    TRANSFER(m_Center);
  }

 private:
  Vector3f m_Center;
  Vector3f m_Size{1.0f, 1.0f, 1.0f};
};
