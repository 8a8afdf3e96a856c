/*
 * Turns a clip's data into kit sounds and hands out paused channels of them. GetMode and
 * BuildCreateInfo derive the kit's settings from the clip's fields, CreateSound uses both, and
 * LoadSound then reads the real format back from the sound. Plain samples share one sound between
 * plays, while streams need one for each simultaneous play: software streams keep theirs in
 * m_StreamInstances, and hardware streams make a new one every time. Script clips get their
 * samples through static callbacks, which find the clip in the sound's user data.
 */
#include "audio/AudioClip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/AudioManager.h"
#include "audio/SampleConversion.h"
#include "audiokit/Channel.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"
#include "core/Logging.h"
#include "serialize/PersistentManager.h"

IMPLEMENT_OBJECT_CLASS(AudioClip, false)

namespace {

constexpr LogSite kClipSite = {"Runtime/Audio/AudioClip.cpp", 0};
// The most floats a script reader fills in one call (the size of the host's clip array).
constexpr int kScriptReadPiece = 4096;

// Shared by all script clips. While read is null, ScriptReadCallback delivers silence.
AudioClipScriptHooks g_ScriptHooks;
void (*g_StopChannelOwner)(FMOD::Channel*) = nullptr;

// Types that GetMode keeps compressed in memory when m_Stream is 1. Others, such as Ogg Vorbis,
// are opened as a stream over the memory data instead.
bool IsCompressedSampleType(int type) {
  switch (type) {
    case FMOD_SOUND_TYPE_AIFF:
    case FMOD_SOUND_TYPE_GCADPCM:
    case FMOD_SOUND_TYPE_IT:
    case FMOD_SOUND_TYPE_MOD:
    case FMOD_SOUND_TYPE_MPEG:
    case FMOD_SOUND_TYPE_S3M:
    case FMOD_SOUND_TYPE_WAV:
    case FMOD_SOUND_TYPE_XM:
    case FMOD_SOUND_TYPE_XMA:
      return true;
    default:
      return false;
  }
}

// A paused channel counts as in use, so an instance that CreateChannel has just handed out, still
// paused, is not given to a second source. If the kit rejects an old handle, both flags stay false
// and the instance is free again.
bool InUse(FMOD::Channel* channel) {
  if (!channel) return false;
  bool playing = false, paused = false;
  channel->isPlaying(&playing);
  if (channel->getPaused(&paused) != FMOD_OK) paused = false;
  return playing || paused;
}

}  // namespace

void AudioClip::SetScriptHooks(const AudioClipScriptHooks& hooks) { g_ScriptHooks = hooks; }
void AudioClip::SetChannelOwnerStop(void (*stop)(FMOD::Channel*)) { g_StopChannelOwner = stop; }

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_AudioData(kMemAudioData) {}

// The sounds carry this clip as their user data, so they have to go before the clip does.
AudioClip::~AudioClip() {
  ReleaseSounds();
  m_StreamInstances.clear();
}

void AudioClip::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // A clip read on the loading thread has no sound yet either: nothing made one there, so it
  // is made here, as the clip is integrated on the main thread.
  if ((mode & kAwakeDidLoadThreaded) == 0 || m_Sound == nullptr) LoadSound();
}

// Worked out from the fields on every call, so a setter can change the answer after the sound was
// made. A script clip wins over a stream path, and a path over memory data. For memory data,
// m_Stream 0 gives a plain sample; m_Stream 1 gives a compressed sample for MPEG but a stream for
// Ogg Vorbis.
FMOD_MODE AudioClip::GetMode() const {
  FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_MPEGSEARCH | FMOD_3D_CUSTOMROLLOFF | FMOD_SOFTWARE;
  mode |= m_3D ? FMOD_3D : FMOD_2D;
  if (m_ScriptClip) {
    mode |= FMOD_OPENUSER;
    if (m_ScriptStream) mode |= FMOD_CREATESTREAM;
  } else if (!m_StreamingInfo.path.empty()) {
    mode |= FMOD_CREATESTREAM;
  } else {
    mode |= FMOD_OPENMEMORY;
    if (m_Stream == 1)
      mode |= IsCompressedSampleType(m_Type) ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESTREAM;
  }
  return mode;
}

