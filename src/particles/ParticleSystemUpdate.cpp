// The frame update of the particle systems: main-thread passes around one job per system.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "geometry/AABB.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "jobs/JobScheduler.h"
#include "math/Quaternionf.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"

namespace {

float FixedDeltaTime() {
  TimeManager* time = GetTimeManagerPtr();
  return time ? time->GetFixedDeltaTime() : 0.02f;
}

// Both arguments change together: elapsed time pays off the delay first and only the surplus is
// left to simulate. With a delay of 0.5 and 0.75 elapsed, delayT becomes -0.25, so 0.25 is kept
// and the delay ends at 0. The surplus has to be taken before delayT is clamped, or it would be
// lost.
void ConsumeStartDelay(float& delayT, float& accumulatedDt) {
  if (delayT > 0.0f) {
    delayT -= accumulatedDt;
    accumulatedDt = std::max(-delayT, 0.0f);
    delayT = std::max(delayT, 0.0f);
  }
}

// Also the size of the path array in GetMaxSubEmitterLifetime; testing depth before path[depth] is
// written keeps the recursion inside it.
constexpr int kMaxSubEmitterDepth = 8;

// Longest time, counted from the birth of a root particle, until the last particle of a
// sub-emitter chain is gone. base carries the lifetimes summed so far: with base 5, a sub-emitter
// lifetime of 2 and 3 for that one's own sub-emitter, the result is 10. Without sub-emitters it is
// 0, not base.
float MaxSubEmitterLifetime(ParticleSystem& system, float base, ParticleSystem** path, int depth) {
  float result = 0.0f;
  if (depth >= kMaxSubEmitterDepth) return result;
  path[depth] = &system;
  ParticleSystem* subs[3];
  system.GetSubEmitters(subs);
  for (ParticleSystem* sub : subs) {
    if (!sub) continue;
    const float x = base + sub->GetInitialModule().lifetime.GetScalar();
    result = std::max(result, x);
    // A system already on this path is its own sub-emitter: the chain ends there.
    if (std::find(path, path + depth + 1, sub) != path + depth + 1) continue;
    result = std::max(result, MaxSubEmitterLifetime(*sub, x, path, depth + 1));
  }
  return result;
}

}  // namespace

// Ageing the queued commands here records how much of the frame is left after each was queued: one
// queued in the third of five steps ends with an age of two steps, which ProcessSubEmitterCommands
// replays. With a length of 5, a looping t of 5.25 wraps to 0.25, while exactly 5 stays 5.
void ParticleSystemState::AdvanceTime(const ParticleSystemReadOnlyState& ro, float dt) {
  t += dt;
  for (int i = 0; i < subEmitterCommandCount; ++i) subEmitterCommands[i].age += dt;
  if (ro.looping) {
    if (t > ro.lengthInSec) t -= ro.lengthInSec;
  } else {
    t = std::min(t, ro.lengthInSec);
  }
}

float ParticleSystem::GetStepDeltaTime(float dt, bool fixedStep) {
  if (fixedStep) return FixedDeltaTime();
  // Splits dt into equal steps no longer than the maximum: a dt of 2.5 maxima gives ceil 3, so
  // three steps of dt / 3, rather than two full steps and a short remainder.
  if (dt > kMaxStepTime) return dt / std::ceil(dt / kMaxStepTime);
  return dt;
}

// Returns the index of the first new particle; callers treat everything from there to array_size()
// as newborn. With a limit of 100 and 95 live, a request for 10 adds 5 and returns 95. The range
// can be empty, and a negative limit counts as 0.
size_t ParticleSystem::AddNewParticles(ParticleSystem& system, size_t n) {
  ParticleSystemParticles& ps = system.m_Particles;
  const size_t old = ps.array_size();
  const size_t capacity = static_cast<size_t>(std::max(system.m_InitialModule.maxNumParticles, 0));
  ps.array_resize(std::min(old + n, capacity));
  return old;
}

void ParticleSystem::GetWorldPositionAndVelocity(const ParticleSystemReadOnlyState& ro,
                                                 const ParticleSystemState& state,
                                                 const ParticleSystemParticles& ps, size_t index,
                                                 Vector3f& position, Vector3f& velocity) {
  position = ps.position[index];
  velocity = ps.velocity[index] + ps.animatedVelocity[index];
  if (ro.useLocalSpace) {
    position = state.localToWorld.MultiplyPoint3(position);
    velocity = state.localToWorld.MultiplyVector3(velocity);
  }
}

