/*
 * Runs the sound of one scene object: a main channel plus a list of one-shot records, both fed
 * from the same settings. Play and PlayOneShot set up the groups, get a channel, tag it as this
 * source's, push settings and position, then hand the source to the manager. After that one of the
 * two update steps calls UpdateChannels, which moves the channels and drops finished ones. The kit
 * finds its way back through the channel's user data, so the roll-off callback depends on that
 * tag. Stop stops the channels, frees the records, detaches filters and leaves the manager's
 * lists.
 */
#include "audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioClip.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audiokit/Channel.h"
#include "audiokit/ChannelGroup.h"
#include "audiokit/DSP.h"
#include "audiokit/System.h"
#include "baseclasses/GameManager.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"

IMPLEMENT_OBJECT_CLASS(AudioSource, false)

namespace {

constexpr LogSite kSourceSite = {"Runtime/Audio/AudioSource.cpp", 0};
// StepVelocity compares component classes with this ID; a match supplies the velocity in place of
// measured motion.
constexpr int kSourceRigidbodyClassID = 54;

FMOD_VECTOR SourceToKit(const Vector3f& v) { return {v.x, v.y, v.z}; }

// Logs a failed kit call and nothing more: control returns to the caller, which has to reset its
// own pointers.
void Report(FMOD_RESULT result) {
  if (result != FMOD_OK) LogAt(kLogModeError, FMOD_ErrorString(result), kSourceSite);
}

// The value of a curve at normalised distance t: a one-key curve is that key's value, any
// other is evaluated with t clamped into its key range.
float EvaluateDistanceCurve(AnimationCurve& curve, float t) {
  // The key's time plays no part here, so SetSingleKey can put its key at 0 and still give a
  // constant. With keys from 0 to 1, a t of 1.5 is read as 1.
  if (curve.GetKeyCount() == 1) return curve.GetKey(0).value;
  const std::pair<float, float> range = curve.GetRange();
  if (curve.GetKeyCount() > 1) t = std::clamp(t, range.first, range.second);
  return curve.Evaluate(t);
}

// Curves with several keys are left as they are. The value is written straight into the key array,
// so the curve's cache has to be invalidated afterwards.
void ClampSingleKey(AnimationCurve& curve) {
  if (curve.GetKeyCount() != 1) return;
  curve.GetKeys()[0].value = std::clamp(curve.GetKeys()[0].value, 0.0f, 1.0f);
  curve.InvalidateCache();
}

void SetSingleKey(AnimationCurve& curve, float value) {
  const Keyframe key(0.0f, value);
  curve.SetKeysSorted(&key, 1);
}

}  // namespace

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_PlayNode(this), m_ScheduleNode(this) {
  // The roll-off curve stays empty here; CheckConsistency gives it its two default keys.
  SetSingleKey(m_PanLevelCustomCurve, 1.0f);
  SetSingleKey(m_SpreadCustomCurve, 0.0f);
  // No channel or group exists yet, so this only passes the members through the setters and their
  // clamps.
  ApplyChannelSettings();
}

AudioSource::~AudioSource() {
  ReleaseGroups();
  // Both nodes are members of this object, so they must be unlinked before its memory goes.
  m_PlayNode.RemoveFromList();
  m_ScheduleNode.RemoveFromList();
  FreeOneShots();
}

// Deletes the records without touching their channels; Stop stops those first, while the records
// still exist.
void AudioSource::FreeOneShots() {
  for (OneShot* shot : m_OneShots) delete shot;
  m_OneShots.clear();
}

AudioSource* AudioSource::GetSourceFromChannel(FMOD::Channel* channel) {
  if (!channel) return nullptr;
  void* user = nullptr;
  if (channel->getUserData(&user) != FMOD_OK || !user) return nullptr;
  const uintptr_t bits = reinterpret_cast<uintptr_t>(user);
  // A OneShot holds pointers, so its address is even and bit 0 is free to tell the two kinds of
  // user data apart. For example, 0x1001 means the record at 0x1000, whose source is returned,
  // while 0x1000 is an AudioSource itself.
  if (bits & 1u) return reinterpret_cast<OneShot*>(bits & ~uintptr_t(1))->source;
  return static_cast<AudioSource*>(user);
}

AudioClip* AudioSource::GetAudioClip() const { return m_AudioClip; }

