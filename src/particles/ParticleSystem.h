// ParticleSystem (class 198): the modular particle effect of a scene object. It owns its
// settings, fifteen modules, the particle storage and its run-time state; every frame the
// systems of the active list are simulated, one job per system on the job scheduler.
#pragma once

#include <memory>

#include "baseclasses/GameObject.h"
#include "containers/LinkedList.h"
#include "particles/CollisionModule.h"
#include "particles/EmissionModule.h"
#include "particles/InitialModule.h"
#include "particles/ParticleSystemParticles.h"
#include "particles/ParticleSystemState.h"
#include "particles/RenderModules.h"
#include "particles/RotationModule.h"
#include "particles/ShapeModule.h"
#include "particles/VelocityModule.h"

// Render data of one draw: colour, size and (with the UV module) frame value per particle.
struct ParticleSystemRenderAttributes {
  ColorRGBA32* color = nullptr;
  float* size = nullptr;
  float* frame = nullptr;  // null without the UV module
};

class ParticleSystem : public Korva::Component {
  DECLARE_OBJECT_CLASS(ParticleSystem, Korva::Component, 198)
 public:
  typedef List<ParticleSystem> SystemList;
  static constexpr float kMinDeltaTime = 1e-4f;
  static constexpr float kMaxStepTime = 0.03f;
  static constexpr int kMaxSubEmitterCommands = 1024;
  // Prewarm never runs more fixed steps than this in one Play (a long lifetime would hang).
  static constexpr int kMaxPrewarmSteps = 2000;

  ParticleSystem(MemoryLabel label, ObjectCreationMode mode);
  ~ParticleSystem() override;

  static void InitializeClass();

  void AwakeFromLoad(int mode) override;
  void ResetWithContext(int context) override;
  void Deactivate(int mode) override;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

  // Playback.
  void Play(bool autoPrewarm = true);
  void Stop();
  void Pause();
  bool IsPlaying() const { return m_State->playing; }
  bool IsStopped() const { return !m_State->playing && m_State->needRestart; }
  void Simulate(float t);
  void Prewarm();

  // Queries.
  ParticleSystemParticles& GetParticleStorage() { return m_Particles; }
  size_t GetParticleCount() const { return m_Particles.array_size(); }
  // Copies min(n, count) particles as 80-byte script records (adding both optional arrays).
  int GetParticles(ScriptParticle* records, int n);
  bool IsWorldSpace() const { return !m_ReadOnlyState->useLocalSpace; }
  Matrix4x4f GetLocalToWorldMatrix() const { return m_State->localToWorld; }
  int GetUVTilesX() const { return m_State->uvTilesX; }
  int GetUVTilesY() const { return m_State->uvTilesY; }
  void GetSubEmitters(ParticleSystem* out[3]) { m_SubModule->GetSubEmitters(out); }
  void EnsureAxisOfRotation() {
    if (!m_Particles.usesAxisOfRotation) m_Particles.AddAxisOfRotation();
  }
  void EnsureEmitAccumulator() {
    if (!m_Particles.usesEmitAccumulator) m_Particles.AddEmitAccumulator();
  }
  bool IsInActiveList() const { return m_ListNode.IsInList(); }
  void EvaluateRenderAttributes(const ParticleSystemParticles& ps,
                                ParticleSystemRenderAttributes& out) const;

  ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
  ParticleSystemState& GetState() { return *m_State; }
  InitialModule& GetInitialModule() { return m_InitialModule; }
  ShapeModule& GetShapeModule() { return m_ShapeModule; }
  EmissionModule& GetEmissionModule() { return m_EmissionModule; }
  SizeModule& GetSizeModule() { return *m_SizeModule; }
  RotationModule& GetRotationModule() { return *m_RotationModule; }
  ColorModule& GetColorModule() { return *m_ColorModule; }
  UVModule& GetUVModule() { return *m_UVModule; }
  VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
  ForceModule& GetForceModule() { return *m_ForceModule; }
  ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
  SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
  RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
  ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
  CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
  SubModule& GetSubModule() { return *m_SubModule; }

  // The frame: every system of the list advanced by dt (one job per system).
  static void Update(ParticleSystem* const* systems, size_t count, float dt, bool fixedStep);
  // The player loop's entry: the active list with the frame's delta time.
  static void UpdateAll();
  static SystemList& GetActiveSystems();

