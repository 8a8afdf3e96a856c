// The audio kit's root object: output and format settings, the voices, the mixing tree of
// channel groups, sounds, DSP units and reverbs, the 3D listener, and the one recursive DSP lock
// that every call and the mixer take (callbacks run under it, so a callback may call back into
// the kit). The mixer runs on its own thread paced by the output, or, in pump mode, only when
// the caller asks for blocks (mixBlocks), which is how tests drive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audiokit/KitTypes.h"
#include "audiokit/Voice.h"

namespace FMOD {

class OutputSink;

// How new systems are set up: taken by System_Create. Tests and tools change it first.
struct KitSettings {
  // Output drivers the system reports; -1: one when SDL_AUDIODRIVER names an SDL driver and
  // SDL finds a device, or when defaultDevice is set and SDL's default device opens, else none
  // (so the engine selects the no-sound output).
  int driverCount = -1;
  // Look for SDL's default playback device without SDL_AUDIODRIVER too: a desktop window is
  // played to be heard (and silently where no device opens), while headless runs stay silent
  // unless a driver is named.
  bool defaultDevice = false;
  FMOD_SPEAKERMODE controlPanelSpeakerMode = FMOD_SPEAKERMODE_STEREO;
  int sampleRate = 44100;
  // Mix only in System::mixBlocks, on the caller's thread.
  bool pumped = false;
  // The output new systems start with (setOutput may change it before init).
  FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
  // FMOD_OUTPUTTYPE_WAVWRITER writes here.
  std::string wavPath = "korva-audio.wav";
  bool wavFloat = true;
};
KitSettings& GetKitSettings();

class System {
 public:
  FMOD_RESULT getNumDrivers(int* count);
  FMOD_RESULT getDriver(int* driver);
  FMOD_RESULT setDriver(int driver);
  FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlPanelOutputRate,
                            FMOD_SPEAKERMODE* controlPanelSpeakerMode);
  FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
  FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
  FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
  FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* mode);
  // Before init. Default 1024 frames, 4 buffers.
  FMOD_RESULT setDSPBufferSize(unsigned int length, int count);
  FMOD_RESULT getDSPBufferSize(unsigned int* length, int* count);
  // Before init: output rate and the most channels a sound may have (8).
  FMOD_RESULT setSoftwareFormat(int sampleRate, int maxInputChannels);
  FMOD_RESULT getSoftwareFormat(int* sampleRate, FMOD_SOUND_FORMAT* format, int* outputChannels,
                                int* maxInputChannels, int* bits);
  FMOD_RESULT init(int maxChannels, unsigned int flags, void* extraDriverData);
  // Stops the output and frees every sound, unit, group and reverb; init may follow again.
  FMOD_RESULT close();
  // Closes and frees the system.
  FMOD_RESULT release();

  FMOD_RESULT setStreamBufferSize(unsigned int size, FMOD_TIMEUNIT unit);
  FMOD_RESULT getStreamBufferSize(unsigned int* size, FMOD_TIMEUNIT* unit);
  FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
  // Called for 3D voices of sounds made with FMOD_3D_CUSTOMROLLOFF. It runs on the thread
  // that calls update (and the 3D setters), never on the mixer thread.
  FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
  FMOD_RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
  FMOD_RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
  // Listener 0 only. Left-handed: +x right, +y up, +z forward.
  FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position,
                                      const FMOD_VECTOR* velocity, const FMOD_VECTOR* forward,
                                      const FMOD_VECTOR* up);
  FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity,
                                      FMOD_VECTOR* forward, FMOD_VECTOR* up);
  FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
  FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
  // nameOrData is a file name, or the data with FMOD_OPENMEMORY, or the name of a user sound
  // with FMOD_OPENUSER.
  FMOD_RESULT createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info,
                          Sound** sound);
  FMOD_RESULT playSound(FMOD_CHANNELINDEX index, Sound* sound, bool paused, Channel** channel);
  FMOD_RESULT playDSP(FMOD_CHANNELINDEX index, DSP* dsp, bool paused, Channel** channel);
  FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
  FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
  FMOD_RESULT createReverb(Reverb** reverb);
  FMOD_RESULT lockDSP();
  FMOD_RESULT unlockDSP();
  // Frames mixed so far, as high and low 32-bit words.
  FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);
  // Per frame: 3D (roll-off, pan, Doppler), user streams, device list.
  FMOD_RESULT update();
  FMOD_RESULT getChannelsPlaying(int* count);

  // Our own: pump mode mixing, the output sink, and the device-list hook.
  FMOD_RESULT mixBlocks(int count);
  // Before init: the sink the master mix goes to instead of the output type's.
  FMOD_RESULT setOutputSink(std::unique_ptr<OutputSink> sink);
  // Renders frames of the master mix into interleaved floats (device sinks call this).
  void renderInto(float* samples, unsigned frames);
  // Tells the system callback that the device list changed (what a hot-plug would do).
  FMOD_RESULT notifyDeviceListChanged();

 private:
  friend FMOD_RESULT System_Create(System** system);
  friend class Channel;
  friend class ChannelGroup;
  friend class DSP;
  friend class Sound;
  friend class Reverb;
  System();
  ~System();

  static System* FromSlot(int slot);
  Channel* HandleOf(int voiceIndex);
  void FreeVoice(int index);
  int AllocateVoice(FMOD_CHANNELINDEX index, int priority);
  void StartVoice(int index, Sound* sound, DSP* generator, bool paused, Channel** channel);
  void UpdateVoiceMix(Voice& voice);
  void Update3D(int index);
  void DetachGroup(ChannelGroup* group);
  void RouteVoice(int index, ChannelGroup* group);
  void MixBlock(float* out);
  void MixGroup(ChannelGroup* group, int depth);
  // Adds the voice into out; false when it ended in this block.
  bool RenderVoice(int index, float* out, unsigned frames, uint64_t blockClock);
  bool RenderStream(Voice& voice, float* out, unsigned first, unsigned frames, int outChannels);
  void MixerThread();
  void StopOutput();
  void FreeEverything();
  int OutputChannels() const;

  std::recursive_mutex m_Lock;
  int m_Slot = -1;  // in the handle registry
  bool m_Initialized = false;
  int m_DriverCount = 0;
  int m_Driver = 0;
  FMOD_OUTPUTTYPE m_Output = FMOD_OUTPUTTYPE_AUTODETECT;
  FMOD_SPEAKERMODE m_SpeakerMode = FMOD_SPEAKERMODE_STEREO;
  FMOD_SPEAKERMODE m_ControlPanelSpeakerMode = FMOD_SPEAKERMODE_STEREO;
  unsigned m_BufferLength = 1024;
  int m_BufferCount = 4;
  int m_SampleRate = 44100;
  int m_MaxInputChannels = 8;
  bool m_Pumped = false;
  std::string m_WavPath;
  bool m_WavFloat = true;
  unsigned m_StreamBufferSize = 16384;
  FMOD_TIMEUNIT m_StreamBufferUnit = FMOD_TIMEUNIT_RAWBYTES;
  FMOD_SYSTEM_CALLBACK m_Callback = nullptr;
  FMOD_3D_ROLLOFFCALLBACK m_Rolloff = nullptr;
  float m_DopplerScale = 1.0f, m_DistanceFactor = 1.0f, m_RolloffScale = 1.0f;
  FMOD_VECTOR m_ListenerPosition = {0, 0, 0}, m_ListenerVelocity = {0, 0, 0};
  FMOD_VECTOR m_ListenerForward = {0, 0, 1}, m_ListenerUp = {0, 1, 0};

  std::vector<Voice> m_Voices;
  uint64_t m_PlayOrder = 0;
  ChannelGroup* m_Master = nullptr;
  std::vector<ChannelGroup*> m_Groups;  // owned, the master first
  std::vector<Sound*> m_Sounds;         // owned
  std::vector<DSP*> m_DSPs;             // owned
  std::vector<Reverb*> m_Reverbs;       // owned

  uint64_t m_Clock = 0;
  std::vector<std::vector<float>> m_GroupBuffers;  // one per tree depth
  std::vector<float> m_Scratch;
  std::vector<float> m_Zeros;
  std::vector<int> m_Ended;
  std::vector<float> m_Block;
  std::vector<float> m_Carry;  // device pulls: frames mixed but not yet taken
  size_t m_CarryStart = 0;
  std::unique_ptr<OutputSink> m_Sink;
  std::unique_ptr<OutputSink> m_PendingSink;
  std::thread m_Thread;
  std::atomic<bool> m_Running{false};
};

FMOD_RESULT System_Create(System** system);
FMOD_RESULT Debug_SetLevel(unsigned int level);

}  // namespace FMOD