// Setting the clip already in place changes nothing, so playback goes on. Any other clip, or null
// (ID 0), first stops the main channel and the one-shots.
void AudioSource::SetAudioClip(AudioClip* clip) {
  const SInt32 id = clip ? clip->GetInstanceID() : 0;
  if (id == m_AudioClip.GetInstanceID()) return;
  Stop();
  m_AudioClip = PPtr<AudioClip>(clip);
}

// --- load, reset, lifecycle ---

void AudioSource::Reset() {
  Super::Reset();
  m_PlayOnAwake = true;
  m_Volume = 1.0f;
  m_Pitch = 1.0f;
  m_Loop = false;
  m_Mute = false;
  m_Priority = 128;
  m_DopplerLevel = 1.0f;
  m_MinDistance = 1.0f;
  m_MaxDistance = 500.0f;
  m_Pan = 0.0f;
  m_RolloffMode = 0;
  m_BypassEffects = false;
  m_ConeInsideAngle = 360.0f;
  m_ConeOutsideAngle = 360.0f;
  m_ConeOutsideVolume = 1.0f;
  // Emptying the curves makes the CheckConsistency call below refill them: roll-off from 1 down to
  // 0, pan level 1, spread 0. The clearing must therefore come first.
  for (AnimationCurve* curve :
       {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve}) {
    curve->GetKeys().clear();
    curve->InvalidateCache();
  }
  CheckConsistency();
}

void AudioSource::CheckConsistency() {
  Super::CheckConsistency();
  m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
  m_Priority = std::max(std::min(m_Priority, 255), 0);
  m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
  m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
  if (m_MinDistance < 0.0f) m_MinDistance = 0.0f;
  // Update3DAttributes divides by the maximum distance; with a minimum of 0 this leaves it at
  // 0.000001 or more.
  if (m_MaxDistance < m_MinDistance + 0.000001f) m_MaxDistance = m_MinDistance + 0.000001f;
  // An empty curve gets a default before the single-key clamp, so the evaluating code finds at
  // least one key after this check.
  if (m_RolloffCustomCurve.GetKeyCount() == 0) {
    m_RolloffCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    m_RolloffCustomCurve.AddKey(Keyframe(1.0f, 0.0f));
  }
  ClampSingleKey(m_RolloffCustomCurve);
  if (m_PanLevelCustomCurve.GetKeyCount() == 0) SetSingleKey(m_PanLevelCustomCurve, 1.0f);
  ClampSingleKey(m_PanLevelCustomCurve);
  if (m_SpreadCustomCurve.GetKeyCount() == 0) SetSingleKey(m_SpreadCustomCurve, 0.0f);
  ClampSingleKey(m_SpreadCustomCurve);
}

