/*
 * Builds hinge and spring joints in the physics scene and keeps the live kit joint in step with
 * the component's fields. Create starts from the live joint's description, or a fresh one, and
 * writes the settings. SetupDescriptor must come next: it readies the bodies and may release the
 * old joint, after which FinishCreate either loads the description or makes a new joint. Anchor
 * and axis pass from the component's space through world space into each body's frame. The setters
 * for one value save, edit and reload the live description.
 */
#include "dynamics/Joint.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "dynamics/Collider.h"
#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "graphics/Transform.h"
#include "physics/NxPhysicsSDK.h"

namespace Korva {

namespace {

constexpr float kPi = 3.1415927f;
// Fields hold degrees, the kit takes radians: 90 gives 0.25 * 2 * kPi, about 1.5708.
float DegreesToRadians(float degrees) { return degrees / 360.0f * 2.0f * kPi; }
// Positive infinity becomes the largest float, so that no infinite limit enters the description.
// Other values pass unchanged.
float FiniteLimit(float value) { return std::isinf(value) && value > 0 ? FLT_MAX : value; }

// The result is dereferenced unchecked, so the component must sit on a scene object with a
// Transform.
Transform& TransformOf(Component& component) {
  return *static_cast<Transform*>(
      component.GetGameObject().QueryComponentExact(Transform::kClassID));
}

// A live joint's description, to be changed and loaded back; false without a simulating joint.
template <class Desc>
bool SaveLive(NxJoint* joint, Desc& desc) {
  // On false desc keeps its defaults, which is why the Create methods can ignore the result.
  if (joint == nullptr || joint->getState() != NX_JS_SIMULATING) return false;
  joint->saveToDesc(desc);
  return true;
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(Joint, true)
IMPLEMENT_OBJECT_CLASS(HingeJoint, false)
IMPLEMENT_OBJECT_CLASS(SpringJoint, false)

Joint::Joint(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

Joint::~Joint() { Release(); }

// Create serves for updates too: with a live joint it loads the changed fields into it.
void Joint::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  if (IsActive())
    Create();
  else
    Release();
}

void Joint::CheckConsistency() {
  Super::CheckConsistency();
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr) return;
  // A body cannot be joined to itself, so such a reference is cleared, which leaves the joint tied
  // to the world.
  Rigidbody* own = gameObject->QueryComponent<Rigidbody>();
  if (own != nullptr && m_ConnectedBody == PPtr<Rigidbody>(own))
    m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset() {
  Super::Reset();
  AABB bounds;
  PhysicsServices& services = GetPhysicsServices();
  GameObject* gameObject = GetGameObjectPtr();
  // The anchor goes to the top of the local bounds: a centre y of 1 and an extent y of 0.5 give
  // 1.5. Its x and z stay 0 whatever the centre is.
  if (gameObject != nullptr && services.calculateLocalAABB != nullptr &&
      services.calculateLocalAABB(*gameObject, &bounds))
    m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
  else
    m_Anchor = Vector3f::kZero;
  m_Axis = Vector3f::kAxisX;
}

void Joint::Deactivate(int mode) {
  Release();
  Super::Deactivate(mode);
}

void Joint::Release() {
  if (m_Joint == nullptr) return;
  // The member is cleared before the kit call, so nothing can reach the dying joint through it,
  // and a repeated call returns at once.
  NxJoint* joint = m_Joint;
  m_Joint = nullptr;
  joint->getScene().releaseJoint(*joint);
}

Rigidbody* Joint::GetConnectedBody() { return m_ConnectedBody; }

void Joint::SetConnectedBody(Rigidbody* body) {
  if (PPtr<Rigidbody>(body) == m_ConnectedBody) return;
  m_ConnectedBody = body;
  // SetupDescriptor sees that the second actor differs and releases the old joint, so a new one is
  // made.
  if (IsActive()) Create();
}

void Joint::SetBreakForce(float force) {
  m_BreakForce = force;
  // The kit takes both limits in one call, so the unchanged one is passed again.
  if (m_Joint != nullptr)
    m_Joint->setBreakable(FiniteLimit(m_BreakForce), FiniteLimit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque) {
  m_BreakTorque = torque;
  if (m_Joint != nullptr)
    m_Joint->setBreakable(FiniteLimit(m_BreakForce), FiniteLimit(m_BreakTorque));
}

void Joint::SetAxis(const Vector3f& axis) { m_Axis = axis; }
void Joint::SetAnchor(const Vector3f& anchor) { m_Anchor = anchor; }

void Joint::ComputeWorldFrame(Vector3f* worldAnchor, Vector3f* worldAxis, Vector3f* worldNormal) {
  Transform& transform = TransformOf(*this);
  *worldAnchor = transform.TransformPoint(m_Anchor);
  Vector3f axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f::kAxisX : m_Axis;
  // The normal is perpendicular to the axis and to the line from the anchor to the origin: anchor
  // (0, 1, 0) with axis (1, 0, 0) gives (0, 0, 1).
  Vector3f normal = Cross(-m_Anchor, axis);
  const float axisLength = Magnitude(axis);
  axis = axisLength > 1e-5f ? axis / axisLength : Vector3f::kAxisX;
  // Removes what rounding left along the axis, so the two directions stay perpendicular.
  normal = normal - axis * Dot(axis, normal);
  const float normalLength = Magnitude(normal);
  // An anchor on the axis gives no normal: any direction perpendicular to the axis serves.
  normal = normalLength >= 1e-5f ? normal / normalLength : PerpendicularUnitVector(axis);
  // Directions take the rotation alone; position and scale must not bend or stretch them.
  const Quaternionf rotation = transform.GetRotation();
  *worldAxis = RotateVectorByQuaternion(rotation, axis);
  *worldNormal = RotateVectorByQuaternion(rotation, normal);
}

void Joint::ComputeLocalFrames(NxJointDesc& desc, int which) {
  Vector3f anchor, axis, normal;
  ComputeWorldFrame(&anchor, &axis, &normal);
  Transform* frames[2] = {&TransformOf(*this), nullptr};
  Rigidbody* connected = m_ConnectedBody;
  if (desc.actor[1] != nullptr && connected != nullptr) frames[1] = &TransformOf(*connected);
  for (int i = 0; i < 2; ++i) {
    // A slot without a body belongs to the world, where world values already are the local ones.
    if (frames[i] == nullptr) {
      if (which & kAnchors) desc.localAnchor[i] = ToNx(anchor);
      if (which & kAxes) {
        desc.localAxis[i] = ToNx(axis);
        desc.localNormal[i] = ToNx(normal);
      }
      continue;
    }
    // Only position and rotation are undone, matching the actor's pose, which carries no scale.
    // For an unrotated body at (2, 0, 0) the world anchor (2, 1, 0) becomes (0, 1, 0).
    const Quaternionf inverse = Inverse(frames[i]->GetRotation());
    if (which & kAnchors)
      desc.localAnchor[i] =
          ToNx(RotateVectorByQuaternion(inverse, anchor - frames[i]->GetPosition()));
    if (which & kAxes) {
      desc.localAxis[i] = ToNx(RotateVectorByQuaternion(inverse, axis));
      desc.localNormal[i] = ToNx(RotateVectorByQuaternion(inverse, normal));
    }
  }
}

bool Joint::SetupDescriptor(NxJointDesc& desc) {
  desc.maxForce = FiniteLimit(m_BreakForce);
  desc.maxTorque = FiniteLimit(m_BreakTorque);
  desc.userData = this;
  GameObject* gameObject = GetGameObjectPtr();
  Rigidbody* own = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
  if (own == nullptr) return false;  // a joint needs the body of its own scene object
  bool changed = false;
  auto attach = [&](Rigidbody* body, int index) {
    NxActor* actor = nullptr;
    if (body != nullptr) {
      // The actor must exist before a joint can name it, whichever component happens to wake
      // first.
      body->Create(true);
      actor = body->GetActor();
      if (actor != nullptr) {
        Transform& transform = TransformOf(*body);
        // The local frames are computed from the Transforms, so the actor has to stand at the same
        // pose when the joint is made.
        actor->setGlobalPose(ToNxPose(transform.GetPosition(), transform.GetRotation()));
      }
    }
    if (desc.actor[index] != actor) {
      desc.actor[index] = actor;
      changed = true;
    }
  };
  attach(own, 0);
  Rigidbody* connected = m_ConnectedBody;
  const bool connectedActive = connected != nullptr && connected->GetGameObjectPtr() != nullptr &&
                               connected->GetGameObject().IsActive();
  // An inactive connected body counts as none, which ties the joint to the world instead.
  attach(connectedActive ? connected : nullptr, 1);
  if (desc.actor[0] == nullptr) return false;
  // Releasing here makes FinishCreate create a joint on the new actors instead of loading into the
  // old one.
  if (changed) Release();
  // A surviving joint keeps its saved frames. Recomputing them from bodies that have since moved
  // would make a hinge's present angle its new zero.
  if (!m_FramesInitialized || m_Joint == nullptr) {
    ComputeLocalFrames(desc, kBothFrames);
    m_FramesInitialized = true;
  }
  return true;
}

template <class Desc>
void Joint::FinishCreate(Desc& desc) {
  // m_Joint is still set only if SetupDescriptor found the same actors as before, so loading is
  // enough.
  if (m_Joint != nullptr) {
    m_Joint->loadFromDesc(desc);
    return;
  }
  NxScene* scene = GetDynamicsScene();
  if (scene != nullptr) m_Joint = scene->createJoint(desc);
}

// ---- hinge ------------------------------------------------------------------------------------

void HingeJoint::Create() {
  if (GetDynamicsScene() == nullptr) return;
  // A joint that is no longer simulating (its body went away) is made anew.
  if (m_Joint != nullptr && m_Joint->getState() != NX_JS_SIMULATING) Release();
  NxRevoluteJointDesc desc;
  SaveLive(m_Joint, desc);
  desc.motor.velTarget = DegreesToRadians(m_Motor.targetVelocity);
  desc.motor.maxForce = m_Motor.force;
  desc.motor.freeSpin = m_Motor.freeSpin != 0;
  desc.limit.low.value = DegreesToRadians(m_Limits.min);
  desc.limit.low.restitution = m_Limits.minBounce;
  desc.limit.low.hardness = m_Limits.minHardness;
  desc.limit.high.value = DegreesToRadians(m_Limits.max);
  desc.limit.high.restitution = m_Limits.maxBounce;
  desc.limit.high.hardness = m_Limits.maxHardness;
  // Whole limits are swapped, so bounce and hardness stay with their angle: min 30 and max -10
  // give a low limit of -10 with maxBounce.
  if (m_Limits.min > m_Limits.max) std::swap(desc.limit.low, desc.limit.high);
  desc.spring.spring = m_Spring.spring;
  desc.spring.damper = m_Spring.damper;
  desc.spring.targetValue = DegreesToRadians(m_Spring.targetPosition);
  // Built from zero because desc may come from the live joint, where a feature now switched off
  // would still have its bit.
  desc.flags = 0;
  if (m_UseMotor) desc.flags |= NX_RJF_MOTOR_ENABLED;
  if (m_UseLimits) desc.flags |= NX_RJF_LIMIT_ENABLED;
  if (m_UseSpring) desc.flags |= NX_RJF_SPRING_ENABLED;
  if (!SetupDescriptor(desc)) return;
  FinishCreate(desc);
}

// Replaces only the parts that which selects; the rest stays as saved. New axes bring new normals,
// so the hinge angle counts from the current pose.
void HingeJoint::UpdateFrames(int which) {
  if (!IsActive() || m_Joint == nullptr) return;
  NxRevoluteJointDesc desc;
  m_Joint->saveToDesc(desc);
  ComputeLocalFrames(desc, which);
  m_Joint->loadFromDesc(desc);
}

void HingeJoint::SetAxis(const Vector3f& axis) {
  // Stored first, because UpdateFrames reads the member when it computes the world frame.
  Joint::SetAxis(axis);
  UpdateFrames(kAxes);
}

void HingeJoint::SetAnchor(const Vector3f& anchor) {
  Joint::SetAnchor(anchor);
  UpdateFrames(kAnchors);
}

// ---- spring -----------------------------------------------------------------------------------

void SpringJoint::Reset() {
  Super::Reset();
  m_MinDistance = 0.0f;
  m_MaxDistance = 0.5f;
  m_Spring = 2.0f;
  m_Damper = 0.2f;
}

namespace {

// The distances ordered by the descriptor's current minimum (0 for a new joint).
void OrderDistances(NxDistanceJointDesc& desc, float minDistance, float maxDistance) {
  if (desc.minDistance < maxDistance) {
    desc.maxDistance = maxDistance;
    desc.minDistance = minDistance;
  } else {
    desc.maxDistance = minDistance;
    desc.minDistance = maxDistance;
  }
}

}  // namespace

void SpringJoint::Create() {
  if (GetDynamicsScene() == nullptr) return;
  if (m_Joint != nullptr && m_Joint->getState() != NX_JS_SIMULATING) Release();
  NxDistanceJointDesc desc;
  SaveLive(m_Joint, desc);
  desc.spring.spring = m_Spring;
  desc.spring.damper = m_Damper;
  OrderDistances(desc, m_MinDistance, m_MaxDistance);
  // These three are always on, so adding them suffices and no old bit has to be cleared.
  desc.flags |= NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
  if (!SetupDescriptor(desc)) return;
  FinishCreate(desc);
}

void SpringJoint::UpdateFrames(int which) {
  if (!IsActive() || m_Joint == nullptr) return;
  // The description type must match the kit joint, hence a version of this method for each joint
  // class.
  NxDistanceJointDesc desc;
  m_Joint->saveToDesc(desc);
  ComputeLocalFrames(desc, which);
  m_Joint->loadFromDesc(desc);
}

void SpringJoint::SetAxis(const Vector3f& axis) {
  Joint::SetAxis(axis);
  UpdateFrames(kAxes);
}

void SpringJoint::SetAnchor(const Vector3f& anchor) {
  Joint::SetAnchor(anchor);
  UpdateFrames(kAnchors);
}

void SpringJoint::SetSpring(float spring) {
  // Without a live joint the field alone is set, and the next Create picks it up.
  m_Spring = spring;
  if (m_Joint == nullptr) return;
  NxDistanceJointDesc desc;
  m_Joint->saveToDesc(desc);
  desc.spring.spring = spring;
  m_Joint->loadFromDesc(desc);
}

void SpringJoint::SetDamper(float damper) {
  m_Damper = damper;
  if (m_Joint == nullptr) return;
  NxDistanceJointDesc desc;
  m_Joint->saveToDesc(desc);
  desc.spring.damper = damper;
  m_Joint->loadFromDesc(desc);
}

void SpringJoint::SetMaxDistance(float distance) {
  // Stored before the early return, so the value is kept for Create even when there is no joint to
  // update.
  m_MaxDistance = distance;
  if (m_Joint == nullptr) return;
  NxDistanceJointDesc desc;
  m_Joint->saveToDesc(desc);
  OrderDistances(desc, m_MinDistance, m_MaxDistance);
  m_Joint->loadFromDesc(desc);
}

}  // namespace Korva
