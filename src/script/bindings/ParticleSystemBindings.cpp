// Internal calls of KorvaEngine.ParticleSystem over the particle system component.
#include <mono/metadata/object.h>

#include "particles/ParticleSystem.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

namespace {
ParticleSystem& System(MonoObject* self) { return GetThisOrRaise<ParticleSystem>(self); }
}  // namespace

float ParticleSystem_Get_Custom_PropDuration(MonoObject* self) {
  return System(self).GetReadOnlyState().lengthInSec;
}

MonoBoolean ParticleSystem_Get_Custom_PropLoop(MonoObject* self) {
  return System(self).GetReadOnlyState().looping;
}

void ParticleSystem_Set_Custom_PropPlayOnAwake(MonoObject* self, MonoBoolean value) {
  System(self).GetReadOnlyState().playOnAwake = value != 0;
}

// The lifetime new particles start with (its constant; curves are the module's own business).
float ParticleSystem_Get_Custom_PropStartLifetime(MonoObject* self) {
  return System(self).GetInitialModule().lifetime.GetScalar();
}

MonoBoolean ParticleSystem_Get_Custom_PropIsPlaying(MonoObject* self) {
  return System(self).IsPlaying();
}

int ParticleSystem_Get_Custom_PropParticleCount(MonoObject* self) {
  return static_cast<int>(System(self).GetParticleCount());
}

// A paused or playing system resumes; a stopped one restarts (prewarmed when it prewarms).
void ParticleSystem_CUSTOM_Internal_Play(MonoObject* self) { System(self).Play(true); }

void ParticleSystem_CUSTOM_Internal_Stop(MonoObject* self) { System(self).Stop(); }

void ParticleSystem_CUSTOM_Internal_Pause(MonoObject* self) { System(self).Pause(); }

int ParticleSystem_CUSTOM_GetParticles(MonoObject* self, MonoArray* particles) {
  ParticleSystem& system = System(self);
  const int length = particles != nullptr ? static_cast<int>(mono_array_length(particles)) : 0;
  if (length == 0) return 0;
  return system.GetParticles(static_cast<ScriptParticle*>(
                                 GetMonoArrayElementAddress(particles, sizeof(ScriptParticle), 0)),
                             length);
}
