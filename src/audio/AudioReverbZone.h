// AudioReverbZone (class 167): one of the kit's 3D reverbs centred on the scene object, with a
// preset's properties or the zone's own values. Not registered at start-up: no scene or script
// makes one, so nothing links a zone into the manager's updates.
#pragma once

#include "audiokit/KitTypes.h"
#include "baseclasses/Behaviour.h"

class AudioReverbZone : public Behaviour {
  DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour, 167)
 public:
  AudioReverbZone(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  ~AudioReverbZone() override;

  // Creates the kit reverb once, switches it on and refreshes it.
  void Activate();
  void UpdateReverb();
  void ReleaseReverb();
  void Update() override { UpdateReverb(); }
  // The preset's record (0 … 26), or preset 0's with the zone's own thirteen values.
  FMOD_REVERB_PROPERTIES GetProperties(int preset) const;
  FMOD::Reverb* GetReverb() const { return m_KitReverb; }

  float m_MinDistance = 10.0f;
  float m_MaxDistance = 15.0f;
  SInt32 m_ReverbPreset = 1;
  SInt32 m_Room = -1000;
  SInt32 m_RoomHF = -100;
  SInt32 m_RoomLF = 0;
  float m_DecayTime = 1.49f;
  float m_DecayHFRatio = 0.83f;
  SInt32 m_Reflections = -2602;
  float m_ReflectionsDelay = 0.007f;
  SInt32 m_Reverb = 200;
  float m_ReverbDelay = 0.011f;
  float m_HFReference = 5000.0f;
  float m_LFReference = 250.0f;
  float m_RoomRolloffFactor = 0.0f;  // not passed to the kit
  float m_Diffusion = 100.0f;
  float m_Density = 100.0f;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
  }

 private:
  FMOD::Reverb* m_KitReverb = nullptr;
};
