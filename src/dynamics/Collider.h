// Collider (class 56, abstract): gives a scene object one shape in the physics kit's dynamics
// scene, on the actor of the nearest active Rigidbody up the Transform hierarchy or on a static
// actor of its own. Attaching, detaching, re-creating, layers, triggers, materials, bounds and
// the single-collider raycast are done here; the concrete shapes fill a kit descriptor.
#pragma once

#include "baseclasses/GameObject.h"
#include "baseclasses/PPtr.h"
#include "dynamics/RaycastHit.h"
#include "geometry/AABB.h"
#include "math/Matrix4x4f.h"

class NxShape;
class NxCCDSkeleton;
struct NxShapeDesc;
class Transform;
class Rigidbody;
class PhysicMaterial;

class Collider : public Korva::Component {
  DECLARE_OBJECT_CLASS(Collider, Korva::Component, 56)
 public:
  // Bits of the geometry changes a collider reports to itself through TransformChanged.
  static constexpr int kOwnGeometryChanged = static_cast<int>(0x80000000u);
  static constexpr int kCenterChanged = static_cast<int>(0x80000003u);

  Collider(MemoryLabel label, ObjectCreationMode mode);
  ~Collider() override;  // Cleanup first

  static void InitializeClass();

  void AwakeFromLoad(int mode) override;
  void SupportedMessagesDidChange(UInt32 mask) override;
  void Deactivate(int mode) override;

  // Per-shape operations.
  virtual void SetEnabled(bool enabled);
  virtual AABB GetBounds();
  virtual void Create(Rigidbody* ignore) = 0;
  virtual void ScaleChanged() {}
  virtual void Cleanup();
  virtual void ReCreate();
  virtual bool ComputeLocalPose(Transform& collider, Transform& body, Matrix4x4f& out);
  virtual void TransformChanged(int changeMask);
  virtual void UpdateStaticActorPose();
  virtual NxCCDSkeleton* CreateCCDSkeleton(float scale);

  bool GetEnabled() const { return m_Enabled; }
  bool GetIsTrigger() const { return m_IsTrigger; }
  void SetIsTrigger(bool trigger);
  PhysicMaterial* GetMaterial();
  void SetMaterial(PhysicMaterial* material);
  NxShape* GetShape() const { return m_Shape; }
  Rigidbody* GetAttachedRigidbody() const;  // none without a shape or on a static actor
  UInt16 GetMaterialIndex();

  void CreateIfNeeded();
  void CreateIgnoringRigidbody(Rigidbody* ignore);
  void UpdateAttachedRigidbodyMass();
  Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignore);

  // The closest point of the world bounds to position (position itself inside them).
  Vector3f ClosestPointOnBounds(const Vector3f& position, float* squaredDistance);
  // A ray against this collider's shape alone; an infinite distance is the largest float.
  bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, RaycastHit* hit);

  Transform& GetComponentTransform();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", kEditableFieldMask);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kEditableFieldMask);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
  }

 protected:
  // The one way a shape comes into being; desc carries the subclass's dimensions.
  void CreateShape(NxShapeDesc& desc, bool setMaterial, Rigidbody* ignore);
  bool ComputeLocalPoseWithCenter(Transform& collider, Transform& body, const Vector3f& center,
                                  Matrix4x4f& out);
  void UpdateStaticActorPoseWithCenter(const Vector3f& center);
  // The finiteness check of a local pose, with its message.
  static bool CheckLocalPose(const Matrix4x4f& pose);
  void SetShape(NxShape* shape) { m_Shape = shape; }
  // What every shape does on a Transform change after the base: re-pose the shape on its body
  // (recomputing the body's mass when it sits lower in the hierarchy or its geometry or scale
  // changed) or move the static actor; then push scaled dimensions on a scale change.
  void UpdateShapeAfterTransformChange(int changeMask);
  // The scene object's local bounds (from its renderer or mesh), when it has any.
  bool CalculateLocalBounds(AABB* bounds);

  PPtr<PhysicMaterial> m_Material;
  NxShape* m_Shape = nullptr;
  bool m_IsTrigger = false;
  bool m_Enabled = true;
};
