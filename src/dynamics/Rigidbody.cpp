/*
 * Builds, moves and tears down the kit actor behind a body, and keeps the serialized fields and
 * the live actor in step. Create seeds a new actor from the fields or from the state of the old
 * one; after that the setters write both the field and the actor, and work on the field alone
 * while no actor exists. AwakeFromLoad joins the steps: create, reapply edited fields, take the
 * transform's pose, then enter the manager's ordering list. Later transform edits arrive through
 * TransformChanged, while m_TransformDriven records whether the transform or a direct call last
 * set a kinematic body's target.
 */
#include "dynamics/Rigidbody.h"

#include <algorithm>
#include <vector>

#include "baseclasses/MessageHandler.h"
#include "dynamics/Collider.h"
#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "physics/NxPhysicsSDK.h"

namespace {

void HandleBodyTransformChanged(Object* receiver, int, MessageData& data) {
  static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

// Stay is tested first, so an object that supports both kinds of message gets group 2, not 1.
NxU16 ActorGroupFromMessages(UInt32 mask) {
  if (mask & Korva::kSupportsCollisionStay) return 2;
  if (mask & Korva::kSupportsCollisionEnterExit) return 1;
  return 0;
}

// The colliders of an actor's shapes; on the stack while they fit in 1999 bytes.
class ColliderScratch {
 public:
  // The pointers are copied up front so that callers can go on iterating after the actor and its
  // shapes are gone, as ReleaseActor does. An entry is null where a shape has no userData, so
  // callers check each one.
  explicit ColliderScratch(NxActor& actor) {
    m_Count = actor.getNbShapes();
    if (m_Count > kStackCount) {
      m_Heap.resize(m_Count);
      m_Data = m_Heap.data();
    }
    for (NxU32 i = 0; i < m_Count; ++i)
      m_Data[i] = static_cast<Collider*>(actor.getShapes()[i]->userData);
  }
  NxU32 size() const { return m_Count; }
  Collider* operator[](NxU32 i) const { return m_Data[i]; }

 private:
  // With 8-byte pointers this is 1999 / 8 = 249 entries; an actor with 250 shapes goes to the heap
  // vector.
  static constexpr NxU32 kStackCount = 1999 / sizeof(Collider*);
  Collider* m_Stack[kStackCount];
  // Points into the object itself by default, so an instance must be used where it was built and
  // not copied.
  Collider** m_Data = m_Stack;
  std::vector<Collider*> m_Heap;
  NxU32 m_Count = 0;
};

}  // namespace

IMPLEMENT_OBJECT_CLASS(Rigidbody, false)

Rigidbody::Rigidbody(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode), m_OrderingNode(this) {}

Rigidbody::~Rigidbody() {
  // Passing false keeps the colliders from being rebuilt for a body that is going away. The call
  // also frees the interpolation entry, even when there is no actor.
  ReleaseActor(false);
  m_OrderingNode.RemoveFromList();
  // The manager can already be gone at this point, hence the null check.
  if (PhysicsManager* physics = GetPhysicsManagerPtr()) physics->ForgetComponent(this);
}

void Rigidbody::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleBodyTransformChanged,
                          kMessageIntParameter);
}

Transform& Rigidbody::GetComponentTransform() {
  return *static_cast<Transform*>(GetGameObject().QueryComponentExact(Transform::kClassID));
}

