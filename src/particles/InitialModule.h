// InitialModule: the start values of every new particle (lifetime, speed, colour, size,
// rotation, random value, direction), gravity on every step, and the system's capacity.
#pragma once

#include "math/Matrix4x4f.h"
#include "particles/MinMaxCurve.h"
#include "particles/MinMaxGradient.h"
#include "particles/ParticleSystemModule.h"

struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// The physics gravity the particles fall by; the physics area installs its own.
typedef Vector3f (*ParticleGravitySource)();
void SetParticleGravitySource(ParticleGravitySource source);
Vector3f GetParticleGravity();

class InitialModule : public ParticleSystemModule {
 public:
  InitialModule();
  const char* GetName() const override { return "InitialModule"; }
  static const char* GetTypeString() { return "InitialModule"; }
  void CheckConsistency() override;

  // Seeds the generator from the system's seed, or from this kind's counter when it is 0.
  void AwakeFromLoad(const ParticleSystemReadOnlyState& ro);
  void Start(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& state,
             ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex, float t);
  void ApplyGravity(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& state,
                    ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt) const;

  Rand& GetRandom() { return m_Random; }

  MinMaxCurve lifetime;
  MinMaxCurve speed;
  MinMaxGradient color;
  MinMaxCurve size;
  MinMaxCurve rotation;
  float gravityModifier = 0.0f;
  float inheritVelocity = 0.0f;
  int maxNumParticles = 1000;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(lifetime, "startLifetime");
    transfer.Transfer(speed, "startSpeed");
    transfer.Transfer(color, "startColor");
    transfer.Transfer(size, "startSize");
    transfer.Transfer(rotation, "startRotation");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(inheritVelocity, "inheritVelocity");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
  }

 private:
  Rand m_Random{0};
};

// The process-wide seed counters of the spawn modules (start at 4919, pre-incremented).
uint32_t NextInitialModuleSeed();
uint32_t NextShapeModuleSeed();
