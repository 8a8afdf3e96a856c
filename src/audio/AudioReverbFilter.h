// AudioReverbFilter (class 164): the kit's SFX reverb as a filter component, with its own
// sixteen values or one of the reverb presets (0 … 26; 27 and above keep the own values).
#pragma once

#include "audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter {
  DECLARE_OBJECT_CLASS(AudioReverbFilter, AudioFilter, 164)
 public:
  AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode);

  void Reset() override;
  void CheckConsistency() override;
  // Applies the preset, then sends the fourteen reverb parameters to the DSP.
  void Update() override;
  void ApplyPreset();

  float m_DryLevel = 0.0f;
  float m_Room = 0.0f;
  float m_RoomHF = 0.0f;
  float m_RoomRolloff = 10.0f;
  float m_DecayTime = 1.0f;
  float m_DecayHFRatio = 0.5f;
  float m_ReflectionsLevel = -10000.0f;
  float m_ReflectionsDelay = 0.0f;
  float m_ReverbLevel = 0.0f;
  float m_ReverbDelay = 0.04f;
  float m_Diffusion = 100.0f;
  float m_Density = 100.0f;
  float m_HFReference = 5000.0f;
  float m_RoomLF = 0.0f;
  float m_LFReference = 250.0f;
  SInt32 m_ReverbPreset = 27;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    // The stored order puts the reflections delay last of the floats.
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.TransferWithTypeString(m_ReverbPreset, "m_ReverbPreset", "int");
  }
};