  // Simulation steps, also used by the modules.
  static float GetStepDeltaTime(float dt, bool fixedStep);
  static size_t AddNewParticles(ParticleSystem& system, size_t n);
  static void StartParticles(ParticleSystem& system, ParticleSystemParticles& ps,
                             const ParticleEmissionState& emission, const Vector3f& emitterVelocity,
                             const Matrix4x4f& matrix, size_t fromIndex, float dt, float t,
                             int spacedCount);
  static void KillParticle(const ParticleSystemReadOnlyState& ro, ParticleSystemState& state,
                           ParticleSystemParticles& ps, size_t index, size_t& count);
  static void QueueSubEmission(ParticleEmissionState& emission,
                               const ParticleSystemReadOnlyState& ro, ParticleSystemState& state,
                               const ParticleSystemParticles& ps, int kind, size_t index, float t,
                               float dt, float length);
  static void GetWorldPositionAndVelocity(const ParticleSystemReadOnlyState& ro,
                                          const ParticleSystemState& state,
                                          const ParticleSystemParticles& ps, size_t index,
                                          Vector3f& position, Vector3f& velocity);
  // The longest chain of start lifetimes through the sub-emitters, each system visited once on a
  // path (a system that is its own sub-emitter ends the walk).
  static float GetMaxSubEmitterLifetime(ParticleSystem& system, float base);
  // The span Simulate runs for t, or a negative value for none.
  float CalculatePrewarmTime(float t);
  // Wakes a stopped sub-emitter that has just received particles.
  void WakeForSubEmission();

  float m_JobDeltaTime = 1.0f;
  bool m_JobFixedStep = false;

 private:
  bool PreUpdate(float dt);
  void PostUpdate();
  static void* UpdateJob(void* system);
  void UpdateSystem(float dt, bool fixedStep);
  void FixedStepUpdate(float step);
  void UpdateStep(size_t fromIndex, float dt);
  void UpdateModulesPreSimulation(ParticleSystemParticles& ps, size_t from, size_t to, float dt);
  void UpdateModulesPostSimulation(ParticleSystemParticles& ps, size_t from, size_t& to, float dt);
  void Integrate(ParticleSystemParticles& ps, size_t fromIndex, float dt);
  void EmitForStep(float t0, float t1, float dt, bool emit);
  void UpdateMaxSizeAndUV();
  void ComputeParticleBounds();
  // Capacity of this frame's command buffer (capped by the caller).
  int64_t PrepareSubEmitters(float dt, bool fixedStep);
  void ProcessSubEmitterCommands(bool fixedStep);
  void AddToActiveList();
  // The stored values brought back into their ranges, module by module.
  void CheckValues();

  ParticleSystemParticles m_Particles;
  std::unique_ptr<ParticleSystemReadOnlyState> m_ReadOnlyState;
  std::unique_ptr<ParticleSystemState> m_State;
  InitialModule m_InitialModule;
  ShapeModule m_ShapeModule;
  EmissionModule m_EmissionModule;
  std::unique_ptr<SizeModule> m_SizeModule;
  std::unique_ptr<RotationModule> m_RotationModule;
  std::unique_ptr<ColorModule> m_ColorModule;
  std::unique_ptr<UVModule> m_UVModule;
  std::unique_ptr<VelocityModule> m_VelocityModule;
  std::unique_ptr<ForceModule> m_ForceModule;
  std::unique_ptr<ClampVelocityModule> m_ClampVelocityModule;
  std::unique_ptr<SizeBySpeedModule> m_SizeBySpeedModule;
  std::unique_ptr<RotationBySpeedModule> m_RotationBySpeedModule;
  std::unique_ptr<ColorBySpeedModule> m_ColorBySpeedModule;
  std::unique_ptr<CollisionModule> m_CollisionModule;
  std::unique_ptr<SubModule> m_SubModule;
  ListNode<ParticleSystem> m_ListNode;
};

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  m_ReadOnlyState->Transfer(transfer);
  m_ReadOnlyState->CheckConsistency();
  auto module = [&transfer](auto& m, const char* name) {
    transfer.Transfer(m, name);
    m.CheckConsistency();
  };
  m_InitialModule.SetEnabled(true);
  module(m_InitialModule, "InitialModule");
  module(m_ShapeModule, "ShapeModule");
  module(m_EmissionModule, "EmissionModule");
  module(*m_SizeModule, "SizeModule");
  module(*m_RotationModule, "RotationModule");
  module(*m_ColorModule, "ColorModule");
  module(*m_UVModule, "UVModule");
  module(*m_VelocityModule, "VelocityModule");
  module(*m_ForceModule, "ForceModule");
  module(*m_ClampVelocityModule, "ClampVelocityModule");
  module(*m_SizeBySpeedModule, "SizeBySpeedModule");
  module(*m_RotationBySpeedModule, "RotationBySpeedModule");
  module(*m_ColorBySpeedModule, "ColorBySpeedModule");
  module(*m_CollisionModule, "CollisionModule");
  module(*m_SubModule, "SubModule");
}
