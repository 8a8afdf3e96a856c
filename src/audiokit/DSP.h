// A processing unit of the kit: a custom unit whose read callback processes a group's submix
// (or generates a voice's signal when played with System::playDSP), or the built-in SFX
// reverb. A unit sits in at most one group's chain.
#pragma once

#include <memory>

#include "audiokit/KitTypes.h"

namespace FMOD {

class SfxReverb;

class DSP {
 public:
  FMOD_RESULT setParameter(int index, float value);
  FMOD_RESULT getParameter(int index, float* value);
  // A bypassed unit passes its input through unchanged.
  FMOD_RESULT setBypass(bool bypass);
  FMOD_RESULT getBypass(bool* bypass);
  // Takes the unit out of its group's chain, joining its neighbours; fine when not connected.
  FMOD_RESULT remove();
  // Removes the unit, stops a voice it generates and frees it.
  FMOD_RESULT release();
  FMOD_RESULT setUserData(void* userdata);
  FMOD_RESULT getUserData(void** userdata);
  FMOD_RESULT getType(FMOD_DSP_TYPE* type);

 private:
  friend class System;
  friend class ChannelGroup;
  friend class Channel;
  DSP(System* system, FMOD_DSP_TYPE type);
  ~DSP();
  // Runs the unit over length frames of channels channels: in -> out. out starts as a copy of
  // in, so a callback that fails or writes nothing passes the signal through.
  void Process(const float* in, float* out, unsigned length, int channels, int outputRate);

  System* m_System;
  FMOD_DSP_TYPE m_Type;
  FMOD_DSP_DESCRIPTION m_Description = {};
  FMOD_DSP_STATE m_State = {};
  bool m_Bypass = false;
  ChannelGroup* m_Group = nullptr;  // the chain holding the unit
  int m_GeneratorVoice = -1;        // the voice it generates, when played
  float m_Parameters[FMOD_DSP_SFXREVERB_COUNT] = {};
  std::unique_ptr<SfxReverb> m_Reverb;
};

}  // namespace FMOD