// Emit gets the caller's emission state and runs before the check for room, so a full queue drops
// the command without undoing what Emit did to that state. The command holds world-space values,
// which lets the receiving system convert them to its own space later.
void ParticleSystem::QueueSubEmission(ParticleEmissionState& emission,
                                      const ParticleSystemReadOnlyState& ro,
                                      ParticleSystemState& state, const ParticleSystemParticles& ps,
                                      int kind, size_t index, float t, float dt, float length) {
  Vector3f position, velocity;
  GetWorldPositionAndVelocity(ro, state, ps, index, position, velocity);
  int spaced = 0;
  const int n = EmissionModule::Emit(emission, spaced, state.subEmitterEmission[kind], velocity, t,
                                     t + dt, dt, length);
  if (n <= 0 || !state.CanQueueSubEmission()) return;
  SubEmitterCommand& c = state.subEmitterCommands[state.subEmitterCommandCount++];
  c.spawnInterval = emission.spawnInterval;
  c.accumulator = emission.accumulator;
  c.position = position;
  c.velocity = velocity;
  c.subEmitterIndex = kind;
  c.particleCount = n;
  c.spacedCount = spaced;
  c.deltaTime = dt;
  c.time = t;
  c.age = 0.0f;
}

// Swap-remove: the last live particle is copied over the dead one, so with count 5, killing index
// 2 moves slot 4 into slot 2 and leaves count 4. The death command must be queued first, since it
// reads the particle about to be overwritten. Callers must visit the same index again and resize
// the storage to count themselves.
void ParticleSystem::KillParticle(const ParticleSystemReadOnlyState& ro, ParticleSystemState& state,
                                  ParticleSystemParticles& ps, size_t index, size_t& count) {
  if (state.hasSubEmitter[kSubEmitterDeath] && state.CanQueueSubEmission()) {
    // A new state for each death, so no spawn remainder carries over from one dying particle to
    // the next.
    ParticleEmissionState fresh;
    QueueSubEmission(fresh, ro, state, ps, kSubEmitterDeath, index, 0.0f, 1e-4f, 1.0f);
  }
  ps.CopyParticle(index, count - 1);
  --count;
}

// Used both for a whole step over many particles and, from StartParticles, for one newborn with
// its partial dt. The order counts: clamping follows gravity, velocity and force so that it acts
// on their result, and rotation by speed comes after the clamp.
void ParticleSystem::UpdateModulesPreSimulation(ParticleSystemParticles& ps, size_t from, size_t to,
                                                float dt) {
  const ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
  const ParticleSystemState& state = *m_State;
  m_InitialModule.ApplyGravity(ro, state, ps, from, to, dt);
  if (m_RotationModule->GetEnabled()) m_RotationModule->Update(ps, from, to);
  if (m_VelocityModule->GetEnabled()) m_VelocityModule->Update(ro, state, ps, from, to);
  if (m_ForceModule->GetEnabled()) m_ForceModule->Update(ro, state, ps, from, to, dt);
  if (m_ClampVelocityModule->GetEnabled()) m_ClampVelocityModule->Update(ps, from, to);
  if (m_RotationBySpeedModule->GetEnabled()) m_RotationBySpeedModule->Update(ps, from, to);
}

// Runs after positions have moved. Collision can remove particles, which shows up as a smaller
// array_size(), so callers must not trust a count taken before this call.
void ParticleSystem::UpdateModulesPostSimulation(ParticleSystemParticles& ps, size_t from,
                                                 size_t& to, float dt) {
  if (m_SubModule->GetEnabled()) m_SubModule->Update(*m_ReadOnlyState, *m_State, ps, from, to, dt);
  if (m_CollisionModule->GetEnabled())
    m_CollisionModule->Update(*m_ReadOnlyState, *m_State, ps, from, to, dt);
}

