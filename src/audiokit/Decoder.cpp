/*
 * Reads encoded bytes from memory or a file window, works out which format they hold, opens the
 * matching decoder and converts PCM between sample formats. OpenDecoder detects the type by
 * signature and hands the ByteSource to one opener through OpenByType. User sounds skip detection:
 * OpenUserDecoder wraps the engine's callbacks in a UserDecoder, which keeps its own frame
 * position. The conversion functions hold no state; ConvertSamples takes unequal formats through
 * double, while 16-bit to float has a vector path.
 */
#include "audiokit/Decoder.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audiokit/Sound.h"

namespace FMOD {

std::unique_ptr<Decoder> OpenWavDecoder(std::unique_ptr<ByteSource>& source, FMOD_RESULT* result);
std::unique_ptr<Decoder> OpenAiffDecoder(std::unique_ptr<ByteSource>& source, FMOD_RESULT* result);
std::unique_ptr<Decoder> OpenVorbisDecoder(std::unique_ptr<ByteSource>& source,
                                           FMOD_RESULT* result);
std::unique_ptr<Decoder> OpenMpegDecoder(std::unique_ptr<ByteSource>& source, FMOD_RESULT* result);
std::unique_ptr<Decoder> OpenTrackerDecoder(std::unique_ptr<ByteSource>& source,
                                            FMOD_SOUND_TYPE type, FMOD_RESULT* result);

// ---- byte sources ----

std::unique_ptr<ByteSource> ByteSource::FromMemory(const void* data, uint64_t size) {
  // The block is borrowed, not copied, so it must outlive the source and whatever reads from it.
  // Null data gets size 0, which makes reads return 0 and OpenDecoder refuse the source.
  std::unique_ptr<ByteSource> source(new ByteSource());
  source->m_Memory = static_cast<const uint8_t*>(data);
  source->m_Size = data ? size : 0;
  return source;
}

std::unique_ptr<ByteSource> ByteSource::FromFile(const std::string& path, uint64_t offset,
                                                 uint64_t size, FMOD_RESULT* result) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *result = FMOD_ERR_FILE_NOTFOUND;
    return nullptr;
  }
  std::unique_ptr<ByteSource> source(new ByteSource());
  // From here the source owns the handle, so the error returns below close the file through the
  // destructor.
  source->m_File = file;
  if (std::fseek(file, 0, SEEK_END) != 0) {
    *result = FMOD_ERR_FILE_BAD;
    return nullptr;
  }
  long end = std::ftell(file);
  if (end < 0 || offset > uint64_t(end)) {
    *result = FMOD_ERR_FILE_BAD;
    return nullptr;
  }
  // Subtracting first avoids the wrap that offset + size could suffer. In a 1000-byte file with
  // offset 200, 800 bytes are available: size 0 takes all 800, while size 801 fails.
  const uint64_t available = uint64_t(end) - offset;
  if (size > available) {
    *result = FMOD_ERR_FILE_BAD;
    return nullptr;
  }
  source->m_Offset = offset;
  source->m_Size = size ? size : available;
  *result = FMOD_OK;
  return source;
}

ByteSource::~ByteSource() {
  if (m_File) std::fclose(m_File);
}

size_t ByteSource::Read(uint64_t position, void* destination, size_t count) {
  // This test also keeps m_Size - position from wrapping below. With 100 bytes, asking for 48 at
  // position 90 gives 10.
  if (position >= m_Size) return 0;
  count = size_t(std::min<uint64_t>(count, m_Size - position));
  if (m_Memory) {
    std::memcpy(destination, m_Memory + position, count);
    return count;
  }
  // Positions are relative to the window, so m_Offset is added. Seeking before each read makes the
  // result independent of where the previous read left the file.
  if (!m_File || std::fseek(m_File, long(m_Offset + position), SEEK_SET) != 0) return 0;
  return std::fread(destination, 1, count, m_File);
}

size_t ByteCursor::Read(void* destination, size_t count) {
  size_t got = source->Read(position, destination, count);
  position += got;
  return got;
}

int64_t ByteCursor::Seek(int64_t offset, int whence) {
  const int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? int64_t(position)
                                            : int64_t(source->Size());
  const int64_t target = base + offset;
  if (target < 0 || uint64_t(target) > source->Size()) return -1;
  position = uint64_t(target);
  return target;
}

