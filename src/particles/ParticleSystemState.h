// The settings and the run-time state of one particle system: ParticleSystemReadOnlyState (the
// stored top-level settings, read by the update jobs) and ParticleSystemState (time, playback
// flags, emitter placement, this frame's sub-emitter data).
#pragma once

#include <cstdint>

#include "math/Matrix4x4f.h"
#include "math/Vector3f.h"
#include "particles/EmissionModule.h"

struct SubEmitterCommand;

struct ParticleSystemReadOnlyState {
  float lengthInSec = 5.0f;
  float startDelay = 0.0f;
  float speed = 1.0f;
  uint32_t randomSeed = 0;
  bool looping = true;
  bool prewarm = false;
  bool playOnAwake = true;
  bool useLocalSpace = true;  // "moveWithTransform"

  void CheckConsistency();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(lengthInSec, "lengthInSec");
    transfer.Transfer(startDelay, "startDelay");
    transfer.Transfer(speed, "speed");
    transfer.Transfer(randomSeed, "randomSeed");
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(useLocalSpace, "moveWithTransform");
  }
};

enum SubEmitterKind { kSubEmitterBirth = 0, kSubEmitterDeath = 1, kSubEmitterCollision = 2 };
constexpr int kSubEmitterKinds = 3;

struct ParticleSystemState {
  ParticleSystemState() { localToWorld.SetIdentity(); }

  // t += dt and every queued command ages by dt; one wrap when looping, clamped otherwise.
  void AdvanceTime(const ParticleSystemReadOnlyState& ro, float dt);

  float accumulatedDt = 0.0f;
  float delayT = 0.0f;
  bool playing = false;
  bool needRestart = true;
  bool stopEmitting = false;
  bool isSubEmitter = false;
  bool emitOverDistance = false;
  int32_t toEmit = 0;
  Matrix4x4f localToWorld;
  Vector3f emitterVelocity{0, 0, 0};
  Vector3f boundsMin{0, 0, 0};
  Vector3f boundsMax{0, 0, 0};
  float t = 0.0f;
  Vector3f oldPosition{0, 0, 0};
  int32_t stepsRemaining = 0;
  float maxParticleSize = 1.0f;
  int32_t uvTilesX = 1;
  int32_t uvTilesY = 1;
  int32_t sortMode = 0;
  // The physics gravity, read on the main thread before the frame's jobs.
  Vector3f gravity{0.0f, -9.81f, 0.0f};

  SubEmitterCommand* subEmitterCommands = nullptr;
  int32_t subEmitterCommandCount = 0;
  int32_t subEmitterCommandCapacity = 0;
  EmissionModule subEmitterEmission[kSubEmitterKinds];
  float birthSubStartDelay = 0.0f;
  float birthSubDuration = 0.0f;
  float birthSubStartLifetime = 0.0f;
  bool hasSubEmitter[kSubEmitterKinds] = {false, false, false};
  ParticleEmissionState emissionState;

  bool CanQueueSubEmission() const { return subEmitterCommandCount < subEmitterCommandCapacity; }
  void ClearSubEmitterData();
};
