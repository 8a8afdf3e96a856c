// A playing voice of the audio kit, seen through a generation-checked handle: once the voice has
// ended, been stopped or been taken by another sound, every call through an old handle returns
// FMOD_ERR_INVALID_HANDLE (36) and writes false or null into its outputs.
#pragma once

#include "audiokit/KitTypes.h"

namespace FMOD {

// The handle's address is the encoded (system, voice, generation); the object is never
// dereferenced, so a stale handle is harmless.
class Channel {
 public:
  Channel() = delete;

  FMOD_RESULT stop();
  FMOD_RESULT setPaused(bool paused);
  FMOD_RESULT getPaused(bool* paused);
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float* volume);
  // Hz; negative plays backwards.
  FMOD_RESULT setFrequency(float frequency);
  FMOD_RESULT getFrequency(float* frequency);
  FMOD_RESULT setPan(float pan);  // -1 left .. 1 right
  FMOD_RESULT setMute(bool mute);
  FMOD_RESULT setPriority(int priority);  // 0 most important .. 256 least
  FMOD_RESULT getPriority(int* priority);
  // FMOD_DELAYTYPE_DSPCLOCK_START: the voice starts when the mixer clock reaches hi:lo.
  FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int delayhi, unsigned int delaylo);
  FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT unit);
  FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT unit);
  FMOD_RESULT setChannelGroup(ChannelGroup* group);
  FMOD_RESULT getChannelGroup(ChannelGroup** group);
  FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
  FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity);
  FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
  FMOD_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance);
  FMOD_RESULT set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
  FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
  FMOD_RESULT set3DSpread(float angle);  // degrees 0..360
  FMOD_RESULT get3DSpread(float* angle);
  FMOD_RESULT set3DPanLevel(float level);  // 0 (2D pan) .. 1 (3D pan)
  FMOD_RESULT get3DPanLevel(float* level);
  FMOD_RESULT set3DDopplerLevel(float level);  // 0..5
  FMOD_RESULT isPlaying(bool* playing);
  FMOD_RESULT setMode(FMOD_MODE mode);  // loop off/normal, 2D/3D
  FMOD_RESULT getMode(FMOD_MODE* mode);
  FMOD_RESULT setUserData(void* userdata);
  FMOD_RESULT getUserData(void** userdata);
  FMOD_RESULT getCurrentSound(Sound** sound);
  FMOD_RESULT getIndex(int* index);

 private:
  // Resolves the handle under the system's lock and runs body(system, voice index, voice);
  // FMOD_ERR_INVALID_HANDLE when the handle is stale or null.
  template <class Body>
  static FMOD_RESULT With(const Channel* handle, Body&& body);
};

}  // namespace FMOD