// ---- detection ----

FMOD_SOUND_TYPE DetectSoundType(ByteSource& source) {
  // Forty-eight bytes just cover the furthest signature compared against head, 4 bytes at offset
  // 44. Shorter data is fine, since got bounds those comparisons.
  uint8_t head[48] = {};
  size_t got = source.Read(0, head, sizeof(head));
  auto at = [&](size_t offset, const char* magic) {
    size_t length = std::strlen(magic);
    return offset + length <= got && std::memcmp(head + offset, magic, length) == 0;
  };
  if (at(0, "RIFF") && at(8, "WAVE")) return FMOD_SOUND_TYPE_WAV;
  if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) return FMOD_SOUND_TYPE_AIFF;
  if (at(0, "OggS")) return FMOD_SOUND_TYPE_OGGVORBIS;
  if (at(0, "Extended Module:")) return FMOD_SOUND_TYPE_XM;
  if (at(0, "IMPM")) return FMOD_SOUND_TYPE_IT;
  if (at(44, "SCRM")) return FMOD_SOUND_TYPE_S3M;
  // A 31-sample module names its channel layout after the sample headers and the order table.
  static const char* const kModTags[] = {"M.K.", "M!K!", "FLT4", "FLT8", "4CHN", "6CHN", "8CHN"};
  char mod[4];
  if (source.Read(1080, mod, 4) == 4) {
    for (const char* tag : kModTags)
      if (std::memcmp(mod, tag, 4) == 0) return FMOD_SOUND_TYPE_MOD;
  }
  // The MPEG checks come last because a frame sync is only a few bits and could match by chance. A
  // start of FF FB 90 passes: FB has its top three bits set and nonzero layer bits, and the high
  // half of 90 is not F.
  if (at(0, "ID3")) return FMOD_SOUND_TYPE_MPEG;
  // An MPEG audio frame sync with a valid layer and bitrate.
  if (got >= 4 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0 &&
      (head[2] & 0xF0) != 0xF0)
    return FMOD_SOUND_TYPE_MPEG;
  return FMOD_SOUND_TYPE_UNKNOWN;
}

namespace {

std::unique_ptr<Decoder> OpenByType(FMOD_SOUND_TYPE type, std::unique_ptr<ByteSource>& source,
                                    FMOD_RESULT* result) {
  switch (type) {
    case FMOD_SOUND_TYPE_WAV:
      return OpenWavDecoder(source, result);
    case FMOD_SOUND_TYPE_AIFF:
      return OpenAiffDecoder(source, result);
    case FMOD_SOUND_TYPE_OGGVORBIS:
      return OpenVorbisDecoder(source, result);
    case FMOD_SOUND_TYPE_MPEG:
      return OpenMpegDecoder(source, result);
    case FMOD_SOUND_TYPE_MOD:
    case FMOD_SOUND_TYPE_S3M:
    case FMOD_SOUND_TYPE_XM:
    case FMOD_SOUND_TYPE_IT:
      return OpenTrackerDecoder(source, type, result);
    default:
      *result = FMOD_ERR_FORMAT;
      return nullptr;
  }
}

}  // namespace

std::unique_ptr<Decoder> OpenDecoder(std::unique_ptr<ByteSource> source, FMOD_SOUND_TYPE suggested,
                                     FMOD_RESULT* result) {
  *result = FMOD_ERR_FORMAT;
  if (!source || source->Size() == 0) return nullptr;
  // The Audio Queue (hardware) codec does not exist here: refusing it lets the caller retry
  // with the software MPEG decoder.
  if (suggested == FMOD_SOUND_TYPE_AUDIOQUEUE) return nullptr;
  const FMOD_SOUND_TYPE detected = DetectSoundType(*source);
  if (suggested != FMOD_SOUND_TYPE_UNKNOWN && suggested == detected)
    return OpenByType(suggested, source, result);
  // A recognised signature outranks a differing suggestion: data starting with OggS goes to the
  // Vorbis opener even when WAV was suggested.
  if (detected != FMOD_SOUND_TYPE_UNKNOWN) return OpenByType(detected, source, result);
  // No magic: an MPEG stream may start with junk before its first frame.
  if (suggested == FMOD_SOUND_TYPE_MPEG) return OpenByType(suggested, source, result);
  return nullptr;
}

