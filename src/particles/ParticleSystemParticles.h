// ParticleSystemParticles: the particles of one system as a structure of arrays sized exactly to
// the particle count; and SubEmitterCommand, one queued sub-emission of a frame.
#pragma once

#include <cstddef>

#include "containers/dynamic_array.h"
#include "math/ColorRGBA.h"
#include "math/Vector3f.h"

struct ParticleSystemParticles {
  ParticleSystemParticles();

  size_t array_size() const { return position.size(); }
  // Every array (the optional ones when present) gets length n; growth allocates exactly n.
  void array_resize(size_t n);
  void AddAxisOfRotation();   // filled with (0, 1, 0)
  void AddEmitAccumulator();  // filled with 0
  void Swap(size_t a, size_t b);
  void CopyParticle(size_t dst, size_t src);
  // Copies all of other's particles to [offset, offset + other.count); this must be long enough.
  void CopyFrom(const ParticleSystemParticles& other, size_t offset);
  // Lays the arrays over a caller-owned buffer of n particles (see GetBufferSize).
  void InitFromBuffer(void* buffer, size_t n, bool withAxisOfRotation, bool withEmitAccumulator);
  static size_t GetBufferSize(size_t n, bool withAxisOfRotation, bool withEmitAccumulator);
  // Writes n 80-byte script records; both optional arrays must be present.
  void CopyToScriptArray(void* records, size_t n) const;

  dynamic_array<Vector3f> position;
  dynamic_array<Vector3f> velocity;
  dynamic_array<Vector3f> animatedVelocity;
  dynamic_array<Vector3f> axisOfRotation;
  dynamic_array<float> rotation;
  dynamic_array<float> rotationalSpeed;
  dynamic_array<float> size;
  dynamic_array<ColorRGBA32> color;
  dynamic_array<float> randomValue;
  dynamic_array<float> lifetime;
  dynamic_array<float> startLifetime;
  dynamic_array<float> emitAccumulator;
  bool usesAxisOfRotation = false;
  bool usesEmitAccumulator = false;
};

// The 80-byte record of the script API, in the storage's array order.
struct ScriptParticle {
  Vector3f position, velocity, animatedVelocity, axisOfRotation;
  float rotation, rotationalSpeed, size;
  ColorRGBA32 color;
  float randomValue, lifetime, startLifetime, emitAccumulator;
};
static_assert(sizeof(ScriptParticle) == 80, "script particle record");

struct SubEmitterCommand {
  float spawnInterval;
  float accumulator;
  Vector3f position;        // world
  Vector3f velocity;        // world
  int32_t subEmitterIndex;  // 0 birth, 1 death, 2 collision
  int32_t particleCount;
  int32_t spacedCount;
  float deltaTime;
  float time;
  float age;
};
