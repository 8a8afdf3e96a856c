/*
 * Bounces particles off scene colliders with one ray per moving particle and removes those that
 * end up spent or too slow. Particles simulated in local space are converted to world space for
 * the ray and back for the result. Hits can queue messages for both objects involved, which are
 * sent in a separate call after the emitters have been updated.
 */
#include "legacyparticles/WorldParticleCollider.h"

#include <utility>
#include <vector>

#include "baseclasses/MessageIdentifier.h"
#include "dynamics/Collider.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "math/Quaternionf.h"

namespace {

// (receiver scene object, argument scene object) instance ids, in send order.
std::vector<std::pair<SInt32, SInt32>>& QueuedMessages() {
  static std::vector<std::pair<SInt32, SInt32>> queue;
  return queue;
}

// Needs a unit normal: (1, -1, 0) against (0, 1, 0) gives (1, 1, 0).
Vector3f Reflect(const Vector3f& v, const Vector3f& n) { return v - 2.0f * Dot(v, n) * n; }

}  // namespace

IMPLEMENT_OBJECT_CLASS(WorldParticleCollider, false)

WorldParticleCollider::WorldParticleCollider(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode) {}

void WorldParticleCollider::Reset() {
  Super::Reset();
  m_BounceFactor = 0.5f;
  m_CollisionEnergyLoss = 0.0f;
  m_CollidesWith.m_Bits = 0xFFFFFFFFu;
  m_SendCollisionMessage = false;
  m_MinKillVelocity = 0.0f;
}

void WorldParticleCollider::UpdateParticleCollisions(ParticleArray& particles,
                                                     ParticleEmitterInfo& info, float deltaTime) {
  PhysicsManager* physics = GetPhysicsManagerPtr();
  if (physics == nullptr) return;
  const float kill2 = m_MinKillVelocity * m_MinKillVelocity;
  const bool world = info.useWorldSpace;
  Transform* transform = QueryComponent<Transform>();
  Vector3f t;
  Quaternionf q;
  if (!world && transform != nullptr) transform->GetPositionAndRotation(t, q);
  Matrix3x3f r;
  QuaternionToMatrix(q, r);
  // The transpose of a rotation matrix is its inverse, so it brings results back to local space.
  Matrix3x3f rt = r;
  rt.Transpose();
  Korva::GameObject* self = GetGameObjectPtr();

  for (size_t i = 0; i < particles.size();) {
    Particle& p = particles[i];
    const Vector3f localStep = deltaTime * p.velocity;
    const Vector3f step = world ? localStep : r.MultiplyVector3(localStep);
    const Vector3f position = world ? p.position : r.MultiplyVector3(p.position) + t;
    const float length = Magnitude(step);
    // Also keeps the division by length below away from zero.
    if (length < 1e-5f) {
      ++i;
      continue;
    }
    RaycastHit hit;
    // The position is already advanced, so the ray starts one step back and reaches half a size
    // beyond it. A step of 0.2 with size 0.1 casts 0.25.
    if (!physics->Raycast(position - step, step / length, length + p.size * 0.5f,
                          m_CollidesWith.m_Bits, &hit)) {
      ++i;
      continue;
    }
    const Vector3f velocity = world ? p.velocity : r.MultiplyVector3(p.velocity);
    const Vector3f bounced = Reflect(velocity * m_BounceFactor, hit.normal);
    // Slightly more than half a size off the surface, so the particle's edge does not touch it.
    const Vector3f placed = hit.point + hit.normal * (p.size * 0.51f);
    p.velocity = world ? bounced : rt.MultiplyVector3(bounced);
    p.position = world ? placed : rt.MultiplyVector3(placed - t);

    if (m_SendCollisionMessage && self != nullptr && hit.collider != nullptr) {
      if (Korva::GameObject* other = hit.collider->GetGameObjectPtr()) {
        // Instance ids are kept instead of pointers because an object may be gone by the time of
        // sending.
        QueuedMessages().emplace_back(self->GetInstanceID(), other->GetInstanceID());
        QueuedMessages().emplace_back(other->GetInstanceID(), self->GetInstanceID());
      }
    }

    p.energy -= m_CollisionEnergyLoss;
    if (p.energy <= 0.0f || kill2 > SqrMagnitude(p.velocity)) {
      // The last particle fills the gap and i stays put, so that one is tested next. Array order
      // is not preserved.
      p = particles.back();
      particles.pop_back();
      continue;
    }
    info.aabb.Encapsulate(p.position);
    ++i;
  }
}

void WorldParticleCollider::SendQueuedCollisionMessages() {
  std::vector<std::pair<SInt32, SInt32>> queue;
  // Takes the queue over first: a handler that causes new entries adds them to the emptied queue,
  // not to the vector being walked.
  queue.swap(QueuedMessages());
  for (const auto& [receiverID, argumentID] : queue) {
    auto* receiver = dynamic_cast<Korva::GameObject*>(Object::LookupInstanceID(receiverID));
    auto* argument = dynamic_cast<Korva::GameObject*>(Object::LookupInstanceID(argumentID));
    // An earlier handler may have destroyed either object, so each id is looked up just before
    // use.
    if (receiver == nullptr || argument == nullptr) continue;
    MessageData data = MessageData::Pointer(argument, Korva::GameObject::kClassID);
    receiver->SendMessage(kOnParticleCollision, data);
  }
}

size_t WorldParticleCollider::GetQueuedCollisionMessageCount() { return QueuedMessages().size(); }
