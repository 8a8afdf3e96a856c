/*
 * Adds to the rotation speed of a range of particles from a curve, read by age in one module and
 * by speed in the other. Both use +=, so their contributions sum with each other and with whatever
 * rotationalSpeed held before. Each Update tests once whether the curve is optimised and then runs
 * a loop built for that path. SpeedRangeTime also serves the colour and size by-speed modules.
 */
#include "particles/RotationModule.h"

#include <algorithm>

#include "particles/ParticleSystemParticles.h"

namespace {

template <bool Polynomial>
float EvaluateRotationPath(const MinMaxCurve& c, float t, float r) {
  return Polynomial ? c.EvaluatePolynomials(t, r) : c.EvaluateCurves(t, r);
}

template <bool Polynomial>
void AddOverLifetime(const MinMaxCurve& c, ParticleSystemParticles& ps, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    const float t = NormalizedAge(ps.startLifetime[i], ps.lifetime[i]);
    ps.rotationalSpeed[i] += EvaluateRotationPath<Polynomial>(c, t, ps.randomValue[i]);
  }
}

template <bool Polynomial>
void AddBySpeed(const MinMaxCurve& c, const Vector2f& range, ParticleSystemParticles& ps,
                size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    // Animated velocity counts towards the speed, just as it does in the render-time modules.
    const float speed = Magnitude(ps.velocity[i] + ps.animatedVelocity[i]);
    ps.rotationalSpeed[i] +=
        EvaluateRotationPath<Polynomial>(c, SpeedRangeTime(speed, range), ps.randomValue[i]);
  }
}

}  // namespace

// Range (2, 6) and speed 3 give scale 0.25 and 0.75 - 0.5 = 0.25. The ends must differ, which the
// owning modules see to in CheckConsistency.
float SpeedRangeTime(float speed, const Vector2f& range) {
  const float scale = 1.0f / (range.y - range.x);
  return ClampFloat(speed * scale - range.x * scale, 0.0f, 1.0f);
}

void RotationModule::Update(ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const {
  if (curve.IsOptimized())
    AddOverLifetime<true>(curve, ps, fromIndex, toIndex);
  else
    AddOverLifetime<false>(curve, ps, fromIndex, toIndex);
}

// Here the high end gives way, unlike in the colour and size modules: (5, 2) becomes (5, 5.001).
void RotationBySpeedModule::CheckConsistency() { range.y = std::max(range.y, range.x + 0.001f); }

void RotationBySpeedModule::Update(ParticleSystemParticles& ps, size_t fromIndex,
                                   size_t toIndex) const {
  if (curve.IsOptimized())
    AddBySpeed<true>(curve, range, ps, fromIndex, toIndex);
  else
    AddBySpeed<false>(curve, range, ps, fromIndex, toIndex);
}
