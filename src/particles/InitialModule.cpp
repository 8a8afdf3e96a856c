/*
 * Gives new particles their start values and applies gravity at each step. Start fills the slots
 * from fromIndex to the end of arrays the caller has already enlarged, drawing from the generator
 * that AwakeFromLoad seeds. ApplyGravity also clears the per-step velocities, so it has to come
 * before whatever adds to them.
 */
#include "particles/InitialModule.h"

#include <algorithm>
#include <atomic>

#include "particles/ParticleSystemParticles.h"
#include "particles/ParticleSystemState.h"

namespace {

Vector3f DefaultGravity() { return Vector3f(0.0f, -9.81f, 0.0f); }

// Atomic, so a reader sees either the old or the new function while another thread installs one.
std::atomic<ParticleGravitySource> g_GravitySource{&DefaultGravity};
// Plain counters: two threads must not ask for seeds at once. The first seed handed out is 4920.
uint32_t g_InitialSeedCounter = 4919;
uint32_t g_ShapeSeedCounter = 4919;

}  // namespace

void SetParticleGravitySource(ParticleGravitySource source) {
  // Null restores the default, so GetParticleGravity can call the pointer unchecked.
  g_GravitySource = source ? source : &DefaultGravity;
}
Vector3f GetParticleGravity() { return g_GravitySource.load()(); }

uint32_t NextInitialModuleSeed() { return ++g_InitialSeedCounter; }
uint32_t NextShapeModuleSeed() { return ++g_ShapeSeedCounter; }

InitialModule::InitialModule() : ParticleSystemModule(true) {}

void InitialModule::CheckConsistency() {
  // SetScalar also rebuilds the polynomials, so this check refreshes the fast form after a direct
  // write to the curve.
  lifetime.SetScalar(ClampFinite(lifetime.GetScalar(), 0.05f, kMaxStoredParticleValue));
  size.SetScalar(ClampFinite(size.GetScalar(), 0.0f, kMaxStoredParticleValue));
  maxNumParticles = std::clamp(maxNumParticles, 0, kMaxStoredParticleCapacity);
}

void InitialModule::AwakeFromLoad(const ParticleSystemReadOnlyState& ro) {
  m_Random.SetSeed(ro.randomSeed != 0 ? ro.randomSeed : NextInitialModuleSeed());
}

void InitialModule::Start(const ParticleSystemReadOnlyState& ro, const ParticleSystemState&,
                          ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex,
                          float t) {
  const float normalizedT = t / ro.lengthInSec;
  const Vector3f origin = matrix.GetPosition();
  const Vector3f direction = matrix.MultiplyVector3(Vector3f(0, 0, 1));
  const size_t count = ps.array_size();
  for (size_t i = fromIndex; i < count; ++i) {
    // One draw per particle drives colour, size, lifetime and rotation together, so a high value
    // leans towards the maximum in each random blend. An extra draw would change the results of a
    // fixed seed.
    const float r = ParticleRandomFromInt(m_Random.Get());
    const ColorRGBA32 c = color.Evaluate32(normalizedT, r);
    const float s = std::max(size.Evaluate(normalizedT, r), 0.0f);
    const float life = std::max(lifetime.Evaluate(normalizedT, r), 0.0f);
    const float rot = rotation.Evaluate(normalizedT, r);
    ps.position[i] = origin;
    // Velocity gets just the matrix's z axis here; the speed curve is not read in this method.
    ps.velocity[i] = direction;
    ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.lifetime[i] = life;
    ps.startLifetime[i] = life;
    ps.size[i] = s;
    ps.rotation[i] = rot;
    ps.rotationalSpeed[i] = 0.0f;
    ps.color[i] = c;
    ps.randomValue[i] = r;
    // The optional arrays are written only when their flag says they are in use.
    if (ps.usesAxisOfRotation) ps.axisOfRotation[i] = Vector3f(0, 0, 1);
    if (ps.usesEmitAccumulator) ps.emitAccumulator[i] = 0.0f;
  }
}

void InitialModule::ApplyGravity(const ParticleSystemReadOnlyState& ro,
                                 const ParticleSystemState& state, ParticleSystemParticles& ps,
                                 size_t fromIndex, size_t toIndex, float dt) const {
  Vector3f gravity = gravityModifier * state.gravity;
  if (ro.useLocalSpace) {
    Matrix4x4f worldToLocal;
    InvertAffineMatrix4x4(state.localToWorld, worldToLocal);
    // Velocities are kept in simulation space, so world gravity is turned into it; as a direction
    // it takes no translation.
    gravity = worldToLocal.MultiplyVector3(gravity);
  }
  const Vector3f step = dt * gravity;
  for (size_t i = fromIndex; i < toIndex; ++i) {
    // These resets are needed even when gravity is zero, or the previous step's contributions
    // would pile up.
    ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.velocity[i] += step;
    ps.rotationalSpeed[i] = 0.0f;
  }
}
