// WorldParticleCollider (class 76): bounces the particles of its scene object's emitter off the
// physics world by a raycast along each particle's last step, and can report the hits to both
// scene objects as "OnParticleCollision".
#pragma once

#include "baseclasses/GameObject.h"
#include "camera/Camera.h"  // BitField
#include "legacyparticles/Particle.h"

class WorldParticleCollider : public Korva::Component {
  DECLARE_OBJECT_CLASS(WorldParticleCollider, Korva::Component, 76)
 public:
  WorldParticleCollider(MemoryLabel label, ObjectCreationMode mode);

  void Reset() override;

  void UpdateParticleCollisions(ParticleArray& particles, ParticleEmitterInfo& info,
                                float deltaTime);
  // The collision messages are queued during the particle walk and sent here, after every
  // emitter has been updated: a handler may destroy the emitter, its scene object or any other
  // particle object without pulling memory from under a walk. Objects gone by then are skipped.
  static void SendQueuedCollisionMessages();
  static size_t GetQueuedCollisionMessageCount();

  float m_BounceFactor = 0.5f;
  float m_CollisionEnergyLoss = 0.0f;
  BitField m_CollidesWith;  // every layer
  bool m_SendCollisionMessage = false;
  float m_MinKillVelocity = 0.0f;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
  }
};
