// EmissionModule: turns system time (or the distance the emitter moves) into particle counts,
// with up to four bursts at fixed times.
#pragma once

#include "math/Vector3f.h"
#include "particles/MinMaxCurve.h"
#include "particles/ParticleSystemModule.h"

// The emission's running state: the spacing of this step's rate particles and the fraction of a
// particle carried to the next step.
struct ParticleEmissionState {
  float spawnInterval = 0.0f;
  float accumulator = 0.0f;
};

enum EmissionType { kEmissionTypeTime = 0, kEmissionTypeDistance = 1 };

class EmissionModule : public ParticleSystemModule {
 public:
  static constexpr int kMaxBursts = 4;

  EmissionModule();
  const char* GetName() const override { return "EmissionModule"; }
  static const char* GetTypeString() { return "EmissionModule"; }
  void CheckConsistency() override;

  // Particles to start for the span [t0, t1] (t1 < t0 after a loop wrap); rateCount receives
  // the rate particles (spread over the step), the result adds the bursts.
  static int Emit(ParticleEmissionState& state, int& rateCount, const EmissionModule& settings,
                  const Vector3f& emitterVelocity, float t0, float t1, float dt, float duration);

  // The bursts in use: the stored count, at most four.
  int GetBurstCount() const { return m_BurstCount < kMaxBursts ? m_BurstCount : kMaxBursts; }

  int m_Type = kEmissionTypeTime;
  MinMaxCurve rate;
  uint16_t burstParticleCount[kMaxBursts] = {30, 30, 30, 30};
  float burstTime[kMaxBursts] = {0, 0, 0, 0};
  uint8_t m_BurstCount = 0;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(rate, "rate");
    static const char* const kCounts[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kTimes[kMaxBursts] = {"time0", "time1", "time2", "time3"};
    for (int i = 0; i < kMaxBursts; ++i) transfer.Transfer(burstParticleCount[i], kCounts[i]);
    for (int i = 0; i < kMaxBursts; ++i) transfer.Transfer(burstTime[i], kTimes[i]);
    transfer.Transfer(m_BurstCount, "m_BurstCount");
    transfer.Align();
  }
};
