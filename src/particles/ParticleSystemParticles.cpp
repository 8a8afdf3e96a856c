/*
 * Keeps the parallel arrays of a particle set in step: an index means the same particle in each
 * array, so resizing, swapping and copying handle the ten fixed arrays plus whichever optional
 * ones the flags turn on. The arrays either get their memory through array_resize or are laid by
 * InitFromBuffer over one block of the caller's, whose size GetBufferSize gives. CopyFrom can then
 * fill such a set from several others, one offset after another. The count is read from position
 * alone, so an array left out of one of these methods would drift out of step unnoticed.
 */
#include "particles/ParticleSystemParticles.h"

#include <cstring>
#include <utility>

ParticleSystemParticles::ParticleSystemParticles()
    : position(kMemParticles),
      velocity(kMemParticles),
      animatedVelocity(kMemParticles),
      axisOfRotation(kMemParticles),
      rotation(kMemParticles),
      rotationalSpeed(kMemParticles),
      size(kMemParticles),
      color(kMemParticles),
      randomValue(kMemParticles),
      lifetime(kMemParticles),
      startLifetime(kMemParticles),
      emitAccumulator(kMemParticles) {}

// Entries added by growth hold no defined values, so the caller must write them before they are
// read. An optional array that is off keeps its old length.
void ParticleSystemParticles::array_resize(size_t n) {
  position.resize_uninitialized(n);
  velocity.resize_uninitialized(n);
  animatedVelocity.resize_uninitialized(n);
  rotation.resize_uninitialized(n);
  rotationalSpeed.resize_uninitialized(n);
  size.resize_uninitialized(n);
  color.resize_uninitialized(n);
  randomValue.resize_uninitialized(n);
  lifetime.resize_uninitialized(n);
  startLifetime.resize_uninitialized(n);
  if (usesAxisOfRotation) axisOfRotation.resize_uninitialized(n);
  if (usesEmitAccumulator) emitAccumulator.resize_uninitialized(n);
}

// Flag and length are set together, because array_resize, Swap and CopyParticle include the array
// from here on. A second call would reset existing axes, which is why EnsureAxisOfRotation tests
// the flag first.
void ParticleSystemParticles::AddAxisOfRotation() {
  usesAxisOfRotation = true;
  axisOfRotation.resize_uninitialized(array_size());
  for (Vector3f& axis : axisOfRotation) axis = Vector3f(0, 1, 0);
}

void ParticleSystemParticles::AddEmitAccumulator() {
  usesEmitAccumulator = true;
  emitAccumulator.resize_uninitialized(array_size());
  for (float& a : emitAccumulator) a = 0.0f;
}

void ParticleSystemParticles::Swap(size_t a, size_t b) {
  std::swap(position[a], position[b]);
  std::swap(velocity[a], velocity[b]);
  std::swap(animatedVelocity[a], animatedVelocity[b]);
  std::swap(rotation[a], rotation[b]);
  std::swap(rotationalSpeed[a], rotationalSpeed[b]);
  std::swap(size[a], size[b]);
  std::swap(color[a], color[b]);
  std::swap(randomValue[a], randomValue[b]);
  std::swap(lifetime[a], lifetime[b]);
  std::swap(startLifetime[a], startLifetime[b]);
  if (usesAxisOfRotation) std::swap(axisOfRotation[a], axisOfRotation[b]);
  if (usesEmitAccumulator) std::swap(emitAccumulator[a], emitAccumulator[b]);
}

void ParticleSystemParticles::CopyParticle(size_t dst, size_t src) {
  position[dst] = position[src];
  velocity[dst] = velocity[src];
  animatedVelocity[dst] = animatedVelocity[src];
  rotation[dst] = rotation[src];
  rotationalSpeed[dst] = rotationalSpeed[src];
  size[dst] = size[src];
  color[dst] = color[src];
  randomValue[dst] = randomValue[src];
  lifetime[dst] = lifetime[src];
  startLifetime[dst] = startLifetime[src];
  if (usesAxisOfRotation) axisOfRotation[dst] = axisOfRotation[src];
  if (usesEmitAccumulator) emitAccumulator[dst] = emitAccumulator[src];
}

