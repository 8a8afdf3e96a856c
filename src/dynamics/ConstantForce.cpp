/*
 * Pushes the sibling Rigidbody from FixedUpdate, which the fixed behaviour manager can reach while
 * m_FixedUpdateNode is linked into its list.
 */
#include "dynamics/ConstantForce.h"

#include "dynamics/Rigidbody.h"
#include "gamecode/BehaviourManager.h"

IMPLEMENT_OBJECT_CLASS(ConstantForce, false)

ConstantForce::ConstantForce(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_FixedUpdateNode(this) {}

// Unlinked before the node's memory goes, or the list would keep pointing at it.
ConstantForce::~ConstantForce() { m_FixedUpdateNode.RemoveFromList(); }

void ConstantForce::Reset() {
  Super::Reset();
  m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f::kZero;
}

void ConstantForce::FixedUpdate() {
  // Looked up on each step, so no pointer to a removed body is kept.
  Rigidbody* body = QueryComponent<Rigidbody>();
  if (body == nullptr) return;
  body->AddForce(m_Force, 0);
  body->AddRelativeForce(m_RelativeForce, 0);
  body->AddTorque(m_Torque, 0);
  body->AddRelativeTorque(m_RelativeTorque, 0);
}

void ConstantForce::AddToManager() {
  GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0);
}

void ConstantForce::RemoveFromManager() { m_FixedUpdateNode.RemoveFromList(); }
