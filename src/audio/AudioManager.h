// AudioManager (class 11, manager slot 3): owns the audio kit's system and its channel groups,
// starts the kit on the device's output (the no-sound output without a driver), applies the
// global audio settings, keeps the listeners and drives them every frame and fixed step,
// remembers the pause state and restarts the kit when the speaker mode in use is not the
// wanted one.
#pragma once

#include <cstdint>
#include <string>

#include "audiokit/KitTypes.h"
#include "baseclasses/GameManager.h"
#include "containers/LinkedList.h"
#include "math/Vector3f.h"

class AudioCustomFilter;
class AudioListener;
class AudioSource;
namespace Korva {
class GameObject;
}

class AudioManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager, 11)
 public:
  AudioManager(MemoryLabel label, ObjectCreationMode mode);
  // Shuts the kit down, releases its system and unlinks the listeners.
  ~AudioManager() override;

  // Starts the kit when it is not running, restarts it when the speaker mode in use differs
  // from the wanted one, then applies the master volume and the 3D settings.
  void AwakeFromLoad(int mode) override;
  bool StartAudioKit();
  void ShutdownAudioKit();
  void RestartAudioKit();

  // The player loop's calls (frame and fixed step); both do nothing without a kit system.
  void Update();
  void FixedUpdate();
  // Pauses every playing source (and its one-shots) or resumes the paused ones.
  void SetPause(bool pause);
  bool IsPaused() const { return m_IsPaused; }

  // The sources' lists: playing (or paused by the game's pause), and scheduled to start at
  // the next update.
  void AddPlayingSource(AudioSource& source);
  void ScheduleSource(AudioSource& source, uint64_t delay);
  void RemoveSource(AudioSource& source);
  // Starts the scheduled channels under the kit's DSP lock, delayed against the mixer clock.
  void StartScheduledSources();
  bool IsPlayingListed(AudioSource& source);
  bool IsPausedListed(AudioSource& source);
  bool IsScheduled(AudioSource& source);

  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);
  AudioListener* GetFirstListener();
  // The kit's listener 0 (forward before up), when the kit system exists.
  void SetListenerAttributes(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity,
                             const FMOD_VECTOR& up, const FMOD_VECTOR& forward);
  // 1 when the object or an ancestor has a Rigidbody (velocity follows the fixed step), else 2.
  static int SelectUpdateStep(Korva::GameObject& object);

  // Sound operations of the clips: a sound or null (the kit's error kept as the last error,
  // nothing logged). Streams of suggested type MPEG ask for the Audio Queue codec first; a
  // format error is retried once as MPEG.
  FMOD::Sound* CreateSound(const char* nameOrData, FMOD_CREATESOUNDEXINFO& info, FMOD_MODE mode,
                           bool useHardware);
  FMOD::Channel* PlaySound(FMOD::Sound* sound, bool paused);

  FMOD::System* GetSystem() const { return m_System; }
  FMOD::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
  FMOD::ChannelGroup* GetSecondGroup() const { return m_SecondGroup; }
  const std::string& GetLastErrorText() const { return m_LastErrorText; }
  int GetLastErrorCode() const { return m_LastErrorCode; }
  int GetSpeakerModeInUse() const { return m_SpeakerModeInUse; }
  // The audio-session values start-up computes from "Override IPod Music" (no effect here).
  int GetSessionCategory() const { return m_SessionCategory; }
  bool GetSessionMixWithOthers() const { return m_SessionMixWithOthers; }
  // Lengths of the managed sample buffers start-up asks for: the script clips' array and the
  // script filters' array (mixer buffer length × the larger channel count).
  int GetClipBufferLength() const { return m_ClipBufferLength; }
  int GetFilterBufferLength() const { return m_FilterBufferLength; }

  float GetVolume() const { return m_Volume; }
  void SetVolume(float volume) { m_Volume = volume; }
  float GetRolloffScale() const { return m_RolloffScale; }
  void SetRolloffScale(float scale) { m_RolloffScale = scale; }
  float GetDopplerFactor() const { return m_DopplerFactor; }
  void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
  float GetSpeedOfSound() const { return m_SpeedOfSound; }
  int GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
  void SetDefaultSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
  int GetDSPBufferSize() const { return m_DSPBufferSize; }
  void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }

  // The roll-off callback start-up registers with the kit (the sources' custom roll-off); null
  // leaves the kit's own inverse roll-off.
  static void SetRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
  static FMOD_3D_ROLLOFFCALLBACK GetRolloffCallback();
  // What the listener and the sources ask of the script host: the filter of a script component
  // that reads audio (made on first use when create is set), or null for any other component.
  typedef AudioCustomFilter* ScriptFilterFunction(Object& component, bool create);
  static void SetScriptFilterFunction(ScriptFilterFunction* function);
  // The linear velocity of a Rigidbody component (the physics area sits above audio; the
  // player installs it). Without it a source under a body measures its motion.
  typedef Vector3f RigidbodyVelocityFunction(Object& body);
  static void SetRigidbodyVelocityFunction(RigidbodyVelocityFunction* function);
  static RigidbodyVelocityFunction* GetRigidbodyVelocityFunction();
  static ScriptFilterFunction* GetScriptFilterFunction();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kEditableFieldMask);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.TransferWithTypeString(m_DSPBufferSize, "m_DSPBufferSize", "int");
  }

 private:
  friend FMOD_RESULT AudioSystemCallback(FMOD::System*, FMOD_SYSTEM_CALLBACKTYPE, void*, void*);
  bool OpenOutput();
  // Logs the prefix followed by the kit's error text (an error, or a warning) and keeps both.
  void Report(const char* prefix, FMOD_RESULT result, bool warning = false);
  void KeepError(FMOD_RESULT result);

  float m_Volume = 1.0f;
  float m_RolloffScale = 1.0f;
  float m_SpeedOfSound = 347.0f;
  float m_DopplerFactor = 1.0f;
  SInt32 m_DefaultSpeakerMode = FMOD_SPEAKERMODE_STEREO;
  int m_DSPBufferSize = 0;

  float m_AppliedVolume = 1.0f;
  bool m_IsPaused = false;
  List<AudioSource> m_PlayingSources;
  List<AudioSource> m_PausedSources;
  List<AudioListener> m_Listeners;
  List<AudioSource> m_ScheduledSources;
  FMOD::System* m_System = nullptr;
  FMOD::ChannelGroup* m_MasterGroup = nullptr;
  FMOD::ChannelGroup* m_SecondGroup = nullptr;
  int m_SpeakerModeInUse = FMOD_SPEAKERMODE_STEREO;
  FMOD_CAPS m_DriverCaps = 0;
  int m_DriverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
  int m_SessionCategory = 1;
  bool m_SessionForceSpeaker = false;
  bool m_SessionMixWithOthers = true;
  std::string m_LastErrorText;
  int m_LastErrorCode = 0;
  int m_ClipBufferLength = 0;
  int m_FilterBufferLength = 0;
};

AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();

// The device-list callback: on a device change it selects driver 0.
FMOD_RESULT AudioSystemCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*);
