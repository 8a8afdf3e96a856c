/*
 * Builds, drives and breaks hinge and distance joints on top of Bullet constraints.
 * NxScene::createJoint validates a description, copies it into a new joint and calls Build, which
 * expresses both anchors in the frames of the joined bodies and registers a constraint where one
 * is needed. Around a world step, ApplySpringForces sets up motors and spring forces beforehand,
 * and CheckBreak afterwards compares the load with the joint's limits. The joint's state gates
 * both: after a break or Unbind they do nothing until loadFromDesc runs Build again.
 */
#include "physics/NxJoint.h"

#include <algorithm>

#include "physics/BulletGlue.h"

using namespace physics_detail;

namespace {

// The tolerance accepts rounding error: a length of 1.0005 passes and 1.002 does not. A NaN length
// fails the comparison, so it is rejected too.
bool UnitLength(const NxVec3& v) { return std::fabs(v.magnitude() - 1.0f) < 1e-3f; }

// Hard distance limits: one row along the line between the anchors while a limit is violated.
class DistanceLimitConstraint : public btTypedConstraint {
 public:
  DistanceLimitConstraint(btRigidBody& a, btRigidBody& b, const btVector3& anchorA,
                          const btVector3& anchorB)
      : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), m_AnchorA(anchorA), m_AnchorB(anchorB) {}
  // Each distance only counts while its flag is set, so the defaults describe a joint without
  // limits.
  btScalar minDistance = 0, maxDistance = BT_LARGE_FLOAT;
  bool useMin = false, useMax = false;

  // Measures the anchors first, because the row count depends on whether a limit is violated.
  // getInfo2 reuses the stored normal, distance and side, so it relies on this call having come
  // before it in the same solver setup.
  void getInfo1(btConstraintInfo1* info) override {
    Measure();
    info->m_numConstraintRows = m_Active ? 1 : 0;
    info->nub = 0;
  }

  // Fills the single row. With the normal pointing from A to B, a positive impulse pulls the
  // bodies together and a negative one pushes them apart.
  void getInfo2(btConstraintInfo2* info) override {
    const btVector3 rA = m_WorldA - m_rbA.getCenterOfMassPosition();
    const btVector3 rB = m_WorldB - m_rbB.getCenterOfMassPosition();
    btScalar* j1 = info->m_J1linearAxis;
    btScalar* a1 = info->m_J1angularAxis;
    j1[0] = m_Normal.x();
    j1[1] = m_Normal.y();
    j1[2] = m_Normal.z();
    // The angular parts are lever arm cross normal, so the row acts on the velocity of the anchor
    // points rather than that of the centres of mass.
    const btVector3 ca = rA.cross(m_Normal), cb = rB.cross(m_Normal);
    a1[0] = ca.x();
    a1[1] = ca.y();
    a1[2] = ca.z();
    if (info->m_J2linearAxis) {
      info->m_J2linearAxis[0] = -m_Normal.x();
      info->m_J2linearAxis[1] = -m_Normal.y();
      info->m_J2linearAxis[2] = -m_Normal.z();
    }
    info->m_J2angularAxis[0] = -cb.x();
    info->m_J2angularAxis[1] = -cb.y();
    info->m_J2angularAxis[2] = -cb.z();
    // The factor turns a distance error into a correction speed that removes part of the error per
    // step. At 60 steps per second and an erp of 0.2 it is 12, so an anchor distance of 5.5 with a
    // maximum of 5 asks for a closing speed of 6.
    const btScalar k = info->fps * info->erp;
    if (m_TooFar) {
      info->m_constraintError[0] = k * (m_Distance - maxDistance);
      // The one-sided impulse range lets a maximum limit only pull; the other branch mirrors it,
      // so a minimum limit only pushes.
      info->m_lowerLimit[0] = 0;
      info->m_upperLimit[0] = SIMD_INFINITY;
    } else {
      info->m_constraintError[0] = k * (m_Distance - minDistance);
      info->m_lowerLimit[0] = -SIMD_INFINITY;
      info->m_upperLimit[0] = 0;
    }
  }

  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  void Measure() {
    m_WorldA = m_rbA.getCenterOfMassTransform() * m_AnchorA;
    m_WorldB = m_rbB.getCenterOfMassTransform() * m_AnchorB;
    const btVector3 d = m_WorldB - m_WorldA;
    m_Distance = d.length();
    // Coincident anchors have no direction, so a fixed unit axis replaces the division by a length
    // near zero.
    m_Normal = m_Distance > 1e-6f ? d / m_Distance : btVector3(1, 0, 0);
    m_TooFar = useMax && m_Distance > maxDistance;
    const bool tooClose = useMin && m_Distance < minDistance;
    m_Active = m_TooFar || tooClose;
  }