namespace {

template <class T>
void CopyArray(dynamic_array<T>& dst, const dynamic_array<T>& src, size_t offset) {
  // An empty source may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!src.empty()) std::memcpy(dst.data() + offset, src.data(), src.size() * sizeof(T));
}

// Gives the next n elements of the block to one array and moves the cursor past them. No padding
// is needed between arrays, since the element types laid here are vectors of floats or 4-byte
// values.
template <class T>
T* Lay(dynamic_array<T>& array, char*& cursor, size_t n) {
  T* p = reinterpret_cast<T*>(cursor);
  array.assign_external(p, p + n);
  cursor += n * sizeof(T);
  return p;
}

}  // namespace

void ParticleSystemParticles::CopyFrom(const ParticleSystemParticles& other, size_t offset) {
  CopyArray(position, other.position, offset);
  CopyArray(velocity, other.velocity, offset);
  CopyArray(animatedVelocity, other.animatedVelocity, offset);
  CopyArray(rotation, other.rotation, offset);
  CopyArray(rotationalSpeed, other.rotationalSpeed, offset);
  CopyArray(size, other.size, offset);
  CopyArray(color, other.color, offset);
  CopyArray(randomValue, other.randomValue, offset);
  CopyArray(lifetime, other.lifetime, offset);
  CopyArray(startLifetime, other.startLifetime, offset);
  // The flag of this set decides, not the source's: a source without the array contributes the
  // default, so no copied particle is left with an undefined axis.
  if (usesAxisOfRotation) {
    if (other.usesAxisOfRotation)
      CopyArray(axisOfRotation, other.axisOfRotation, offset);
    else
      for (size_t i = 0; i < other.array_size(); ++i)
        axisOfRotation[offset + i] = Vector3f(0, 1, 0);
  }
  if (usesEmitAccumulator) {
    if (other.usesEmitAccumulator)
      CopyArray(emitAccumulator, other.emitAccumulator, offset);
    else
      for (size_t i = 0; i < other.array_size(); ++i) emitAccumulator[offset + i] = 0.0f;
  }
}

size_t ParticleSystemParticles::GetBufferSize(size_t n, bool withAxis, bool withAccumulator) {
  // Three vectors and seven 4-byte values, the colour among them, make 64 bytes per particle, or
  // 76 with the axis: 100 particles with the axis need 7600 bytes.
  return n * (3 * sizeof(Vector3f) + 7 * sizeof(float) + (withAxis ? sizeof(Vector3f) : 0) +
              (withAccumulator ? sizeof(float) : 0));
}

void ParticleSystemParticles::InitFromBuffer(void* buffer, size_t n, bool withAxis,
                                             bool withAccumulator) {
  char* cursor = static_cast<char*>(buffer);
  Lay(position, cursor, n);
  Lay(velocity, cursor, n);
  Lay(animatedVelocity, cursor, n);
  Lay(rotation, cursor, n);
  Lay(rotationalSpeed, cursor, n);
  Lay(size, cursor, n);
  Lay(color, cursor, n);
  Lay(randomValue, cursor, n);
  Lay(lifetime, cursor, n);
  Lay(startLifetime, cursor, n);
  usesAxisOfRotation = withAxis;
  usesEmitAccumulator = withAccumulator;
  // The optional arrays come last and take space only when asked for. Both flags must be those
  // given to GetBufferSize, or the cursor runs past the block.
  if (withAxis) Lay(axisOfRotation, cursor, n);
  if (withAccumulator) Lay(emitAccumulator, cursor, n);
}

void ParticleSystemParticles::CopyToScriptArray(void* records, size_t n) const {
  ScriptParticle* out = static_cast<ScriptParticle*>(records);
  for (size_t i = 0; i < n; ++i) {
    ScriptParticle& p = out[i];
    p.position = position[i];
    p.velocity = velocity[i];
    p.animatedVelocity = animatedVelocity[i];
    // A missing optional array is written as the default that AddAxisOfRotation would fill in.
    p.axisOfRotation = usesAxisOfRotation ? axisOfRotation[i] : Vector3f(0, 1, 0);
    p.rotation = rotation[i];
    p.rotationalSpeed = rotationalSpeed[i];
    p.size = size[i];
    p.color = color[i];
    p.randomValue = randomValue[i];
    p.lifetime = lifetime[i];
    p.startLifetime = startLifetime[i];
    p.emitAccumulator = usesEmitAccumulator ? emitAccumulator[i] : 0.0f;
  }
}
