// Where a sound's encoded bytes come from (memory or a window of a file) and the decoders that
// turn them into PCM frames: WAV and AIFF of our own, Ogg Vorbis and MPEG over the system's
// libraries, and user sounds filled by the engine's read callback. Audio files are untrusted:
// every decoder checks sizes and refuses malformed data with FMOD_ERR_FORMAT.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "audiokit/KitTypes.h"

namespace FMOD {

// Random access to encoded bytes: a caller's memory block or a window of a file.
class ByteSource {
 public:
  static std::unique_ptr<ByteSource> FromMemory(const void* data, uint64_t size);
  // size 0: to the end of the file.
  static std::unique_ptr<ByteSource> FromFile(const std::string& path, uint64_t offset,
                                              uint64_t size, FMOD_RESULT* result);
  ~ByteSource();

  uint64_t Size() const { return m_Size; }
  // Copies up to count bytes at position; returns the bytes copied.
  size_t Read(uint64_t position, void* destination, size_t count);
  // The whole content when it is in memory, else null.
  const uint8_t* Memory() const { return m_Memory; }

 private:
  ByteSource() = default;
  const uint8_t* m_Memory = nullptr;
  FILE* m_File = nullptr;
  uint64_t m_Offset = 0;
  uint64_t m_Size = 0;
};

// A read position in a byte source, for libraries that read through callbacks.
struct ByteCursor {
  ByteSource* source;
  uint64_t position;
  size_t Read(void* destination, size_t count);
  // whence is SEEK_SET, SEEK_CUR or SEEK_END; -1 (and no move) outside the source.
  int64_t Seek(int64_t offset, int whence);
};

// A sequential PCM reader with seeking. Frames come out in the decoder's native format.
class Decoder {
 public:
  virtual ~Decoder() = default;
  // Reads up to frames frames into destination (frames × channels × bytes per sample bytes);
  // returns the frames read, 0 at the end.
  virtual uint64_t Read(void* destination, uint64_t frames) = 0;
  virtual bool Seek(uint64_t frame) = 0;

  FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
  FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
  int channels = 0;
  int bits = 0;
  float frequency = 0.0f;
  uint64_t frames = 0;  // total length in frames
};

// The sound type that the data's first bytes announce, or UNKNOWN.
FMOD_SOUND_TYPE DetectSoundType(ByteSource& source);

// Opens a decoder for the bytes: the suggested type first, then the detected one. FMOD_ERR_FORMAT
// for data no decoder takes (including the Audio Queue type 24 and the console codecs).
std::unique_ptr<Decoder> OpenDecoder(std::unique_ptr<ByteSource> source, FMOD_SOUND_TYPE suggested,
                                     FMOD_RESULT* result);

// A user sound: frames come from the read callback, at most FMOD_PCMREAD_MAX_BYTES per call;
// Seek calls the set-position callback.
std::unique_ptr<Decoder> OpenUserDecoder(Sound* sound, const FMOD_CREATESOUNDEXINFO& info,
                                         FMOD_RESULT* result);

// Converts count samples between formats 1-5 (PCM8 is signed).
void ConvertSamples(const void* source, FMOD_SOUND_FORMAT sourceFormat, void* destination,
                    FMOD_SOUND_FORMAT destinationFormat, size_t count);
// Reads count samples of a format as floats in [-1, 1).
void SamplesToFloat(const void* source, FMOD_SOUND_FORMAT format, float* destination, size_t count);

}  // namespace FMOD