  btVector3 m_AnchorA, m_AnchorB;  // in the back-end body frames
  btVector3 m_WorldA, m_WorldB, m_Normal;
  btScalar m_Distance = 0;
  bool m_TooFar = false, m_Active = false;
};

// The back-end body and the frame that stand for an actor side of a joint (the world and static
// actors are the fixed body). actorFrame is in the actor frame (world frame for no actor).
btRigidBody& SideBody(NxActor* actor, const NxMat34& actorFrame, btTransform& bodyFrame) {
  // Bullet's body frame sits at the centre of mass, which may differ from the actor's origin, so
  // the joint frame has to be converted. With the actor at x = 10 and its centre of mass at x =
  // 12, an anchor at actor x = 3 becomes body x = 1.
  if (actor && actor->isDynamic()) {
    btRigidBody* body = NxShapeAccess::Body(*actor);
    const btTransform actorToBody =
        ToBt(actor->getGlobalPose()).inverse() * body->getCenterOfMassTransform();
    bodyFrame = actorToBody.inverse() * ToBt(actorFrame);
    return *body;
  }
  // The fixed body rests at the world origin, so its frame is the world frame. A static actor's
  // pose is baked in here; the constraint does not follow a later change of it until the next
  // Build.
  bodyFrame = actor ? ToBt(actor->getGlobalPose()) * ToBt(actorFrame) : ToBt(actorFrame);
  return btTypedConstraint::getFixedBody();
}

// Needs a unit axis and a unit normal perpendicular to it, as isValid checks; the cross product
// then completes a right-handed orthonormal basis.
NxMat34 JointFrame(const NxVec3& anchor, const NxVec3& axis, const NxVec3& normal) {
  NxMat34 frame;
  frame.M.setColumn(0, axis);
  frame.M.setColumn(1, normal);
  frame.M.setColumn(2, axis.cross(normal));
  frame.t = anchor;
  return frame;
}

}  // namespace

// ---- descriptors
// ----------------------------------------------------------------------------------

bool NxJointDesc::isValid() const {
  // Also rejects two null actors, which would join the world to itself.
  if (actor[0] == actor[1]) return false;
  const bool dynamic0 = actor[0] && actor[0]->isDynamic();
  const bool dynamic1 = actor[1] && actor[1]->isDynamic();
  // At least one side must be able to move; the other may be static or the world.
  if (!dynamic0 && !dynamic1) return false;
  for (int i = 0; i < 2; ++i) {
    if (!localAnchor[i].isFinite() || !UnitLength(localAxis[i]) || !UnitLength(localNormal[i]))
      return false;
    if (std::fabs(localAxis[i].dot(localNormal[i])) > 1e-3f) return false;
  }
  // NX_MAX_F32 is finite and so passes here; UpdateFeedback and CheckBreak take it to mean
  // unbreakable.
  return std::isfinite(maxForce) && std::isfinite(maxTorque) && maxForce > 0 && maxTorque > 0;
}

// Reads the actors' current poses, so the actors must be set before this call. A null actor keeps
// the anchor in world coordinates.
void NxJointDesc::setGlobalAnchor(const NxVec3& worldAnchor) {
  for (int i = 0; i < 2; ++i)
    localAnchor[i] = actor[i] ? Inverse(actor[i]->getGlobalPose()) * worldAnchor : worldAnchor;
}

void NxJointDesc::setGlobalAxis(const NxVec3& worldAxis) {
  // The lower bound on the length avoids dividing by zero. A zero axis stays zero and is then
  // refused by the unit length test in isValid.
  NxVec3 axis = worldAxis * (1.0f / std::max(worldAxis.magnitude(), 1e-12f));
  // Any unit normal perpendicular to the axis.
  NxVec3 helper = std::fabs(axis.x) < 0.9f ? NxVec3(1, 0, 0) : NxVec3(0, 1, 0);
  // The double cross product leaves the part of the helper perpendicular to the axis: an axis of
  // (0, 0, 1) gives (1, 0, 0). Switching helpers at 0.9 keeps the two vectors from being nearly
  // parallel, where the result would vanish.
  NxVec3 normal = axis.cross(helper).cross(axis);
  normal = normal * (1.0f / normal.magnitude());
  for (int i = 0; i < 2; ++i) {
    const NxMat33 rotation = actor[i] ? actor[i]->getGlobalPose().M : NxMat33();
    // Rotate into the actor frame: the inverse of an orthonormal rotation is its transpose.
    NxMat33 inverse;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) inverse.m[r][c] = rotation.m[c][r];
    localAxis[i] = inverse * axis;
    localNormal[i] = inverse * normal;
  }
}

