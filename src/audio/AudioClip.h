// AudioClip (class 83): the sound asset. Its data (kept in memory, streamed from the file's
// resource image, or produced by a script reader) becomes a sound of the audio kit; the clip
// hands out paused channels of it to the sources and lets scripts read and write its samples.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "audiokit/KitTypes.h"
#include "baseclasses/EditorExtension.h"
#include "containers/dynamic_array.h"
#include "serialize/ResourceImage.h"

class AudioClip;

// What a script clip asks of the script host, which installs these at start-up: the clip's
// reader fills count floats (false when the script threw: the host has logged it), the
// set-position method hears the new position. Calls come from the thread updating the kit.
struct AudioClipScriptHooks {
  bool (*read)(AudioClip& clip, float* samples, int count) = nullptr;
  void (*setPosition)(AudioClip& clip, int position) = nullptr;
};

class AudioClip : public NamedObject {
  DECLARE_OBJECT_CLASS(AudioClip, NamedObject, 83)
 public:
  AudioClip(MemoryLabel label, ObjectCreationMode mode);
  ~AudioClip() override;

  // Makes the sound, unless the load mode has bit value 2 and the clip already has one.
  void AwakeFromLoad(int mode) override;
  int GetRuntimeMemorySize() const override;

  bool LoadSound();
  // The kit was closed and started again: read the data from disk again when it was freed,
  // then make the sound.
  bool ReloadSound();
  // Stops and releases every sound and channel the clip holds.
  void ReleaseSounds();
  // A paused channel of the clip's sound with the clip's 2D/3D mode, or null.
  FMOD::Channel* CreateChannel();

  // A script clip of sampleCount frames: false (nothing changed) for channels ≤ 0, a negative
  // count or a length the kit cannot address.
  bool InitScriptClip(const char* name, int sampleCount, int channels, int frequency, bool is3D,
                      bool stream);
  static void SetScriptHooks(const AudioClipScriptHooks& hooks);
  // How a reused stream instance stops the source its last channel belonged to (the sources
  // install it).
  static void SetChannelOwnerStop(void (*stop)(FMOD::Channel* channel));
  // The script runtime domain the host recorded when the script clip was made.
  void* GetScriptDomain() const { return m_ScriptDomain; }
  void SetScriptDomain(void* domain) { m_ScriptDomain = domain; }

  float GetLength() const;          // seconds
  unsigned GetSampleCount() const;  // PCM frames
  int GetFrequency() const { return m_Frequency; }
  int GetChannelCount() const { return m_Channels; }
  int GetBitsPerSample() const { return m_Bits; }
  bool IsReadyToPlay() const { return true; }
  FMOD_MODE GetMode() const;
  bool Is3D() const { return m_3D; }
  void Set3D(bool value) { m_3D = value; }
  bool IsStream() const { return (GetMode() & FMOD_CREATESTREAM) != 0; }
  bool IsScriptClip() const { return m_ScriptClip; }
  FMOD::Sound* GetSound() const { return m_Sound; }
  size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }

  // Frames of interleaved floats from / into the sample data at offset (in frames). Streams
  // refuse with an error; a clip without a sound or channels does nothing.
  void GetData(float* destination, int frames, int offset);
  void SetData(const float* source, int frames, int offset);

  // The stored form and what loading fills in.
  int GetType() const { return m_Type; }
  int GetFormat() const { return m_Format; }
  int GetStreamMode() const { return m_Stream; }
  void SetStreamMode(int stream) { m_Stream = stream; }
  void SetType(int type) { m_Type = type; }
  void SetFormat(int format) { m_Format = format; }
  void SetUseHardware(bool value) { m_UseHardware = value; }
  dynamic_array<UInt8>& GetAudioData() { return m_AudioData; }
  const StreamingInfo& GetStreamingInfo() const { return m_StreamingInfo; }
  void SetStreamingInfo(const StreamingInfo& info) { m_StreamingInfo = info; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  static FMOD_RESULT ScriptReadCallback(FMOD::Sound* sound, void* data, unsigned int bytes);
  static FMOD_RESULT ScriptSetPositionCallback(FMOD::Sound* sound, int subsound,
                                               unsigned int position, FMOD_TIMEUNIT unit);
  FMOD_CREATESOUNDEXINFO BuildCreateInfo() const;
  // The sound from the data in memory or the stream path (not a script clip's).
  FMOD::Sound* CreateDataSound();
  FMOD::Sound* CreateSound();
  void ReadSoundFormat();
  void ClearSoundHandles();
  // Locks frames at offset; false (nothing locked) when there is nothing to lock.
  bool LockFrames(int frames, int offset, void** p1, void** p2, unsigned* l1, unsigned* l2,
                  unsigned* requested);

  int m_Frequency = 0;
  int m_Type = 0;
  int m_Format = 0;
  int m_Channels = 0;
  bool m_3D = true;
  bool m_UseHardware = false;
  int m_Bits = 0;
  dynamic_array<UInt8> m_AudioData;
  int m_Stream = 0;
  StreamingInfo m_StreamingInfo;  // path empty: not streamed from a file
  bool m_ScriptClip = false;
  int m_ScriptSampleCount = 0;
  bool m_ScriptStream = true;
  FMOD::Sound* m_Sound = nullptr;
  void* m_ScriptDomain = nullptr;
  std::vector<std::pair<FMOD::Sound*, FMOD::Channel*>> m_StreamInstances;
};

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.SetVersion(4);
  transfer.Transfer(m_Format, "m_Format", kNotEditableMask);
  transfer.Transfer(m_Type, "m_Type", kNotEditableMask);
  transfer.Transfer(m_3D, "m_3D", kNotEditableMask);
  transfer.Transfer(m_UseHardware, "m_UseHardware", kNotEditableMask);
  transfer.Align();
  transfer.TransferWithTypeString(m_Stream, "m_Stream", "int", kNotEditableMask);
  if constexpr (TransferFunction::IsReading()) {
    if (m_Stream == 2) transfer.SetActiveResourceImage(kStreamingResourceImage);
    if (transfer.HasActiveResourceImage()) {
      // The data stays in the image's file: the clip streams it from there.
      m_AudioData.clear();
      transfer.TransferStreamingInfo(&m_StreamingInfo);
      return;
    }
  }
  transfer.Transfer(m_AudioData, "m_AudioData");
  transfer.Align();
}