FMOD_CREATESOUNDEXINFO AudioClip::BuildCreateInfo() const {
  FMOD_CREATESOUNDEXINFO info;
  std::memset(&info, 0, sizeof(info));
  info.cbsize = sizeof(info);
  info.suggestedsoundtype = FMOD_SOUND_TYPE(m_Type);
  info.format = FMOD_SOUND_FORMAT(m_Format);
  info.length = unsigned(m_AudioData.size());
  info.defaultfrequency = m_Frequency;
  info.numchannels = m_Channels;
  // The script callbacks get only the sound from the kit and reach the clip through this pointer.
  info.userdata = const_cast<AudioClip*>(this);
  // Lengths are in bytes, and a script sample is a 4-byte float: 2 channels of 44100 frames give 2
  // * 44100 * 4 = 352800. For a file stream, the length and offset pick out the clip's part of the
  // file.
  if (m_ScriptClip) {
    // InitScriptClip has checked that this fits the kit's 32-bit length.
    info.length = unsigned(uint64_t(m_Channels) * uint64_t(m_ScriptSampleCount) * 4u);
    info.pcmreadcallback = &ScriptReadCallback;
    info.pcmsetposcallback = &ScriptSetPositionCallback;
  } else if (!m_StreamingInfo.path.empty()) {
    info.length = m_StreamingInfo.size;
    info.fileoffset = m_StreamingInfo.offset;
  }
  return info;
}

// Returns null without a manager, or with neither a path nor data. If the kit fails to make the
// sound, the memory data is kept, so a later call can try again.
FMOD::Sound* AudioClip::CreateDataSound() {
  AudioManager* manager = GetAudioManagerPtr();
  if (!manager) return nullptr;
  FMOD_CREATESOUNDEXINFO info = BuildCreateInfo();
  const FMOD_MODE mode = GetMode();
  if (m_StreamingInfo.path.empty()) {
    if (m_AudioData.empty()) return nullptr;
    FMOD::Sound* sound = manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()),
                                              info, mode, m_UseHardware);
    // A sample holds its own decoded copy; a stream keeps reading the data.
    if (sound && !(mode & FMOD_CREATESTREAM)) m_AudioData.clear();
    return sound;
  }
  return manager->CreateSound(m_StreamingInfo.path.c_str(), info, mode, m_UseHardware);
}

FMOD::Sound* AudioClip::CreateSound() {
  if (!m_ScriptClip) return CreateDataSound();
  AudioManager* manager = GetAudioManagerPtr();
  if (!manager) return nullptr;
  FMOD_CREATESOUNDEXINFO info = BuildCreateInfo();
  // With FMOD_OPENUSER the name is not opened as a file; the samples come from the callbacks.
  return manager->CreateSound(GetName(), info, GetMode(), m_UseHardware);
}

// Needs a non-null m_Sound. A stored type or format is kept and only a zero one is filled in,
// while channels, bits, frequency and the 3D flag are always replaced by what the kit reports.
void AudioClip::ReadSoundFormat() {
  FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
  FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
  int channels = 0, bits = 0;
  m_Sound->getFormat(&type, &format, &channels, &bits);
  if (m_Type == 0) m_Type = type;
  if (m_Format == 0) m_Format = format;
  m_Channels = channels;
  m_Bits = bits;
  float frequency = 0;
  m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
  m_Frequency = int(frequency);
  FMOD_MODE mode = 0;
  m_Sound->getMode(&mode);
  m_3D = (mode & FMOD_3D) != 0;
}

// True means that a sound could be made, not that m_Sound is set: a hardware stream is opened here
// just to learn its format, and m_Sound is null again afterwards.
bool AudioClip::LoadSound() {
  ReleaseSounds();
  m_Sound = CreateSound();
  if (!m_Sound) return false;
  const bool stream = (GetMode() & FMOD_CREATESTREAM) != 0;
  // The null channel marks the instance as free, so the first play uses this sound instead of
  // opening another.
  if (stream && !m_UseHardware) m_StreamInstances.emplace_back(m_Sound, nullptr);
  ReadSoundFormat();
  if (stream && m_UseHardware) {
    // Such streams get a fresh sound at every play.
    m_Sound->release();
    m_Sound = nullptr;
  }
  return true;
}

