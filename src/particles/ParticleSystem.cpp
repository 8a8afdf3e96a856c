/*
 * Runs the life cycle of a particle system component: waking, playing, pausing, stopping and
 * leaving the scene, plus copying particles out to scripts and renderers. Systems taking part are
 * linked into one process-wide list through a node each system embeds. Play, Stop and Pause merely
 * set flags and clocks in the shared state, and needRestart decides whether the next Play resumes
 * or begins again.
 */
#include "particles/ParticleSystem.h"

#include <algorithm>
#include <string>

#include "core/Logging.h"
#include "graphics/Transform.h"
#include "renderer/Renderer.h"
#include "resources/BuiltinResourceManager.h"
#include "scene/GameObjectUtility.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"

IMPLEMENT_OBJECT_CLASS(ParticleSystem, false)

namespace {

constexpr int kParticleSystemRendererClassID = 199;
constexpr int kMaterialClassID = 21;

// A function-local static is built on first use, so the list exists whichever translation unit
// asks for it first.
ParticleSystem::SystemList& ActiveList() {
  static ParticleSystem::SystemList list;
  return list;
}

}  // namespace

void ParticleSystemReadOnlyState::CheckConsistency() {
  // Stored values that are not finite or out of range take the nearest value the update can
  // run with (NaN the lowest).
  lengthInSec = ClampFinite(lengthInSec, 0.1f, kMaxStoredParticleValue);
  startDelay = ClampFinite(startDelay, 0.0f, kMaxStoredParticleValue);
  speed = ClampFinite(speed, 0.0f, kMaxSimulationSpeed);
}

// The command buffer is forgotten, not freed, so its memory must be released by whoever allocated
// it.
void ParticleSystemState::ClearSubEmitterData() {
  birthSubStartDelay = birthSubDuration = birthSubStartLifetime = 0.0f;
  for (bool& has : hasSubEmitter) has = false;
  subEmitterCommands = nullptr;
  subEmitterCommandCount = 0;
  subEmitterCommandCapacity = 0;
}

ParticleSystem::SystemList& ParticleSystem::GetActiveSystems() { return ActiveList(); }

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode),
      m_ReadOnlyState(new ParticleSystemReadOnlyState()),
      m_State(new ParticleSystemState()),
      m_SizeModule(new SizeModule()),
      m_RotationModule(new RotationModule()),
      m_ColorModule(new ColorModule()),
      m_UVModule(new UVModule()),
      m_VelocityModule(new VelocityModule()),
      m_ForceModule(new ForceModule()),
      m_ClampVelocityModule(new ClampVelocityModule()),
      m_SizeBySpeedModule(new SizeBySpeedModule()),
      m_RotationBySpeedModule(new RotationBySpeedModule()),
      m_ColorBySpeedModule(new ColorBySpeedModule()),
      m_CollisionModule(new CollisionModule()),
      m_SubModule(new SubModule()),
      m_ListNode(this) {}

// The node lives inside the object, so it must be unlinked before the memory goes or the list
// would point at a dead system.
ParticleSystem::~ParticleSystem() { m_ListNode.RemoveFromList(); }

// Unlinking first makes repeated calls harmless: the system moves to the end instead of being
// linked twice. AwakeFromLoad relies on this, since Play may already have added it.
void ParticleSystem::AddToActiveList() {
  m_ListNode.RemoveFromList();
  ActiveList().push_back(m_ListNode);
}

void ParticleSystem::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Mode 0 for a system that already runs says that members were written (animation curves do
  // it every frame): the values are brought back into range, but re-seeding and playing again
  // would restart the cycle at time 0 each time.
  if (mode == kAwakeInactive && IsInActiveList()) {
    CheckValues();
    return;
  }
  // Seeding is done for inactive systems as well, and before Play can begin a cycle that draws
  // random values.
  m_InitialModule.AwakeFromLoad(*m_ReadOnlyState);
  m_ShapeModule.AwakeFromLoad(this, *m_ReadOnlyState);
  if (!IsActive()) return;
  // The position is recorded before Play, so movement is measured from where the system wakes up.
  if (Transform* transform = QueryComponent<Transform>())
    m_State->oldPosition = transform->GetPosition();
  if (m_ReadOnlyState->playOnAwake) Play(true);
  // Listed even when playOnAwake is off or Play returned early for a sub-emitter.
  AddToActiveList();
}

