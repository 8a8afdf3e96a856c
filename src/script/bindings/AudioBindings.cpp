// Internal calls of KorvaEngine.AudioClip and KorvaEngine.AudioSource.
#include <mono/metadata/object.h>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"

namespace {

// Frames of a managed float array for a clip: the array length over the channel count; a
// clip without channels (its sound was never made) transfers nothing.
int FramesOf(AudioClip& clip, MonoArray* data) {
  // Also guards the division below against a channel count of 0.
  if (!data || clip.GetChannelCount() <= 0) return 0;
  // Integer division drops an incomplete last frame: 2048 floats for 2 channels are 1024 frames,
  // and 7 floats are 3 frames with the last float left out.
  return int(mono_array_length(data)) / clip.GetChannelCount();
}

}  // namespace

// GetThisOrRaise gives a reference, not a pointer, so the bindings here use the result without a
// null check. A script object that has lost its native side ends in a managed exception instead.
float AudioClip_CUSTOM_get_length(MonoObject* self) {
  return GetThisOrRaise<AudioClip>(self).GetLength();
}
int AudioClip_CUSTOM_get_samples(MonoObject* self) {
  return int(GetThisOrRaise<AudioClip>(self).GetSampleCount());
}
int AudioClip_CUSTOM_get_channels(MonoObject* self) {
  return GetThisOrRaise<AudioClip>(self).GetChannelCount();
}
int AudioClip_CUSTOM_get_frequency(MonoObject* self) {
  return GetThisOrRaise<AudioClip>(self).GetFrequency();
}
MonoBoolean AudioClip_CUSTOM_get_isReadyToPlay(MonoObject* self) {
  return GetThisOrRaise<AudioClip>(self).IsReadyToPlay() ? 1 : 0;
}

// The length of the managed array decides how much is read, not the clip's length. offsetSamples
// is passed on as given.
void AudioClip_CUSTOM_GetData(MonoObject* self, MonoArray* data, int offsetSamples) {
  AudioClip& clip = GetThisOrRaise<AudioClip>(self);
  const int frames = FramesOf(clip, data);
  // The clip writes straight into the managed array. Its element address is taken only with at
  // least one whole frame, because mono_array_addr does no bounds check and an empty array has no
  // element 0.
  if (frames > 0) clip.GetData(mono_array_addr(data, float, 0), frames, offsetSamples);
}

// The mirror of GetData: the array's whole frames are the source, and a null or too short array
// leaves the clip untouched.
void AudioClip_CUSTOM_SetData(MonoObject* self, MonoArray* data, int offsetSamples) {
  AudioClip& clip = GetThisOrRaise<AudioClip>(self);
  const int frames = FramesOf(clip, data);
  if (frames > 0) clip.SetData(mono_array_addr(data, float, 0), frames, offsetSamples);
}

// First half of creating a clip from script: it only makes an empty native object with default
// values and its wrapper. Init_Internal then gives it a name, format and length, so the two must
// run in this order.
MonoObject* AudioClip_CUSTOM_Construct_Internal() {
  AudioClip* clip = NewObject<AudioClip>();
  clip->Reset();
  return GetMonoWrapper(clip);
}

void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples,
                                    int channels, int frequency, MonoBoolean is3D,
                                    MonoBoolean stream) {
  // The size test below works in 64 bits, where even the largest int inputs do not overflow. With
  // 2 channels, 500,000,000 samples give 4,000,000,000 and pass, while 600,000,000 give
  // 4,800,000,000, above 4,294,967,295, and are refused. Negative values are rejected first, as
  // the casts would turn them into huge ones. The clip is kept across level loads only when its
  // setup succeeds.
  AudioClip& clip = GetThisOrRaise<AudioClip>(self);
  // Channel counts and lengths the kit cannot address are refused before anything changes.
  if (channels <= 0 || lengthSamples < 0 ||
      uint64_t(channels) * uint64_t(lengthSamples) * 4u > 0xffffffffu)
    RaiseSystemException("ArgumentException",
                         "AudioClip.Create needs at least one channel and a length it can hold "
                         "(channels %d, length %d)",
                         channels, lengthSamples);
  // A clip made by a script stays across level loads while the game plays, as the player
  // always does.
  if (clip.InitScriptClip(MonoStringToCpp(name).c_str(), lengthSamples, channels, frequency,
                          is3D != 0, stream != 0))
    KeepAcrossLevelLoad(&clip);
}

float AudioSource_CUSTOM_get_volume(MonoObject* self) {
  return GetThisOrRaise<AudioSource>(self).GetVolume();
}
void AudioSource_CUSTOM_set_volume(MonoObject* self, float value) {
  GetThisOrRaise<AudioSource>(self).SetVolume(value);
}
float AudioSource_CUSTOM_get_pitch(MonoObject* self) {
  return GetThisOrRaise<AudioSource>(self).GetPitch();
}
void AudioSource_CUSTOM_set_pitch(MonoObject* self, float value) {
  GetThisOrRaise<AudioSource>(self).SetPitch(value);
}
float AudioSource_CUSTOM_get_time(MonoObject* self) {
  return GetThisOrRaise<AudioSource>(self).GetTime();
}
MonoObject* AudioSource_CUSTOM_get_clip(MonoObject* self) {
  return GetMonoWrapper(GetThisOrRaise<AudioSource>(self).GetAudioClip());
}
void AudioSource_CUSTOM_set_clip(MonoObject* self, MonoObject* clip) {
  // Unlike PlayOneShot, this does not filter out a missing clip: the null is passed on to
  // SetAudioClip.
  GetThisOrRaise<AudioSource>(self).SetAudioClip(ScriptingObjectToNative<AudioClip>(clip));
}
MonoBoolean AudioSource_CUSTOM_get_isPlaying(MonoObject* self) {
  return GetThisOrRaise<AudioSource>(self).IsPlaying() ? 1 : 0;
}
void AudioSource_CUSTOM_set_loop(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<AudioSource>(self).SetLoop(value != 0);
}
void AudioSource_CUSTOM_set_playOnAwake(MonoObject* self, MonoBoolean value) {
  GetThisOrRaise<AudioSource>(self).SetPlayOnAwake(value != 0);
}
float AudioSource_CUSTOM_get_maxDistance(MonoObject* self) {
  return GetThisOrRaise<AudioSource>(self).GetMaxDistance();
}
void AudioSource_CUSTOM_Play(MonoObject* self, unsigned long long delay) {
  // The script's delay is in another unit than the mixer's, so it is converted before Play.
  // Passing it through directly would start the sound at the wrong time.
  const uint64_t mixerDelay = AudioSource::MixerDelayFromScript(delay);
  GetThisOrRaise<AudioSource>(self).Play(mixerDelay);
}
void AudioSource_CUSTOM_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale) {
  // The clip is resolved before the source, so a call with a missing clip returns quietly even if
  // the source itself would have raised.
  AudioClip* native = ScriptingObjectToNative<AudioClip>(clip);
  if (!native) return;  // a missing clip is ignored, not raised
  GetThisOrRaise<AudioSource>(self).PlayOneShot(*native, volumeScale);
}
void AudioSource_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self) {
  GetThisOrRaise<AudioSource>(self).Stop();
}
void AudioSource_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self) {
  GetThisOrRaise<AudioSource>(self).Pause();
}