// ---- user sounds ----

namespace {

// Pulls PCM from the engine's read callback. Here frames of 0 means no known end, so reading then
// stops only when the count is met or the callback fails. The format and channels must be set
// before the first Read, because the frame size it divides by comes from them.
class UserDecoder : public Decoder {
 public:
  UserDecoder(Sound* sound, const FMOD_CREATESOUNDEXINFO& info)
      : m_Sound(sound), m_Read(info.pcmreadcallback), m_SetPosition(info.pcmsetposcallback) {}

  uint64_t Read(void* destination, uint64_t count) override {
    if (!m_Read) return 0;
    const uint64_t frameBytes = uint64_t(channels) * uint64_t(FMOD_BytesPerSample(format));
    if (frames && m_Position >= frames) return 0;
    if (frames) count = std::min(count, frames - m_Position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    // Requests are served in pieces no larger than the engine's reader array.
    const uint64_t piece = std::max<uint64_t>(1, FMOD_PCMREAD_MAX_BYTES / frameBytes);
    // Stereo 16-bit frames take 4 bytes, so a piece is 4096 frames and a request for 10000 is
    // served as 4096, 4096 and 1808.
    while (done < count) {
      const uint64_t n = std::min(piece, count - done);
      std::memset(out + done * frameBytes, 0, size_t(n * frameBytes));
      // A failed piece is not counted, so the position advances only over pieces that succeeded.
      if (m_Read(m_Sound, out + done * frameBytes, unsigned(n * frameBytes)) != FMOD_OK) break;
      done += n;
    }
    m_Position += done;
    return done;
  }

  // The position moves even without a set-position callback. Seeking to or past a nonzero length
  // makes the next Read return 0.
  bool Seek(uint64_t frame) override {
    m_Position = frame;
    if (m_SetPosition) m_SetPosition(m_Sound, 0, unsigned(frame), FMOD_TIMEUNIT_PCM);
    return true;
  }

 private:
  Sound* m_Sound;
  FMOD_SOUND_PCMREADCALLBACK m_Read;
  FMOD_SOUND_PCMSETPOSCALLBACK m_SetPosition;
  uint64_t m_Position = 0;
};

}  // namespace

std::unique_ptr<Decoder> OpenUserDecoder(Sound* sound, const FMOD_CREATESOUNDEXINFO& info,
                                         FMOD_RESULT* result) {
  const int bytes = FMOD_BytesPerSample(info.format);
  if (info.numchannels < 1 || info.numchannels > 8 || info.defaultfrequency <= 0 || bytes == 0) {
    *result = FMOD_ERR_INVALID_PARAM;
    return nullptr;
  }
  auto decoder = std::make_unique<UserDecoder>(sound, info);
  decoder->type = FMOD_SOUND_TYPE_USER;
  decoder->format = info.format;
  decoder->channels = info.numchannels;
  decoder->bits = bytes * 8;
  decoder->frequency = float(info.defaultfrequency);
  // The length is in bytes and a partial frame is dropped: 8195 bytes of stereo 16-bit make 2048
  // frames. A length of 0 gives frames 0, the endless case.
  decoder->frames = uint64_t(info.length) / (uint64_t(bytes) * uint64_t(info.numchannels));
  *result = FMOD_OK;
  return decoder;
}

// ---- sample conversion ----

namespace {

// Integer formats are divided by half their range, so the lowest value maps to exactly -1: -32768
// / 32768 for 16 bits.
double SampleAt(const uint8_t* p, FMOD_SOUND_FORMAT format) {
  switch (format) {
    case FMOD_SOUND_FORMAT_PCM8:
      return double(int8_t(p[0])) / 128.0;
    case FMOD_SOUND_FORMAT_PCM16: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return double(v) / 32768.0;
    }
    case FMOD_SOUND_FORMAT_PCM24: {
      // The three bytes go to the top of the word so that the arithmetic shift copies the sign
      // down: FF FF FF becomes FFFFFF00 and then -1.
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return double(v) / 8388608.0;
    }
    case FMOD_SOUND_FORMAT_PCM32: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return double(v) / 2147483648.0;
    }
    case FMOD_SOUND_FORMAT_PCMFLOAT: {
      float v;
      std::memcpy(&v, p, 4);
      return double(v);
    }
    default:
      return 0.0;
  }
}