// Lifetime counts down, and a particle dies only once it drops below zero. After a kill i stays
// put, because the slot now holds the former last particle, which has not had its dt yet. Storage
// is trimmed once, after the loop.
void ParticleSystem::Integrate(ParticleSystemParticles& ps, size_t fromIndex, float dt) {
  size_t count = ps.array_size();
  for (size_t i = fromIndex; i < count;) {
    ps.lifetime[i] -= dt;
    if (ps.lifetime[i] < 0.0f) {
      KillParticle(*m_ReadOnlyState, *m_State, ps, i, count);
      continue;
    }
    ps.position[i] += dt * (ps.velocity[i] + ps.animatedVelocity[i]);
    ps.rotation[i] += dt * ps.rotationalSpeed[i];
    ++i;
  }
  ps.array_resize(count);
}

// fromIndex limits the step to the tail of the storage: 0 steps every particle, while sub-emission
// passes its first newborn so that older particles are not advanced twice. The end index is read
// again after Integrate because deaths shorten the array.
void ParticleSystem::UpdateStep(size_t fromIndex, float dt) {
  ParticleSystemParticles& ps = m_Particles;
  UpdateModulesPreSimulation(ps, fromIndex, ps.array_size(), dt);
  Integrate(ps, fromIndex, dt);
  size_t to = ps.array_size();
  UpdateModulesPostSimulation(ps, fromIndex, to, dt);
}

// Initialises the particles from fromIndex on, then advances each by the part of the step it has
// already lived, so that one step's particles are spread out instead of starting together. Each
// goes through the same stages as in UpdateStep, but alone and with its own partial dt.
void ParticleSystem::StartParticles(ParticleSystem& system, ParticleSystemParticles& ps,
                                    const ParticleEmissionState& emission,
                                    const Vector3f& emitterVelocity, const Matrix4x4f& matrix,
                                    size_t fromIndex, float dt, float t, int spacedCount) {
  const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
  ParticleSystemState& state = *system.m_State;
  system.m_InitialModule.Start(ro, state, ps, matrix, fromIndex, t);
  if (system.m_ShapeModule.GetEnabled())
    system.m_ShapeModule.Start(ro, state, ps, matrix, fromIndex, t);

  const float normalizedT = t / ro.lengthInSec;
  const float inherit = system.m_InitialModule.inheritVelocity;
  size_t count = ps.array_size();
  for (size_t i = fromIndex; i < count;) {
    const size_t k = i - fromIndex;
    // Share of the step already lived. With an accumulator of 0.5 and an interval of 0.25, the
    // first two spaced particles get 0.125 and 0.375. Particles past spacedCount get 0 and start
    // exactly at the step's end.
    const float offset =
        static_cast<int64_t>(k) < spacedCount
            ? (static_cast<float>(k) + emission.accumulator) * emission.spawnInterval
            : 0.0f;
    const float dtOffset = dt * offset;
    ps.velocity[i] *= system.m_InitialModule.speed.Evaluate(normalizedT, ps.randomValue[i]);
    system.UpdateModulesPreSimulation(ps, i, i + 1, dtOffset);
    ps.velocity[i] += inherit * emitterVelocity;
    // The placement matrix was set before the frame's jobs from the emitter's current position, so
    // a particle born earlier is moved back along the emitter's path. With dt 0.1, offset 0.5, no
    // steps remaining and an emitter speed of 10, it moves back 0.5.
    ps.position[i] -= dt * (offset + static_cast<float>(state.stepsRemaining)) * emitterVelocity;
    ps.lifetime[i] -= dtOffset;
    if (ps.lifetime[i] < 0.0f) {
      KillParticle(ro, state, ps, i, count);
      // Resized at once, unlike in Integrate: the test after the post-simulation modules compares
      // array_size() with count, and a stale tail would hide a collision kill.
      ps.array_resize(count);
      continue;
    }
    ps.position[i] += dtOffset * (ps.velocity[i] + ps.animatedVelocity[i]);
    ps.rotation[i] += dtOffset * ps.rotationalSpeed[i];
    size_t end = i + 1;
    system.UpdateModulesPostSimulation(ps, i, end, dtOffset);
    // A collision may have killed the particle: the one moved into its slot is still new.
    if (ps.array_size() < count) {
      count = ps.array_size();
      continue;
    }
    ++i;
  }
  ps.array_resize(count);
}

