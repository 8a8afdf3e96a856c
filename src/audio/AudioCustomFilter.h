// AudioCustomFilter: the kit DSP of a script component that processes audio. Its read callback
// runs on the kit's mixer thread and hands each block to the script through the script host's
// process function; the source or listener of the scene object places the DSP in its chain.
#pragma once

#include "audiokit/KitTypes.h"

class AudioSource;
class Behaviour;

class AudioCustomFilter {
 public:
  // Runs the owner's script method over count interleaved samples (channels per frame) in
  // place, on the mixer thread. False when the script threw (the host has logged it) or there
  // is no script object: the block then plays unchanged.
  typedef bool ProcessFunction(Behaviour& owner, float* samples, int count, int channels);
  static void SetProcessFunction(ProcessFunction* function);

  // Makes the DSP (bypassed until the owner is enabled).
  explicit AudioCustomFilter(Behaviour* owner);
  virtual ~AudioCustomFilter();
  AudioCustomFilter(const AudioCustomFilter&) = delete;
  AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

  void CreateDSP();
  FMOD::DSP* GetDSP() const { return m_DSP; }
  FMOD::DSP* GetOrCreateDSP();
  // Stops a source playing the DSP as its generator, then releases the DSP.
  void ReleaseDSP();

  Behaviour* GetOwner() const { return m_Owner; }
  AudioSource* GetPlayingSource() const { return m_PlayingSource; }
  void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
  bool IsInRead() const { return m_InRead; }

  static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length,
                                  int inChannels, int outChannels);

 private:
  FMOD::DSP* m_DSP = nullptr;
  Behaviour* m_Owner;
  volatile bool m_InRead = false;
  AudioSource* m_PlayingSource = nullptr;
};