// Does nothing if the actor already lives in the wanted scene. Otherwise an actor cannot simply
// change scenes: its body state is saved, the actor is released, and a new one is created from
// that state in the other scene.
void Rigidbody::Create(bool active) {
  NxScene* scene = active ? GetDynamicsScene() : GetInactiveScene();
  if (scene == nullptr) return;
  if (m_Actor != nullptr && &m_Actor->getScene() == scene) return;
  NxBodyDesc body;
  PhysicsManager* manager = GetPhysicsManagerPtr();
  body.solverIterationCount =
      static_cast<NxU32>(manager != nullptr ? manager->GetSolverIterationCount() : 6);
  if (m_Actor != nullptr) {
    // The state must be saved before ReleaseActor, which destroys the actor and clears m_Actor.
    m_Actor->saveBodyToDesc(body);
    ReleaseActor(true);
  } else {
    // The descriptor carries no shapes, so mass and inertia must be given explicitly; the kit has
    // nothing to derive them from yet.
    body.massSpaceInertia = NxVec3(1.0f, 1.0f, 1.0f);
    // Transfer writes m_Mass directly, past the floor in SetMass, so the minimum is applied here
    // again.
    body.mass = std::max(m_Mass, kMinimumMass);
    body.linearDamping = m_Drag;
    body.angularDamping = m_AngularDrag;
    body.flags = (m_UseGravity ? 0u : NxU32(NX_BF_DISABLE_GRAVITY)) |
                 (m_IsKinematic ? NxU32(NX_BF_KINEMATIC) : 0u) |
                 (static_cast<NxU32>(m_Constraints) & NX_BF_FROZEN);
  }
  NxActorDesc desc;
  desc.body = &body;
  desc.userData = this;
  if (Korva::GameObject* gameObject = GetGameObjectPtr()) {
    // GetComponentTransform dereferences the lookup result, so the presence of a Transform is
    // tested first; without one the default pose stays.
    if (gameObject->QueryComponentExact(Transform::kClassID) != nullptr) {
      Transform& transform = GetComponentTransform();
      desc.globalPose = ToNxPose(transform.GetPosition(), transform.GetRotation());
    }
  }
  m_Actor = scene->createActor(desc);
  // Set before UpdateInterpolationEntry runs below, because that method reads it. It stays false
  // if the kit refuses to create the actor.
  m_InDynamicsScene = active && m_Actor != nullptr;
  if (m_Actor != nullptr && active && GetGameObjectPtr() != nullptr)
    m_Actor->setGroup(ActorGroupFromMessages(GetGameObject().GetSupportedMessages()));
  UpdateInterpolationEntry();
}

// The order matters: the collider list is captured, each collider drops its shape while the actor
// still exists, the actor is released, and only then are colliders rebuilt. Rebuilding passes this
// body as the one to ignore, so that they do not attach to it again.
void Rigidbody::ReleaseActor(bool reattachColliders) {
  if (m_Actor != nullptr) {
    ColliderScratch colliders(*m_Actor);
    for (NxU32 i = 0; i < colliders.size(); ++i)
      if (colliders[i] != nullptr) colliders[i]->Cleanup();
    m_Actor->getScene().releaseActor(*m_Actor);
    m_Actor = nullptr;
    m_InDynamicsScene = false;
    if (reattachColliders)
      for (NxU32 i = 0; i < colliders.size(); ++i)
        if (colliders[i] != nullptr) colliders[i]->CreateIgnoringRigidbody(this);
  }
  UpdateInterpolationEntry();
  // With the actor gone there are no shapes of its left on an older mode, so the current setting
  // counts as applied.
  m_AppliedCollisionDetection = m_CollisionDetection;
  m_OrderingNode.RemoveFromList();
}

// An entry exists only while interpolation is on, the actor is in the dynamics scene and there is
// a manager. It is safe to repeat: an existing entry is kept, and a missing one is not removed
// twice. Callers run it after changing one of those conditions.
void Rigidbody::UpdateInterpolationEntry() {
  PhysicsManager* manager = GetPhysicsManagerPtr();
  if (m_Interpolate != kNoInterpolation && m_InDynamicsScene && m_Actor != nullptr &&
      manager != nullptr) {
    if (m_InterpolationEntry == nullptr) {
      m_InterpolationEntry = new InterpolationEntry(this);
      manager->GetInterpolationList().push_back(m_InterpolationEntry->node);
    }
  } else if (m_InterpolationEntry != nullptr) {
    // The node must leave the manager's list before the entry that contains it is deleted.
    m_InterpolationEntry->node.RemoveFromList();
    delete m_InterpolationEntry;
    m_InterpolationEntry = nullptr;
  }
}

void Rigidbody::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  const bool active = IsActive();
  Create(active);
  if (m_Actor == nullptr) return;
  // Outside a load the actor may have existed before the fields were changed, and Create then
  // leaves it alone. Sending each field through its setter brings the actor up to date.
  if ((mode & kAwakeFromLoad) == 0) {
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetConstraints(m_Constraints);
  }
  UpdateInterpolationEntry();
  if (active) {
    Transform& transform = GetComponentTransform();
    const NxMat34 pose = ToNxPose(transform.GetPosition(), transform.GetRotation());
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC)) {
      m_Actor->setGlobalPose(pose);
      // Setting the pose teleports the body, and moving it to the same pose replaces the target,
      // so an older target cannot pull it away in the next step.
      m_Actor->moveGlobalPose(pose);
      m_TransformDriven = true;
    } else {
      m_Actor->setGlobalPose(pose);
    }
  }
  if (!m_Actor->readBodyFlag(NX_BF_KINEMATIC)) m_TransformDriven = false;
  // On activation the colliders in the hierarchy are told to rebuild, which lets their shapes
  // attach to the actor that now exists.
  if ((mode & kAwakeActivate) != 0) {
    MessageData data;
    GetComponentTransform().SendMessageToHierarchy(kForceRecreateCollider, data);
  }
  // Removed first in each case, so a repeated awake cannot list the body twice and a body outside
  // the dynamics scene ends up unlisted.
  m_OrderingNode.RemoveFromList();
  PhysicsManager* manager = GetPhysicsManagerPtr();
  if (m_InDynamicsScene && manager != nullptr) manager->AddBodyToOrdering(*this);
}

