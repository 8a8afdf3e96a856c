/*
 * Runs the audio kit for the whole game: AwakeFromLoad creates and opens the kit's system, Update
 * and FixedUpdate drive the linked listeners and sources, and the destructor releases the system.
 * A scheduled source joins the playing list at the next Update, and SetPause moves playing sources
 * to the paused list. Those two lists share one node per source, so a source is in at most one of
 * them. The hooks are file-wide, not per manager.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioCustomFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioReverbZone.h"
#include "audio/AudioSource.h"
#include "audiokit/Channel.h"
#include "audiokit/ChannelGroup.h"
#include "audiokit/DSP.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"
#include "baseclasses/GameObject.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "settings/PlayerSettings.h"

IMPLEMENT_OBJECT_CLASS(AudioManager, false)

namespace {

constexpr int kKitChannels = 100;
constexpr unsigned kStreamBufferSize = 64000;
constexpr int kClipBufferLength = 4096;
constexpr int kRigidbodyClassID = 54;
constexpr int kMonoBehaviourClassID = 114;
constexpr LogSite kManagerSite = {"Runtime/Audio/AudioManager.cpp", 0};
constexpr LogSite kCallbackSite = {"Runtime/Audio/AudioManager.Callbacks.cpp", 0};

FMOD_3D_ROLLOFFCALLBACK g_RolloffCallback = nullptr;
AudioManager::ScriptFilterFunction* g_ScriptFilter = nullptr;
AudioManager::RigidbodyVelocityFunction* g_RigidbodyVelocity = nullptr;

bool HasRigidbody(Korva::GameObject& object) {
  for (int i = 0; i < object.GetComponentCount(); ++i)
    if (Object::IsDerivedFromClassID(object.GetComponentClassIDAtIndex(i), kRigidbodyClassID))
      return true;
  return false;
}

}  // namespace

// Only stores the pointer; StartAudioKit hands it to the kit, so a callback set while the kit runs
// takes effect at the next start.
void AudioManager::SetRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback) {
  g_RolloffCallback = callback;
}
FMOD_3D_ROLLOFFCALLBACK AudioManager::GetRolloffCallback() { return g_RolloffCallback; }
void AudioManager::SetScriptFilterFunction(ScriptFilterFunction* function) {
  g_ScriptFilter = function;
}
AudioManager::ScriptFilterFunction* AudioManager::GetScriptFilterFunction() {
  return g_ScriptFilter;
}
void AudioManager::SetRigidbodyVelocityFunction(RigidbodyVelocityFunction* function) {
  g_RigidbodyVelocity = function;
}
AudioManager::RigidbodyVelocityFunction* AudioManager::GetRigidbodyVelocityFunction() {
  return g_RigidbodyVelocity;
}

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {}

// ShutdownAudioKit must come first: it closes the system but keeps the pointer, since a restart
// opens the same object again.
AudioManager::~AudioManager() {
  ShutdownAudioKit();
  // The kit's system object is released here, and only when there is one: the kit is not asked
  // to release a null system.
  if (m_System) m_System->release();
  m_System = nullptr;
  m_Listeners.clear();
  m_PlayingSources.clear();
  m_PausedSources.clear();
  m_ScheduledSources.clear();
}

namespace {

template <class T>
std::vector<T*> FindAll() {
  std::vector<Object*> objects;
  Object::FindObjectsOfType(T::kClassID, &objects, false);
  std::vector<T*> found;
  for (Object* object : objects)
    if (T* typed = dynamic_cast<T*>(object)) found.push_back(typed);
  return found;
}

}  // namespace

// A later success does not clear the pair, so it describes the last failure, not the last call.
void AudioManager::KeepError(FMOD_RESULT result) {
  m_LastErrorText = FMOD_ErrorString(result);
  m_LastErrorCode = result;
}

void AudioManager::Report(const char* prefix, FMOD_RESULT result, bool warning) {
  KeepError(result);
  LogAt(warning ? kLogModeWarning : kLogModeError, std::string(prefix) + m_LastErrorText,
        kManagerSite);
}

// Serves the first start and the restart alike: the system is created only when m_System is null,
// while the output, callbacks and groups are set up each time. Every false return follows a logged
// Report.
bool AudioManager::StartAudioKit() {
  FMOD::Debug_SetLevel(0);
  FMOD_RESULT result;
  if (!m_System) {
    result = FMOD::System_Create(&m_System);
    if (result != FMOD_OK) {
      m_System = nullptr;
      Report("FMOD failed to initialize ... ", result);
      return false;
    }
  }
  if (!OpenOutput()) return false;
  result = m_System->setStreamBufferSize(kStreamBufferSize, FMOD_TIMEUNIT_RAWBYTES);
  if (result != FMOD_OK) {
    Report("FMOD failed to initialize ... ", result);
    return false;
  }
  result = m_System->setCallback(&AudioSystemCallback);
  if (result != FMOD_OK) {
    Report("FMOD failed to setup system callbacks ... ", result);
    return false;
  }
  result = m_System->set3DRolloffCallback(GetRolloffCallback());
  if (result != FMOD_OK) {
    Report("FMOD failed to setup channel callbacks ... ", result);
    return false;
  }
  result = m_System->getMasterChannelGroup(&m_MasterGroup);
  if (result != FMOD_OK) {
    Report("FMOD failed to setup channel groups ... ", result);
    return false;
  }
  result = m_System->createChannelGroup(nullptr, &m_SecondGroup);
  if (result != FMOD_OK) {
    Report("FMOD failed to setup channel groups ... ", result);
    return false;
  }
  m_SecondGroup->setVolume(1.0f);
  // Replaces the mode OpenOutput may have lowered with the wanted one, so AwakeFromLoad finds them
  // equal until the setting changes. With 5.1 wanted on a stereo driver, a stereo value left here
  // would make every AwakeFromLoad restart the kit.
  m_SpeakerModeInUse = m_DefaultSpeakerMode;
  unsigned bufferLength = 0;
  int outputChannels = 0, inputChannels = 0;
  m_System->getDSPBufferSize(&bufferLength, nullptr);
  m_System->getSoftwareFormat(nullptr, nullptr, &outputChannels, &inputChannels, nullptr);
  m_ClipBufferLength = kClipBufferLength;
  // A buffer of 1024 samples with 6 output and 2 input channels gives 1024 × 6 = 6144 values.
  m_FilterBufferLength = int(bufferLength) * std::max(outputChannels, inputChannels);
  return true;
}

bool AudioManager::OpenOutput() {
  int drivers = 0;
  FMOD_RESULT result = m_System->getNumDrivers(&drivers);
  if (result != FMOD_OK) {
    Report("FMOD failed to getting number of drivers fails ... ", result);
    return false;
  }
  if (drivers == 0) {
    result = m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    if (result != FMOD_OK) {
      Report("FMOD failed to initialize nosound device... ", result);
      return false;
    }
  }
  int driver = 0;
  FMOD_SPEAKERMODE panelMode = FMOD_SPEAKERMODE_STEREO;
  result = m_System->getDriver(&driver);
  if (result == FMOD_OK)
    result = m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, &panelMode);
  if (result != FMOD_OK) {
    Report("FMOD failed to get driver capabilities ... ", result);
    return false;
  }
  m_DriverSpeakerMode = panelMode;
  m_SpeakerModeInUse = m_DefaultSpeakerMode;
  // Takes the lower mode, as the kit numbers its common modes by rising channel count: 5.1 wanted
  // on a stereo driver gives stereo, stereo wanted on a 7.1 driver stays stereo. The SRS matrix
  // mode is exempt because it is encoded into a stereo signal.
  if (m_DefaultSpeakerMode != FMOD_SPEAKERMODE_SRS5_1_MATRIX &&
      m_DriverSpeakerMode < m_SpeakerModeInUse)
    m_SpeakerModeInUse = m_DriverSpeakerMode;
  result = m_System->setSpeakerMode(FMOD_SPEAKERMODE(m_SpeakerModeInUse));
  if (result != FMOD_OK) Report("FMOD failed to set speaker mode ... ", result, true);
  // The audio session an iOS device would get; kept, with no effect here.
  const PlayerSettings* settings = GetPlayerSettingsPtr();
  const bool overrideMusic = settings != nullptr && settings->GetOverrideIPodMusic();
  m_SessionCategory = overrideMusic ? 2 : 1;
  m_SessionForceSpeaker = false;
  m_SessionMixWithOthers = !overrideMusic;
  // Zero keeps the kit's own buffer size. Otherwise the mixer gets 4 buffers of this length: 512
  // samples make a queue of 2048.
  if (m_DSPBufferSize != 0) {
    result = m_System->setDSPBufferSize(unsigned(m_DSPBufferSize), 4);
    if (result != FMOD_OK) {
      Report("FMOD failed to set DSP Buffer size ... ", result);
      return false;
    }
  }
  // The speaker mode and the DSP buffer size must be set before init, so any new setting of that
  // kind goes above this call.
  result = m_System->init(kKitChannels, 0, nullptr);
  if (result != FMOD_OK) {
    Report("FMOD failed to initialize ... ", result);
    return false;
  }
  return true;
}

void AudioManager::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  if (!m_System) {
    StartAudioKit();
    m_IsPaused = false;
    if (!m_System) return;
  }
  if (m_SpeakerModeInUse != m_DefaultSpeakerMode) {
    RestartAudioKit();
    if (!m_System) return;
  }
  m_AppliedVolume = m_Volume;
  FMOD::ChannelGroup* master = nullptr;
  if (m_System->getMasterChannelGroup(&master) == FMOD_OK && master) master->setVolume(m_Volume);
  m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// Frees users before what they use: sources and reverbs first, then the group, then the clips'
// sounds, and the system closes last. m_System stays non-null, which lets StartAudioKit open the
// same object again.
void AudioManager::ShutdownAudioKit() {
  if (m_System) {
    for (AudioSource* source : FindAll<AudioSource>()) source->CloseDown();
    for (AudioReverbZone* zone : FindAll<AudioReverbZone>()) zone->ReleaseReverb();
    // The master group belongs to the kit's system: only the second group is released.
    if (m_SecondGroup) m_SecondGroup->release();
    m_SecondGroup = nullptr;
    m_MasterGroup = nullptr;
    for (AudioClip* clip : FindAll<AudioClip>()) clip->ReleaseSounds();
    m_System->close();
  }
  m_ClipBufferLength = 0;
  m_FilterBufferLength = 0;
}

// The order matters: sources wake only after the clips have reloaded the sounds they play, and the
// listeners apply their filters last, to the master group just looked up.
void AudioManager::RestartAudioKit() {
  ShutdownAudioKit();
  StartAudioKit();
  for (AudioClip* clip : FindAll<AudioClip>()) clip->ReloadSound();
  if (ScriptFilterFunction* scriptFilter = GetScriptFilterFunction()) {
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(kMonoBehaviourClassID, &behaviours, false);
    for (Object* object : behaviours) {
      // With create false, a script that has no filter yet is not given one.
      AudioCustomFilter* filter = scriptFilter(*object, false);
      if (filter && filter->GetDSP() && filter->GetOwner())
        filter->GetDSP()->setBypass(!filter->GetOwner()->GetEnabled());
    }
  }
  for (AudioSource* source : FindAll<AudioSource>()) source->AwakeFromLoad(0);
  for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) it->GetData()->ApplyFilters();
}

// Scheduled sources start first, so they get their own Update in the same frame. The kit's update
// comes last, so it works with what the listeners and sources have just set.
void AudioManager::Update() {
  if (!m_System) return;
  StartScheduledSources();
  for (auto it = m_Listeners.begin(); it != m_Listeners.end();) {
    AudioListener* listener = it->GetData();
    ++it;  // the listener may unlink itself
    listener->Update();
  }
  for (auto it = m_PlayingSources.begin(); it != m_PlayingSources.end();) {
    AudioSource* source = it->GetData();
    ++it;
    source->Update();
  }
  m_System->update();
}

// The kit itself is not updated here: several fixed steps can fall in one frame, and
// m_System->update() runs once, in Update.
void AudioManager::FixedUpdate() {
  if (!m_System) return;
  for (auto it = m_Listeners.begin(); it != m_Listeners.end();) {
    AudioListener* listener = it->GetData();
    ++it;
    listener->FixedUpdate();
  }
  for (auto it = m_PlayingSources.begin(); it != m_PlayingSources.end();) {
    AudioSource* source = it->GetData();
    ++it;
    source->FixedUpdate();
  }
}

// The node may sit in the playing or the paused list; unlinking it first keeps the source in one
// place, and adding it twice only moves it to the end.
void AudioManager::AddPlayingSource(AudioSource& source) {
  source.GetPlayNode().RemoveFromList();
  m_PlayingSources.push_back(source.GetPlayNode());
}

// The source leaves the playing or paused list until its start. Scheduling it again replaces the
// delay and leaves one entry; the delay counts mixer clock samples, and 0 means none.
void AudioManager::ScheduleSource(AudioSource& source, uint64_t delay) {
  source.GetPlayNode().RemoveFromList();
  source.SetScheduledDelay(delay);
  source.GetScheduleNode().RemoveFromList();
  m_ScheduledSources.push_back(source.GetScheduleNode());
}

void AudioManager::RemoveSource(AudioSource& source) {
  source.GetPlayNode().RemoveFromList();
  source.GetScheduleNode().RemoveFromList();
}

bool AudioManager::IsPlayingListed(AudioSource& source) {
  for (auto it = m_PlayingSources.begin(); it != m_PlayingSources.end(); ++it)
    if (it->GetData() == &source) return true;
  return false;
}

bool AudioManager::IsPausedListed(AudioSource& source) {
  for (auto it = m_PausedSources.begin(); it != m_PausedSources.end(); ++it)
    if (it->GetData() == &source) return true;
  return false;
}

bool AudioManager::IsScheduled(AudioSource& source) {
  for (auto it = m_ScheduledSources.begin(); it != m_ScheduledSources.end(); ++it)
    if (it->GetData() == &source) return true;
  return false;
}

// The DSP lock holds the mixer still from the clock reading to the last unpause, so sources
// scheduled together with equal delays start on the same sample. No path may leave between lockDSP
// and unlockDSP.
void AudioManager::StartScheduledSources() {
  if (!m_System) return;
  m_System->lockDSP();
  unsigned hi = 0, lo = 0;
  m_System->getDSPClock(&hi, &lo);
  const uint64_t clock = (uint64_t(hi) << 32) | lo;
  for (auto it = m_ScheduledSources.begin(); it != m_ScheduledSources.end();) {
    AudioSource* source = it->GetData();
    ++it;
    if (FMOD::Channel* channel = source->GetChannel()) {
      if (source->GetScheduledDelay() != 0) {
        // The kit takes the 64-bit start as two halves. A clock of 4294967000 plus a delay of 1000
        // is 4294968000: high half 1, low half 704.
        const uint64_t start = clock + source->GetScheduledDelay();
        channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(start >> 32), unsigned(start));
      }
      // Comes after setDelay, as an unpaused channel without its delay would start at once; a
      // source whose paused flag is set stays paused.
      channel->setPaused(source->GetPausedFlag());
    }
    source->GetScheduleNode().RemoveFromList();
    source->GetPlayNode().RemoveFromList();
    m_PlayingSources.push_back(source->GetPlayNode());
  }
  m_System->unlockDSP();
}

void AudioManager::SetPause(bool pause) {
  m_IsPaused = pause;
  if (pause) {
    for (auto it = m_PlayingSources.begin(); it != m_PlayingSources.end();) {
      AudioSource* source = it->GetData();
      // Advancing first matters: push_back relinks this source's node into m_PausedSources, and an
      // iterator still on it would go on through that list.
      ++it;
      if (source->IsPlaying()) {
        source->Pause();
        source->GetPlayNode().RemoveFromList();
        m_PausedSources.push_back(source->GetPlayNode());
      }
      // Outside the test because a source can have one-shots sounding while it is not itself
      // playing; such a source stays in the playing list.
      source->PauseOneShots();
    }
  } else {
    for (auto it = m_PausedSources.begin(); it != m_PausedSources.end();) {
      AudioSource* source = it->GetData();
      ++it;
      source->Play(0);
    }
    // Runs second, so that any source Play has put back into the playing list has its one-shots
    // resumed too.
    for (auto it = m_PlayingSources.begin(); it != m_PlayingSources.end(); ++it)
      it->GetData()->UnpauseOneShots();
  }
}

void AudioManager::AddListener(AudioListener& listener) {
  m_Listeners.push_back(listener.GetListNode());
}

void AudioManager::RemoveListener(AudioListener& listener) {
  listener.GetListNode().RemoveFromList();
}

AudioListener* AudioManager::GetFirstListener() {
  return m_Listeners.empty() ? nullptr : m_Listeners.front().GetData();
}

// Every call writes to the same kit listener, so with several listeners the last call wins.
void AudioManager::SetListenerAttributes(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity,
                                         const FMOD_VECTOR& up, const FMOD_VECTOR& forward) {
  if (m_System) m_System->set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

// A camera two levels below a car with a Rigidbody gets 1. An object with neither a body nor a
// Transform has no ancestors to ask and gets 2.
int AudioManager::SelectUpdateStep(Korva::GameObject& object) {
  if (HasRigidbody(object)) return 1;
  Transform* transform = object.QueryComponent<Transform>();
  for (Transform* up = transform ? transform->GetParent() : nullptr; up; up = up->GetParent()) {
    Korva::GameObject* owner = up->GetGameObjectPtr();
    if (owner && HasRigidbody(*owner)) return 1;
  }
  return 2;
}

// info is the caller's struct and is changed: after a format error its suggested type reads MPEG
// even if another was passed in.
FMOD::Sound* AudioManager::CreateSound(const char* nameOrData, FMOD_CREATESOUNDEXINFO& info,
                                       FMOD_MODE mode, bool useHardware) {
  if (!m_System) return nullptr;
  if (mode & FMOD_CREATESTREAM) {
    if (info.suggestedsoundtype == FMOD_SOUND_TYPE_MPEG)
      info.suggestedsoundtype = FMOD_SOUND_TYPE_AUDIOQUEUE;
    info.audioqueuepolicy = useHardware ? FMOD_AUDIOQUEUE_CODECPOLICY_DEFAULT
                                        : FMOD_AUDIOQUEUE_CODECPOLICY_SOFTWAREONLY;
  }
  FMOD::Sound* sound = nullptr;
  FMOD_RESULT result = m_System->createSound(nameOrData, mode, &info, &sound);
  if (result == FMOD_ERR_FORMAT) {
    info.suggestedsoundtype = FMOD_SOUND_TYPE_MPEG;
    result = m_System->createSound(nameOrData, mode, &info, &sound);
  }
  if (result != FMOD_OK) {
    KeepError(result);
    return nullptr;
  }
  sound->setMode(FMOD_LOOP_OFF);
  return sound;
}

// Starting paused lets the caller set the channel up before it is heard. A null sound returns null
// without touching the last error.
FMOD::Channel* AudioManager::PlaySound(FMOD::Sound* sound, bool paused) {
  if (!m_System || !sound) return nullptr;
  FMOD::Channel* channel = nullptr;
  FMOD_RESULT result = m_System->playSound(FMOD_CHANNEL_FREE, sound, paused, &channel);
  if (result != FMOD_OK) {
    KeepError(result);
    return nullptr;
  }
  return channel;
}

FMOD_RESULT AudioSystemCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*) {
  if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED) return FMOD_OK;
  int drivers = 0;
  FMOD_RESULT result = system->getNumDrivers(&drivers);
  if (result != FMOD_OK || drivers == 0) return result;
  result = system->setDriver(0);
  if (result != FMOD_OK) {
    char text[256];
    std::snprintf(text, sizeof(text), "FMOD failed to initialize default device...(%s)",
                  FMOD_ErrorString(result));
    LogAt(kLogModeError, text, kCallbackSite);
  }
  return result;
}

AudioManager* GetAudioManagerPtr() {
  // The slot may hold the stand-in of a program that did not register the audio classes.
  return dynamic_cast<AudioManager*>(GetManagerFromContext(kAudioManagerSlot));
}

AudioManager& GetAudioManager() { return *GetAudioManagerPtr(); }
