/*
 * Pushes a set of reverb values to the kit's SFX reverb DSP. The public fields are the working
 * copy: Update first lets ApplyPreset overwrite most of them from the chosen preset, then sends
 * them on, so a changed field reaches the DSP at the next Update.
 */
#include "audio/AudioReverbFilter.h"

#include <algorithm>

#include "audio/ReverbPresets.h"
#include "audiokit/DSP.h"

IMPLEMENT_OBJECT_CLASS(AudioReverbFilter, false)

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode)
    : AudioFilter(label, mode) {
  m_DSPType = FMOD_DSP_TYPE_SFXREVERB;
}

void AudioReverbFilter::Reset() {
  Super::Reset();
  m_DryLevel = 0.0f;
  m_Room = 0.0f;
  m_RoomHF = 0.0f;
  m_RoomRolloff = 10.0f;
  m_DecayTime = 1.0f;
  m_DecayHFRatio = 0.5f;
  m_ReflectionsLevel = -10000.0f;
  m_ReflectionsDelay = 0.0f;
  m_ReverbLevel = 0.0f;
  m_ReverbDelay = 0.04f;
  m_Diffusion = 100.0f;
  m_Density = 100.0f;
  m_HFReference = 5000.0f;
  m_RoomLF = 0.0f;
  m_LFReference = 250.0f;
  m_ReverbPreset = 27;
}

// Levels are in hundredths of a decibel, so -10000 is -100 dB; a decay time of 50 becomes 20
// seconds.
void AudioReverbFilter::CheckConsistency() {
  Super::CheckConsistency();
  m_DryLevel = std::clamp(m_DryLevel, -10000.0f, 0.0f);
  m_Room = std::clamp(m_Room, -10000.0f, 0.0f);
  m_RoomHF = std::clamp(m_RoomHF, -10000.0f, 0.0f);
  m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
  m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
  m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
  m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
  m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
  m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
  m_Density = std::clamp(m_Density, 0.0f, 100.0f);
  m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
  m_RoomLF = std::clamp(m_RoomLF, -10000.0f, 0.0f);
  m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

// Overwrites the component's own values, so going back to 27 keeps the last preset's numbers. The
// dry level and the reflections delay are not taken from the preset.
void AudioReverbFilter::ApplyPreset() {
  const FMOD_REVERB_PROPERTIES* preset = GetReverbPreset(m_ReverbPreset);
  if (!preset) return;
  m_Room = float(preset->Room);
  m_RoomHF = float(preset->RoomHF);
  m_ReflectionsLevel = float(preset->Reflections);
  m_ReverbLevel = float(preset->Reverb);
  m_RoomLF = float(preset->RoomLF);
  m_DecayTime = preset->DecayTime;
  m_DecayHFRatio = preset->DecayHFRatio;
  m_ReverbDelay = preset->ReverbDelay;
  m_Diffusion = preset->Diffusion;
  m_Density = preset->Density;
  m_HFReference = preset->HFReference;
  m_LFReference = preset->LFReference;
}

void AudioReverbFilter::Update() {
  ApplyPreset();
  if (!m_DSP) return;
  // The position in the array is the kit's parameter number, so the order must follow the
  // FMOD_DSP_SFXREVERB values: m_DecayTime at index 3 is sent as parameter 3.
  const float values[FMOD_DSP_SFXREVERB_COUNT] = {
      m_DryLevel,         m_Room,         m_RoomHF,
      m_DecayTime,        m_DecayHFRatio, m_ReflectionsLevel,
      m_ReflectionsDelay, m_ReverbLevel,  m_ReverbDelay,
      m_Diffusion,        m_Density,      m_HFReference,
      m_RoomLF,           m_LFReference};
  for (int i = 0; i < FMOD_DSP_SFXREVERB_COUNT; ++i) m_DSP->setParameter(i, values[i]);
}