bool NxRevoluteJointDesc::isValid() const {
  if (!NxJointDesc::isValid()) return false;
  const NxReal pi = 3.14159274f;
  // Both limits must hold valid values even while limits are disabled; only their order depends on
  // the flag.
  for (const NxJointLimitDesc* l : {&limit.low, &limit.high})
    if (!std::isfinite(l->value) || l->restitution < 0 || l->restitution > 1 ||
        !std::isfinite(l->restitution) || l->value < -pi || l->value > pi)
      return false;
  if ((flags & NX_RJF_LIMIT_ENABLED) && limit.low.value > limit.high.value) return false;
  return std::isfinite(motor.maxForce) && motor.maxForce >= 0 && !std::isnan(motor.velTarget) &&
         std::isfinite(spring.spring) && std::isfinite(spring.damper) &&
         std::isfinite(spring.targetValue) && spring.spring >= 0 && spring.damper >= 0;
}

bool NxDistanceJointDesc::isValid() const {
  if (!NxJointDesc::isValid()) return false;
  if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || minDistance < 0 ||
      maxDistance < 0)
    return false;
  if ((flags & NX_DJF_MAX_DISTANCE_ENABLED) && (flags & NX_DJF_MIN_DISTANCE_ENABLED) &&
      maxDistance < minDistance)
    return false;
  return std::isfinite(spring.spring) && std::isfinite(spring.damper) && spring.spring >= 0 &&
         spring.damper >= 0;
}

// ---- scene side
// -------------------------------------------------------------------------------------

NxJoint* NxScene::createJoint(const NxJointDesc& desc) {
  if (!desc.isValid() || (desc.type != NX_JOINT_REVOLUTE && desc.type != NX_JOINT_DISTANCE)) {
    m_SDK->Report(NXE_INVALID_PARAMETER, "createJoint: invalid joint description", __FILE__,
                  __LINE__);
    return nullptr;
  }
  for (NxActor* actor : desc.actor)
    if (actor && &actor->getScene() != this) {
      m_SDK->Report(NXE_INVALID_PARAMETER, "createJoint: actor of another scene", __FILE__,
                    __LINE__);
      return nullptr;
    }
  NxJoint* joint = new NxJoint();
  joint->m_Scene = this;
  joint->m_Type = desc.type;
  // The type field alone selects the cast, so it must match the real class of the description.
  if (desc.type == NX_JOINT_REVOLUTE)
    joint->m_Revolute = static_cast<const NxRevoluteJointDesc&>(desc);
  else
    joint->m_Distance = static_cast<const NxDistanceJointDesc&>(desc);
  joint->userData = desc.userData;
  if (!joint->Build()) {
    delete joint;
    return nullptr;
  }
  joint->m_SceneIndex = m_Joints.size();
  m_Joints.push_back(joint);
  return joint;
}

void NxScene::releaseJoint(NxJoint& joint) {
  // A joint that is not in this scene's list is left untouched. Queued breaks of a listed joint go
  // before it is deleted, so that no entry keeps a dangling pointer.
  auto it = std::find(m_Joints.begin(), m_Joints.end(), &joint);
  if (it == m_Joints.end()) return;
  m_Joints.erase(it);
  m_PendingBreaks.erase(std::remove_if(m_PendingBreaks.begin(), m_PendingBreaks.end(),
                                       [&](const PendingBreak& b) { return b.joint == &joint; }),
                        m_PendingBreaks.end());
  delete &joint;
}

// ---- joint
// --------------------------------------------------------------------------------------------

NxJoint::~NxJoint() { DestroyConstraint(); }

// The constraint leaves the world before it is deleted, and the feedback goes last because the
// constraint points to it. Calling this again is harmless, as both pointers are cleared.
void NxJoint::DestroyConstraint() {
  if (m_Constraint) {
    m_Scene->m_World->world.removeConstraint(m_Constraint);
    delete m_Constraint;
    m_Constraint = nullptr;
  }
  delete m_Feedback;
  m_Feedback = nullptr;
}

