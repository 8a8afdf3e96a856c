// A sound of the kit: a sample decoded into memory in its own format (lockable, playable on many
// voices at once), or a stream decoded ahead while it plays on one voice at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audiokit/KitTypes.h"
#include "core/DefaultInitAllocator.h"

namespace FMOD {

class Decoder;

class Sound {
 public:
  FMOD_RESULT setMode(FMOD_MODE mode);
  FMOD_RESULT getMode(FMOD_MODE* mode);
  FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
  FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
  FMOD_RESULT setDefaults(float frequency, float volume, float pan, int priority);
  FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT unit);
  // Samples only: the bytes at offset for length bytes, as one region or, when the range runs
  // past the end, as two (the second from the start). Streams refuse (FMOD_ERR_NOT_LOCKABLE).
  FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2,
                   unsigned int* len1, unsigned int* len2);
  FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
  FMOD_RESULT setUserData(void* userdata);
  FMOD_RESULT getUserData(void** userdata);
  // Bytes the kit holds for the sound (memory bits and event bits are accepted, not split).
  FMOD_RESULT getMemoryInfo(unsigned int memorybits, unsigned int eventbits,
                            unsigned int* memoryused, void* details);
  FMOD_RESULT getName(char* name, int length);
  // Stops the voices playing it and frees it.
  FMOD_RESULT release();

 private:
  friend class System;
  friend class Channel;
  friend struct Voice;
  explicit Sound(System* system);
  ~Sound();
  bool IsStream() const { return (m_Mode & FMOD_CREATESTREAM) != 0; }
  // Samples: rebuilds the float copy the mixer reads for a byte range of the data.
  void RefreshFloat(uint64_t byteOffset, uint64_t byteCount);
  // Streams: decodes ahead into the ring until it is full (or the data ends).
  void FillStream();
  // Streams: restarts decoding at a frame and empties the ring.
  void SeekStream(uint64_t frame);

  System* m_System;
  std::string m_Name;
  FMOD_MODE m_Mode = 0;
  FMOD_SOUND_TYPE m_Type = FMOD_SOUND_TYPE_UNKNOWN;
  FMOD_SOUND_FORMAT m_Format = FMOD_SOUND_FORMAT_NONE;
  int m_Channels = 0;
  int m_Bits = 0;
  float m_Frequency = 44100.0f;
  float m_Volume = 1.0f;
  float m_Pan = 0.0f;
  int m_Priority = 128;
  uint64_t m_Frames = 0;
  void* m_UserData = nullptr;
  UninitializedVector<uint8_t> m_Data;  // samples: the frames in m_Format
  UninitializedVector<float> m_Float;   // samples: the same frames as floats, for the mixer
  bool m_Locked = false;

  // Streams.
  std::unique_ptr<Decoder> m_Decoder;
  std::vector<float> m_Ring;      // decoded frames waiting for the voice
  uint64_t m_RingFrames = 0;      // capacity in frames
  uint64_t m_RingRead = 0;        // frames consumed (absolute)
  uint64_t m_RingWrite = 0;       // frames decoded (absolute)
  uint64_t m_DecodePosition = 0;  // frame of the data the decoder reads next
  uint64_t m_ReadPosition = 0;    // frame of the data the voice plays next
  bool m_DecodeEnded = false;
  bool m_StreamLoops = false;
  std::vector<uint8_t> m_Scratch;
  int m_StreamVoice = -1;
  uint64_t m_RawBytes = 0;  // streams: size of the encoded data
};

}  // namespace FMOD
