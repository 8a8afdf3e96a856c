// ParticleEmitter (class 88, abstract): owns a legacy particle array and drives its scene
// object's animator, world collider and renderer once a frame; the emitter kinds fill in where
// new particles start (InitParticles).
#pragma once

#include "baseclasses/GameObject.h"
#include "containers/LinkedList.h"
#include "legacyparticles/Particle.h"
#include "math/Matrix3x3f.h"

class ParticleEmitter : public Korva::Component {
  DECLARE_OBJECT_CLASS(ParticleEmitter, Korva::Component, 88)
 public:
  ParticleEmitter(MemoryLabel label, ObjectCreationMode mode);
  ~ParticleEmitter() override;

  void AwakeFromLoad(int mode) override;
  void Deactivate(int mode) override;

  // The player loop's step: every emitter of the global list with the frame's delta time, then
  // the collision messages that the colliders queued on the way.
  static void UpdateAllParticleSystems();
  static void UpdateAllParticleSystems(float deltaTime);
  static int GetActiveEmitterCount();

  void UpdateParticleSystem(float deltaTime);
  void TimedEmit(float deltaTime);
  void Emit(unsigned count, float invDeltaTime);
  void ClearParticles();
  void SetEmit(bool emit);
  bool IsEmitting() const { return m_Emit; }
  void ResetEmitterPosition();

  ParticleArray& GetParticles() { return m_Particles; }
  const ParticleArray& GetParticles() const { return m_Particles; }
  ParticleEmitterInfo& GetInfo() { return m_Info; }
  const ParticleEmitterInfo& GetInfo() const { return m_Info; }

  // Script-facing sizes: negative values are stored as 0.
  float GetMinSize() const { return m_MinSize; }
  void SetMinSize(float size) { m_MinSize = size < 0.0f ? 0.0f : size; }
  float GetMaxSize() const { return m_MaxSize; }
  void SetMaxSize(float size) { m_MaxSize = size < 0.0f ? 0.0f : size; }

  bool m_Enabled = true;
  float m_MinEnergy = 3.0f;
  float m_MaxEnergy = 3.0f;
  float m_MinEmission = 50.0f;
  float m_MaxEmission = 50.0f;
  Vector3f m_WorldVelocity;
  Vector3f m_LocalVelocity;
  Vector3f m_RndVelocity;
  float m_EmitterVelocityScale = 0.05f;
  Vector3f m_TangentVelocity;
  float m_AngularVelocity = 0.0f;     // degrees per second
  float m_RndAngularVelocity = 0.0f;  // degrees per second, plus or minus
  bool m_RndRotation = false;
  bool m_UseWorldSpace = true;
  bool m_OneShot = false;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 protected:
  // Sets up the particles from firstIndex to the end of the array.
  virtual void InitParticles(ParticleArray& particles, const Vector3f& baseVelocity,
                             const Matrix3x3f& rotation, size_t firstIndex) = 0;

  bool m_Emit = true;
  float m_MinSize = 0.1f;
  float m_MaxSize = 0.1f;
  Vector3f m_EmitterPosition;
  Vector3f m_PreviousEmitterPosition;
  float m_DeltaTime = 0.0f;  // of the update in progress

 private:
  void UpdateListMembership(bool active);

  ParticleArray m_Particles;
  ParticleEmitterInfo m_Info;
  float m_EmissionAccumulator = 0.0f;
  bool m_FirstEmission = true;
  ListNode<ParticleEmitter> m_EmitterNode;
};

template <class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer) {
  transfer.SetVersion(2);
  Super::Transfer(transfer);
  transfer.Transfer(m_Enabled, "m_Enabled", 1);
  transfer.Transfer(m_Emit, "m_Emit", 2048);
  transfer.Align();
  transfer.Transfer(m_MinSize, "minSize", 2048);
  transfer.Transfer(m_MaxSize, "maxSize", 2048);
  transfer.Transfer(m_MinEnergy, "minEnergy", 2048);
  transfer.Transfer(m_MaxEnergy, "maxEnergy", 2048);
  transfer.Transfer(m_MinEmission, "minEmission", 2048);
  transfer.Transfer(m_MaxEmission, "maxEmission", 2048);
  transfer.Transfer(m_WorldVelocity, "worldVelocity", 2048);
  transfer.Transfer(m_LocalVelocity, "localVelocity", 2048);
  transfer.Transfer(m_RndVelocity, "rndVelocity", 2048);
  transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
  transfer.Transfer(m_TangentVelocity, "tangentVelocity");
  transfer.Transfer(m_AngularVelocity, "angularVelocity", 2048);
  transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", 2048);
  transfer.Transfer(m_RndRotation, "rndRotation", 2048);
  transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
  transfer.Transfer(m_OneShot, "m_OneShot");
}