// Particles already requested through toEmit are started even when emit is false; emit only
// governs what the emission module adds. Local-space systems start with the identity matrix,
// because their positions are transformed later, when they are read in world space.
void ParticleSystem::EmitForStep(float t0, float t1, float dt, bool emit) {
  ParticleSystemState& s = *m_State;
  int spaced = 0;
  if (emit && m_EmissionModule.GetEnabled())
    s.toEmit += EmissionModule::Emit(s.emissionState, spaced, m_EmissionModule, s.emitterVelocity,
                                     t0, t1, dt, m_ReadOnlyState->lengthInSec);
  if (s.toEmit > 0) {
    const size_t first = AddNewParticles(*this, static_cast<size_t>(s.toEmit));
    Matrix4x4f matrix;
    if (m_ReadOnlyState->useLocalSpace)
      matrix.SetIdentity();
    else
      matrix = s.localToWorld;
    StartParticles(*this, m_Particles, s.emissionState, s.emitterVelocity, matrix, first, dt, t1,
                   spaced);
  }
  s.toEmit = 0;
}

// Uses up accumulatedDt in whole steps and keeps a remainder shorter than one step for the next
// frame. The start delay is taken from the same budget, so no time passes for the system until the
// delay has run out.
void ParticleSystem::FixedStepUpdate(float step) {
  const ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
  ParticleSystemState& s = *m_State;
  ConsumeStartDelay(s.delayT, s.accumulatedDt);
  const float steps = s.accumulatedDt / step;
  // 2147483520 is the largest float below 2^31; larger quotients would overflow the cast to int,
  // so they are capped.
  const int n = steps < 2147483520.0f ? static_cast<int>(steps) : 2147483647;
  while (step <= s.accumulatedDt) {
    const float t0 = s.t;
    s.AdvanceTime(ro, step);
    s.stepsRemaining = n - 1;
    // Reaching the end only stops emission; live particles are still stepped, and PostUpdate ends
    // playback once none are left.
    if (!ro.looping && s.t >= ro.lengthInSec) {
      s.needRestart = true;
      s.stopEmitting = true;
    }
    // Existing particles are stepped before new ones are added. StartParticles already ages
    // newborns within this step, so the other order would advance them twice.
    UpdateStep(0, step);
    EmitForStep(t0, s.t, step, !s.emitOverDistance && !s.stopEmitting);
    const float left = s.accumulatedDt - step;
    // Time so far beyond the step that subtracting it changes nothing is dropped, not spun on.
    s.accumulatedDt = left < s.accumulatedDt ? left : 0.0f;
  }
  s.stepsRemaining = 0;
}

// Rebuilt from 1 on each call by multiplying the scalars of the enabled size modules: a start size
// of 2 and a size curve scalar of 1.5 give 3. ComputeParticleBounds relies on this value, so it
// has to run afterwards.
void ParticleSystem::UpdateMaxSizeAndUV() {
  ParticleSystemState& s = *m_State;
  s.maxParticleSize = 1.0f;
  s.uvTilesX = s.uvTilesY = 1;
  s.maxParticleSize *= m_InitialModule.size.GetScalar();
  if (m_SizeModule->GetEnabled()) s.maxParticleSize *= m_SizeModule->curve.GetScalar();
  if (m_UVModule->GetEnabled()) m_UVModule->CopyTiles(s);
  if (m_SizeBySpeedModule->GetEnabled())
    s.maxParticleSize *= m_SizeBySpeedModule->curve.GetScalar();
}

void ParticleSystem::ComputeParticleBounds() {
  ParticleSystemState& s = *m_State;
  const size_t count = m_Particles.array_size();
  if (count == 0) {
    s.boundsMin = s.boundsMax = Vector3f(0, 0, 0);
    return;
  }
  Vector3f lo = m_Particles.position[0], hi = lo;
  for (size_t i = 1; i < count; ++i) {
    lo = Min(lo, m_Particles.position[i]);
    hi = Max(hi, m_Particles.position[i]);
  }
  // 0.71 times the size is just over half the diagonal of a square with that side, so a quad still
  // fits when rotated. A size of 2 grows the box by 1.42 on each side.
  const float grow = s.maxParticleSize * 1.42f * 0.5f;
  const Vector3f g(grow, grow, grow);
  s.boundsMin = lo - g;
  s.boundsMax = hi + g;
}

