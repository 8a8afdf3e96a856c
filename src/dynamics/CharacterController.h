// CharacterController (class 143): a collider that moves its scene object as an upright capsule
// without a rigid body. Scripts ask it to move; the kit's controller slides the capsule along
// obstacles, climbs steps and refuses steep slopes; the component writes the position back into
// the Transform and delivers one "OnControllerColliderHit" per obstacle touched.
#pragma once

#include "containers/LinkedList.h"
#include "dynamics/Collider.h"

class NxController;
class CharacterController;

// One shape the controller touched during a move.
struct ControllerHitRecord {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Vector3f point;
  Vector3f normal;
  Vector3f moveDirection;
  float moveLength = 0.0f;
};

class CharacterController : public Collider {
  DECLARE_OBJECT_CLASS(CharacterController, Collider, 143)
 public:
  enum CollisionFlags { kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

  CharacterController(MemoryLabel label, ObjectCreationMode mode);
  ~CharacterController() override;

  void AwakeFromLoad(int mode) override;
  void Reset() override;
  void ResetWithContext(int context) override;

  AABB GetBounds() override;
  void Create(Rigidbody* ignore) override;
  void ScaleChanged() override;
  void Cleanup() override;
  void TransformChanged(int changeMask) override;
  NxCCDSkeleton* CreateCCDSkeleton(float) override { return nullptr; }

  // Moves by motion; returns the collision flags (1 sides, 2 above, 4 below), 0 without a
  // kit controller.
  int Move(const Vector3f& motion);
  // Moves at speed (per second) with gravity; in the air the last grounded horizontal speed is
  // kept. Returns whether the controller is grounded.
  bool SimpleMove(const Vector3f& speed);
  bool IsGrounded() const { return (m_CollisionFlags & kCollidedBelow) != 0; }
  const Vector3f& GetVelocity() const { return m_Velocity; }
  int GetCollisionFlags() const { return m_CollisionFlags; }
  NxController* GetKitController() const { return m_Controller; }

  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  float GetHeight() const { return m_Height; }
  void SetHeight(float height);
  const Vector3f& GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& center);
  float GetSlopeLimit() const { return m_SlopeLimit; }
  void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
  float GetStepOffset() const { return m_StepOffset; }
  void SetStepOffset(float offset);
  float GetSkinWidth() const { return m_SkinWidth; }
  void SetSkinWidth(float width) { m_SkinWidth = width; }
  float GetMinMoveDistance() const { return m_MinMoveDistance; }
  void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
  bool GetDetectCollisions() const { return m_DetectCollisions; }
  void SetDetectCollisions(bool detect);

  // The kit radius and cylinder height for the current scale (1e-5 floors).
  void GetScaledDimensions(float* radius, float* height);
  // The slope limit handed to the kit: the cosine, 0 above 90 degrees.
  float GetKitSlopeLimit() const;

  // Services of the physics manager.
  static void CreateControllerManager();
  static void ReleaseControllerManager();
  static void UpdateControllers();

  // The script host's controller-hit object of a record; without one the native record is
  // delivered.
  typedef void* (*HitObjectFactory)(const ControllerHitRecord& record);
  static void SetHitObjectFactory(HitObjectFactory factory);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    // Only the component's fields of the collider base are stored for this class.
    transfer.SetVersion(2);
    Korva::Component::Transfer(transfer);
    transfer.Transfer(m_Height, "m_Height", kEditableFieldMask);
    transfer.Transfer(m_Radius, "m_Radius", kEditableFieldMask);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kEditableFieldMask);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kEditableFieldMask);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kEditableFieldMask);
    TRANSFER(m_MinMoveDistance);
    TRANSFER(m_Center);
  }

 private:
  void ReleaseController();

  float m_MinMoveDistance = 0.0f;
  float m_SkinWidth = 0.08f;
  float m_SlopeLimit = 45.0f;
  float m_StepOffset = 0.3f;
  float m_Height = 2.0f;
  float m_Radius = 0.3f;
  Vector3f m_Center;
  bool m_DetectCollisions = true;
  Vector3f m_Velocity;
  Vector3f m_LastHorizontalSpeed;
  float m_FallSpeed = 0.0f;
  int m_CollisionFlags = 0;
  NxController* m_Controller = nullptr;
  ListNode<CharacterController> m_ListNode;
};
