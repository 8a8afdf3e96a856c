// CollisionModule: particles bounce off up to six planes given by scene transforms, losing
// speed and lifetime, and die when too slow. SubModule: the birth, death and collision
// sub-emitter systems of a system.
#pragma once

#include "baseclasses/PPtr.h"
#include "math/Vector3f.h"
#include "particles/ParticleSystemModule.h"

class Transform;
class ParticleSystem;
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class CollisionModule : public ParticleSystemModule {
 public:
  static constexpr int kMaxPlanes = 6;
  struct Plane {
    Vector3f normal{0, 0, 0};
    float d = 0.0f;
  };

  CollisionModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "CollisionModule"; }
  static const char* GetTypeString() { return "CollisionModule"; }
  void CheckConsistency() override;

  // Main thread, before the jobs: the planes of this frame in the simulation space.
  void UpdatePlanes(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& state);
  // Collides [fromIndex, toIndex) of one step; toIndex shrinks with the particles killed.
  void Update(const ParticleSystemReadOnlyState& ro, ParticleSystemState& state,
              ParticleSystemParticles& ps, size_t fromIndex, size_t& toIndex, float dt) const;

  int GetPlaneCount() const { return m_PlaneCount; }
  const Plane& GetPlane(int i) const { return m_Planes[i]; }

  int type = 0;
  PPtr<Transform> planes[kMaxPlanes];
  float dampen = 0.0f;
  float bounce = 1.0f;
  float energyLossOnCollision = 0.0f;
  float minKillSpeed = 0.0f;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    static const char* const kNames[kMaxPlanes] = {"plane0", "plane1", "plane2",
                                                   "plane3", "plane4", "plane5"};
    for (int i = 0; i < kMaxPlanes; ++i) transfer.Transfer(planes[i], kNames[i]);
    transfer.Transfer(dampen, "dampen");
    transfer.Transfer(bounce, "bounce");
    transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
  }

 private:
  Plane m_Planes[kMaxPlanes];
  int m_PlaneCount = 0;
};

class SubModule : public ParticleSystemModule {
 public:
  SubModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "SubModule"; }
  static const char* GetTypeString() { return "SubModule"; }

  // Queues birth sub-emission for [fromIndex, toIndex) of one step.
  void Update(const ParticleSystemReadOnlyState& ro, ParticleSystemState& state,
              ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt) const;
  // Birth, death, collision: null where a reference does not resolve.
  void GetSubEmitters(ParticleSystem* out[3]);
  bool HasSubEmitter(int kind);

  PPtr<ParticleSystem> subEmitters[3];

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(subEmitters[0], "subEmitterBirth");
    transfer.Transfer(subEmitters[1], "subEmitterDeath");
    transfer.Transfer(subEmitters[2], "subEmitterCollision");
  }
};

// Clears every entry equal to a later non-null entry: each system remains once, at its last
// position.
void RemoveDuplicateSubEmitters(ParticleSystem* emitters[3]);