// Ends the joint's effect but keeps the object, so callers may still hold it; getActors then
// yields null for both sides.
void NxJoint::Unbind() {
  DestroyConstraint();
  m_State = NX_JS_UNBOUND;
  NxJointDesc& c = Common();
  c.actor[0] = c.actor[1] = nullptr;
}

void NxJoint::getActors(NxActor** actor0, NxActor** actor1) const {
  if (actor0) *actor0 = Common().actor[0];
  if (actor1) *actor1 = Common().actor[1];
}

void NxJoint::setBreakable(NxReal maxForce, NxReal maxTorque) {
  // Written as negated comparisons so that NaN is ignored along with zero and negative values.
  if (!(maxForce > 0) || !(maxTorque > 0)) return;
  Common().maxForce = maxForce;
  Common().maxTorque = maxTorque;
  UpdateFeedback();
}

void NxJoint::UpdateFeedback() {
  // Only breakable joints pay for the solver's force feedback.
  const bool breakable = Common().maxForce < NX_MAX_F32 || Common().maxTorque < NX_MAX_F32;
  // The feedback object outlives a switch back to unbreakable; it is merely detached and gets
  // reused or freed by DestroyConstraint.
  if (breakable && !m_Feedback) m_Feedback = new btJointFeedback();
  if (m_Constraint) {
    m_Constraint->setJointFeedback(breakable ? m_Feedback : nullptr);
    m_Constraint->enableFeedback(breakable);
  }
}

void NxJoint::getBreakable(NxReal& maxForce, NxReal& maxTorque) const {
  maxForce = Common().maxForce;
  maxTorque = Common().maxTorque;
}

// Replaces any earlier constraint, so it serves both creation and reloading.
bool NxJoint::Build() {
  DestroyConstraint();
  const NxJointDesc& c = Common();
  btTransform frameA, frameB;
  btRigidBody& bodyA =
      SideBody(c.actor[0], JointFrame(c.localAnchor[0], c.localAxis[0], c.localNormal[0]), frameA);
  btRigidBody& bodyB =
      SideBody(c.actor[1], JointFrame(c.localAnchor[1], c.localAxis[1], c.localNormal[1]), frameB);
  if (m_Type == NX_JOINT_REVOLUTE) {
    const NxRevoluteJointDesc& d = m_Revolute;
    // The back-end hinge turns about the frames' z axes: frame = (normal, axis x normal, axis).
    const btMatrix3x3 toHinge(0, 0, 1, 1, 0, 0, 0, 1, 0);
    frameA.setBasis(frameA.getBasis() * toHinge);
    frameB.setBasis(frameB.getBasis() * toHinge);
    auto* hinge = new btHingeConstraint(bodyA, bodyB, frameA, frameB);
    if (d.flags & NX_RJF_LIMIT_ENABLED)
      hinge->setLimit(d.limit.low.value, d.limit.high.value, 0.9f, 0.3f,
                      std::max(d.limit.low.restitution, d.limit.high.restitution));
    else
      hinge->setLimit(1, -1);  // free
    // The motor starts with no impulse to spend; ApplySpringForces supplies the real maximum once
    // the step length is known.
    if (d.flags & NX_RJF_MOTOR_ENABLED) hinge->enableAngularMotor(true, d.motor.velTarget, 0);
    m_Constraint = hinge;
  } else {
    const NxDistanceJointDesc& d = m_Distance;
    // With the spring on, the limits are soft and the spring force is applied each step.
    if (!(d.flags & NX_DJF_SPRING_ENABLED) &&
        (d.flags & (NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED))) {
      auto* limit =
          new DistanceLimitConstraint(bodyA, bodyB, frameA.getOrigin(), frameB.getOrigin());
      limit->useMax = (d.flags & NX_DJF_MAX_DISTANCE_ENABLED) != 0;
      limit->useMin = (d.flags & NX_DJF_MIN_DISTANCE_ENABLED) != 0;
      limit->maxDistance = d.maxDistance;
      limit->minDistance = d.minDistance;
      m_Constraint = limit;
    }
  }
  // Stays null for a distance joint that uses a spring or has no limit enabled; such a joint still
  // counts as simulating.
  if (m_Constraint) {
    UpdateFeedback();
    // Joined bodies do not collide with each other.
    m_Scene->m_World->world.addConstraint(m_Constraint, true);
  }
  // A sleeping body would otherwise not react to the new joint.
  for (NxActor* actor : c.actor)
    if (actor) actor->wakeUp();
  m_State = NX_JS_SIMULATING;
  return true;
}

