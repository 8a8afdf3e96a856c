// The per-step velocity modules: VelocityModule (velocity over lifetime, added anew each step),
// ForceModule (acceleration over lifetime) and ClampVelocityModule (speed limit with damping).
#pragma once

#include "particles/MinMaxCurve.h"
#include "particles/ParticleSystemModule.h"

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class VelocityModule : public ParticleSystemModule {
 public:
  VelocityModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "VelocityModule"; }
  static const char* GetTypeString() { return "VelocityModule"; }
  void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& state,
              ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const;

  // One curve per axis, each evaluated with its own random value, so the axes vary independently.
  MinMaxCurve x, y, z;
  bool inWorldSpace = false;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    // The order of these calls is the order of the serialized fields; Align follows the bool so
    // that later data starts aligned.
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
  }
};

class ForceModule : public ParticleSystemModule {
 public:
  ForceModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "ForceModule"; }
  static const char* GetTypeString() { return "ForceModule"; }
  // Not const, unlike VelocityModule's: drawing per-frame random numbers advances m_Random.
  void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& state,
              ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt);

  MinMaxCurve x, y, z;
  bool inWorldSpace = false;
  // When set, each particle gets new random values on every Update; when clear, they come from its
  // stored randomValue and stay the same.
  bool randomizePerFrame = false;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    transfer.Align();
  }

 private:
  // Starts from 0 in each module and is not serialized.
  Rand m_Random{0};
};

// |v| moved towards limit by the share dampen of the excess, with the sign of v (0 positive).
float DampenTowardsLimit(float v, float limit, float dampen);

class ClampVelocityModule : public ParticleSystemModule {
 public:
  ClampVelocityModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "ClampVelocityModule"; }
  static const char* GetTypeString() { return "ClampVelocityModule"; }
  void CheckConsistency() override;
  void Update(ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const;

  // Update reads x, y and z only with separateAxis set and magnitude only without it, but
  // CheckConsistency and Transfer handle the four alike.
  MinMaxCurve x, y, z, magnitude;
  bool separateAxis = false;
  // Share of the excess removed per Update, from 0 to 1. It is not scaled by the time step: at 0.5
  // an excess of 8 becomes 4, then 2, so more steps per second slow particles sooner.
  float dampen = 1.0f;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(magnitude, "magnitude");
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Align();
    // Comes after Align because the bool before it would leave the float unaligned.
    transfer.Transfer(dampen, "dampen");
  }
};
