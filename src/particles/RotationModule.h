// The rotation modules: RotationModule (rotation speed over lifetime) and RotationBySpeedModule
// (rotation speed by particle speed), both added anew to rotationalSpeed every step.
#pragma once

#include "math/Vector2f.h"
#include "particles/MinMaxCurve.h"
#include "particles/ParticleSystemModule.h"

struct ParticleSystemParticles;

// The curve gives a rotation speed, not an angle, read at the particle's normalised age; turning
// the particle by it is left to other code.
class RotationModule : public ParticleSystemModule {
 public:
  RotationModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "RotationModule"; }
  static const char* GetTypeString() { return "RotationModule"; }
  // Covers fromIndex up to but not including toIndex. Calling it twice on the same particles adds
  // the speed twice.
  void Update(ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const;

  MinMaxCurve curve;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
  }
};

// Works like RotationModule, but reads the curve at the particle's speed within range, clamped to
// the ends.
class RotationBySpeedModule : public ParticleSystemModule {
 public:
  RotationBySpeedModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "RotationBySpeedModule"; }
  static const char* GetTypeString() { return "RotationBySpeedModule"; }
  void CheckConsistency() override;
  void Update(ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const;

  MinMaxCurve curve;
  // Speeds mapped to the curve's start (x) and end (y); y must be above x before Update runs.
  Vector2f range{0.0f, 1.0f};

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(range, "range");
  }
};

// clamp(speed / (hi − lo) − lo / (hi − lo), 0, 1).
float SpeedRangeTime(float speed, const Vector2f& range);
