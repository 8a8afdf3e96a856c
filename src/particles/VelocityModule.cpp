/*
 * Adds velocity and acceleration from curves to a range of particles and limits their speed,
 * reading each curve at the particle's normalized age. A particle's stored randomValue selects its
 * place between curve bounds, so it keeps its own variation from step to step unless fresh draws
 * are asked for. VelocityModule writes animatedVelocity and ForceModule writes velocity.
 * ClampVelocityModule limits the sum of the two but stores the result in velocity alone, so it
 * must run after the others to count what they added.
 */
#include "particles/VelocityModule.h"

#include <algorithm>
#include <cmath>

#include "particles/ParticleSystemParticles.h"
#include "particles/ParticleSystemState.h"

namespace {

Vector3f EvaluateAxes(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, float t,
                      const AxisRandomValues& r) {
  return Vector3f(x.Evaluate(t, r.x), y.Evaluate(t, r.y), z.Evaluate(t, r.z));
}

}  // namespace

void VelocityModule::Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& state,
                            ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const {
  Matrix4x4f m;
  // m is read only when this returns true; otherwise the curve values are used as they come.
  const bool transform = GetModuleTransform(m, !ro.useLocalSpace, inWorldSpace, state.localToWorld);
  for (size_t i = fromIndex; i < toIndex; ++i) {
    const AxisRandomValues r = GetAxisRandomValues(ps.randomValue[i]);
    const float t = NormalizedAge(ps.startLifetime[i], ps.lifetime[i]);
    Vector3f v = EvaluateAxes(x, y, z, t, r);
    if (transform) v = m.MultiplyVector3(v);
    ps.animatedVelocity[i] += v;
  }
}

void ForceModule::Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& state,
                         ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt) {
  Matrix4x4f m;
  const bool transform = GetModuleTransform(m, !ro.useLocalSpace, inWorldSpace, state.localToWorld);
  for (size_t i = fromIndex; i < toIndex; ++i) {
    AxisRandomValues r;
    if (randomizePerFrame) {
      // Three draws per particle in the order x, y, z: the sequence each particle gets depends on
      // the range and on earlier calls.
      r.x = ParticleRandomFromInt(m_Random.Get());
      r.y = ParticleRandomFromInt(m_Random.Get());
      r.z = ParticleRandomFromInt(m_Random.Get());
    } else {
      r = GetAxisRandomValues(ps.randomValue[i]);
    }
    const float t = NormalizedAge(ps.startLifetime[i], ps.lifetime[i]);
    Vector3f f = EvaluateAxes(x, y, z, t, r);
    if (transform) f = m.MultiplyVector3(f);
    ps.velocity[i] += dt * f;
  }
}

float DampenTowardsLimit(float v, float limit, float dampen) {
  float s = std::fabs(v);
  // With v = -10, limit = 4 and dampen = 0.25, s becomes 4 + 6 * 0.75 = 8.5 and the result is
  // -8.5.
  if (limit < s) s = limit + (s - limit) * (1.0f - dampen);
  return v < 0.0f ? -s : s;
}

void ClampVelocityModule::CheckConsistency() {
  dampen = ClampFloat(dampen, 0.0f, 1.0f);
  // A negative limit would turn the motion round: v = 5, limit = -2 and dampen = 1 would give -2.
  for (MinMaxCurve* c : {&x, &y, &z, &magnitude}) c->SetScalar(std::max(c->GetScalar(), 0.0f));
}

void ClampVelocityModule::Update(ParticleSystemParticles& ps, size_t fromIndex,
                                 size_t toIndex) const {
  if (separateAxis) {
    for (size_t i = fromIndex; i < toIndex; ++i) {
      const AxisRandomValues r = GetAxisRandomValues(ps.randomValue[i]);
      const float t = NormalizedAge(ps.startLifetime[i], ps.lifetime[i]);
      const Vector3f limit = EvaluateAxes(x, y, z, t, r);
      Vector3f& v = ps.velocity[i];
      const Vector3f& a = ps.animatedVelocity[i];
      // Taking a.x off again makes velocity plus animatedVelocity meet the limit: 3 + 4 limited to
      // 5 stores 1.
      v.x = DampenTowardsLimit(v.x + a.x, limit.x, dampen) - a.x;
      v.y = DampenTowardsLimit(v.y + a.y, limit.y, dampen) - a.y;
      v.z = DampenTowardsLimit(v.z + a.z, limit.z, dampen) - a.z;
    }
    return;
  }
  const bool polynomial = magnitude.IsOptimized();
  for (size_t i = fromIndex; i < toIndex; ++i) {
    const float r = ps.randomValue[i];
    const float t = NormalizedAge(ps.startLifetime[i], ps.lifetime[i]);
    const float limit =
        polynomial ? magnitude.EvaluatePolynomials(t, r) : magnitude.EvaluateCurves(t, r);
    const Vector3f total = ps.velocity[i] + ps.animatedVelocity[i];
    const float speed = DampenTowardsLimit(Magnitude(total), limit, dampen);
    ps.velocity[i] = NormalizeSafe(total) * speed - ps.animatedVelocity[i];
  }
}