// Fully rebuilds the joint, so a broken or unbound one works again. A wrong type or an invalid
// description leaves it unchanged.
bool NxJoint::loadFromDesc(const NxRevoluteJointDesc& desc) {
  if (m_Type != NX_JOINT_REVOLUTE || !desc.isValid()) return false;
  m_Revolute = desc;
  userData = desc.userData;
  return Build();
}

void NxJoint::saveToDesc(NxRevoluteJointDesc& desc) const {
  if (m_Type != NX_JOINT_REVOLUTE) return;
  desc = m_Revolute;
  // The joint's own userData may have been changed since the description was stored, so it
  // overrides the stored copy.
  desc.userData = userData;
}

bool NxJoint::loadFromDesc(const NxDistanceJointDesc& desc) {
  if (m_Type != NX_JOINT_DISTANCE || !desc.isValid()) return false;
  m_Distance = desc;
  userData = desc.userData;
  return Build();
}

void NxJoint::saveToDesc(NxDistanceJointDesc& desc) const {
  if (m_Type != NX_JOINT_DISTANCE) return;
  desc = m_Distance;
  desc.userData = userData;
}

// The angle grows as actor 0 turns about the axis relative to actor 1; limits, motor targets
// and spring targets use the same sense.
NxReal NxJoint::getAngle() const {
  if (m_Type != NX_JOINT_REVOLUTE || !m_Constraint) return 0;
  return static_cast<btHingeConstraint*>(m_Constraint)->getHingeAngle();
}

NxReal NxJoint::getVelocity() const {
  if (m_Type != NX_JOINT_REVOLUTE || !m_Constraint) return 0;
  auto* hinge = static_cast<btHingeConstraint*>(m_Constraint);
  // Column 2 is the hinge axis, where Build's basis change put it; the result is A's spin relative
  // to B about that axis.
  const btVector3 axis = hinge->getRigidBodyA().getCenterOfMassTransform().getBasis() *
                         hinge->getFrameOffsetA().getBasis().getColumn(2);
  return axis.dot(hinge->getRigidBodyA().getAngularVelocity() -
                  hinge->getRigidBodyB().getAngularVelocity());
}