// Besides clamping, the checks that go through SetScalar (emission rate, start lifetime and start
// size) rebuild polynomials, which keeps them in step with curves that were written directly.
void ParticleSystem::CheckValues() {
  m_ReadOnlyState->CheckConsistency();
  m_InitialModule.CheckConsistency();
  m_ShapeModule.CheckConsistency();
  m_EmissionModule.CheckConsistency();
  m_SizeModule->CheckConsistency();
  m_RotationModule->CheckConsistency();
  m_ColorModule->CheckConsistency();
  m_UVModule->CheckConsistency();
  m_VelocityModule->CheckConsistency();
  m_ForceModule->CheckConsistency();
  m_ClampVelocityModule->CheckConsistency();
  m_SizeBySpeedModule->CheckConsistency();
  m_RotationBySpeedModule->CheckConsistency();
  m_ColorBySpeedModule->CheckConsistency();
  m_CollisionModule->CheckConsistency();
  m_SubModule->CheckConsistency();
}

// Gives the object a renderer with the default particle material, but leaves an existing renderer
// and its materials untouched. If adding one fails, the reason is logged and the system stays
// without it.
void ParticleSystem::ResetWithContext(int context) {
  Super::ResetWithContext(context);
  Korva::GameObject* gameObject = GetGameObjectPtr();
  if (!gameObject || gameObject->QueryComponent(kParticleSystemRendererClassID)) return;
  std::string error;
  Korva::Component* added =
      AddComponent(*gameObject, kParticleSystemRendererClassID, nullptr, &error);
  if (!error.empty()) {
    LogInfo(error, GetInstanceID());
    return;
  }
  Renderer* renderer = dynamic_cast<Renderer*>(added);
  // Covers both a null result and a component that is not a Renderer.
  if (!renderer) return;
  auto* material = static_cast<Korva::Material*>(
      GetBuiltinResourceManager().GetResource(kMaterialClassID, "Default-Particle.mat"));
  // Slot 0 has to exist before a material can be assigned to it.
  if (renderer->GetMaterialCount() < 1) renderer->SetMaterialCount(1);
  renderer->SetMaterialPPtr(0, PPtr<Korva::Material>(material));
}

// The playback flags and clock are left as they are; the system just drops out of the active list.
void ParticleSystem::Deactivate(int mode) {
  Super::Deactivate(mode);
  m_ListNode.RemoveFromList();
}

void ParticleSystem::Play(bool autoPrewarm) {
  ParticleSystemState& s = *m_State;
  if (s.isSubEmitter) return;
  s.stopEmitting = false;
  s.playing = true;
  // After Pause the flag is false, so Play ends here and the old clock continues; after Stop it is
  // true and the cycle starts over.
  if (!s.needRestart) return;
  // The start delay applies only without prewarm. A prewarmed system called with autoPrewarm false
  // gets neither the delay nor the warm-up.
  if (!m_ReadOnlyState->prewarm)
    s.delayT = m_ReadOnlyState->startDelay;
  else if (autoPrewarm)
    Prewarm();
  s.playing = true;
  // The clocks are reset after Prewarm, so the visible cycle starts at 0 whatever time the warm-up
  // reached.
  s.t = 0.0f;
  s.accumulatedDt = 0.0f;
  s.emissionState = ParticleEmissionState();
  AddToActiveList();
}

// playing stays set and no particle is removed, so those already alive can live out their time.
void ParticleSystem::Stop() {
  m_State->needRestart = true;
  m_State->stopEmitting = true;
}

void ParticleSystem::Pause() {
  m_State->playing = false;
  m_State->needRestart = false;
}

int ParticleSystem::GetParticles(ScriptParticle* records, int n) {
  // The optional arrays are created before the copy, as script records carry their values too.
  EnsureAxisOfRotation();
  EnsureEmitAccumulator();
  // A negative n counts as 0; asking for 100 when 30 are alive copies and returns 30. The records
  // must have room for the returned count.
  const int count = std::min(std::max(n, 0), static_cast<int>(GetParticleCount()));
  m_Particles.CopyToScriptArray(records, static_cast<size_t>(count));
  return count;
}

// Works on copies, so per-frame modulation never builds up in the stored colours and sizes. The
// color and size buffers must hold array_size() entries. The lifetime modules run before the
// by-speed ones, which receive their output.
void ParticleSystem::EvaluateRenderAttributes(const ParticleSystemParticles& ps,
                                              ParticleSystemRenderAttributes& out) const {
  const size_t count = ps.array_size();
  std::copy(ps.color.begin(), ps.color.begin() + count, out.color);
  std::copy(ps.size.begin(), ps.size.begin() + count, out.size);
  if (m_ColorModule->GetEnabled()) m_ColorModule->Update(ps, out.color);
  if (m_ColorBySpeedModule->GetEnabled()) m_ColorBySpeedModule->Update(ps, out.color);
  if (m_SizeModule->GetEnabled()) m_SizeModule->Update(ps, out.size);
  if (m_SizeBySpeedModule->GetEnabled()) m_SizeBySpeedModule->Update(ps, out.size);
  // frame may be null, and it is left unwritten when the module is disabled.
  if (out.frame && m_UVModule->GetEnabled()) m_UVModule->Update(ps, out.frame);
}
