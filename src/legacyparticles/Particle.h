// Particle: the 48-byte element of every legacy particle array (also the layout of the script
// type KorvaEngine.Particle), the array itself, and ParticleEmitterInfo, the per-frame record
// the emitter shares with its animator, collider and renderer.
#pragma once

#include <limits>

#include "containers/dynamic_array.h"
#include "geometry/AABB.h"
#include "math/ColorRGBA.h"
#include "math/Vector3f.h"

struct Particle {
  Vector3f position;  // world space, or the emitter's space when it does not simulate in world
  Vector3f velocity;  // units per second, in the same space as the position
  float size;
  float rotation;         // radians
  float angularVelocity;  // radians per second
  float energy;           // remaining lifetime in seconds
  float startEnergy;      // lifetime at birth
  ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "the stored and script layout of a particle");

typedef dynamic_array<Particle> ParticleArray;

// No emitter ever holds more particles than this.
inline constexpr unsigned kMaxLegacyParticles = 16250;

struct ParticleEmitterInfo {
  MinMaxAABB aabb{
      Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
               std::numeric_limits<float>::infinity()),
      Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
               -std::numeric_limits<float>::infinity())};
  float maxSize = 0.0f;
  float maxParticleSize = 0.0f;  // the largest size a particle can grow to
  float maxEnergy = 0.0f;
  bool useWorldSpace = true;
  bool hasEmitted = false;
  bool isEmitting = false;

  void EmptyBounds() { aabb = ParticleEmitterInfo().aabb; }
  bool HasBounds() const { return aabb.m_Min.x <= aabb.m_Max.x; }
};