bool AudioClip::ReloadSound() {
  // CreateDataSound frees the memory data once a sample is made, so an empty array with no path
  // and no script reader means it has to be fetched again.
  if (m_AudioData.empty() && m_StreamingInfo.path.empty() && !m_ScriptClip) {
    if (PersistentManager* persistent = GetPersistentManagerPtr()) persistent->ReloadFromDisk(this);
  }
  return LoadSound();
}

// Forgets the pointers without releasing anything, so whatever they point to must already be
// released or gone.
void AudioClip::ClearSoundHandles() {
  m_Sound = nullptr;
  m_StreamInstances.clear();
}

void AudioClip::ReleaseSounds() {
  // After LoadSound, a software stream's m_Sound is also the first entry of the list. Releasing
  // through either the list or m_Sound, but not both, keeps it from being released twice.
  if (m_StreamInstances.empty()) {
    if (m_Sound) m_Sound->release();
  } else {
    for (auto& instance : m_StreamInstances) {
      // The channel is playing the sound released on the next line, so it stops first.
      if (instance.second) instance.second->stop();
      if (instance.first) instance.first->release();
    }
  }
  ClearSoundHandles();
}

// Channels start paused so that the caller can set them up before anything is heard. The result is
// null when the manager is absent or the kit cannot play the sound.
FMOD::Channel* AudioClip::CreateChannel() {
  AudioManager* manager = GetAudioManagerPtr();
  if (!manager) return nullptr;
  const bool stream = (GetMode() & FMOD_CREATESTREAM) != 0;
  FMOD::Channel* channel = nullptr;
  if (!stream) {
    channel = manager->PlaySound(m_Sound, true);
  } else if (m_UseHardware) {
    if (m_Sound) m_Sound->release();
    m_Sound = CreateSound();
    channel = manager->PlaySound(m_Sound, true);
  } else {
    // Takes the first instance that is neither playing nor paused. If playing it fails, the search
    // goes on with the next one.
    for (auto& instance : m_StreamInstances) {
      if (InUse(instance.second)) continue;
      // The instance's last play is over: its source lets go of the channel first.
      if (instance.second && g_StopChannelOwner) g_StopChannelOwner(instance.second);
      instance.second = manager->PlaySound(instance.first, true);
      if (instance.second) {
        channel = instance.second;
        break;
      }
    }
    // No instance could be used, so the list grows by one. With a single instance from LoadSound,
    // a second play that overlaps the first opens a second sound, and later plays can reuse
    // either.
    if (!channel) {
      if (FMOD::Sound* sound = CreateSound()) {
        channel = manager->PlaySound(sound, true);
        if (channel)
          m_StreamInstances.emplace_back(sound, channel);
        else
          sound->release();
        if (!m_Sound) m_Sound = sound;
      }
    }
  }
  // Set3D may have changed the flag since the sound was made, so the channel gets the current
  // value.
  if (channel) channel->setMode(m_3D ? FMOD_3D : FMOD_2D);
  return channel;
}

// The kit counts milliseconds: 2500 becomes 2.5. Without a sound, as for a hardware stream before
// its first play, the length is 0.
float AudioClip::GetLength() const {
  unsigned length = 0;
  if (!m_Sound || m_Sound->getLength(&length, FMOD_TIMEUNIT_MS) != FMOD_OK) return 0;
  return float(length) / 1000.0f;
}

unsigned AudioClip::GetSampleCount() const {
  unsigned length = 0;
  if (!m_Sound || m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM) != FMOD_OK) return 0;
  return length;
}

