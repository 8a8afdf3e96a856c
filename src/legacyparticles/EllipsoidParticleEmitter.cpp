/*
 * Fills in the particles from firstIndex to the end of the array and leaves earlier ones alone.
 * Each gets a lifetime, a place in a scaled and rotated shell, a velocity built from base, random
 * and tangential parts, then spin, colour and size. The draws share one generator, so adding,
 * dropping or reordering one changes the particles that follow.
 */
#include "legacyparticles/EllipsoidParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "math/FloatMath.h"
#include "math/Rand.h"

IMPLEMENT_OBJECT_CLASS(EllipsoidParticleEmitter, false)

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemoryLabel label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode) {}

void EllipsoidParticleEmitter::InitParticles(ParticleArray& particles, const Vector3f& baseVelocity,
                                             const Matrix3x3f& rotation, size_t firstIndex) {
  // The shared set-up generator (seed 3); the draws below keep one fixed order per particle.
  Rand& g = GetSharedRand(2);
  const float dt = m_DeltaTime;
  const float twoPi = 2.0f * static_cast<float>(M_PI);
  const Vector3f emitterStep = m_EmitterPosition - m_PreviousEmitterPosition;
  ParticleEmitterInfo& info = GetInfo();
  for (size_t i = firstIndex; i < particles.size(); ++i) {
    Particle& p = particles[i];
    p.startEnergy = std::clamp(RangedRandom(g, m_MinEnergy, m_MaxEnergy), 0.0f, 1e20f);
    // The added dt offsets the first ageing step: with startEnergy 0 and the same dt, the animator
    // leaves about 0.001, still above zero.
    p.energy = p.startEnergy + dt + 0.001f;

    p.position = m_PreviousEmitterPosition + RangedRandom(g, 0.0f, dt) * baseVelocity;
    p.position += emitterStep * g.GetFloat();

    const Vector3f direction = RandomUnitVector(g);
    // The cube root spreads points evenly by volume, so the minimum is a volume fraction: 0.125
    // leaves the inner half of the radius empty.
    const float range = std::cbrt(RangedRandom(g, m_MinEmitterRange, 1.0f));
    const Vector3f shape = Scale(direction, m_Ellipsoid) * range;
    p.position += rotation.MultiplyVector3(shape);

    const Vector3f unit = RandomUnitVector(g);
    const Vector3f inside = unit * std::cbrt(g.GetFloat());
    p.velocity = baseVelocity + rotation.MultiplyVector3(Scale(inside, m_RndVelocity));

    p.rotation = m_RndRotation ? RangedRandom(g, 0.0f, twoPi) : 0.0f;
    p.angularVelocity =
        (m_AngularVelocity + RangedRandom(g, -m_RndAngularVelocity, m_RndAngularVelocity)) /
        360.0f * twoPi;

    // Horizontal and at right angles to the offset, since z*x - x*z is 0.
    const Vector3f a = NormalizeSafe(Vector3f(shape.z, 0.0f, -shape.x));
    const Vector3f b = NormalizeSafe(Vector3f(shape.x, 0.0f, -shape.y));
    const Vector3f c = NormalizeSafe(shape);
    p.velocity += rotation.MultiplyVector3(m_TangentVelocity.x * a) +
                  rotation.MultiplyVector3(m_TangentVelocity.y * b) +
                  rotation.MultiplyVector3(m_TangentVelocity.z * c);

    p.color = ColorRGBA32(255, 255, 255, 255);
    p.size = RangedRandom(g, m_MinSize, m_MaxSize);
    info.aabb.Encapsulate(p.position);
  }
}