int64_t Quantize(double v, int bits) {
  const double scale = double(int64_t(1) << (bits - 1));
  // Only NaN differs from itself; it becomes silence, as clamping would let it through to an
  // undefined integer cast.
  if (!(v == v)) return 0;
  double q = std::nearbyint(v * scale);
  return int64_t(std::clamp(q, -scale, scale - 1.0));
}

void StoreSample(uint8_t* p, FMOD_SOUND_FORMAT format, double v) {
  switch (format) {
    case FMOD_SOUND_FORMAT_PCM8:
      p[0] = uint8_t(int8_t(Quantize(v, 8)));
      break;
    case FMOD_SOUND_FORMAT_PCM16: {
      int16_t s = int16_t(Quantize(v, 16));
      std::memcpy(p, &s, 2);
      break;
    }
    case FMOD_SOUND_FORMAT_PCM24: {
      int32_t s = int32_t(Quantize(v, 24));
      p[0] = uint8_t(s);
      p[1] = uint8_t(s >> 8);
      p[2] = uint8_t(s >> 16);
      break;
    }
    case FMOD_SOUND_FORMAT_PCM32: {
      int32_t s = int32_t(Quantize(v, 32));
      std::memcpy(p, &s, 4);
      break;
    }
    case FMOD_SOUND_FORMAT_PCMFLOAT: {
      float f = float(v);
      std::memcpy(p, &f, 4);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void ConvertSamples(const void* source, FMOD_SOUND_FORMAT sourceFormat, void* destination,
                    FMOD_SOUND_FORMAT destinationFormat, size_t count) {
  const int in = FMOD_BytesPerSample(sourceFormat);
  const int out = FMOD_BytesPerSample(destinationFormat);
  if (in == 0 || out == 0) return;
  // Equal formats copy the bits unchanged, and memmove lets the buffers overlap. The loop further
  // down works forward, so widening in place would overwrite samples it has yet to read.
  if (sourceFormat == destinationFormat) {
    std::memmove(destination, source, count * size_t(in));
    return;
  }
  const uint8_t* s = static_cast<const uint8_t*>(source);
  uint8_t* d = static_cast<uint8_t*>(destination);
  for (size_t i = 0; i < count; ++i)
    StoreSample(d + i * out, destinationFormat, SampleAt(s + i * in, sourceFormat));
}

void SamplesToFloat(const void* source, FMOD_SOUND_FORMAT format, float* destination,
                    size_t count) {
  const uint8_t* s = static_cast<const uint8_t*>(source);
  switch (format) {
    case FMOD_SOUND_FORMAT_PCM16: {
      // Eight at a time: widening, converting and scaling by a power of two are exact, so the
      // lanes hold the bits the scalar loop below gives.
      const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
      size_t i = 0;
      for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i));
        // Pairing each sample with itself puts it in the top half of a 32-bit lane, and the
        // arithmetic shift brings it down with its sign: 8000 becomes 80008000, then FFFF8000,
        // which is -32768 and scales to -1.
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_storeu_ps(destination + i, _mm_mul_ps(_mm_cvtepi32_ps(low), scale));
        _mm_storeu_ps(destination + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(high), scale));
      }
      for (; i < count; ++i) {
        int16_t v;
        std::memcpy(&v, s + 2 * i, 2);
        destination[i] = float(v) * (1.0f / 32768.0f);
      }
      return;
    }
    case FMOD_SOUND_FORMAT_PCMFLOAT:
      std::memcpy(destination, s, count * sizeof(float));
      return;
    default: {
      // An unknown format has size 0, and SampleAt gives 0 without reading, so the output is
      // silence.
      const int bytes = FMOD_BytesPerSample(format);
      for (size_t i = 0; i < count; ++i)
        destination[i] = float(SampleAt(s + i * size_t(bytes), format));
    }
  }
}

}  // namespace FMOD
