/*
 * Steps an emitter's particle array in place by one frame and rebuilds the bounds and largest size
 * in the shared info record. Factors that are the same for the whole array are worked out once
 * before the loop, which then ages, colours, pushes and moves each survivor. An empty array skips
 * all that and only checks whether the scene object is due for destruction.
 */
#include "legacyparticles/ParticleAnimator.h"

#include <algorithm>
#include <cmath>

#include "graphics/Transform.h"
#include "math/Rand.h"
#include "scene/GameObjectUtility.h"

IMPLEMENT_OBJECT_CLASS(ParticleAnimator, false)

ParticleAnimator::ParticleAnimator(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode),
      m_ColorAnimation{ColorRGBA32(255, 255, 255, 10), ColorRGBA32(255, 255, 255, 180),
                       ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 180),
                       ColorRGBA32(255, 255, 255, 10)} {}

// State 2 is enough by itself, even while the emitter still emits; state 1 also needs an emission
// that has ended.
bool ParticleAnimator::IsAutodestructPending(const ParticleEmitterInfo& info) const {
  return m_Autodestruct != 0 && (m_Autodestruct == 2 || (info.hasEmitted && !info.isEmitting));
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf out[kColorKeys]) const {
  for (int i = 0; i < kColorKeys; ++i) out[i] = ColorRGBAf(m_ColorAnimation[i]);
}

// Both checks come before the first write, so a rejected array leaves the old keys intact.
const char* ParticleAnimator::SetColorAnimation(const ColorRGBAf* colors, int count) {
  if (colors == nullptr) return "(null)";
  if (count != kColorKeys) return " Array needs to contain exactly 5 Colors for colorAnimation.";
  auto toByte = [](float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  for (int i = 0; i < kColorKeys; ++i)
    m_ColorAnimation[i] = ColorRGBA32(toByte(colors[i].r), toByte(colors[i].g), toByte(colors[i].b),
                                      toByte(colors[i].a));
  return nullptr;
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, ParticleEmitterInfo& info,
                                      float deltaTime) {
  if (particles.empty()) {
    if (IsAutodestructPending(info))
      if (Korva::GameObject* gameObject = GetGameObjectPtr())
        DestroyObjectDelayed(gameObject, -100.0f);
    return;
  }
  // Arming comes before the stop check, so a stopped animator still notes that particles existed.
  if (m_Autodestruct == 1) m_Autodestruct = 2;
  if (m_StopSimulation) return;
  info.EmptyBounds();

  const float dt = deltaTime;
  Transform* transform = QueryComponent<Transform>();
  Vector3f omega;
  // Both axes are brought into the particles' own space, because omega is crossed with their
  // velocity below.
  if (info.useWorldSpace)
    omega = m_WorldRotationAxis + (transform != nullptr
                                       ? transform->TransformDirection(m_LocalRotationAxis)
                                       : m_LocalRotationAxis);
  else
    omega = m_LocalRotationAxis + (transform != nullptr
                                       ? transform->InverseTransformDirection(m_WorldRotationAxis)
                                       : m_WorldRotationAxis);
  omega *= dt;
  // A power of dt makes the decay independent of frame rate: damping 0.25 halves the velocity over
  // 0.5 s, in one step or two.
  const float damping = std::pow(m_Damping, dt);
  const float growth = std::pow(1.0f + m_SizeGrow, dt);
  const Vector3f randomExtent = m_RndForce * dt;
  const Vector3f impulse = m_Force * dt;
  // The keys from death to birth, so that a higher remaining energy picks a later key.
  const ColorRGBA32 keys[kColorKeys] = {m_ColorAnimation[4], m_ColorAnimation[3],
                                        m_ColorAnimation[2], m_ColorAnimation[1],
                                        m_ColorAnimation[0]};
  Rand& random = GetSharedRand(1);  // the animator's generator (seed 2)

  for (size_t i = 0; i < particles.size();) {
    Particle& p = particles[i];
    p.energy -= dt;
    if (p.energy <= 0.0f) {
      // The last particle fills the gap and i stays put, so that one is aged next; array order is
      // not kept.
      p = particles.back();
      particles.pop_back();
      continue;
    }
    if (m_DoesAnimateColor) {
      // The cap keeps k at 3 or less, so keys[k + 1] stays in range even when energy exceeds
      // startEnergy, as at birth. With energy 1.25 of 2, t is 2.5, k is 2 and f is 128, midway
      // between m_ColorAnimation[2] and [1].
      const float t = std::min(p.energy * 4.0f / p.startEnergy, 4.0f - 1e-5f);
      const int k = static_cast<int>(t);
      const int f = static_cast<int>((t - static_cast<float>(k)) * 255.0f + 0.5f);
      p.color = Lerp(keys[k], keys[k + 1], f);
    }
    p.velocity = p.velocity * damping + impulse;
    p.velocity += RandomPointInsideCube(random, randomExtent);
    p.velocity += Cross(omega, p.velocity);
    p.position += dt * p.velocity;
    p.size *= growth;
    info.aabb.Encapsulate(p.position);
    p.rotation += dt * p.angularVelocity;
    ++i;
  }

  // Growth peaks at the end of the longest life: size 1, growth 1 and 3 s give 8. Shrinking
  // particles are largest at birth.
  if (m_SizeGrow >= 0.0f)
    info.maxParticleSize = info.maxSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy);
  else
    info.maxParticleSize = info.maxSize;
}