void NxJoint::ApplySpringForces(NxReal dt) {
  if (m_State != NX_JS_SIMULATING) return;
  if (m_Type == NX_JOINT_REVOLUTE) {
    const NxRevoluteJointDesc& d = m_Revolute;
    auto* hinge = static_cast<btHingeConstraint*>(m_Constraint);
    if (!hinge || dt <= 0) return;
    if (d.flags & NX_RJF_MOTOR_ENABLED) {
      // Free spin: the motor drives up to its target speed but never brakes a faster joint.
      const NxReal velocity = getVelocity();
      const bool ahead =
          d.motor.freeSpin &&
          (d.motor.velTarget >= 0 ? velocity > d.motor.velTarget : velocity < d.motor.velTarget);
      // Bullet limits the motor by impulse, hence maximum force times step: 600 over 1/60 s allows
      // 10. With free spin, a target of 5 and a speed of 6 switch the motor off for this step.
      hinge->enableAngularMotor(!ahead, d.motor.velTarget, d.motor.maxForce * dt);
    }
    if (d.flags & NX_RJF_SPRING_ENABLED) {
      // Spring towards the target angle, applied as equal and opposite torques.
      const NxReal torque =
          d.spring.spring * (d.spring.targetValue - getAngle()) - d.spring.damper * getVelocity();
      const btVector3 axis = hinge->getRigidBodyA().getCenterOfMassTransform().getBasis() *
                             hinge->getFrameOffsetA().getBasis().getColumn(2);
      btRigidBody& a = hinge->getRigidBodyA();
      btRigidBody& b = hinge->getRigidBodyB();
      // Bodies of infinite mass, including the shared fixed body, take no torque.
      if (a.getInvMass() > 0) {
        a.applyTorque(axis * torque);
        a.activate();
      }
      if (b.getInvMass() > 0) {
        b.applyTorque(axis * -torque);
        b.activate();
      }
    }
    return;
  }
  const NxDistanceJointDesc& d = m_Distance;
  // Cleared before the early returns so that CheckBreak does not see a force from an earlier step.
  m_LastDistanceForce = 0;
  if (!(d.flags & NX_DJF_SPRING_ENABLED) || dt <= 0) return;
  NxActor* a = d.actor[0];
  NxActor* b = d.actor[1];
  const NxVec3 pa = a ? a->getGlobalPose() * d.localAnchor[0] : d.localAnchor[0];
  const NxVec3 pb = b ? b->getGlobalPose() * d.localAnchor[1] : d.localAnchor[1];
  const NxVec3 delta = pb - pa;
  const NxReal distance = delta.magnitude();
  NxReal stretch = 0;
  if ((d.flags & NX_DJF_MAX_DISTANCE_ENABLED) && distance > d.maxDistance)
    stretch = distance - d.maxDistance;
  else if ((d.flags & NX_DJF_MIN_DISTANCE_ENABLED) && distance < d.minDistance)
    stretch = distance - d.minDistance;
  // Within the limits neither spring nor damper acts. Stretch is signed: a distance of 6 with a
  // maximum of 5 gives 1 and pulls, while 1.5 with a minimum of 2 gives -0.5 and pushes.
  if (stretch == 0) return;
  const NxVec3 n = distance > 1e-6f ? delta * (1.0f / distance) : NxVec3(1, 0, 0);
  const NxVec3 va = a ? a->getPointVelocity(pa) : NxVec3();
  const NxVec3 vb = b ? b->getPointVelocity(pb) : NxVec3();
  // Positive: pulls the anchors together.
  const NxReal force = d.spring.spring * stretch + d.spring.damper * (vb - va).dot(n);
  m_LastDistanceForce = std::fabs(force);
  for (int side = 0; side < 2; ++side) {
    NxActor* actor = side == 0 ? a : b;
    if (!actor || !actor->isDynamic() || !NxShapeAccess::Body(*actor)) continue;
    btRigidBody* body = NxShapeAccess::Body(*actor);
    if (body->getInvMass() == 0) continue;
    const NxVec3 f = n * (side == 0 ? force : -force);
    // applyForce expects a world-space offset from the centre of mass, not a point.
    const btVector3 at = ToBt(side == 0 ? pa : pb) - body->getCenterOfMassPosition();
    body->applyForce(ToBt(f), at);
    body->activate();
  }
}

bool NxJoint::CheckBreak(NxReal, NxReal& value) {
  if (m_State != NX_JS_SIMULATING) return false;
  const NxJointDesc& c = Common();
  if (c.maxForce >= NX_MAX_F32 && c.maxTorque >= NX_MAX_F32) return false;
  // A spring joint has no constraint and so no solver feedback; its last spring force is the load
  // to test.
  NxReal force = m_LastDistanceForce, torque = 0;
  if (m_Feedback && m_Constraint && m_Constraint->getJointFeedback()) {
    // Force and torque the joint applied, the torque taken about the anchor.
    const bool aFixed = m_Constraint->getRigidBodyA().getInvMass() == 0;
    const btRigidBody& body =
        aFixed ? m_Constraint->getRigidBodyB() : m_Constraint->getRigidBodyA();
    const btVector3 f = aFixed ? m_Feedback->m_appliedForceBodyB : m_Feedback->m_appliedForceBodyA;
    // The solver reports torque about the centre of mass, which includes the lever of the joint
    // force. A force of 10 at a lever of 0.5 shows up as a torque of 5, and subtracting lever
    // cross force leaves 0 at the anchor.
    const btVector3 t =
        aFixed ? m_Feedback->m_appliedTorqueBodyB : m_Feedback->m_appliedTorqueBodyA;
    const int side = aFixed ? 1 : 0;
    const NxVec3 anchor =
        c.actor[side] ? c.actor[side]->getGlobalPose() * c.localAnchor[side] : c.localAnchor[side];
    const btVector3 lever = ToBt(anchor) - body.getCenterOfMassPosition();
    force = std::max(force, f.length());
    torque = (t - lever.cross(f)).length();
  }
  // A load equal to the limit still holds. The value reported is the force if that limit was
  // exceeded, otherwise the torque, and it is written only on a break.
  if (force <= c.maxForce && torque <= c.maxTorque) return false;
  value = force > c.maxForce ? force : torque;
  // Only the constraint is removed; the joint object survives until it is released, or reloaded to
  // work again.
  m_State = NX_JS_BROKEN;
  if (m_Constraint) {
    m_Scene->m_World->world.removeConstraint(m_Constraint);
    delete m_Constraint;
    m_Constraint = nullptr;
  }
  return true;
}
