// Transform (class 4): position, rotation and scale relative to the parent, and the ordered
// list of children. This is the part the object model relies on (hierarchy, local values,
// world matrix); the scene hierarchy builds on it.
#pragma once

#include "baseclasses/GameObject.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "utilities/dynamic_array.h"

class Transform : public Korva::Component {
  DECLARE_OBJECT_CLASS(Transform, Korva::Component, 4)
 public:
  typedef dynamic_array<LazyPPtr<Transform>> TransformList;

  Transform(MemoryLabel label, ObjectCreationMode mode);
  // Leaves its father's children; the children become roots.
  ~Transform() override;

  void Reset() override;  // identity rotation, zero position, unit scale
  // 8 when some component of the scene object can handle "OnTransformChanged".
  UInt32 GetSupportedMessages() override;

  // Hierarchy.
  Transform* GetParent() { return m_Father.Resolve(); }
  // Moves the transform under parent (null: a root), appended as its last child; the local
  // values are kept. Refuses (false) a parent inside its own subtree.
  bool SetParent(Transform* parent);
  // Removes the transform from its father's children (nothing without a father); its own
  // father reference is left as it is.
  void DetachFromFather();
  int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
  Transform& GetChild(int index) { return *m_Children[index].Resolve(); }

  // Local values.
  const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
  const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
  const Vector3f& GetLocalScale() const { return m_LocalScale; }
  void SetLocalPosition(const Vector3f& position) { m_LocalPosition = position; }
  void SetLocalRotation(const Quaternionf& rotation) { m_LocalRotation = rotation; }
  void SetLocalScale(const Vector3f& scale) { m_LocalScale = scale; }

  // World values.
  Matrix4x4f GetLocalToWorldMatrix();
  Vector3f GetPosition();
  Quaternionf GetRotation();
  void SetPosition(const Vector3f& position);     // converted into the parent's space
  void SetRotation(const Quaternionf& rotation);  // through the parent's inverse world rotation

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_LocalRotation);
    TRANSFER(m_LocalPosition);
    TRANSFER(m_LocalScale);
    if (!IsCloneTransfer(transfer)) {
      TRANSFER(m_Children);
      TRANSFER(m_Father);
    }
  }

 private:
  Quaternionf m_LocalRotation;
  Vector3f m_LocalPosition;
  Vector3f m_LocalScale;
  TransformList m_Children;
  LazyPPtr<Transform> m_Father;
};

// Puts the graphics area's real classes in place of their stand-ins; call after the stub kit
// recorded its callbacks and before the registry starts.
void RegisterGraphicsClasses();