void AudioSource::AwakeFromLoad(int mode) {
  const bool active = IsActive();
  // The groups must exist before the settings are applied, because SetBypassEffects can only move
  // channels into groups that are there.
  if (active) SetupGroups();
  ApplyChannelSettings();
  // Runs for modes with bit 0, 2 or 3 set; mode 2 alone skips it. Starting from the real position
  // avoids a false jump from the origin: an object at x = 100 with an inverse delta of 50 would
  // otherwise show a speed of 5000.
  if (active && (mode & 0xd)) {
    if (Transform* transform = QueryComponent<Transform>())
      m_LastPosition = transform->GetPosition();
  }
  Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager() {
  // A source held by Pause counts as not playing, so Play is called and resumes its channel.
  if (m_PlayOnAwake && IsInPlayMode() && !IsPlaying() && IsActive() && GetEnabled()) Play(0);
}

void AudioSource::RemoveFromManager() { Stop(); }

void AudioSource::Deactivate(int mode) {
  // Mode 1 returns before the base class is called and keeps the groups. Other modes release them,
  // and SetupGroups builds them again on the next Play or active load.
  if (mode == 1) return;
  Super::Deactivate(mode);
  ReleaseGroups();
}

void AudioSource::Update() {
  // 0 means not chosen yet. The choice is kept once made: 2 selects this step and 1 selects
  // FixedUpdate, so the channels are updated in one of the two and not in both.
  if (m_VelocityUpdate == 0 && GetGameObjectPtr())
    m_VelocityUpdate = AudioManager::SelectUpdateStep(GetGameObject());
  if (m_VelocityUpdate == 2) UpdateChannels();
}

void AudioSource::FixedUpdate() {
  if (m_VelocityUpdate == 0 && GetGameObjectPtr())
    m_VelocityUpdate = AudioManager::SelectUpdateStep(GetGameObject());
  if (m_VelocityUpdate == 1) UpdateChannels();
}

// --- groups and filters ---

void AudioSource::SetupGroups() {
  // May be called repeatedly: it creates only the missing groups and attaches them only when
  // needed. Without a manager or kit system it does nothing.
  AudioManager* manager = GetAudioManagerPtr();
  if (!manager || !manager->GetSystem()) return;
  FMOD::System* system = manager->GetSystem();
  if (!m_DryGroup) {
    FMOD_RESULT result = system->createChannelGroup("Dry Group", &m_DryGroup);
    // A null pointer after a failure lets the next call try again.
    if (result != FMOD_OK) m_DryGroup = nullptr;
    Report(result);
  }
  if (!m_WetGroup) {
    FMOD_RESULT result = system->createChannelGroup("Wet Group", &m_WetGroup);
    if (result != FMOD_OK) m_WetGroup = nullptr;
    Report(result);
  }
  if (!m_DryGroup || !m_WetGroup) return;
  FMOD::ChannelGroup* parent = nullptr;
  m_DryGroup->getParentGroup(&parent);
  FMOD::ChannelGroup* master = manager->GetMasterGroup();
  // The dry group's parent answers for both groups, since they are attached together here and
  // released together in ReleaseGroups.
  if (!master || parent == master) return;
  Report(master->addGroup(m_DryGroup));
  Report(master->addGroup(m_WetGroup));
}

void AudioSource::ReleaseGroups() {
  if (m_DryGroup) Report(m_DryGroup->release());
  m_DryGroup = nullptr;
  if (m_WetGroup) Report(m_WetGroup->release());
  m_WetGroup = nullptr;
}

void AudioSource::AssignChannelGroup(FMOD::Channel* channel) {
  // Bypassing picks the dry group, which ApplyFilters never adds a DSP to. If the chosen group
  // does not exist yet, the channel stays where it is.
  FMOD::ChannelGroup* target = m_BypassEffects ? m_DryGroup : m_WetGroup;
  FMOD::ChannelGroup* current = nullptr;
  if (!channel || !target || channel->getChannelGroup(&current) != FMOD_OK || current == target)
    return;
  Report(channel->setChannelGroup(target));
}

// With create false only DSPs that already exist are collected, so Stop builds none. Results are
// appended, and the return value says whether the vector holds anything at all.
bool AudioSource::GetFilterDSPs(std::vector<FMOD::DSP*>& dsps, bool create) {
  Korva::GameObject* object = GetGameObjectPtr();
  AudioManager::ScriptFilterFunction* scriptFilter = AudioManager::GetScriptFilterFunction();
  if (!object) return false;
  if (scriptFilter) {
    for (int i = 0; i < object->GetComponentCount(); ++i) {
      AudioCustomFilter* filter = scriptFilter(object->GetComponentAtIndex(i), create);
      if (!filter) continue;
      FMOD::DSP* dsp = create ? filter->GetOrCreateDSP() : filter->GetDSP();
      if (dsp) dsps.push_back(dsp);
    }
  }
  return !dsps.empty();
}

void AudioSource::ApplyFilters() {
  if (!m_WetGroup) return;
  std::vector<FMOD::DSP*> dsps;
  GetFilterDSPs(dsps, true);
  for (FMOD::DSP* dsp : dsps) {
    // The generator is already being played as the main channel's sound, so it must not also sit
    // in the wet group's chain.
    if (dsp == m_GeneratorDSP) continue;
    // The DSP may still be attached from an earlier Play or PlayOneShot; removing it first keeps
    // one connection per filter.
    Report(dsp->remove());
    Report(m_WetGroup->addDSP(dsp));
  }
}

// --- playing ---

void AudioSource::WarnIfDisabled() {
  // This only warns: Play and PlayOneShot carry on either way.
  if (!GetEnabled() || !IsActive())
    LogAt(kLogModeWarning, "Can not play a disabled audio source", kSourceSite, GetInstanceID());
}

void AudioSource::Play(uint64_t delay) {
  WarnIfDisabled();
  SetupGroups();
  AudioClip* clip = GetAudioClip();
  AudioManager* manager = GetAudioManagerPtr();
  if (m_Channel) {
    bool paused = false;
    // A paused main channel continues from where it stands; neither the delay nor m_SamplePosition
    // is used on this path.
    if (m_Channel->getPaused(&paused) == FMOD_OK && paused) {
      ApplyChannelSettings();
      m_Channel->setPaused(false);
      if (manager) manager->AddPlayingSource(*this);
      return;
    }
    // Stop works on the whole source, so restarting a running main channel also ends its
    // one-shots.
    Stop();
  }
  if (clip) {
    m_Channel = clip->CreateChannel();
  } else {
    std::vector<FMOD::DSP*> dsps;
    if (!GetFilterDSPs(dsps, true)) return;
    // The first filter in component order becomes the sound itself; ApplyFilters puts the
    // remaining ones in the wet group behind it.
    FMOD::DSP* dsp = dsps.front();
    void* user = nullptr;
    dsp->getUserData(&user);
    if (!user || !manager || !manager->GetSystem()) return;
    static_cast<AudioCustomFilter*>(user)->SetPlayingSource(this);
    m_GeneratorDSP = dsp;
    // Detaches the DSP from any chain it was left in before it is played as a source of its own.
    dsp->remove();
    FMOD_RESULT result = manager->GetSystem()->playDSP(FMOD_CHANNEL_FREE, dsp, true, &m_Channel);
    if (result != FMOD_OK) m_Channel = nullptr;
    Report(result);
    // ApplyChannelSettings chooses 2D or 3D only when there is a clip, so the generator's channel
    // gets its mode here.
    if (m_Channel) Report(m_Channel->setMode(FMOD_3D));
  }
  if (!m_Channel) return;
  ApplyFilters();
  // Without this tag GetSourceFromChannel returns null and the roll-off callback answers with a
  // gain of 0.
  m_Channel->setUserData(this);
  AssignChannelGroup(m_Channel);
  ApplyChannelSettings();
  Update3DAttributes(m_Channel);
  // The offset counts PCM samples: 22050 in a 44100 Hz clip starts half a second in.
  m_Channel->setPosition(m_SamplePosition, FMOD_TIMEUNIT_PCM);
  if (manager) manager->ScheduleSource(*this, delay);
  m_Paused = false;
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale) {
  WarnIfDisabled();
  SetupGroups();
  OneShot* shot = new OneShot();
  shot->channel = clip.CreateChannel();
  ApplyFilters();
  // A clip without a sound gives no channel: nothing to tag or play.
  if (!shot->channel) {
    delete shot;
    return;
  }
  shot->channel->setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(shot) | 1u));
  shot->clip = &clip;
  shot->volumeScale = volumeScale;
  shot->source = this;
  if (Transform* transform = QueryComponent<Transform>()) {
    const FMOD_VECTOR position = SourceToKit(transform->GetPosition());
    // Places the sound before it is unpaused. No velocity is given here; UpdateChannels supplies
    // it from the next step on.
    shot->channel->set3DAttributes(&position, nullptr);
  }
  // The setters reach one-shots through this list, so the record has to be in it before
  // ApplyChannelSettings, and the channel is unpaused only after that.
  m_OneShots.push_back(shot);
  ApplyChannelSettings();
  shot->channel->setPaused(false);
  if (AudioManager* manager = GetAudioManagerPtr()) manager->AddPlayingSource(*this);
}