int AudioClip::GetRuntimeMemorySize() const {
  int size = Super::GetRuntimeMemorySize();
  auto kitMemory = [this]() -> int {
    unsigned used = 0;
    if (m_Sound) m_Sound->getMemoryInfo(0xffffffffu, 0xffffffffu, &used, nullptr);
    return int(used);
  };
  // Mode 0 counts the kit's memory for the sound. Mode 1 adds the clip's own array for the listed
  // types, by capacity, because that is what is allocated. Mode 2 leaves its data in the file, so
  // the stream buffer is counted instead.
  switch (m_Stream) {
    case 0:
      return size + kitMemory();
    case 1:
      size += kitMemory();
      if (m_Type == FMOD_SOUND_TYPE_OGGVORBIS || m_Type == FMOD_SOUND_TYPE_XMA ||
          m_Type == FMOD_SOUND_TYPE_GCADPCM)
        size += int(m_AudioData.capacity());
      return size;
    case 2: {
      unsigned buffer = 0;
      AudioManager* manager = GetAudioManagerPtr();
      if (manager && manager->GetSystem())
        manager->GetSystem()->getStreamBufferSize(&buffer, nullptr);
      return size + int(buffer);
    }
    default:
      return size;
  }
}

// The caller has checked m_Sound. A lock refused by the kit is logged and still returns true, with
// null pointers and zero lengths, so callers test p1 before they convert.
bool AudioClip::LockFrames(int frames, int offset, void** p1, void** p2, unsigned* l1, unsigned* l2,
                           unsigned* requested) {
  *p1 = *p2 = nullptr;
  *l1 = *l2 = 0;
  // With 2 channels of 16 bits a frame is 4 bytes, so 50 frames at offset 100 lock 200 bytes from
  // byte 400. Fewer than 8 bits gives 0 and is refused.
  const int bytesPerFrame = m_Channels * (m_Bits / 8);
  if (bytesPerFrame <= 0 || frames <= 0 || offset < 0) return false;
  // Multiplying in 64 bits keeps a large product from wrapping before it is compared with the
  // kit's 32-bit limit.
  const uint64_t start = uint64_t(offset) * uint64_t(bytesPerFrame);
  const uint64_t length = uint64_t(frames) * uint64_t(bytesPerFrame);
  if (start > 0xffffffffu || length > 0xffffffffu) return false;
  *requested = unsigned(length);
  FMOD_RESULT result = m_Sound->lock(unsigned(start), unsigned(length), p1, p2, l1, l2);
  if (result != FMOD_OK) {
    LogAt(kLogModeError, FMOD_ErrorString(result), kClipSite, GetInstanceID());
    *p1 = *p2 = nullptr;
    *l1 = *l2 = 0;
  }
  return true;
}

// The destination must hold frames times channels floats. The kit may return the range in two
// parts when it runs past the end of the sound and continues at the start.
void AudioClip::GetData(float* destination, int frames, int offset) {
  if (IsStream()) {
    LogAt(kLogModeError, "Cannot get data from streamed sample", kClipSite, GetInstanceID());
    return;
  }
  if (!m_Sound || !destination) return;
  void *p1, *p2;
  unsigned l1, l2, requested = 0;
  if (!LockFrames(frames, offset, &p1, &p2, &l1, &l2, &requested)) return;
  const int bytesPerSample = std::max(1, m_Bits / 8);
  if (p2 == nullptr || l2 == 0) {
    // The smaller of the two lengths keeps the conversion inside the caller's array.
    if (p1) ConvertToFloat(p1, m_Format, destination, std::min(l1, requested) / bytesPerSample);
  } else if (uint64_t(l1) + l2 > requested) {
    char text[96];
    std::snprintf(text, sizeof(text), "Array can not hold the number of samples (%d)",
                  int(uint64_t(l1) + l2 - requested));
    LogAt(kLogModeWarning, text, kClipSite, GetInstanceID());
  } else {
    // The second part follows the first in the destination: with 16-bit samples, l1 = 400 and l2 =
    // 200 fill floats 0 to 199 and then 200 to 299.
    ConvertToFloat(p1, m_Format, destination, l1 / bytesPerSample);
    ConvertToFloat(p2, m_Format, destination + l1 / bytesPerSample, l2 / bytesPerSample);
  }
  m_Sound->unlock(p1, p2, l1, l2);
}