// Runs as a job, so it works from what PreUpdate stored in the state. Speed scales the time, and a
// negative speed counts as 0. With too small a step it returns early, leaving the previous bounds
// in place. A system that is not playing still gets its bounds and sort order refreshed.
void ParticleSystem::UpdateSystem(float dt, bool fixedStep) {
  const ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
  ParticleSystemState& s = *m_State;
  const float simDt = dt * std::max(ro.speed, 0.0f);
  const float step = GetStepDeltaTime(simDt, fixedStep);
  if (step < 1e-5f) return;
  if (s.playing) {
    s.accumulatedDt += simDt;
    // Distance emission happens once for the whole frame, before FixedStepUpdate moves s.t;
    // FixedStepUpdate therefore skips emission for such systems.
    if (s.emitOverDistance) {
      float t1 = s.t + s.accumulatedDt;
      t1 = ro.looping ? std::fmod(t1, ro.lengthInSec) : std::min(t1, ro.lengthInSec);
      EmitForStep(s.t, t1, simDt, true);
    }
    FixedStepUpdate(step);
    UpdateMaxSizeAndUV();
  }
  ComputeParticleBounds();
  // Only the age-based modes are sorted here. Sorting by distance needs a matrix, which this job
  // does not have; the other modes ignore it, so a zero one will do.
  if (s.sortMode > 1) {
    Matrix4x4f zero;
    zero.SetZero();
    ParticleSystemRenderer::SortParticles(zero, m_Particles, s.sortMode);
  }
}

void* ParticleSystem::UpdateJob(void* data) {
  auto* system = static_cast<ParticleSystem*>(data);
  system->UpdateSystem(system->m_JobDeltaTime, system->m_JobFixedStep);
  return nullptr;
}

// Gathers on the calling thread what the job needs from other components: transform, renderer
// settings, collision planes and gravity. False means the system is inactive and must not get a
// job.
bool ParticleSystem::PreUpdate(float dt) {
  if (!IsActive()) return false;
  ParticleSystemState& s = *m_State;
  s.emitOverDistance = m_EmissionModule.m_Type == kEmissionTypeDistance;
  Transform* transform = QueryComponent<Transform>();
  Vector3f position(0, 0, 0);
  Quaternionf rotation = Quaternionf();
  if (transform) transform->GetPositionAndRotation(position, rotation);
  s.localToWorld.SetTR(position, rotation);
  // The check on dt also guards the division. Moving 1 unit in 0.5 seconds gives a speed of 2.
  // Local-space particles already follow the emitter, so their emitter velocity is zero.
  if (s.playing && dt > kMinDeltaTime) {
    s.emitterVelocity =
        m_ReadOnlyState->useLocalSpace ? Vector3f(0, 0, 0) : (position - s.oldPosition) / dt;
    s.oldPosition = position;
  }
  if (m_CollisionModule->GetEnabled()) m_CollisionModule->UpdatePlanes(*m_ReadOnlyState, s);
  if (ParticleSystemRenderer* renderer = QueryComponent<ParticleSystemRenderer>()) {
    s.sortMode = renderer->GetSortMode();
    if (renderer->GetRenderMode() == kParticleRenderMesh)
      ParticleSystemRenderer::RequireAxisOfRotation(*this, true);
  }
  if (m_SubModule->GetEnabled() && m_SubModule->HasSubEmitter(kSubEmitterBirth))
    EnsureEmitAccumulator();
  s.gravity = GetParticleGravity();
  return true;
}

// Must run after the sub-emitter commands have been processed, since those can add particles to a
// system that looked finished. Bounds are kept in the particles' own space until here, so
// local-space ones are converted before the renderer gets them.
void ParticleSystem::PostUpdate() {
  ParticleSystemState& s = *m_State;
  if (m_Particles.array_size() == 0 && s.playing && s.stopEmitting) {
    s.playing = false;
    m_ListNode.RemoveFromList();
  }
  ParticleSystemRenderer* renderer = QueryComponent<ParticleSystemRenderer>();
  if (!renderer) return;
  AABB bounds((s.boundsMin + s.boundsMax) * 0.5f, (s.boundsMax - s.boundsMin) * 0.5f);
  if (m_ReadOnlyState->useLocalSpace) bounds = TransformAABBByMatrix(bounds, s.localToWorld);
  renderer->SetWorldAABB(bounds);
}