void AudioSource::Stop() {
  if (m_Channel) m_Channel->stop();
  m_Channel = nullptr;
  // The channels' user data points at the records, so they are stopped before FreeOneShots deletes
  // them.
  for (OneShot* shot : m_OneShots) shot->channel->stop();
  FreeOneShots();
  if (m_GeneratorDSP) {
    m_GeneratorDSP->remove();
    void* user = nullptr;
    m_GeneratorDSP->getUserData(&user);
    // Cuts the filter's link back to this source, which Play made when it chose the generator.
    if (user) static_cast<AudioCustomFilter*>(user)->SetPlayingSource(nullptr);
    m_GeneratorDSP = nullptr;
  }
  std::vector<FMOD::DSP*> dsps;
  GetFilterDSPs(dsps, false);
  for (FMOD::DSP* dsp : dsps) Report(dsp->remove());
  if (AudioManager* manager = GetAudioManagerPtr())
    manager->RemoveSource(*this);
  else {
    m_PlayNode.RemoveFromList();
    m_ScheduleNode.RemoveFromList();
  }
}

// Holds the main channel only; one-shots have their own pair of pause methods.
void AudioSource::Pause() {
  m_Paused = true;
  if (m_Channel) m_Channel->setPaused(true);
}

bool AudioSource::IsPlaying() {
  if (!m_Channel) return false;
  bool playing = false, paused = false;
  if (m_Channel->isPlaying(&playing) != FMOD_OK) playing = false;
  if (m_Channel->getPaused(&paused) != FMOD_OK) return false;
  // Play clears m_Paused while the channel may still be waiting for the manager to start it, and
  // that wait counts as playing. After Pause the channel's own state decides.
  if (!m_Paused) return true;
  return playing && !paused;
}

