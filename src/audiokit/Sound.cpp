/*
 * Holds a sound either as sample bytes in memory or as a stream decoded on demand. In-memory
 * sounds pair the raw bytes in m_Data with floats in m_Float; callers edit the bytes between lock
 * and unlock, and unlock converts the touched range again. Streams pass from the decoder through
 * m_Scratch into the float ring m_Ring, which FillStream tops up and SeekStream restarts. Shared
 * state is guarded by the system's recursive lock.
 */
#include "audiokit/Sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "audiokit/Decoder.h"
#include "audiokit/System.h"

namespace FMOD {

Sound::Sound(System* system) : m_System(system) {}
Sound::~Sound() = default;

FMOD_RESULT Sound::setMode(FMOD_MODE mode) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  // The loop and 2D/3D groups change independently, and a group not named in the call keeps its
  // setting. If both flags of a pair are given, looping wins over not looping, and 3D over 2D.
  if (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) {
    m_Mode &= ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI);
    m_Mode |= (mode & FMOD_LOOP_NORMAL) ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
  }
  if (mode & (FMOD_2D | FMOD_3D)) {
    m_Mode &= ~(FMOD_2D | FMOD_3D);
    m_Mode |= (mode & FMOD_3D) ? FMOD_3D : FMOD_2D;
  }
  return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode) {
  if (!mode) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *mode = m_Mode;
  return FMOD_OK;
}

FMOD_RESULT Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels,
                             int* bits) {
  if (type) *type = m_Type;
  if (format) *format = m_Format;
  if (channels) *channels = m_Channels;
  if (bits) *bits = m_Bits;
  return FMOD_OK;
}

FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  if (frequency) *frequency = m_Frequency;
  if (volume) *volume = m_Volume;
  if (pan) *pan = m_Pan;
  if (priority) *priority = m_Priority;
  return FMOD_OK;
}

FMOD_RESULT Sound::setDefaults(float frequency, float volume, float pan, int priority) {
  // Checked before the first store, so a refused call changes nothing. The negated tests also
  // catch NaN.
  if (!(frequency > 0) || !(volume >= 0 && volume <= 1) || !(pan >= -1 && pan <= 1) ||
      priority < 0 || priority > 256)
    return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  m_Frequency = frequency;
  m_Volume = volume;
  m_Pan = pan;
  m_Priority = priority;
  return FMOD_OK;
}

// Results too large for the 32-bit output are held at 0xFFFFFFFF, and an unknown unit leaves 0.
FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT unit) {
  if (!length) return FMOD_ERR_INVALID_PARAM;
  *length = 0;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  const uint64_t frameBytes = uint64_t(m_Channels) * uint64_t(FMOD_BytesPerSample(m_Format));
  uint64_t value = 0;
  switch (unit) {
    case FMOD_TIMEUNIT_MS:
      // The fraction is cut off; 66150 frames at 44100 Hz give 1500 ms.
      value = uint64_t(double(m_Frames) * 1000.0 / double(m_Frequency));
      break;
    case FMOD_TIMEUNIT_PCM:
      value = m_Frames;
      break;
    case FMOD_TIMEUNIT_PCMBYTES:
      value = m_Frames * frameBytes;
      break;
    case FMOD_TIMEUNIT_RAWBYTES:
      value = IsStream() ? m_RawBytes : m_Data.size();
      break;
    default:
      return FMOD_ERR_INVALID_PARAM;
  }
  *length = unsigned(std::min<uint64_t>(value, 0xFFFFFFFFu));
  return FMOD_OK;
}

FMOD_RESULT Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2,
                        unsigned int* len1, unsigned int* len2) {
  // Outputs are cleared before the checks, so a failed call leaves no stale pointers or lengths
  // behind.
  if (ptr1) *ptr1 = nullptr;
  if (ptr2) *ptr2 = nullptr;
  if (len1) *len1 = 0;
  if (len2) *len2 = 0;
  if (!ptr1 || !len1) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  if (IsStream()) return FMOD_ERR_NOT_LOCKABLE;
  const uint64_t total = m_Data.size();
  if (length == 0 || offset >= total) return FMOD_ERR_INVALID_PARAM;
  const uint64_t first = std::min<uint64_t>(length, total - offset);
  *ptr1 = m_Data.data() + offset;
  *len1 = unsigned(first);
  // For 1000 bytes, offset 900 and length 300 give 100 bytes at the end and 200 at the start. A
  // length of 2000 gives 100 and 900, as the second part stops at the offset.
  if (first < length && ptr2 && len2) {
    // The rest wraps to the start, never over the first region.
    *ptr2 = m_Data.data();
    *len2 = unsigned(std::min<uint64_t>(length - first, offset));
    if (*len2 == 0) *ptr2 = nullptr;
  }
  m_Locked = true;
  return FMOD_OK;
}

FMOD_RESULT Sound::unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  if (IsStream()) return FMOD_ERR_NOT_LOCKABLE;
  const uint8_t* begin = m_Data.data();
  const uint8_t* end = begin + m_Data.size();
  for (auto [ptr, len] : {std::pair<void*, unsigned>{ptr1, len1}, {ptr2, len2}}) {
    // An empty region is skipped, so the null second part that lock returns when nothing wraps can
    // be passed straight back.
    if (!ptr || !len) continue;
    const uint8_t* p = static_cast<const uint8_t*>(ptr);
    if (p < begin || p + len > end) return FMOD_ERR_INVALID_PARAM;
    // The bytes were edited in place, so the float copy has to be brought up to date for that
    // range.
    RefreshFloat(uint64_t(p - begin), len);
  }
  m_Locked = false;
  return FMOD_OK;
}