void AudioClip::SetData(const float* source, int frames, int offset) {
  if (IsStream()) {
    LogAt(kLogModeError, "Cannot set data on streamed sample", kClipSite, GetInstanceID());
    return;
  }
  if (!m_Sound || !source) return;
  void *p1, *p2;
  unsigned l1, l2, requested = 0;
  if (!LockFrames(frames, offset, &p1, &p2, &l1, &l2, &requested)) return;
  const unsigned bytesPerSample = unsigned(std::max(1, m_Bits / 8));
  // Counts single samples, not frames, and is the number of floats the source must hold. Both
  // parts are capped by it, so nothing is read past the source's end.
  const unsigned samples = requested / bytesPerSample;
  if (p2 == nullptr || l2 == 0) {
    if (p1) ConvertFromFloat(source, m_Format, p1, std::min(samples, l1 / bytesPerSample));
  } else {
    const unsigned first = std::min(samples, l1 / bytesPerSample);
    ConvertFromFloat(source, m_Format, p1, first);
    const unsigned second = std::min(samples - first, l2 / bytesPerSample);
    ConvertFromFloat(source + first, m_Format, p2, second);
    // If 1000 bytes were requested and the parts hold 600 and 300, the last 100 are dropped and
    // reported.
    if (uint64_t(requested) > uint64_t(l1) + l2) {
      char text[96];
      std::snprintf(text, sizeof(text), "Data too long to fit the audioclip. %i bytes discarded",
                    int(uint64_t(requested) - l1 - l2));
      LogAt(kLogModeWarning, text, kClipSite, GetInstanceID());
    }
  }
  // Hands the written samples back to the kit, which needs the same pointers and lengths that the
  // lock returned.
  m_Sound->unlock(p1, p2, l1, l2);
}

bool AudioClip::InitScriptClip(const char* name, int sampleCount, int channels, int frequency,
                               bool is3D, bool stream) {
  // The kit addresses a user sound with a 32-bit byte length.
  if (channels <= 0 || sampleCount < 0 ||
      uint64_t(channels) * uint64_t(sampleCount) * 4u > 0xffffffffu)
    return false;
  Reset();
  ReleaseSounds();
  m_ScriptClip = true;
  m_ScriptSampleCount = sampleCount;
  m_ScriptStream = stream;
  m_Channels = channels;
  m_Frequency = frequency;
  m_3D = is3D;
  // 32-bit floats match the 4 bytes per sample that BuildCreateInfo and ScriptReadCallback count
  // with.
  m_Format = FMOD_SOUND_FORMAT_PCMFLOAT;
  m_Bits = 32;
  SetName(name ? name : "");
  // Comes last because CreateSound reads the fields set above. The result is not checked: true
  // means the arguments were accepted, and m_Sound can still be null, for instance without a
  // manager.
  m_Sound = CreateSound();
  return true;
}

FMOD_RESULT AudioClip::ScriptReadCallback(FMOD::Sound* sound, void* data, unsigned int bytes) {
  void* user = nullptr;
  if (sound) sound->getUserData(&user);
  AudioClip* clip = static_cast<AudioClip*>(user);
  float* samples = static_cast<float*>(data);
  const unsigned count = bytes / 4;
  // The reader is served in pieces the host's array can hold; a piece the script failed to
  // fill (it threw, or there is no script host) plays as silence, never as stale bytes.
  for (unsigned done = 0; done < count;) {
    // A request of 40000 bytes is 10000 floats, served as 4096, 4096 and 1808.
    const int piece = int(std::min<unsigned>(count - done, kScriptReadPiece));
    const bool filled =
        clip && g_ScriptHooks.read && g_ScriptHooks.read(*clip, samples + done, piece);
    if (!filled) std::memset(samples + done, 0, size_t(piece) * 4);
    done += unsigned(piece);
  }
  // Bytes beyond the last whole float are zeroed too: for 10 bytes, two floats are read and the
  // last 2 bytes cleared.
  if (bytes % 4) std::memset(static_cast<UInt8*>(data) + count * 4, 0, bytes % 4);
  return FMOD_OK;
}

// The unit is ignored and the position is passed to the script as the kit gives it.
FMOD_RESULT AudioClip::ScriptSetPositionCallback(FMOD::Sound* sound, int, unsigned int position,
                                                 FMOD_TIMEUNIT) {
  void* user = nullptr;
  if (sound) sound->getUserData(&user);
  if (user && g_ScriptHooks.setPosition)
    g_ScriptHooks.setPosition(*static_cast<AudioClip*>(user), int(position));
  return FMOD_OK;
}
