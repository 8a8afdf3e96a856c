/*
 * Converts a span of system time, or the distance travelled, into a whole number of particles to
 * start. Emit integrates the rate, carries the fraction in the caller's ParticleEmissionState and
 * adds the bursts whose time falls in the span, so the same state must be passed from step to
 * step.
 */
#include "particles/EmissionModule.h"

#include <algorithm>

EmissionModule::EmissionModule() : ParticleSystemModule(true) {}

void EmissionModule::CheckConsistency() {
  rate.SetScalar(ClampFinite(rate.GetScalar(), 0.0f, kMaxStoredParticleValue));
  // Stored data may declare more bursts than the four the arrays hold.
  if (m_BurstCount > kMaxBursts) m_BurstCount = kMaxBursts;
  if (m_BurstCount < 0) m_BurstCount = 0;
  for (int i = 0; i < m_BurstCount; ++i)
    burstTime[i] = ClampFinite(burstTime[i], 0.0f, kMaxStoredParticleValue);
}

namespace {

float RateAt(const EmissionModule& e, float time, float duration) {
  return std::max(e.rate.Evaluate(time / duration, 1.0f), 0.0f);
}

// The span is half-open, so a burst on the border of two adjoining steps fires once, in the later
// one.
int CountBursts(const EmissionModule& e, float from, float to) {
  int n = 0;
  for (int i = 0; i < e.GetBurstCount(); ++i)
    if (e.burstTime[i] >= from && e.burstTime[i] < to) n += e.burstParticleCount[i];
  return n;
}

}  // namespace

int EmissionModule::Emit(ParticleEmissionState& state, int& rateCount,
                         const EmissionModule& settings, const Vector3f& emitterVelocity, float t0,
                         float t1, float dt, float duration) {
  float n;
  const bool timeType = settings.m_Type == kEmissionTypeTime;
  if (!timeType) {
    // dt times speed is the distance moved, which makes the rate particles per unit of length.
    n = dt * RateAt(settings, t1, duration) * Magnitude(emitterVelocity);
  } else {
    t0 = std::max(t0, 0.0f);
    t1 = std::max(t1, 0.0f);
    // After a wrap from 4.9 to 0.1 with duration 5, 0.1 s is charged at the rate for t1 and 0.1 s
    // at the curve's end rate.
    if (t0 > t1)
      n = t1 * RateAt(settings, t1, duration) +
          (duration - t0) * std::max(settings.rate.Evaluate(1.0f, 1.0f), 0.0f);
    else
      n = (t1 - t0) * RateAt(settings, t1, duration);
  }
  // No step emits more than a system can hold: the rest would be lost anyway (and would not
  // fit an int).
  n = ClampFinite(n, 0.0f, static_cast<float>(kMaxStoredParticleCapacity));
  state.spawnInterval = n >= 1e-4f ? 1.0f / n : 1.0f;
  state.accumulator =
      ClampFinite(state.accumulator + n, 0.0f, static_cast<float>(kMaxStoredParticleCapacity));
  // A carried 0.7 plus 0.6 gives 1.3: one particle now, 0.3 kept.
  int count = static_cast<int>(state.accumulator);
  state.accumulator -= static_cast<float>(count);
  rateCount = count;

  int bursts = 0;
  if (timeType) {
    // The small margin lets a burst set exactly at the duration fire before the loop restarts.
    if (t0 > t1)
      bursts = CountBursts(settings, 0.0f, t1) + CountBursts(settings, t0, duration + 1e-4f);
    else
      bursts = CountBursts(settings, t0, t1);
  }
  return count + bursts;
}