float AudioSource::GetTime() {
  if (m_Channel) {
    // A channel reports milliseconds, so 1500 gives 1.5 seconds. Without a channel the result is
    // the start offset in seconds, or 0 when there is no clip frequency to divide by.
    unsigned ms = 0;
    m_Channel->getPosition(&ms, FMOD_TIMEUNIT_MS);
    return float(ms) / 1000.0f;
  }
  AudioClip* clip = GetAudioClip();
  if (clip && clip->GetFrequency() > 0)
    return float(m_SamplePosition) / float(clip->GetFrequency());
  return 0.0f;
}

void AudioSource::PauseOneShots() {
  for (OneShot* shot : m_OneShots) shot->channel->setPaused(true);
}

void AudioSource::UnpauseOneShots() {
  for (OneShot* shot : m_OneShots) shot->channel->setPaused(false);
}

void AudioSource::CloseDown() {
  // Order matters: Stop detaches the filter DSPs, then the loop releases them, and the groups they
  // were attached to go last.
  Stop();
  Korva::GameObject* object = GetGameObjectPtr();
  AudioManager::ScriptFilterFunction* scriptFilter = AudioManager::GetScriptFilterFunction();
  if (object && scriptFilter) {
    for (int i = 0; i < object->GetComponentCount(); ++i)
      if (AudioCustomFilter* filter = scriptFilter(object->GetComponentAtIndex(i), false))
        filter->ReleaseDSP();
  }
  ReleaseGroups();
}

// --- per-frame work ---

void AudioSource::UpdateChannels() {
  if (!GetEnabled() || !IsActive()) return;
  // One velocity for every channel of this step: the main channel moves as its one-shots do.
  Transform* transform = QueryComponent<Transform>();
  const Vector3f position = transform ? transform->GetPosition() : m_LastPosition;
  m_StepVelocity = StepVelocity(position);
  // Tells Update3DAttributes to use the stored velocity and leave m_LastPosition alone. If the
  // first channel moved that position, the next one would measure no motion.
  m_InStep = true;
  for (size_t i = 0; i < m_OneShots.size();) {
    OneShot* shot = m_OneShots[i];
    bool playing = false;
    shot->channel->isPlaying(&playing);
    if (playing && Update3DAttributes(shot->channel)) {
      ++i;
      continue;
    }
    // A finished one-shot is stopped, freed and erased; i stays put because the next record moves
    // into its slot.
    shot->channel->stop();
    delete shot;
    m_OneShots.erase(m_OneShots.begin() + long(i));
  }
  if (m_Channel) {
    bool paused = false;
    // An invalid handle means the kit has ended this channel or reused it, so the pointer is
    // dropped and IsPlaying turns false.
    if (m_Channel->getPaused(&paused) == FMOD_ERR_INVALID_HANDLE)
      m_Channel = nullptr;
    else if (!paused)
      Update3DAttributes(m_Channel);
  }
  m_InStep = false;
  // Stored even while the main channel is paused, so resuming does not turn the whole distance
  // moved meanwhile into one step's velocity.
  m_LastPosition = position;
}

Vector3f AudioSource::StepVelocity(const Vector3f& position) {
  if (Korva::GameObject* object = GetGameObjectPtr()) {
    if (AudioManager::RigidbodyVelocityFunction* velocityOf =
            AudioManager::GetRigidbodyVelocityFunction()) {
      for (int i = 0; i < object->GetComponentCount(); ++i)
        if (Object::IsDerivedFromClassID(object->GetComponentClassIDAtIndex(i),
                                         kSourceRigidbodyClassID))
          return velocityOf(object->GetComponentAtIndex(i));
    }
  }
  const TimeManager* time = GetTimeManagerPtr();
  const float inverseDelta = time ? time->GetInvDeltaTime() : 1.0f;
  // A move of 0.5 with an inverse delta of 50 gives a velocity of 25. Without a time manager the
  // factor is 1 and the plain offset is returned.
  return (position - m_LastPosition) * inverseDelta;
}

