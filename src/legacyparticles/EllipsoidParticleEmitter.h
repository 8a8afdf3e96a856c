// EllipsoidParticleEmitter (class 15): the legacy emitter that spawns particles inside an
// ellipsoid shell around its scene object, with a reproducible order of random draws.
#pragma once

#include "legacyparticles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter {
  DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter, 15)
 public:
  EllipsoidParticleEmitter(MemoryLabel label, ObjectCreationMode mode);

  Vector3f m_Ellipsoid{1.0f, 1.0f, 1.0f};  // half-extents
  float m_MinEmitterRange = 0.0f;          // inner fraction where nothing spawns

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 2048);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
  }

 protected:
  void InitParticles(ParticleArray& particles, const Vector3f& baseVelocity,
                     const Matrix3x3f& rotation, size_t firstIndex) override;
};
