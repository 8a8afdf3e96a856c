// ConstantForce (class 75): pushes the Rigidbody of its scene object on every fixed step with a
// world force and torque and a force and torque in the body's own space.
#pragma once

#include "baseclasses/Behaviour.h"
#include "containers/LinkedList.h"
#include "math/Vector3f.h"

class ConstantForce : public Behaviour {
  DECLARE_OBJECT_CLASS(ConstantForce, Behaviour, 75)
 public:
  ConstantForce(MemoryLabel label, ObjectCreationMode mode);
  ~ConstantForce() override;

  void Reset() override;
  void FixedUpdate() override;  // nothing without a Rigidbody
  void AddToManager() override;
  void RemoveFromManager() override;

  Vector3f m_Force;
  Vector3f m_RelativeForce;
  Vector3f m_Torque;
  Vector3f m_RelativeTorque;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_Force);
    TRANSFER(m_RelativeForce);
    TRANSFER(m_Torque);
    TRANSFER(m_RelativeTorque);
  }

 private:
  ListNode<Behaviour> m_FixedUpdateNode;
};
