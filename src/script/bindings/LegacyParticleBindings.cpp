// Internal calls of KorvaEngine.ParticleEmitter and KorvaEngine.ParticleAnimator over the legacy
// particle components.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <algorithm>

#include "legacyparticles/ParticleAnimator.h"
#include "legacyparticles/ParticleEmitter.h"
#include "script/InternalCalls.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"

MonoBoolean ParticleEmitter_Get_Custom_PropEmit(MonoObject* self) {
  return GetThisOrRaise<ParticleEmitter>(self).IsEmitting();
}

// Switching on restarts emission from where the emitter is now.
void ParticleEmitter_Set_Custom_PropEmit(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<ParticleEmitter>(self).SetEmit(value != 0);
}

float ParticleEmitter_Get_Custom_PropMinSize(MonoObject* self) {
  return GetThisOrRaise<ParticleEmitter>(self).GetMinSize();
}

void ParticleEmitter_Set_Custom_PropMinSize(MonoObject* self, float value) {
  GetThisOrRaise<ParticleEmitter>(self).SetMinSize(value);
}

float ParticleEmitter_Get_Custom_PropMaxSize(MonoObject* self) {
  return GetThisOrRaise<ParticleEmitter>(self).GetMaxSize();
}

void ParticleEmitter_Set_Custom_PropMaxSize(MonoObject* self, float value) {
  GetThisOrRaise<ParticleEmitter>(self).SetMaxSize(value);
}

void ParticleAnimator_Set_Custom_PropAutodestruct(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<ParticleAnimator>(self).SetAutodestruct(value != 0);
}

MonoArray* ParticleAnimator_Get_Custom_PropColorAnimation(MonoObject* self) {
  // Filled on the stack first, so a missing animator raises before a managed array is allocated.
  ColorRGBAf colors[ParticleAnimator::kColorKeys];
  GetThisOrRaise<ParticleAnimator>(self).GetColorAnimation(colors);
  // The element class must have the memory layout of ColorRGBAf, since the keys are written into
  // the array as raw values.
  MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager()->GetCommonClasses().color,
                                    ParticleAnimator::kColorKeys);
  // The elements are plain colour values without object references, so they can be copied
  // directly, with no write barrier for the collector.
  std::copy(colors, colors + ParticleAnimator::kColorKeys,
            static_cast<ColorRGBAf*>(GetMonoArrayElementAddress(array, sizeof(ColorRGBAf), 0)));
  return array;
}

// The animator refuses a missing array and any count but five; those raise with its text.
void ParticleAnimator_Set_Custom_PropColorAnimation(MonoObject* self, MonoArray* colors) {
  ParticleAnimator& animator = GetThisOrRaise<ParticleAnimator>(self);
  // For a null array these stay null and 0 and are still passed on, so that the animator supplies
  // the error text.
  const ColorRGBAf* data = nullptr;
  int count = 0;
  if (colors != nullptr) {
    data =
        static_cast<const ColorRGBAf*>(GetMonoArrayElementAddress(colors, sizeof(ColorRGBAf), 0));
    // The length is not judged here: an array of four is passed on as 4, and the refusal comes
    // back from the animator.
    count = static_cast<int>(mono_array_length(colors));
  }
  // A null return means the colours were accepted; anything else is the text to raise.
  if (const char* error = animator.SetColorAnimation(data, count)) {
    // Only the exception type depends on the cause. The text goes in as an argument of "%s", so a
    // percent sign in it is not taken for a format. The raise does not return, so the one below is
    // left for a wrong count.
    if (colors == nullptr) RaiseMonoException("System", "NullReferenceException", "%s", error);
    RaiseKorvaException("%s", error);
  }
}