void Rigidbody::CheckConsistency() {
  Super::CheckConsistency();
  m_Mass = std::max(m_Mass, kMinimumMass);
}

void Rigidbody::Reset() {
  Super::Reset();
  // Both branches set the same defaults; with an actor the setters are needed so that the live
  // body changes too.
  if (m_Actor != nullptr) {
    SetMass(1.0f);
    SetAngularDrag(0.05f);
    SetDrag(0.0f);
    SetConstraints(0);
    SetIsKinematic(false);
    SetUseGravity(true);
    SetCollisionDetectionMode(0);
  } else {
    m_Mass = 1.0f;
    m_AngularDrag = 0.05f;
    m_Drag = 0.0f;
    m_Constraints = 0;
    m_IsKinematic = false;
    m_UseGravity = true;
    m_CollisionDetection = 0;
  }
  m_Interpolate = kNoInterpolation;
}

void Rigidbody::SupportedMessagesDidChange(UInt32 mask) {
  // A parked actor is skipped, since Create assigns the group when it builds the actor in the
  // dynamics scene.
  if (m_Actor != nullptr && m_InDynamicsScene) m_Actor->setGroup(ActorGroupFromMessages(mask));
}

void Rigidbody::Deactivate(int mode) {
  // When the whole object is being destroyed, parking the actor in the inactive scene would be
  // wasted work; the destructor releases it.
  if (mode != Korva::kWillDestroyGameObjectDeactivate) Create(false);
  m_OrderingNode.RemoveFromList();
  Super::Deactivate(mode);
}

void Rigidbody::SetMass(float mass) {
  // A zero or negative mass would make the body invalid for the kit.
  m_Mass = std::max(mass, kMinimumMass);
  if (m_Actor == nullptr) return;
  if (m_AutomaticMassDistribution)
    UpdateMassFromShapes();
  else
    m_Actor->setMass(m_Mass);
}

void Rigidbody::UpdateMassFromShapes() {
  if (m_Actor == nullptr) return;
  bool anySolid = false;
  for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
    anySolid = anySolid || !m_Actor->getShapes()[i]->isTrigger();
  if (anySolid) {
    // A density of 0 makes the kit take the second argument as the total mass and spread it over
    // the shapes.
    m_Actor->updateMassFromShapes(0.0f, m_Mass);
  } else {
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(NxVec3(0.0f, 0.0f, 0.0f));
    m_Actor->setMassSpaceInertiaTensor(NxVec3(1.0f, 1.0f, 1.0f));
  }
}

void Rigidbody::SetDrag(float drag) {
  m_Drag = drag;
  if (m_Actor != nullptr) m_Actor->setLinearDamping(drag);
}
// Reads the live actor when there is one, and the stored field otherwise.
float Rigidbody::GetDrag() const {
  return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}