bool AudioSource::Update3DAttributes(FMOD::Channel* channel) {
  bool playing = false;
  // False is returned only for a null channel or a dead handle, and makes UpdateChannels discard a
  // one-shot. A missing transform still returns true, so the sound plays on unmoved.
  if (!channel || channel->isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE) return false;
  Transform* transform = QueryComponent<Transform>();
  if (!transform) return true;
  const Vector3f position = transform->GetPosition();
  const Vector3f velocity = m_InStep ? m_StepVelocity : StepVelocity(position);
  // The cone points where the scene object faces.
  FMOD_VECTOR forward =
      SourceToKit(NormalizeSafe(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))));
  channel->set3DConeOrientation(&forward);
  const FMOD_VECTOR kitPosition = SourceToKit(position), kitVelocity = SourceToKit(velocity);
  channel->set3DAttributes(&kitPosition, &kitVelocity);
  AudioManager* manager = GetAudioManagerPtr();
  if (AudioListener* listener = manager ? manager->GetFirstListener() : nullptr) {
    const float distance = Magnitude(position - listener->GetLastPosition());
    // Distance as a fraction of the maximum: 250 of 500 gives 0.5. Beyond the maximum t exceeds 1,
    // and EvaluateDistanceCurve limits it to the curve's keys.
    const float t = distance / m_MaxDistance;
    channel->set3DPanLevel(EvaluateDistanceCurve(m_PanLevelCustomCurve, t));
    // The curve's 0 to 1 becomes degrees, so 0.25 is a spread of 90.
    if (GetAudioClip())
      channel->set3DSpread(EvaluateDistanceCurve(m_SpreadCustomCurve, t) * 360.0f);
  }
  if (!m_InStep) m_LastPosition = position;
  return true;
}

float AudioSource::EvaluateRolloff(float distance) {
  float gain = 1.0f;
  switch (m_RolloffMode) {
    case 0: {
      const AudioManager* manager = GetAudioManagerPtr();
      const float scale = manager ? manager->GetRolloffScale() : 1.0f;
      // Stretches only the part beyond the minimum distance. With minimum 1, distance 5 and scale
      // 2 the distance becomes 9, and the gain drops from 0.2 to about 0.11.
      if (distance > m_MinDistance && scale != 1.0f)
        distance = m_MinDistance + scale * (distance - m_MinDistance);
      // Prevents a division by zero at the listener. Inside the minimum distance the ratio exceeds
      // 1 and the final clamp makes it full gain.
      if (distance < 0.000001f) distance = 0.000001f;
      gain = m_MinDistance / distance;
      break;
    }
    case 1: {
      const float span = m_MaxDistance - m_MinDistance;
      // With distances 1 and 500, 250.5 gives 249.5 / 499 = 0.5. An empty or negative span means
      // full gain at any distance.
      gain = span <= 0.0f ? 1.0f : (m_MaxDistance - distance) / span;
      break;
    }
    case 2:
      gain = m_MaxDistance <= 0.0f ? 1.0f : m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance);
      break;
    default:
      return 1.0f;
  }
  return std::clamp(gain, 0.0f, 1.0f);
}

float AudioSourceRolloffCallback(FMOD::Channel* channel, float distance) {
  AudioSource* source = AudioSource::GetSourceFromChannel(channel);
  return source ? source->EvaluateRolloff(distance) : 0.0f;
}

uint64_t AudioSource::MixerDelayFromScript(uint64_t delay) {
  if (delay == 0) return 0;
  // Stays at 44100 without a kit system, so the delay passes unchanged. At 48000 a delay of 100
  // becomes 108.
  int rate = 44100;
  AudioManager* manager = GetAudioManagerPtr();
  if (manager && manager->GetSystem())
    manager->GetSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr);
  return uint64_t(double(delay) * (double(rate) / 44100.0));
}

// --- settings ---

void AudioSource::SetVolume(float volume) {
  m_Volume = std::clamp(volume, 0.0f, 1.0f);
  if (m_Channel) m_Channel->setVolume(m_Volume);
  // Each one-shot keeps its own scale on top of the source's volume: 0.5 with a scale of 0.4 plays
  // at 0.2.
  for (OneShot* shot : m_OneShots) shot->channel->setVolume(m_Volume * shot->volumeScale);
}

