/*
 * Gives per-axis modules repeatable random blend values and picks the matrix that takes module
 * values into the simulation space.
 */
#include "particles/ParticleSystemModule.h"

#include <cstring>

AxisRandomValues GetAxisRandomValues(float r) {
  uint32_t bits;
  // Copying the bytes seeds from the exact float, so an equal r gives equal y and z.
  std::memcpy(&bits, &r, sizeof(bits));
  Rand rand(bits);
  AxisRandomValues values;
  values.x = r;
  values.y = ParticleRandomFromInt(rand.Get());
  values.z = ParticleRandomFromInt(rand.Get());
  return values;
}

bool GetModuleTransform(Matrix4x4f& out, bool simulateInWorldSpace, bool moduleInWorldSpace,
                        const Matrix4x4f& localToWorld) {
  if (simulateInWorldSpace == moduleInWorldSpace) {
    out.SetIdentity();
    return false;
  }
  if (simulateInWorldSpace)
    out = localToWorld;
  else
    InvertAffineMatrix4x4(localToWorld, out);
  return true;
}