void Rigidbody::SetAngularDrag(float drag) {
  m_AngularDrag = drag;
  if (m_Actor != nullptr) m_Actor->setAngularDamping(drag);
}
float Rigidbody::GetAngularDrag() const {
  return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetUseGravity(bool use, float wakeCounter) {
  if (m_Actor != nullptr) {
    if (use) {
      m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
      // A sleeping body would not start to fall just because the flag changed, so it is woken.
      // Turning gravity off needs no wake.
      m_Actor->wakeUp(wakeCounter);
    } else {
      m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    }
  }
  m_UseGravity = use;
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (m_Actor != nullptr) {
    if (kinematic)
      m_Actor->raiseBodyFlag(NX_BF_KINEMATIC);
    else
      m_Actor->clearBodyFlag(NX_BF_KINEMATIC);
  }
  m_IsKinematic = kinematic;
  UpdateInterpolationEntry();
  // Changing the mode voids the record of a transform-driven target; the next transform change on
  // a kinematic body sets it again.
  m_TransformDriven = false;
}

bool Rigidbody::GetIsKinematic() const {
  return m_Actor != nullptr ? m_Actor->readBodyFlag(NX_BF_KINEMATIC) : m_IsKinematic;
}

void Rigidbody::SetConstraints(int constraints) {
  if (m_Actor != nullptr) {
    // Raising flags only adds bits, so the old ones are cleared first. Going from 0x70 to 0x0E
    // without this would leave 0x7E, with everything frozen.
    m_Actor->clearBodyFlag(static_cast<NxBodyFlag>(NX_BF_FROZEN));
    m_Actor->raiseBodyFlag(static_cast<NxBodyFlag>(constraints & kFreezeMask));
  }
  m_Constraints = constraints & kFreezeMask;
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  const int current =
      m_Actor != nullptr ? static_cast<int>(m_Actor->getBodyFlags()) & kFreezeMask : m_Constraints;
  // The position bits survive either way: from 0x02, freezing gives 0x72; from 0x7E, unfreezing
  // gives 0x7E & 0x8F = 0x0E.
  SetConstraints(freeze ? (current | kFreezeRotationMask) : (current & 0x8F));
}

void Rigidbody::SetCollisionDetectionMode(int mode) {
  // Compared with the applied mode and not with m_CollisionDetection, because deserialization
  // overwrites that field directly. AwakeFromLoad passes the field itself, and a change would
  // otherwise go unnoticed.
  if (mode == m_AppliedCollisionDetection) return;
  m_CollisionDetection = m_AppliedCollisionDetection = mode;
  if (m_Actor == nullptr) return;
  ColliderScratch colliders(*m_Actor);
  // Each collider builds its shape anew under the new mode. The loop runs over the copied list, as
  // the actor's own shape list changes meanwhile.
  for (NxU32 i = 0; i < colliders.size(); ++i)
    if (colliders[i] != nullptr) colliders[i]->ReCreate();
}

void Rigidbody::SetInterpolation(int interpolation) {
  m_Interpolate = static_cast<UInt8>(interpolation);
  UpdateInterpolationEntry();
}

Vector3f Rigidbody::GetVelocity() const {
  return m_Actor != nullptr ? FromNx(m_Actor->getLinearVelocity()) : Vector3f::kZero;
}
// Velocities live only in the actor: without one the value is dropped, and the getter returns
// zero.
void Rigidbody::SetVelocity(const Vector3f& velocity) {
  if (m_Actor != nullptr) m_Actor->setLinearVelocity(ToNx(velocity));
}
Vector3f Rigidbody::GetAngularVelocity() const {
  return m_Actor != nullptr ? FromNx(m_Actor->getAngularVelocity()) : Vector3f::kZero;
}
void Rigidbody::SetAngularVelocity(const Vector3f& velocity) {
  if (m_Actor != nullptr) m_Actor->setAngularVelocity(ToNx(velocity));
}
Vector3f Rigidbody::GetCenterOfMass() const {
  return m_Actor != nullptr ? FromNx(m_Actor->getCMassLocalPosition()) : Vector3f::kZero;
}
bool Rigidbody::IsSleeping() const { return m_Actor != nullptr && m_Actor->isSleeping(); }
void Rigidbody::Sleep() {
  if (m_Actor != nullptr) m_Actor->putToSleep();
}
void Rigidbody::WakeUp(float wakeCounter) {
  if (m_Actor != nullptr) m_Actor->wakeUp(wakeCounter);
}

void Rigidbody::AddForce(const Vector3f& force, int mode) {
  if (m_Actor == nullptr || m_Actor->readBodyFlag(NX_BF_KINEMATIC)) return;
  // The mode is cast straight to the kit's enum, so its numbers must match NxForceMode.
  m_Actor->addForce(ToNx(force), static_cast<NxForceMode>(mode));
}
void Rigidbody::AddRelativeForce(const Vector3f& force, int mode) {
  if (m_Actor == nullptr || m_Actor->readBodyFlag(NX_BF_KINEMATIC)) return;
  m_Actor->addLocalForce(ToNx(force), static_cast<NxForceMode>(mode));
}
void Rigidbody::AddTorque(const Vector3f& torque, int mode) {
  if (m_Actor == nullptr || m_Actor->readBodyFlag(NX_BF_KINEMATIC)) return;
  m_Actor->addTorque(ToNx(torque), static_cast<NxForceMode>(mode));
}
void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode) {
  if (m_Actor == nullptr || m_Actor->readBodyFlag(NX_BF_KINEMATIC)) return;
  m_Actor->addLocalTorque(ToNx(torque), static_cast<NxForceMode>(mode));
}

