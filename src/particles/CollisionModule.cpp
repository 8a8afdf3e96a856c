/*
 * Bounces particles off planes and queues the sub-emissions that births and collisions cause.
 * UpdatePlanes turns the referenced transforms into a packed plane array in simulation space; the
 * collision Update reads that array alone, so UpdatePlanes has to run first whenever a transform
 * or the system moves. A collision rewrites position, velocity and lifetime in place, and a kill
 * shrinks both the caller's range and the particle arrays.
 */
#include "particles/CollisionModule.h"

#include <algorithm>
#include <cmath>

#include "graphics/Transform.h"
#include "particles/ParticleSystem.h"

void CollisionModule::CheckConsistency() {
  // The upper limit of 2 lets the factors in Update, 1 - dampen and 1 - bounce, run from 1 down to
  // -1.
  dampen = ClampFloat(dampen, 0.0f, 2.0f);
  bounce = ClampFloat(bounce, 0.0f, 2.0f);
  energyLossOnCollision = ClampFloat(energyLossOnCollision, 0.0f, 1.0f);
}

void CollisionModule::UpdatePlanes(const ParticleSystemReadOnlyState& ro,
                                   const ParticleSystemState& state) {
  for (Plane& p : m_Planes) p = Plane();
  m_PlaneCount = 0;
  Matrix4x4f worldToLocal;
  if (ro.useLocalSpace) InvertAffineMatrix4x4(state.localToWorld, worldToLocal);
  for (PPtr<Transform>& reference : planes) {
    Transform* transform = reference.Dereference();
    if (!transform) continue;
    Vector3f point = transform->GetPosition();
    // The plane faces along the transform's own y axis and passes through its position.
    Vector3f normal = RotateVectorByQuaternion(transform->GetRotation(), Vector3f(0, 1, 0));
    if (ro.useLocalSpace) {
      point = worldToLocal.MultiplyPoint3(point);
      normal = worldToLocal.MultiplyVector3(normal);
    }
    const float length = Magnitude(normal);
    if (length <= 0.0f) continue;
    // Unresolved or degenerate references are skipped, so an index into m_Planes need not match
    // the index into planes.
    Plane& plane = m_Planes[m_PlaneCount++];
    plane.normal = normal / length;
    // Both parts are divided by the length because the change of space may scale the normal:
    // normal (0, 2, 0) through (0, 3, 0) gives (0, 1, 0) and d = -3, which is zero at y = 3.
    plane.d = -Dot(normal, point) / length;
  }
}

void CollisionModule::Update(const ParticleSystemReadOnlyState& ro, ParticleSystemState& state,
                             ParticleSystemParticles& ps, size_t fromIndex, size_t& toIndex,
                             float dt) const {
  if (type != 0) return;
  const float k = 1.0f - dampen;
  const float b = 1.0f - bounce;
  size_t count = ps.array_size();
  // Planes act in turn, so a particle moved by one plane is tested against the next with its new
  // position and velocity.
  for (int p = 0; p < m_PlaneCount; ++p) {
    const Vector3f n = m_Planes[p].normal;
    const float d = m_Planes[p].d;
    for (size_t i = fromIndex; i < toIndex;) {
      const Vector3f pos = ps.position[i];
      const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
      // The start of the step is rebuilt from the velocity, which requires positions already
      // advanced by dt.
      const Vector3f q = pos - dt * v;
      const float dc = Dot(n, pos) + d;
      const float dq = Dot(n, q) + d;
      // Zero counts as the positive side.
      if ((dc >= 0.0f) == (dq >= 0.0f)) {
        ++i;
        continue;
      }
      // The signs differ here, so one distance is below zero and the sum cannot be zero. With dc =
      // -1 and dq = 3, s is 0.25, a quarter of the way back.
      const float s = std::fabs(dc) / (std::fabs(dc) + std::fabs(dq));
      const Vector3f hit = pos + (q - pos) * s;
      // m points to the side the particle ended on, so either face of a plane reflects.
      const Vector3f m = dc >= 0.0f ? n : -n;
      const Vector3f e = pos - hit;
      const Vector3f e2 = e - 2.0f * Dot(m, e) * m;
      const Vector3f w2 = v - 2.0f * Dot(m, v) * m;
      const Vector3f ke = k * e2;
      const Vector3f kw = k * w2;
      // For a floor at y = 0, an overshoot to y = -1 mirrors to 1; dampen 0.5 leaves 0.5, and
      // bounce 0.5 halves the normal part to 0.25.
      ps.position[i] = hit + ke - b * Dot(m, ke) * m;
      const Vector3f total = kw - b * Dot(m, kw) * m;
      // Update works on the sum of both velocities, so the animated share is taken out again
      // before storing.
      ps.velocity[i] = total - ps.animatedVelocity[i];
      // Queued before the kill test, while index i still refers to the particle that collided.
      if (state.hasSubEmitter[kSubEmitterCollision] && state.CanQueueSubEmission()) {
        ParticleEmissionState fresh;
        ParticleSystem::QueueSubEmission(fresh, ro, state, ps, kSubEmitterCollision, i, 0.0f, 1e-4f,
                                         1.0f);
      }
      ps.lifetime[i] -= energyLossOnCollision * ps.startLifetime[i];
      if (ps.lifetime[i] < 0.0f || SqrMagnitude(total) < minKillSpeed * minKillSpeed) {
        ParticleSystem::KillParticle(ro, state, ps, i, count);
        toIndex = std::min(toIndex, count);
        // i stays put, so whatever now occupies the slot is tested too.
        continue;
      }
      ++i;
    }
  }
  ps.array_resize(count);
}

void SubModule::GetSubEmitters(ParticleSystem* out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = subEmitters[i].Dereference();
}

bool SubModule::HasSubEmitter(int kind) { return subEmitters[kind].Dereference() != nullptr; }

void SubModule::Update(const ParticleSystemReadOnlyState& ro, ParticleSystemState& state,
                       ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex,
                       float dt) const {
  if (!state.hasSubEmitter[kSubEmitterBirth] || state.birthSubStartLifetime < state.accumulatedDt)
    return;
  for (size_t i = fromIndex; i < toIndex; ++i) {
    // Age at the start of the step, less the delay: start lifetime 5, lifetime 3.9, dt 0.1 and
    // delay 0.4 give 0.6.
    const float a =
        std::max(ps.startLifetime[i] - ps.lifetime[i] - dt, 0.0f) - state.birthSubStartDelay;
    if (a < 0.0f || a >= state.birthSubDuration || !state.CanQueueSubEmission()) continue;
    ParticleEmissionState emission;
    // The fraction left over is kept per particle between steps; without that array each step
    // starts from 0.
    emission.accumulator = ps.usesEmitAccumulator ? ps.emitAccumulator[i] : 0.0f;
    ParticleSystem::QueueSubEmission(emission, ro, state, ps, kSubEmitterBirth, i, a, dt,
                                     state.birthSubDuration);
    if (ps.usesEmitAccumulator) ps.emitAccumulator[i] = emission.accumulator;
  }
}

// {A, B, A} becomes {null, B, A}; null entries are never treated as duplicates of each other.
void RemoveDuplicateSubEmitters(ParticleSystem* emitters[3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (emitters[j] && emitters[i] == emitters[j]) {
        emitters[i] = nullptr;
        break;
      }
}