void AudioSource::SetPitch(float pitch) {
  m_Pitch = pitch;
  AudioClip* clip = GetAudioClip();
  // The kit takes a frequency, so pitch multiplies the clip's own rate: 0.5 at 44100 Hz gives
  // 22050. One-shots use their own clip's rate, which may differ from the main clip's.
  if (clip && m_Channel) m_Channel->setFrequency(pitch * float(unsigned(clip->GetFrequency())));
  for (OneShot* shot : m_OneShots)
    shot->channel->setFrequency(m_Pitch * float(unsigned(shot->clip->GetFrequency())));
}

void AudioSource::SetLoop(bool loop) {
  m_Loop = loop;
  if (m_Channel) m_Channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
  // One-shots do not loop whatever the setting; a looping one would never finish, and
  // UpdateChannels would keep its record.
  for (OneShot* shot : m_OneShots) shot->channel->setMode(FMOD_LOOP_OFF);
}

void AudioSource::SetMute(bool mute) {
  m_Mute = mute;
  if (m_Channel) m_Channel->setMute(mute);
  for (OneShot* shot : m_OneShots) shot->channel->setMute(mute);
}

void AudioSource::SetPriority(int priority) {
  m_Priority = std::clamp(priority, 0, 255);
  if (m_Channel) m_Channel->setPriority(m_Priority);
  for (OneShot* shot : m_OneShots) shot->channel->setPriority(m_Priority);
}

void AudioSource::SetDopplerLevel(float level) {
  m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
  if (m_Channel) m_Channel->set3DDopplerLevel(m_DopplerLevel);
  for (OneShot* shot : m_OneShots) shot->channel->set3DDopplerLevel(m_DopplerLevel);
}

void AudioSource::SetMinDistance(float distance) {
  m_MinDistance = std::max(distance, 0.0f);
  if (m_Channel) m_Channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
  for (OneShot* shot : m_OneShots) shot->channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetMaxDistance(float distance) {
  m_MaxDistance = std::max(distance, m_MinDistance);
  if (m_Channel) m_Channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
  for (OneShot* shot : m_OneShots) shot->channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetPan(float pan) {
  m_Pan = std::clamp(pan, -1.0f, 1.0f);
  if (m_Channel) m_Channel->setPan(m_Pan);
  for (OneShot* shot : m_OneShots) shot->channel->setPan(m_Pan);
}

void AudioSource::SetBypassEffects(bool bypass) {
  m_BypassEffects = bypass;
  // Channels already playing change group at once, so the filters come and go without a restart.
  if (m_Channel) AssignChannelGroup(m_Channel);
  for (OneShot* shot : m_OneShots) AssignChannelGroup(shot->channel);
}

void AudioSource::ApplyConeSettings() {
  if (m_Channel)
    m_Channel->set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
  for (OneShot* shot : m_OneShots)
    shot->channel->set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeInsideAngle(float angle) {
  m_ConeInsideAngle = angle;
  ApplyConeSettings();
}

void AudioSource::SetConeOutsideAngle(float angle) {
  m_ConeOutsideAngle = angle;
  ApplyConeSettings();
}

void AudioSource::SetConeOutsideVolume(float volume) {
  m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
  ApplyConeSettings();
}

// Feeds each member back through its setter, which clamps some of them and sends the value to the
// main channel and the listed one-shots.
void AudioSource::ApplyChannelSettings() {
  SetConeOutsideAngle(m_ConeOutsideAngle);
  SetConeInsideAngle(m_ConeInsideAngle);
  SetConeOutsideVolume(m_ConeOutsideVolume);
  SetBypassEffects(m_BypassEffects);
  SetDopplerLevel(m_DopplerLevel);
  SetPitch(m_Pitch);
  SetPriority(m_Priority);
  // The minimum goes before the maximum because SetMaxDistance raises its value to the minimum:
  // with 10 and 5 stored, the maximum ends at 10.
  SetMinDistance(m_MinDistance);
  SetMaxDistance(m_MaxDistance);
  SetPan(m_Pan);
  SetVolume(m_Volume);
  SetLoop(m_Loop);
  SetMute(m_Mute);
  AudioClip* clip = GetAudioClip();
  if (clip && m_Channel) m_Channel->setMode(clip->Is3D() ? FMOD_3D : FMOD_2D);
}