// Does two jobs: it copies the sub-emitters' settings into this system's state, so the job need
// not read them from other systems, and returns an estimate of the commands the frame may queue.
// stopEmitting keeps the sub-emitters from emitting on their own; their particles come from
// commands.
int64_t ParticleSystem::PrepareSubEmitters(float dt, bool fixedStep) {
  ParticleSystem* subs[3];
  GetSubEmitters(subs);
  if (!m_SubModule->GetEnabled()) return 0;
  ParticleSystemState& s = *m_State;
  int64_t m = 0;
  for (int k = 0; k < kSubEmitterKinds; ++k) {
    if (!subs[k]) continue;
    s.hasSubEmitter[k] = true;
    s.subEmitterEmission[k] = subs[k]->m_EmissionModule;
    subs[k]->m_State->stopEmitting = true;
    subs[k]->m_State->isSubEmitter = true;
    ++m;
  }
  if (ParticleSystem* birth = subs[kSubEmitterBirth]) {
    s.birthSubStartDelay = birth->m_ReadOnlyState->startDelay;
    // A looping birth sub-emitter has no end, so its duration is set beyond any real particle age.
    s.birthSubDuration =
        birth->m_ReadOnlyState->looping ? FLT_MAX : birth->m_ReadOnlyState->lengthInSec;
    s.birthSubStartLifetime = birth->m_InitialModule.lifetime.GetScalar();
  }
  if (m == 0) return 0;

  // Estimate the frame's emissions without touching the system's own state. 64-bit sums: a
  // long span must not wrap into a negative capacity, and the estimate stops growing once it is
  // past the cap.
  const ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
  ParticleEmissionState scratch;
  const float step = GetStepDeltaTime(dt, fixedStep);
  int64_t running = static_cast<int64_t>(m_Particles.array_size());
  int64_t total = 0;
  if (step >= 1e-5f) {
    float time = s.t;
    float left = dt;
    while (left >= step && total + running <= kMaxSubEmitterCommands) {
      left -= step;
      float time1 = time + step;
      float span = step;
      if (ro.looping) {
        time1 = std::fmod(time1, ro.lengthInSec);
      } else {
        time1 = std::min(time1, ro.lengthInSec);
        // At the end of a non-looping system the step is cut short: from 4.75 with a step of 0.5
        // and a length of 5, only 0.25 is left to emit over.
        span = time1 - time;
      }
      int spaced = 0;
      if (m_EmissionModule.GetEnabled())
        running += EmissionModule::Emit(scratch, spaced, m_EmissionModule, s.emitterVelocity, time,
                                        time1, span, ro.lengthInSec);
      total += running;
      time = time1;
    }
  }
  // Deaths are not subtracted from running. With 10 live particles, two steps emitting 3 each and
  // one sub-emitter, running goes 13, 16 and total 13, 29, giving 29 + 16 + 5 = 50.
  return std::max<int64_t>(m * (total + running + 5), 0);
}

// Puts a finished sub-emitter back on the active list so its new particles are simulated.
// stopEmitting stays set, so PostUpdate retires it again once they are gone. A system paused by
// Simulate has needRestart cleared and is left alone.
void ParticleSystem::WakeForSubEmission() {
  ParticleSystemState& s = *m_State;
  if (!s.playing && s.needRestart) {
    s.playing = true;
    s.stopEmitting = true;
    AddToActiveList();
  }
}

