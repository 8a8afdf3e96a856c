// ParticleSystemModule: the base of the fifteen particle system modules (an "enabled" flag and a
// consistency check run after loading), and the helpers the module loops share.
#pragma once

#include <cstddef>

#include "math/Matrix4x4f.h"
#include "math/Rand.h"

class ParticleSystemModule {
 public:
  explicit ParticleSystemModule(bool enabled) : m_Enabled(enabled) {}
  virtual ~ParticleSystemModule() = default;
  virtual void CheckConsistency() {}
  virtual const char* GetName() const = 0;

  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }

  // "enabled" and the alignment every module starts with.
  template <class TransferFunction>
  void TransferEnabled(TransferFunction& transfer) {
    transfer.Transfer(m_Enabled, "enabled");
    transfer.Align();
  }

 protected:
  bool m_Enabled;
};

// The particle random value of a draw: the low 23 bits times the float just above 2^-23.
inline float ParticleRandomFromInt(uint32_t v) {
  return static_cast<float>(v & 0x7FFFFF) * 1.1920930e-7f;
}

// The three blend values of the per-axis modules: r itself, then two draws of a generator seeded
// with the bit pattern of r, so a particle keeps them for its life.
struct AxisRandomValues {
  float x, y, z;
};
AxisRandomValues GetAxisRandomValues(float r);

// The rotation that brings module values into the simulation space: identity (false) when both
// spaces agree, else local-to-world or its inverse (true).
bool GetModuleTransform(Matrix4x4f& out, bool simulateInWorldSpace, bool moduleInWorldSpace,
                        const Matrix4x4f& localToWorld);

// Normalised age of a particle: (start − remaining) / start.
inline float NormalizedAge(float startLifetime, float lifetime) {
  return (startLifetime - lifetime) / startLifetime;
}

// Clamp helpers of the consistency checks.
inline float ClampFloat(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// v clamped to [lo, hi], with NaN (which ClampFloat passes through) as lo: for stored values.
inline float ClampFinite(float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
// The largest magnitude a stored particle value (a scalar or a curve key) keeps: products of a
// few of them stay finite in float arithmetic.
constexpr float kMaxStoredParticleValue = 1e6f;
// The largest particle capacity a stored system keeps, and the fastest simulation it keeps:
// beyond that one frame's fixed steps could not be run in any time that matters.
constexpr int kMaxStoredParticleCapacity = 1 << 20;
constexpr float kMaxSimulationSpeed = 100.0f;
inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