void Sound::RefreshFloat(uint64_t byteOffset, uint64_t byteCount) {
  const int bytes = FMOD_BytesPerSample(m_Format);
  if (bytes == 0) return;
  // The range is widened to whole samples: with 16-bit data, offset 3 and count 2 touch bytes 3
  // and 4, so samples 1 and 2 are converted. The end is held to the float buffer's size.
  const uint64_t firstSample = byteOffset / uint64_t(bytes);
  const uint64_t lastSample = std::min<uint64_t>(
      (byteOffset + byteCount + uint64_t(bytes) - 1) / uint64_t(bytes), m_Float.size());
  if (lastSample <= firstSample) return;
  SamplesToFloat(m_Data.data() + firstSample * uint64_t(bytes), m_Format,
                 m_Float.data() + firstSample, size_t(lastSample - firstSample));
}

FMOD_RESULT Sound::setUserData(void* userdata) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  m_UserData = userdata;
  return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata) {
  if (!userdata) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *userdata = m_UserData;
  return FMOD_OK;
}

FMOD_RESULT Sound::getMemoryInfo(unsigned int, unsigned int, unsigned int* memoryused, void*) {
  if (!memoryused) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  // Counts capacities rather than sizes, so reserved but unused buffer space is included.
  uint64_t bytes = sizeof(Sound) + m_Data.capacity() + m_Float.capacity() * sizeof(float) +
                   m_Ring.capacity() * sizeof(float) + m_Scratch.capacity();
  *memoryused = unsigned(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
  return FMOD_OK;
}

FMOD_RESULT Sound::getName(char* name, int length) {
  if (!name || length <= 0) return FMOD_ERR_INVALID_PARAM;
  // strncpy adds no terminator when the name fills the space, so the last byte is set by hand. A
  // length of 4 turns "drums" into "dru".
  std::strncpy(name, m_Name.c_str(), size_t(length) - 1);
  name[length - 1] = 0;
  return FMOD_OK;
}

FMOD_RESULT Sound::release() {
  System* system = m_System;
  std::lock_guard<std::recursive_mutex> lock(system->m_Lock);
  // Voices playing this sound are freed first, since they point to it. The lock belongs to the
  // system and so outlives the delete.
  for (size_t i = 0; i < system->m_Voices.size(); ++i)
    if (system->m_Voices[i].sound == this) system->FreeVoice(int(i));
  auto& list = system->m_Sounds;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  delete this;
  return FMOD_OK;
}

void Sound::SeekStream(uint64_t frame) {
  if (!m_Decoder) return;
  // A target at or past a known end goes to the start; with an unknown length of 0 the target is
  // passed on unchanged.
  if (m_Frames && frame >= m_Frames) frame = 0;
  // A failed seek marks decoding as ended, so the FillStream call below adds nothing.
  m_DecodeEnded = !m_Decoder->Seek(frame);
  m_DecodePosition = frame;
  m_ReadPosition = frame;
  // Equal counters mean an empty ring, which discards audio buffered from the old position.
  m_RingRead = m_RingWrite = 0;
  FillStream();
}

// Tops up the ring until it is full or decoding ends. The read and write counters count frames
// without wrapping: their difference is what is buffered, and the remainder by m_RingFrames is the
// slot.
void Sound::FillStream() {
  if (!m_Decoder || m_RingFrames == 0) return;
  const int channels = m_Channels;
  const int bytes = FMOD_BytesPerSample(m_Decoder->format);
  bool restarted = false;
  while (!m_DecodeEnded && m_RingWrite - m_RingRead < m_RingFrames) {
    const uint64_t space = m_RingFrames - (m_RingWrite - m_RingRead);
    const uint64_t start = m_RingWrite % m_RingFrames;
    // A chunk must not cross the ring's end. With 4096 frames, write at 4000 and read at 1000,
    // 1096 are free but only 96 lie before the end; the next pass starts at slot 0.
    uint64_t chunk = std::min<uint64_t>({space, m_RingFrames - start, 1024});
    if (m_Frames && m_DecodePosition < m_Frames)
      chunk = std::min<uint64_t>(chunk, m_Frames - m_DecodePosition);
    uint64_t got = 0;
    // At a known end nothing is read, and got stays 0 to take the end-of-data path below.
    if (!m_Frames || m_DecodePosition < m_Frames) {
      m_Scratch.resize(size_t(chunk) * size_t(channels) * size_t(bytes));
      got = m_Decoder->Read(m_Scratch.data(), chunk);
    }
    if (got == 0) {
      // At the end: a looping stream starts over (once per fill, so empty data cannot spin).
      if (m_StreamLoops && !restarted && m_Decoder->Seek(0)) {
        restarted = true;
        m_DecodePosition = 0;
        continue;
      }
      // A looping stream is not marked as ended, so a later fill can try again.
      m_DecodeEnded = !m_StreamLoops;
      break;
    }
    // Real data allows another restart, so a loop shorter than the ring can repeat several times
    // in one fill.
    restarted = false;
    SamplesToFloat(m_Scratch.data(), m_Decoder->format, m_Ring.data() + start * channels,
                   size_t(got) * size_t(channels));
    m_RingWrite += got;
    m_DecodePosition += got;
  }
}

}  // namespace FMOD