// Turns the queued commands into particles of the sub-emitters. It writes into other systems'
// storage, so it may only run once all jobs of the frame are done.
void ParticleSystem::ProcessSubEmitterCommands(bool fixedStep) {
  ParticleSystem* subs[3];
  GetSubEmitters(subs);
  ParticleSystemState& s = *m_State;
  for (int c = 0; c < s.subEmitterCommandCount; ++c) {
    const SubEmitterCommand& command = s.subEmitterCommands[c];
    if (command.subEmitterIndex < 0 || command.subEmitterIndex >= kSubEmitterKinds) continue;
    ParticleSystem* sub = subs[command.subEmitterIndex];
    if (!sub || command.particleCount <= 0) continue;

    const Vector3f d = NormalizeSafe(command.velocity);
    const float az = std::fabs(d.z);
    // Blends the up vector by direction: a velocity along z uses y as up, and one along x or y
    // uses z. If no rotation can be built, the identity is used.
    const Vector3f up = az * Vector3f(0, 1, 0) + (1.0f - az) * Vector3f(0, 0, 1);
    Quaternionf q = Quaternionf();
    if (SqrMagnitude(d) > 0.0f && !LookRotationToQuaternion(d, up, &q)) q = Quaternionf();
    Matrix4x4f matrix;
    matrix.SetTR(command.position, q);
    Vector3f velocity = command.velocity;
    // Commands are in world space, so for a local-space sub-emitter both the placement and the
    // velocity go through the inverse of its matrix.
    if (sub->m_ReadOnlyState->useLocalSpace) {
      Matrix4x4f inverse;
      InvertAffineMatrix4x4(sub->m_State->localToWorld, inverse);
      Matrix4x4f local = inverse;
      local *= matrix;
      matrix = local;
      velocity = inverse.MultiplyVector3(velocity);
    }
    const float step = GetStepDeltaTime(command.age, fixedStep);
    float time = command.time;
    if (sub->m_ReadOnlyState->looping) time = std::fmod(time, sub->m_ReadOnlyState->lengthInSec);
    const size_t first = AddNewParticles(*sub, static_cast<size_t>(command.particleCount));
    ParticleEmissionState emission;
    emission.spawnInterval = command.spawnInterval;
    emission.accumulator = command.accumulator;
    StartParticles(*sub, sub->m_Particles, emission, velocity, matrix, first, command.deltaTime,
                   time, command.spacedCount);
    if (first == 0) sub->WakeForSubEmission();
    // Replays the rest of the frame for the newborns only: an age of 0.75 with a fixed step of
    // 0.25 takes three steps. The guard is essential, because an age of 0 can give a step of 0,
    // and the loop would then never end.
    if (step > 1e-4f) {
      float age = command.age;
      while (age >= step) {
        age -= step;
        sub->UpdateStep(first, step);
      }
    }
  }
  s.subEmitterCommandCount = 0;
}

// Works in phases that must keep their order: size the command queues, run one job per active
// system, wait, apply the commands, then finish each system. Below the minimum dt nothing is
// simulated and only placement and bounds are refreshed.
void ParticleSystem::Update(ParticleSystem* const* systems, size_t count, float dt,
                            bool fixedStep) {
  if (dt < kMinDeltaTime) {
    for (size_t i = 0; i < count; ++i)
      if (systems[i]->PreUpdate(dt)) systems[i]->PostUpdate();
    return;
  }

  std::vector<int32_t> capacities(count);
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    const int64_t n =
        std::min<int64_t>(systems[i]->PrepareSubEmitters(dt, fixedStep), kMaxSubEmitterCommands);
    capacities[i] = static_cast<int32_t>(n);
    total += static_cast<size_t>(n);
  }
  // One buffer shared by all systems, each writing only to its own slice, so the jobs need no
  // lock. Capacities of 50, 0 and 20 give offsets 0, 50 and 50. It must not be resized once the
  // slices are handed out.
  dynamic_array<SubEmitterCommand> commands(kMemGeometryTemp);
  commands.resize_initialized(total, SubEmitterCommand());

  JobScheduler* scheduler = GetJobScheduler();
  const JobScheduler::JobGroupID group = scheduler ? scheduler->BeginGroup(0) : -1;
  size_t offset = 0;
  for (size_t i = 0; i < count; ++i) {
    ParticleSystem& system = *systems[i];
    ParticleSystemState& s = *system.m_State;
    s.subEmitterCommands = commands.data() + offset;
    s.subEmitterCommandCount = 0;
    s.subEmitterCommandCapacity = capacities[i];
    offset += static_cast<size_t>(capacities[i]);
    if (!system.PreUpdate(dt)) continue;
    system.m_JobDeltaTime = dt;
    system.m_JobFixedStep = fixedStep;
    if (group >= 0)
      scheduler->SubmitJob(group, &UpdateJob, &system);
    else
      UpdateJob(&system);
  }
  if (group >= 0) scheduler->WaitForGroup(group);

  for (size_t i = 0; i < count; ++i) {
    ParticleSystem& system = *systems[i];
    if (system.m_State->subEmitterCommandCount > 0) system.ProcessSubEmitterCommands(fixedStep);
    system.m_State->ClearSubEmitterData();
  }

  // Systems may leave the list while it is walked.
  std::vector<ParticleSystem*> detached(systems, systems + count);
  for (ParticleSystem* system : detached) system->PostUpdate();
}