// A kinematic body gets a target that it moves to during the next simulation step, pushing what it
// meets; a dynamic body is placed there at once.
void Rigidbody::MovePosition(const Vector3f& position) {
  if (m_Actor == nullptr) return;
  if (m_Actor->readBodyFlag(NX_BF_KINEMATIC)) {
    m_Actor->moveGlobalPosition(ToNx(position));
    m_TransformDriven = false;
  } else {
    m_Actor->setGlobalPosition(ToNx(position));
  }
}

void Rigidbody::MoveRotation(const Quaternionf& rotation) {
  if (m_Actor == nullptr) return;
  NxMat33 matrix;
  matrix.fromQuat(ToNx(rotation));
  if (m_Actor->readBodyFlag(NX_BF_KINEMATIC)) {
    m_Actor->moveGlobalOrientation(matrix);
    m_TransformDriven = false;
  } else {
    m_Actor->setGlobalOrientation(matrix);
  }
}

void Rigidbody::SetPosition(const Vector3f& position) {
  if (m_Actor == nullptr) return;
  if (m_Actor->readBodyFlag(NX_BF_KINEMATIC)) {
    // Unlike MovePosition, this teleports a kinematic body too, then sets the target to the same
    // place so that it stays there.
    m_Actor->setGlobalPosition(ToNx(position));
    m_Actor->moveGlobalPosition(ToNx(position));
    m_TransformDriven = false;
  } else {
    // Interpolation is disabled so that the jump is not smoothed into a glide between the old and
    // new position.
    if (m_InterpolationEntry != nullptr) m_InterpolationEntry->disabled = true;
    m_Actor->setGlobalPosition(ToNx(position));
  }
}

void Rigidbody::SetRotation(const Quaternionf& rotation) {
  if (m_Actor == nullptr) return;
  if (m_Actor->readBodyFlag(NX_BF_KINEMATIC)) {
    m_Actor->setGlobalOrientationQuat(ToNx(rotation));
    m_Actor->moveGlobalOrientationQuat(ToNx(rotation));
    m_TransformDriven = false;
  } else {
    if (m_InterpolationEntry != nullptr) m_InterpolationEntry->disabled = true;
    m_Actor->setGlobalOrientationQuat(ToNx(rotation));
  }
}

Vector3f Rigidbody::GetPosition() const {
  return m_Actor != nullptr ? FromNx(m_Actor->getGlobalPosition()) : Vector3f::kZero;
}
Quaternionf Rigidbody::GetRotation() const {
  return m_Actor != nullptr ? FromNx(m_Actor->getGlobalOrientationQuat()) : Quaternionf();
}

void Rigidbody::TransformChanged(int changeMask) {
  if (m_Actor == nullptr) return;
  const bool kinematic = m_Actor->readBodyFlag(NX_BF_KINEMATIC);
  PhysicsManager* manager = GetPhysicsManagerPtr();
  // While the manager has transform messages switched off, an awake dynamic body ignores the
  // change; kinematic and sleeping bodies still follow it.
  if (manager != nullptr && !manager->IsTransformMessageEnabled() && !kinematic &&
      !m_Actor->isSleeping())
    return;
  const bool position = (changeMask & kPositionChanged) != 0;
  const bool rotation = (changeMask & kRotationChanged) != 0;
  const bool scale = (changeMask & kScaleChanged) != 0;
  if (!position && !rotation && !scale) return;
  Transform& transform = GetComponentTransform();
  NxMat34 pose = ToNxPose(transform.GetPosition(), transform.GetRotation());
  // A position-only change keeps the actor's orientation, and a rotation-only change keeps its
  // position. Any scale change takes the full pose from the transform.
  if (!(position && rotation) && !scale) {
    // Only one of the two changed: the other keeps the actor's value.
    const NxMat34 current = m_Actor->getGlobalPose();
    if (position) pose.M = current.M;
    if (rotation) pose.t = current.t;
  }
  if (kinematic) {
    // With bit 16 set, a kinematic body is not teleported but only given the new pose as its
    // target.
    if ((changeMask & 16) == 0) m_Actor->setGlobalPose(pose);
    m_Actor->moveGlobalPose(pose);
    m_TransformDriven = true;
  } else {
    m_Actor->setGlobalPose(pose);
    if (m_InterpolationEntry != nullptr) m_InterpolationEntry->disabled = true;
  }
}
