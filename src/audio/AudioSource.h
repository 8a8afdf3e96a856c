// AudioSource (class 82): plays its clip on one channel of the kit, positioned at its scene
// object, plus any number of overlapping one-shots; without a clip it can play a script
// filter's output. Its channels go through its own "Dry Group" and "Wet Group"; the wet group
// carries the scene object's filters. The roll-off is computed here (the kit asks through the
// roll-off callback).
#pragma once

#include <cstdint>
#include <vector>

#include "animation/AnimationCurve.h"
#include "audio/AudioBehaviour.h"
#include "audiokit/KitTypes.h"
#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "math/Vector3f.h"

class AudioClip;
class AudioSource;

// One overlapping play of a clip; its channel's user data is its address with bit 0 set.
struct OneShot {
  FMOD::Channel* channel = nullptr;
  AudioClip* clip = nullptr;
  float volumeScale = 1.0f;
  AudioSource* source = nullptr;
};

class AudioSource : public AudioBehaviour {
  DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour, 82)
 public:
  AudioSource(MemoryLabel label, ObjectCreationMode mode);
  ~AudioSource() override;

  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void Deactivate(int mode) override;
  void Update() override;
  void FixedUpdate() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // Starts the clip (or the generator DSP) paused; the manager's next update starts it delay
  // mixer samples later.
  void Play(uint64_t delay = 0);
  void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
  void Stop();
  void Pause();
  bool IsPlaying();
  float GetTime();
  void PauseOneShots();
  void UnpauseOneShots();
  // Used by the manager's shutdown: stop, release the script filters' DSPs and the groups.
  void CloseDown();

  AudioClip* GetAudioClip() const;
  void SetAudioClip(AudioClip* clip);

  float GetVolume() const { return m_Volume; }
  void SetVolume(float volume);
  float GetPitch() const { return m_Pitch; }
  void SetPitch(float pitch);
  bool GetLoop() const { return m_Loop; }
  void SetLoop(bool loop);
  bool GetMute() const { return m_Mute; }
  void SetMute(bool mute);
  int GetPriority() const { return m_Priority; }
  void SetPriority(int priority);
  float GetDopplerLevel() const { return m_DopplerLevel; }
  void SetDopplerLevel(float level);
  float GetMinDistance() const { return m_MinDistance; }
  void SetMinDistance(float distance);
  float GetMaxDistance() const { return m_MaxDistance; }
  void SetMaxDistance(float distance);
  float GetPan() const { return m_Pan; }
  void SetPan(float pan);
  bool GetBypassEffects() const { return m_BypassEffects; }
  void SetBypassEffects(bool bypass);
  void SetConeInsideAngle(float angle);
  void SetConeOutsideAngle(float angle);
  void SetConeOutsideVolume(float volume);
  bool GetPlayOnAwake() const { return m_PlayOnAwake; }
  void SetPlayOnAwake(bool value) { m_PlayOnAwake = value; }
  int GetRolloffMode() const { return m_RolloffMode; }
  void SetRolloffMode(int mode) { m_RolloffMode = mode; }
  AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
  AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
  AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }

  // Pushes every setting to the channels, in the kit's expected order.
  void ApplyChannelSettings();
  // The gain 0..1 at a distance for the roll-off mode (logarithmic, linear, custom curve).
  float EvaluateRolloff(float distance);
  bool Update3DAttributes(FMOD::Channel* channel);
  void UpdateChannels();
  void SetupGroups();
  void ReleaseGroups();
  void ApplyFilters();
  // The filter DSPs of the scene object's script components, in component order.
  bool GetFilterDSPs(std::vector<FMOD::DSP*>& dsps, bool create);

  // The source a channel plays for (its main channel or a one-shot), or null.
  static AudioSource* GetSourceFromChannel(FMOD::Channel* channel);
  // A script's delay (samples at 44100 Hz) in mixer samples of the output rate, truncated.
  static uint64_t MixerDelayFromScript(uint64_t delay);

  FMOD::Channel* GetChannel() const { return m_Channel; }
  FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
  FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
  const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
  bool GetPausedFlag() const { return m_Paused; }
  uint64_t GetScheduledDelay() const { return m_ScheduledDelay; }
  void SetScheduledDelay(uint64_t delay) { m_ScheduledDelay = delay; }
  ListNode<AudioSource>& GetPlayNode() { return m_PlayNode; }
  ListNode<AudioSource>& GetScheduleNode() { return m_ScheduleNode; }
  void SetSamplePosition(unsigned position) { m_SamplePosition = position; }
  int GetUpdateStep() const { return m_VelocityUpdate; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  void AssignChannelGroup(FMOD::Channel* channel);
  void ApplyConeSettings();
  // The source counts as playable when enabled and active; the warning otherwise.
  void WarnIfDisabled();
  void FreeOneShots();
  // The velocity of this step: the Rigidbody's on the same object, else the motion since the
  // last 3D update times the step's inverse delta time.
  Vector3f StepVelocity(const Vector3f& position);

  PPtr<AudioClip> m_AudioClip;
  bool m_PlayOnAwake = true;
  float m_Volume = 1.0f;
  float m_Pitch = 1.0f;
  bool m_Loop = false;
  bool m_Mute = false;
  int m_Priority = 128;
  float m_DopplerLevel = 1.0f;
  float m_MinDistance = 1.0f;
  float m_MaxDistance = 500.0f;
  float m_Pan = 0.0f;
  SInt32 m_RolloffMode = 0;
  bool m_BypassEffects = false;
  AnimationCurve m_RolloffCustomCurve;
  AnimationCurve m_PanLevelCustomCurve;
  AnimationCurve m_SpreadCustomCurve;

  float m_ConeInsideAngle = 360.0f;
  float m_ConeOutsideAngle = 360.0f;
  float m_ConeOutsideVolume = 1.0f;
  std::vector<OneShot*> m_OneShots;
  ListNode<AudioSource> m_PlayNode;
  FMOD::Channel* m_Channel = nullptr;
  ListNode<AudioSource> m_ScheduleNode;
  uint64_t m_ScheduledDelay = 0;
  FMOD::ChannelGroup* m_DryGroup = nullptr;
  FMOD::ChannelGroup* m_WetGroup = nullptr;
  int m_VelocityUpdate = 0;
  Vector3f m_LastPosition = Vector3f(0, 0, 0);
  unsigned m_SamplePosition = 0;
  bool m_Paused = true;
  FMOD::DSP* m_GeneratorDSP = nullptr;
  // Inside UpdateChannels every channel takes the step's one velocity.
  bool m_InStep = false;
  Vector3f m_StepVelocity = Vector3f(0, 0, 0);
};

// The kit's roll-off callback for the sources' channels (0 for a channel without a source).
float AudioSourceRolloffCallback(FMOD::Channel* channel, float distance);

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.SetVersion(3);
  transfer.Transfer(m_AudioClip, "m_audioClip");
  transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 2048);
  transfer.Align();
  transfer.Transfer(m_Volume, "m_Volume");
  transfer.Transfer(m_Pitch, "m_Pitch");
  transfer.Transfer(m_Loop, "Loop");
  transfer.Transfer(m_Mute, "Mute");
  transfer.Align();
  transfer.TransferWithTypeString(m_Priority, "Priority", "int");
  transfer.Transfer(m_DopplerLevel, "DopplerLevel");
  transfer.Transfer(m_MinDistance, "MinDistance");
  transfer.Transfer(m_MaxDistance, "MaxDistance");
  transfer.Transfer(m_Pan, "Pan2D");
  transfer.Transfer(m_RolloffMode, "rolloffMode");
  transfer.Transfer(m_BypassEffects, "BypassEffects");
  transfer.Align();
  transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
  transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
  transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}