// Takes a snapshot of the active list, because Update can add and remove nodes. A sub-emitter
// woken during the frame is not in the snapshot and gets its first regular update in the next one.
void ParticleSystem::UpdateAll() {
  TimeManager* time = GetTimeManagerPtr();
  const float dt = time ? time->GetDeltaTime() : 0.0f;
  if (dt < kMinDeltaTime) return;
  std::vector<ParticleSystem*> systems;
  for (ListNode<ParticleSystem>& node : GetActiveSystems()) systems.push_back(node.GetData());
  Update(systems.data(), systems.size(), dt, false);
}

void ParticleSystem::Prewarm() {
  if (m_ReadOnlyState->prewarm && m_ReadOnlyState->looping) Simulate(0.0f);
}

// Simulates only the stretch that still affects time t, in fixed steps, and leaves the system
// paused. A negative span means a non-looping system has already finished, so nothing is run.
void ParticleSystem::Simulate(float t) {
  ParticleSystemState& s = *m_State;
  if (!s.playing) Play(false);
  ConsumeStartDelay(s.delayT, t);
  const float span = CalculatePrewarmTime(t);
  if (span >= 0.0f) {
    ParticleSystem* self = this;
    Update(&self, 1, span, true);
  }
  s.playing = false;
  s.needRestart = false;
}

float ParticleSystem::GetMaxSubEmitterLifetime(ParticleSystem& system, float base) {
  ParticleSystem* path[kMaxSubEmitterDepth];
  return MaxSubEmitterLifetime(system, base, path, 0);
}

// Returns how long to simulate and sets s.t and the emission accumulator to match the start of
// that stretch. Only particles born within the longest lifetime before t can still be alive, so
// earlier time is skipped: with t 12, lifetime 3, length 5 and no step remainder, it starts at 9,
// sets s.t to 4 and returns 3.
float ParticleSystem::CalculatePrewarmTime(float t) {
  const ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
  ParticleSystemState& s = *m_State;
  const float L = ro.lengthInSec;
  const float life = m_InitialModule.lifetime.GetScalar();
  const float step = FixedDeltaTime();
  if (!ro.looping && life + L < t) return -1.0f;
  const float sub = m_SubModule->GetEnabled() ? GetMaxSubEmitterLifetime(*this, life) : 0.0f;
  // Prewarm runs in one frame: bound the fixed steps it takes.
  const float maxLife = std::min(std::max(sub, life), step * kMaxPrewarmSteps);
  const float phase = step > 0.0f ? std::fmod(t, step) : 0.0f;
  float start = t - maxLife - phase;
  float span = maxLife + phase;
  // Without prewarm nothing exists before time 0, so the stretch is cut there: t 1 with a lifetime
  // of 3 simulates 1 second, not 3.
  if (!ro.prewarm) {
    start = std::max(start, 0.0f);
    span = std::min(t, span);
  }
  const float sign = start >= 0.0f ? 1.0f : -1.0f;
  const float a = std::fabs(start);
  // Maps a start before zero into the previous loop: -3 with a length of 5 becomes 2. A start of
  // -5 becomes 5, which the fmod for s.t turns into 0.
  if (start < 0.0f) start = std::fmod(start, L) + L;
  const float end = a + start;
  s.t = std::fmod(start, L);

  ParticleEmissionState scratch;
  // Only the emission state is run over the skipped time, on a scratch copy and without creating
  // particles. The iteration limit bounds the cost for a large t.
  if (step > 0.0f && m_EmissionModule.GetEnabled()) {
    float cursor = start;
    for (int i = 0; cursor + 1e-4f < end && i < 100 * kMaxPrewarmSteps; ++i) {
      int spaced = 0;
      EmissionModule::Emit(scratch, spaced, m_EmissionModule, Vector3f(0, 0, 0),
                           std::fmod(cursor, L), std::fmod(cursor + step, L), step, L);
      cursor += step;
    }
  }
  s.emissionState.accumulator =
      (sign > 0.0f ? scratch.accumulator : 1.0f - scratch.accumulator) + 1e-4f;
  return span;
}
