/*
 * Keeps a global list of active emitters and steps them once per update. A step copies the
 * emitter's settings into an info record, adds new particles, then hands the array and the record
 * to the animator, the collider and the renderer of the same object, in that order. Emission
 * derives a count from rate and time, grows the array and leaves the starting state to
 * InitParticles. List membership follows IsActive and not the emit switch, so living particles are
 * still updated after emission stops.
 */
#include "legacyparticles/ParticleEmitter.h"

#include <algorithm>

#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "legacyparticles/ParticleAnimator.h"
#include "legacyparticles/ParticleRenderer.h"
#include "legacyparticles/WorldParticleCollider.h"
#include "math/Quaternionf.h"
#include "math/Rand.h"

namespace {

List<ParticleEmitter>& EmitterList() {
  static List<ParticleEmitter> list;
  return list;
}

// The shared generator of emission counts (seed 5).
Rand& EmissionRand() { return GetSharedRand(4); }

// A float count truncated towards zero; nothing for negative or NaN values.
unsigned TruncateCount(float value) {
  // Written as a negated test because NaN fails every comparison; converting NaN to unsigned would
  // be undefined.
  if (!(value > 0.0f)) return 0;
  return static_cast<unsigned>(value);
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(ParticleEmitter, true)

ParticleEmitter::ParticleEmitter(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode), m_Particles(kMemParticles), m_EmitterNode(this) {}

// The static list links through a node inside this object, so the node must leave the list before
// the memory goes.
ParticleEmitter::~ParticleEmitter() { m_EmitterNode.RemoveFromList(); }

void ParticleEmitter::UpdateAllParticleSystems() {
  TimeManager* time = GetTimeManagerPtr();
  UpdateAllParticleSystems(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void ParticleEmitter::UpdateAllParticleSystems(float deltaTime) {
  List<ParticleEmitter>& list = EmitterList();
  for (List<ParticleEmitter>::iterator i = list.begin(); i != list.end();) {
    ParticleEmitter& emitter = **i;
    ++i;  // the successor first: an update may unlink this emitter
    emitter.UpdateParticleSystem(deltaTime);
  }
  // Collision handlers run only now, when no walk holds a particle or an emitter.
  WorldParticleCollider::SendQueuedCollisionMessages();
}

int ParticleEmitter::GetActiveEmitterCount() { return static_cast<int>(EmitterList().size()); }

void ParticleEmitter::UpdateListMembership(bool active) {
  // Acts only on a change, so an emitter that is already linked keeps its place in the update
  // order.
  if (active == m_EmitterNode.IsInList()) return;
  if (active)
    EmitterList().push_back(m_EmitterNode);
  else
    m_EmitterNode.RemoveFromList();
}

void ParticleEmitter::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  const bool active = IsActive();
  // Mode 0 for an emitter that already runs says that members were written (animation curves
  // do it every frame): moving the emitter back and clearing a one-shot burst would undo them.
  if (mode == kAwakeInactive && m_EmitterNode.IsInList()) {
    UpdateListMembership(active);
    return;
  }
  if (active) ResetEmitterPosition();
  // TimedEmit fires a one-shot burst only into an empty array, so emptying it here lets the burst
  // fire again.
  if (m_OneShot) m_Particles.resize_uninitialized(0);
  UpdateListMembership(active);
}

void ParticleEmitter::Deactivate(int mode) {
  Super::Deactivate(mode);
  m_Info.hasEmitted = false;
  m_EmitterNode.RemoveFromList();
}

void ParticleEmitter::ResetEmitterPosition() {
  Transform* transform = QueryComponent<Transform>();
  if (m_UseWorldSpace && transform != nullptr)
    m_EmitterPosition = m_PreviousEmitterPosition = transform->GetPosition();
  else
    m_EmitterPosition = m_PreviousEmitterPosition = Vector3f::kZero;
}

void ParticleEmitter::ClearParticles() {
  m_Particles.resize_uninitialized(0);
  UpdateListMembership(IsActive());
}

void ParticleEmitter::SetEmit(bool emit) {
  if (emit == m_Emit) return;
  m_Emit = emit;
  UpdateListMembership(IsActive());
  // The position is not tracked while emission is off. Without the reset, the distance moved
  // meanwhile would count as one frame's motion and give the new particles a large inherited
  // velocity.
  if (emit) ResetEmitterPosition();
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime) {
  if (!IsActive() || !m_Enabled) return;
  m_DeltaTime = deltaTime;
  m_Info.maxSize = m_MaxSize;
  m_Info.maxParticleSize = m_MaxSize;
  m_Info.maxEnergy = std::clamp(m_MaxEnergy, 0.0f, 1e20f);
  m_Info.useWorldSpace = m_UseWorldSpace;
  m_Info.isEmitting = m_Emit;
  // Stays set when emission is switched off later; Deactivate clears it.
  if (m_Emit) m_Info.hasEmitted = true;

  ParticleAnimator* animator = QueryComponent<ParticleAnimator>();
  if (m_Emit) {
    // An armed one-shot burst that has died out is not emitted again: the object goes instead.
    const bool burstSpent = animator != nullptr && m_OneShot && m_Particles.empty() &&
                            animator->IsAutodestructPending(m_Info);
    if (!burstSpent) TimedEmit(deltaTime);
  }
  // The collider takes each position as already advanced by this frame's step and only widens the
  // info's box, so it has to follow the animator.
  if (animator != nullptr) animator->UpdateAnimator(m_Particles, m_Info, deltaTime);
  if (WorldParticleCollider* collider = QueryComponent<WorldParticleCollider>())
    collider->UpdateParticleCollisions(m_Particles, m_Info, deltaTime);
  if (ParticleRenderer* renderer = QueryComponent<ParticleRenderer>())
    renderer->UpdateParticleRenderer();
}

void ParticleEmitter::TimedEmit(float deltaTime) {
  m_DeltaTime = deltaTime;
  const float cap = static_cast<float>(kMaxLegacyParticles);
  // Room for the particles that can be alive together: the burst size rounded to nearest, or rate
  // times lifetime rounded up. A rate of 50 with energy 0.25 gives 12.5, so 13.
  const unsigned estimate =
      m_OneShot ? TruncateCount(std::min(m_MaxEmission, cap) + 0.5f)
                : TruncateCount(std::min(m_MaxEmission * m_MaxEnergy, cap) + 0.99999994f);
  if (m_Particles.capacity() < estimate) m_Particles.reserve(estimate);

  float n = RangedRandom(EmissionRand(), m_MinEmission, m_MaxEmission);
  n = std::min(n, static_cast<float>(estimate));
  unsigned count = 0;
  if (m_OneShot) {
    count = m_Particles.empty() ? TruncateCount(n + 0.5f) : 0;
  } else {
    // Carries the fraction of a particle over to the next frame. At 10 per second and a delta of
    // 0.25, the first frame has 2.5 and emits 2, the next has 2.5 + 0.5 and emits 3.
    const float f = n * deltaTime + m_EmissionAccumulator;
    count = TruncateCount(f);
    m_EmissionAccumulator = f - static_cast<float>(count);
  }
  // Timed emission never grows the array past its capacity. What does not fit is dropped, since
  // the accumulator has already been reduced by the full count.
  const size_t room = m_Particles.capacity() - m_Particles.size();
  count = static_cast<unsigned>(std::min<size_t>(count, room));

  Transform* transform = QueryComponent<Transform>();
  if (m_UseWorldSpace && transform != nullptr) {
    m_PreviousEmitterPosition = m_EmitterPosition;
    m_EmitterPosition = transform->GetPosition();
  } else {
    m_PreviousEmitterPosition = m_EmitterPosition = Vector3f::kZero;
  }
  // The inverse turns the emitter's displacement into a velocity; tiny or zero deltas use 1 to
  // avoid dividing by zero.
  if (count > 0) Emit(count, deltaTime > 1e-5f ? 1.0f / deltaTime : 1.0f);
}

void ParticleEmitter::Emit(unsigned count, float invDeltaTime) {
  // Makes both stored positions equal, so the first particles inherit no velocity from a stale
  // position.
  if (m_FirstEmission) {
    ResetEmitterPosition();
    m_FirstEmission = false;
  }
  const size_t oldSize = m_Particles.size();
  const size_t newSize = std::min<size_t>(oldSize + count, kMaxLegacyParticles);
  if (newSize == oldSize) return;
  m_Particles.resize_initialized(newSize, Particle());

  Transform* transform = QueryComponent<Transform>();
  Matrix3x3f rotation;
  Vector3f baseVelocity;
  if (m_UseWorldSpace) {
    Quaternionf worldRotation;
    if (transform != nullptr) {
      m_EmitterPosition = transform->GetPosition();
      worldRotation = transform->GetRotation();
    }
    QuaternionToMatrix(worldRotation, rotation);
    // World particles take the local velocity turned into world space, plus a scaled share of the
    // emitter's own motion.
    baseVelocity =
        rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
        (m_EmitterPosition - m_PreviousEmitterPosition) * invDeltaTime * m_EmitterVelocityScale;
  } else {
    // Local particles live in the emitter's space, so here the world velocity is the one that gets
    // turned.
    baseVelocity = m_LocalVelocity + (transform != nullptr
                                          ? transform->InverseTransformDirection(m_WorldVelocity)
                                          : m_WorldVelocity);
  }
  InitParticles(m_Particles, baseVelocity, rotation, oldSize);
}
